#pragma once
// The program's failures: one family rooted in Exception, each carrying the
// message text that the error box shows. EAbort ends a handler silently.
#include <cerrno>
#include <exception>
#include <string>

namespace quorlin {

// What failed, for the words of its reason.
enum class FileOperation { Open, Create, Read, Write };

// Why a file operation failed, in French, from its errno: the line the window
// shows under "Cannot open file X." and quorlin-cli under its message. Empty
// for 0 (no reason known).
//   FileErrorReason(ENOENT, FileOperation::Open)   -> "Le fichier n'existe pas."
//   FileErrorReason(ENOENT, FileOperation::Create) -> "Le dossier n'existe pas."
//   FileErrorReason(ENOSPC, FileOperation::Write)  -> "Le disque est plein."
std::string FileErrorReason(int error, FileOperation operation);

class Exception : public std::exception {
 public:
  explicit Exception(std::string message, std::string reason = {})
      : message_(std::move(message)), reason_(std::move(reason)) {}
  const std::string& Message() const noexcept { return message_; }
  // Why, in French, when known: said on a line of its own after the message.
  const std::string& Reason() const noexcept { return reason_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
  std::string reason_;
};

class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// The file errors take the errno of the call that failed. By default that is
// errno as it stands where the exception is made, right after that call.

// "Cannot open file %s"
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& fileName, int error = errno)
      : Exception("Cannot open file " + fileName, FileErrorReason(error, FileOperation::Open)) {}
};

// "Cannot create file %s"
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(const std::string& fileName, int error = errno)
      : Exception("Cannot create file " + fileName, FileErrorReason(error, FileOperation::Create)) {
  }
};

// "Stream write error"
class EWriteError : public Exception {
 public:
  explicit EWriteError(int error = errno)
      : Exception("Stream write error", FileErrorReason(error, FileOperation::Write)) {}
};

// "Stream read error": a file that opened but could not be read to its end.
class EReadError : public Exception {
 public:
  explicit EReadError(int error = errno)
      : Exception("Stream read error", FileErrorReason(error, FileOperation::Read)) {}
};

// "Text exceeds memo capacity" and the like.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// "'%s' is not a valid integer value" and the like.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Text that is not valid in the encoding it must be read in, with its place:
// "lettre.txt : UTF-8 invalide à la ligne 2, colonne 5".
class EEncodingError : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

}  // namespace quorlin
