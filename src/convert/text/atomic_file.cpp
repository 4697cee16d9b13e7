#include "convert/text/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "convert/exceptions.h"

namespace quorlin {
namespace {

// Writes all of `data`, retrying short writes; false on failure.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a save really replaces: a symbolic link is followed to its target
// (which need not exist yet), so the link itself stays a link.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(current.c_str(), buffer.data(), PATH_MAX);
    if (n < 0) return current;
    std::string target(buffer.data(), static_cast<std::size_t>(n));
    current = (!target.empty() && target[0] == '/') ? target : DirectoryOf(current) + "/" + target;
  }
  return current;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : path_(path), target_(ResolveLinks(path)) {
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw EFCreateError(path_, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe cannot be replaced: write to it directly.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) throw EFCreateError(path_);
    return;
  }
  if (exists && ::access(target_.c_str(), W_OK) != 0) throw EFCreateError(path_);

  const std::string dir = DirectoryOf(target_);
  const std::size_t slash = target_.rfind('/');
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = dir + "/." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) {
    // A folder that refuses new files can still hold a file the user may write:
    // that file is then written in place (QSaveFile's direct-write fallback).
    // Nothing else gives up the atomic replacement.
    if (exists && (errno == EACCES || errno == EPERM)) {
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
      truncateFirst_ = fd_ >= 0;
      if (fd_ >= 0) return;
    }
    throw EFCreateError(path_);
  }
  tempPath_.assign(buffer.data());

  // The new file keeps the permissions (and, where allowed, the owner) of the one it replaces.
  if (exists) {
    ::fchmod(fd_, st.st_mode & 07777);
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* not ours to give: keep our own */
    }
  } else {
    ::fchmod(fd_, 0666 & ~CurrentUmask());
  }
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Write(std::string_view data) {
  if (fd_ < 0) throw EWriteError(0);
  // The earlier content goes only now: a failure before any output (an input
  // that cannot be read) leaves it whole.
  if (truncateFirst_) {
    if (::ftruncate(fd_, 0) != 0) throw EWriteError();
    truncateFirst_ = false;
  }
  if (!WriteAll(fd_, data)) throw EWriteError();
}

bool AtomicFileWriter::Restart() {
  if (fd_ < 0 || tempPath_.empty()) return false;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) throw EWriteError();
  return true;
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) throw EWriteError(0);
  if (truncateFirst_) Write({});  // an empty text
  // Flush to the disk first, so a full disk shows here and not later.
  const bool synced = ::fsync(fd_) == 0 || errno == EINVAL;  // EINVAL: a pipe or device
  const int result = ::close(fd_);
  fd_ = -1;
  if (!synced || result != 0) throw EWriteError();
  if (tempPath_.empty()) return;  // written in place
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) throw EFCreateError(path_);
  tempPath_.clear();
}

bool AtomicFileWriter::WritesInPlaceOver(const struct stat& st) const {
  struct stat own;
  return fd_ >= 0 && tempPath_.empty() && ::fstat(fd_, &own) == 0 && S_ISREG(own.st_mode) &&
         own.st_dev == st.st_dev && own.st_ino == st.st_ino;
}

void AtomicFileWriter::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}

void WriteTextFile(const std::string& path, std::string_view text) {
  AtomicFileWriter writer(path);
  writer.Write(text);
  writer.Commit();
}

}  // namespace quorlin
