#pragma once
// Where text is read from: a file opened by name, or an open descriptor such
// as standard input. The reading loop (text_reader.h) reads it once, and a
// regular file again when its text must be judged whole or started over.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorlin {

// Where the text comes from: a file opened by name, or an open descriptor
// (standard input) read from where it stands.
class TextSource {
 public:
  // Throws EFOpenError("Cannot open file " + path), also for a folder.
  explicit TextSource(const std::string& path);
  // `fd` is left open; `name` is for messages.
  TextSource(int fd, std::string name);
  ~TextSource();
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  const std::string& Name() const { return name_; }
  // A regular file: its size is known and it can be read again.
  bool IsRegularFile() const { return regular_; }
  // Bytes from where reading starts to the end; 0 when not a regular file.
  std::uint64_t Size() const { return size_; }
  // Whether `st` describes this same regular file.
  bool IsFile(const struct stat& st) const;

  // The next bytes, at most `room`; 0 at the end. Throws EReadError.
  std::size_t Read(char* into, std::size_t room);
  // Bytes at `offset` from where reading started (a regular file only).
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t room);
  // Back to where reading started (a regular file only).
  void Rewind();

 private:
  void Init();
  int fd_ = -1;
  bool owned_ = false;
  std::string name_;
  bool regular_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t base_ = 0;  // standard input need not start at 0
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace quorlin
