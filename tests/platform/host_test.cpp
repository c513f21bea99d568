// The host facility as the program uses it: what a path names, its full
// form for the printed lines, a path cut into directory and name.
#include "platform/host.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

TEST(AbsolutePosixPath, TheCurrentDirectoryInFrontAndNoEmptyOrDotComponent) {
  const struct {
    const char* path;
    const char* currentDirectory;
    const char* full;
  } rows[] = {
      {"", "/home/u", "/home/u"},
      {".", "/home/u", "/home/u"},
      {"./KX73SP.DTF", "/home/u", "/home/u/KX73SP.DTF"},  // KX73=.
      {"././a/./b/", "/home/u", "/home/u/a/b"},
      {"KX73SP.DTF", "/", "/KX73SP.DTF"},
      {"//", "/home/u", "/"},
      {"//KX73SP.DTF", "/home/u", "/KX73SP.DTF"},
      {"/a//b///KX73SP.DTF", "/home/u", "/a/b/KX73SP.DTF"},
      {"../x", "/home/u", "/home/u/../x"},  // a link may stand before ".."
      {"x", "", "x"},                      // no current directory to say
      {"", "", "."},
  };
  for (const auto& row : rows) EXPECT_EQ(absolutePosixPath(row.path, row.currentDirectory), row.full) << row.path;
}

TEST(PathKind, WhatAPathNames) {
  test::TempDir dir;
  test::writeFileBytes(dir.file("KX73SP.DTF"), "x");
  EXPECT_EQ(pathKind(dir.path()), PathKind::Directory);
  EXPECT_EQ(pathKind(dir.path() + "/"), PathKind::Directory);
  EXPECT_EQ(pathKind(dir.file("KX73SP.DTF")), PathKind::File);
  EXPECT_EQ(pathKind(dir.file("KX73SP.DTF") + "/"), PathKind::File);
  EXPECT_EQ(pathKind(dir.file("missing")), PathKind::Missing);
  EXPECT_EQ(pathKind(""), PathKind::Directory);  // the current directory
  // Longer than the system takes: said so, not taken for a missing file.
  try {
    pathKind(dir.file(std::string(300, 'n')));
    ADD_FAILURE() << "a name of 300 bytes was taken";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, fatalText::pathTooLong);
  }
}

TEST(AbsolutePath, NamesTheCurrentDirectoryInFull) {
  const std::string current = currentDirectory();
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(absolutePath(""), current);
  EXPECT_EQ(absolutePath("."), current);
  const std::string name = absolutePath("KX73SP.DTF");
  EXPECT_EQ(name.rfind(current, 0), 0u) << name;
  EXPECT_EQ(name.substr(current.size() + 1), "KX73SP.DTF") << name;
  EXPECT_EQ(absolutePath(current + "/"), current);
}

// Cases every system cuts alike; the Windows forms have their own test.
TEST(SplitHostPath, DirectoryWithoutItsSeparatorAndTheLastName) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } rows[] = {
      {"KX73SP.DTF", "", "KX73SP.DTF"},
      {"settings/kx73.dtf", "settings", "kx73.dtf"},
      {"a//b/KX73SP.DTF", "a//b", "KX73SP.DTF"},
      {"a//KX73SP.DTF", "a", "KX73SP.DTF"},
      {"/KX73.DTF", "/", "KX73.DTF"},
      {"dir/", "dir", ""},
  };
  for (const auto& row : rows) {
    const HostPathParts parts = splitHostPath(row.path);
    EXPECT_EQ(parts.directory, row.directory) << row.path;
    EXPECT_EQ(parts.name, row.name) << row.path;
  }
}

}  // namespace
}  // namespace kx73
