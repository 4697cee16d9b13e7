// Text files for line lists: a load that leaves the list whole on failure, and
// a save that replaces the file only once it is complete. Reading itself is
// tested in text_reader_test.cpp.
#include "convert/text/text_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../common/temp_files.h"
#include "convert/exceptions.h"
#include "convert/line_list.h"
#include "convert/text/atomic_file.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

using testing::ReadRaw;
using testing::TempDir;
using testing::WriteRaw;

TEST(TextFile, LoadOfMissingFileLeavesListUnchanged) {
  TempDir dir;
  MemoryLineList list("kept");
  try {
    LoadFromFile(list, dir / "missing.txt");
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + (dir / "missing.txt"));
  }
  EXPECT_THROW(LoadFromFile(list, dir.path()), EFOpenError);  // a directory
  EXPECT_EQ(list.Text(), "kept");
}

TEST(TextFile, SaveWritesExactBytesAndReplacesLongerFile) {
  TempDir dir;
  WriteRaw(dir / "out.htm", std::string(1000, 'z'));
  SaveToFile(MemoryLineList("a\r\nb"), dir / "out.htm");
  EXPECT_EQ(ReadRaw(dir / "out.htm"), "a\r\nb");
  SaveToFile(MemoryLineList(), dir / "empty.htm");
  EXPECT_TRUE(fs::exists(dir / "empty.htm"));
  EXPECT_EQ(fs::file_size(dir / "empty.htm"), 0u);
  EXPECT_EQ(dir.EntryCount(), 2);  // no temporary file left
}

TEST(TextFile, SaveKeepsPermissionsAndFollowsLinks) {
  TempDir dir;
  WriteRaw(dir / "target.htm", "old");
  ::chmod((dir / "target.htm").c_str(), 0640);
  fs::create_symlink("target.htm", dir / "link.htm");
  WriteTextFile(dir / "link.htm", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.htm"));
  EXPECT_EQ(ReadRaw(dir / "target.htm"), "new");
  struct stat st;
  ASSERT_EQ(::stat((dir / "target.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.EntryCount(), 2);
}

// A new output file gets the mode any program gives it: what touch gives
// under the same umask.
TEST(TextFile, NewFileGetsTheModeTouchGives) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{027}, mode_t{0}}) {
    TempDir dir;
    const mode_t before = ::umask(mask);
    WriteTextFile(dir / "new.htm", "x");
    const int touched = std::system(("touch '" + (dir / "touched") + "'").c_str());
    ::umask(before);
    ASSERT_EQ(touched, 0);
    struct stat written, reference;
    ASSERT_EQ(::stat((dir / "new.htm").c_str(), &written), 0);
    ASSERT_EQ(::stat((dir / "touched").c_str(), &reference), 0);
    EXPECT_EQ(written.st_mode & 07777, reference.st_mode & 07777) << "umask " << std::oct << mask;
  }
}

TEST(TextFile, FailedCreateRaisesWithTheName) {
  TempDir dir;
  const std::string path = dir / "no-such-dir/out.htm";
  try {
    WriteTextFile(path, "x");
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + path);
  }
  EXPECT_THROW(WriteTextFile(dir.path(), "x"), EFCreateError);  // a directory
}

// Saves `text` to `path` in a child process, as user nobody when this runs as
// root (root may write anywhere); a null `text` opens a writer and drops it
// unwritten, as a run that fails before its output does. Returns 0 on
// success, 1 for EFCreateError.
int SaveAsAnotherUser(const std::string& path, const char* text) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(9);
    int code = 0;
    try {
      if (text)
        WriteTextFile(path, text);
      else
        AtomicFileWriter dropped(path);
    } catch (const EFCreateError&) {
      code = 1;
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A folder that refuses new files: a writable file in it is written in place
// (same inode), and only such a file; everywhere else the save replaces the file.
// Written in place, the earlier text goes only once the new one is written.
TEST(TextFile, FolderRefusingNewFilesWritesAWritableFileInPlace) {
  struct Row {
    const char* name;
    bool lockedFolder;
    int mode;          // of the earlier file; 0: none
    const char* text;  // saved; null: a writer dropped unwritten
    int result;
    const char* content;  // afterwards; null: no file
    bool sameInode;
  };
  const Row rows[] = {
      {"writable", true, 0666, "new", 0, "new", true},
      {"writable, empty text", true, 0666, "", 0, "", true},
      {"writable, nothing written", true, 0666, nullptr, 0, "old", true},
      {"read-only", true, 0444, "new", 1, "old", true},
      {"missing", true, 0, "new", 1, nullptr, false},
      {"writable, open folder", false, 0666, "new", 0, "new", false},
  };
  TempDir top;
  ::chmod(top.path().c_str(), 0755);  // reachable by the other user
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = top / row.name;
    fs::create_directory(dir);
    const std::string path = dir + "/out.htm";
    ino_t before = 0;
    if (row.mode != 0) {
      WriteRaw(path, "old");
      ::chmod(path.c_str(), static_cast<mode_t>(row.mode));
      struct stat st;
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      before = st.st_ino;
    }
    ::chmod(dir.c_str(), row.lockedFolder ? 0555 : 0777);
    EXPECT_EQ(SaveAsAnotherUser(path, row.text), row.result);
    ::chmod(dir.c_str(), 0755);
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    ASSERT_EQ(exists, row.content != nullptr);
    if (!exists) continue;
    EXPECT_EQ(ReadRaw(path), row.content);
    EXPECT_EQ(st.st_ino == before, row.sameInode);
    EXPECT_EQ(static_cast<int>(std::distance(fs::directory_iterator(dir), {})), 1);
  }
}

TEST(TextFile, WriterDroppedWithoutCommitLeavesEarlierFile) {
  TempDir dir;
  WriteRaw(dir / "out.htm", "earlier");
  {
    AtomicFileWriter writer(dir / "out.htm");
    writer.Write("half of the new");
  }
  EXPECT_EQ(ReadRaw(dir / "out.htm"), "earlier");
  EXPECT_EQ(dir.EntryCount(), 1);
}

TEST(TextFile, WriteToFullDeviceRaisesWriteError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    WriteTextFile("/dev/full", std::string(1 << 16, 'x'));
    FAIL() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
}

// A full disk: the earlier file stays whole and no temporary file is left.
TEST(TextFile, FullDiskLeavesEarlierFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount tmpfs";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{dir.path()};
  WriteRaw(dir / "out.htm", "earlier content");
  try {
    WriteTextFile(dir / "out.htm", std::string(1 << 20, 'x'));
    ADD_FAILURE() << "no error";
  } catch (const EWriteError&) {
  }
  EXPECT_EQ(ReadRaw(dir / "out.htm"), "earlier content");
  EXPECT_EQ(dir.EntryCount(), 1);
}

}  // namespace
}  // namespace quorlin
