// The rescue copy: where it goes, how it is named, and that it never
// replaces anything.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix_io.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

using test::directoryNames;
using test::readFileBytes;
using test::TempDir;

TEST(RescueDirectories, TmpdirThenTmpThenHome) {
  struct Row {
    const char* tmpdir;
    const char* home;
    std::vector<std::string> directories;
  };
  const Row rows[] = {
      {nullptr, nullptr, {"/tmp"}},
      {"/scratch/", "/home/u", {"/scratch", "/tmp", "/home/u"}},
      {"", "/home/u", {"/tmp", "/home/u"}},
      {"/tmp", "/tmp/", {"/tmp"}},
      {"/", "", {"/", "/tmp"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(rescueDirectories(row.tmpdir, row.home), row.directories) << (row.tmpdir ? row.tmpdir : "(unset)");
  }
}

TEST(RescueCopy, ANewPrivateFileNamedForTheMoment) {
  TempDir dir;
  const std::regex name(dir.path() + R"(/KX73SP-rescue-20\d{6}-\d{6}(-\d+)?\.DTF)");
  for (mode_t mask : {mode_t{0}, mode_t{077}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    const mode_t old = ::umask(mask);
    auto first = writeRescueCopy("first", {dir.path()});
    auto second = writeRescueCopy("second", {dir.path()});
    ::umask(old);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(std::regex_match(*first, name)) << *first;
    EXPECT_TRUE(std::regex_match(*second, name)) << *second;
    EXPECT_NE(*first, *second) << "a copy replaced another";
    EXPECT_EQ(readFileBytes(*first), "first");
    EXPECT_EQ(readFileBytes(*second), "second");
    for (const auto& path : {*first, *second}) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    }
  }
}

TEST(RescueCopy, TheFirstDirectoryThatTakesIt) {
  TempDir usable;
  TempDir notADirectory;
  test::writeFileBytes(notADirectory.file("file"), "x");
  auto copy = writeRescueCopy("edits", {usable.file("missing"), notADirectory.file("file"), usable.path()});
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->rfind(usable.path() + "/KX73SP-rescue-", 0), 0u) << *copy;
  EXPECT_EQ(directoryNames(usable.path()).size(), 1u);
  EXPECT_EQ(writeRescueCopy("edits", {usable.file("missing")}), std::nullopt);
  EXPECT_EQ(writeRescueCopy("edits", {}), std::nullopt);
}

}  // namespace
}  // namespace kx73

namespace kx73 {
namespace {

// What each sync saw: the synced descriptor's inode and whether it was a
// directory, and whether the copy's name was there by then.
struct RescueSync {
  ino_t inode;
  bool directory;
  bool copyNamed;
};
std::vector<RescueSync> rescueSyncs;
std::string rescueDirectory;

// The copy is synced, and so is its directory once the copy's name is in
// it, so that a crash after the report cannot lose the file it names.
TEST(RescueCopy, TheCopyAndItsDirectoryAreSynced) {
  TempDir dir;
  rescueDirectory = dir.path();
  rescueSyncs.clear();
  const FileCalls saved = fileCalls();
  fileCalls().fsync = [](int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    rescueSyncs.push_back({st.st_ino, S_ISDIR(st.st_mode), !directoryNames(rescueDirectory).empty()});
    return ::fsync(fd);
  };
  const auto copy = writeRescueCopy("edits", {dir.path()});
  fileCalls() = saved;
  ASSERT_TRUE(copy.has_value());
  struct stat file {}, directory {};
  ASSERT_EQ(::stat(copy->c_str(), &file), 0);
  ASSERT_EQ(::stat(dir.path().c_str(), &directory), 0);
  ASSERT_EQ(rescueSyncs.size(), 2u);
  EXPECT_EQ(rescueSyncs[0].inode, file.st_ino);
  EXPECT_FALSE(rescueSyncs[0].directory);
  EXPECT_EQ(rescueSyncs[1].inode, directory.st_ino);
  EXPECT_TRUE(rescueSyncs[1].directory);
  EXPECT_TRUE(rescueSyncs[1].copyNamed);
}

}  // namespace
}  // namespace kx73
