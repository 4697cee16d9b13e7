#pragma once
// Saving without ever leaving a half-written file: the text is written beside
// its target and put in its place only once complete, so a failed save leaves
// the earlier file whole; a new file gets the mode 0666 less the umask, as any
// program creates it. Only a writable file in a folder that refuses new files
// is written in place.
#include <sys/stat.h>

#include <string>
#include <string_view>

namespace quorlin {

// Writes a file beside its target and replaces the target only on Commit().
// A writer destroyed without Commit() removes its temporary file. A device, a
// pipe, and an existing writable file whose folder refuses new files (no
// temporary file can be made there) are written in place instead; such a file
// is emptied only by the first Write or by Commit, so a writer dropped before
// it wrote anything leaves it whole.
// Open failures throw EFCreateError(path); write failures throw EWriteError.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::string_view data);
  // Drops what was written so far (the temporary file only; false when the
  // target is written in place: a device, a pipe, a file in a locked folder).
  bool Restart();
  void Commit();
  // Whether the target is a regular file written in place and the file `st`
  // describes: whoever reads that file would find it emptied.
  bool WritesInPlaceOver(const struct stat& st) const;

 private:
  void Discard() noexcept;
  std::string path_;    // as the caller gave it, for messages
  std::string target_;  // the file actually replaced (a symbolic link's target)
  std::string tempPath_;
  int fd_ = -1;
  bool truncateFirst_ = false;  // written in place: emptied only when writing starts
};

void WriteTextFile(const std::string& path, std::string_view text);
}  // namespace quorlin
