/*
 * Gives engine tests a scratch folder and byte-exact file access: TempDir creates a unique folder
 * under /tmp when built and removes it with its contents when destroyed, while WriteRaw and
 * ReadRaw use binary streams so no byte is changed.
 */
#pragma once
// A temporary folder removed with everything in it, and raw file access, for
// the engine's file tests.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quorlin::testing {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/quorlin-test-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array.
    path_ = ::mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  int EntryCount() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::string path_;
};

inline void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quorlin::testing
