/*
 * Opens or adopts a descriptor and records whether it is a regular file, where reading began and
 * how many bytes remain, so ReadAt and Rewind work from that point.
 */
#include "convert/text/text_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "convert/exceptions.h"

namespace quorlin {

TextSource::TextSource(const std::string& path) : owned_(true), name_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw EFOpenError(path);
  // Init may throw; the descriptor opened here is then closed before rethrowing, because no
  // destructor runs when a constructor throws.
  try {
    Init();
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

TextSource::TextSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) { Init(); }

TextSource::~TextSource() {
  // Only a descriptor opened by path is closed; one handed in stays open.
  if (owned_) ::close(fd_);
}

void TextSource::Init() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw EFOpenError(name_);
  if (S_ISDIR(st.st_mode)) throw EFOpenError(name_, EISDIR);
  regular_ = S_ISREG(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  if (!regular_) return;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  // Offsets for ReadAt and Rewind count from here; a failed lseek (-1) counts as 0.
  base_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
  const auto total = static_cast<std::uint64_t>(st.st_size);
  // A 100-byte file entered at offset 30 gives 70.
  size_ = total > base_ ? total - base_ : 0;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool TextSource::IsFile(const struct stat& st) const {
  return regular_ && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
}

std::size_t TextSource::Read(char* into, std::size_t room) {
  for (;;) {
    const ssize_t n = ::read(fd_, into, room);
    if (n >= 0) return static_cast<std::size_t>(n);
    // Interrupted reads are retried; any other failure throws.
    if (errno != EINTR) throw EReadError();
  }
}

std::size_t TextSource::ReadAt(std::uint64_t offset, char* into, std::size_t room) {
  for (;;) {
    const ssize_t n = ::pread(fd_, into, room, static_cast<off_t>(base_ + offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw EReadError();
  }
}

void TextSource::Rewind() {
  if (::lseek(fd_, static_cast<off_t>(base_), SEEK_SET) < 0) throw EReadError();
}

}  // namespace quorlin
