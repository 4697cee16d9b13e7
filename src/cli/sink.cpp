/*
 * Opens where a run's output goes and works out whether what has been written can still be taken
 * back. With -o everything goes through an AtomicFileWriter. Otherwise the bytes go to descriptor
 * 1, with a start offset to empty back to when that is possible. Restart, Write, Commit and
 * Abandon each pick the writer when there is one, and descriptor 1 when there is not.
 */
#include "cli/sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "convert/exceptions.h"

namespace cli {

Sink::Sink(const std::optional<std::string>& path, const quorlin::TextSource& input) {
  if (!path) {
    OpenStandardOutput(input);
    return;
  }
  // Created only once the input is open.
  writer_ = std::make_unique<quorlin::AtomicFileWriter>(*path);
  struct stat st;
  // Refused only when the input is a regular file, the path already exists and is that same file,
  // and the writer would write over it in place.
  if (input.IsRegularFile() && ::stat(path->c_str(), &st) == 0 && input.IsFile(st) &&
      writer_->WritesInPlaceOver(st))
    throw quorlin::Exception(*path +
                             " : c'est aussi le fichier lu, et son dossier n'accepte pas de "
                             "nouveau fichier : il serait vidé avant d'être lu");
  // The writer's first Restart decides whether this output can start over.
  restartable_ = writer_->Restart();
}

void Sink::OpenStandardOutput(const quorlin::TextSource& input) {
  struct stat out, null;
  // If descriptor 1 cannot be examined, nothing is refused and the output stays not restartable.
  if (::fstat(1, &out) != 0) return;
  if (input.IsFile(out))
    throw quorlin::Exception(input.Name() +
                             " : la sortie standard est ce même fichier, qui serait abîmé "
                             "pendant sa lecture ; pour le remplacer, écrivez-le avec -o");
  // /dev/null is recognised by its device number, whatever path it was opened under.
  if (S_ISCHR(out.st_mode) && ::stat("/dev/null", &null) == 0 && out.st_rdev == null.st_rdev) {
    restartable_ = true;  // nothing to take back
  } else if (S_ISREG(out.st_mode) && (::fcntl(1, F_GETFL) & O_APPEND) == 0) {
    // The current offset is the start to empty back to; a failed lseek leaves the output not
    // restartable.
    const off_t at = ::lseek(1, 0, SEEK_CUR);
    if (at >= 0) {
      start_ = at;
      truncate_ = restartable_ = true;
    }
  }
}

void Sink::Restart() {
  if (writer_) {
    writer_->Restart();
  } else if (truncate_ && (::ftruncate(1, start_) != 0 || ::lseek(1, start_, SEEK_SET) != start_)) {
    throw quorlin::EWriteError();
  }
}

void Sink::Write(std::string_view data) {
  if (writer_) {
    writer_->Write(data);
    return;
  }
  while (!data.empty()) {
    // write may take only part of the data, so the loop goes on with what remains and retries
    // after EINTR.
    const ssize_t n = ::write(1, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw quorlin::EWriteError();
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Sink::Commit() {
  if (writer_) writer_->Commit();
}

void Sink::Abandon() noexcept {
  // Errors are ignored here, and the offset moves only if the truncation worked.
  if (truncate_ && ::ftruncate(1, start_) == 0) ::lseek(1, start_, SEEK_SET);
}

}  // namespace cli
