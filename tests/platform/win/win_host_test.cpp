// The host facility on Windows: paths looked at through the wide calls, so
// that a Japanese directory name is found whatever the ANSI code page; the
// forms of Windows paths; the arguments read as UTF-16.
#include "platform/host.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace kx73 {
namespace {

TEST(WinHost, AJapaneseDirectoryIsFoundThroughTheWideCalls) {
  test::TempDir dir;
  // ソ and 表 end in 0x5C in CP932, the byte of "\".
  const std::wstring wide = std::wstring(dir.path().begin(), dir.path().end()) + L"\\\u30b2\u30fc\u30e0\u30bd\u8868";
  ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
  const std::string utf8 = dir.path() + "\\ゲームソ表";
  EXPECT_EQ(pathKind(utf8), PathKind::Directory);
  EXPECT_EQ(pathKind(utf8 + "\\"), PathKind::Directory);
  EXPECT_EQ(pathKind(utf8 + "\\KX73SP.DTF"), PathKind::Missing);
  EXPECT_EQ(absolutePath(utf8 + "\\"), utf8);
  RemoveDirectoryW(wide.c_str());
}

TEST(WinHost, TheCurrentDirectoryInFull) {
  const std::string current = currentDirectory();
  ASSERT_GE(current.size(), 3u);
  EXPECT_EQ(current[1], ':');
  EXPECT_EQ(absolutePath(""), current);
}

TEST(WinHost, WindowsPathsCutAtEitherSeparator) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } rows[] = {
      {"C:\\KX73\\KX73SP.DTF", "C:\\KX73", "KX73SP.DTF"},
      {"C:\\KX73SP.DTF", "C:\\", "KX73SP.DTF"},
      {"C:/KX73/kx73.dtf", "C:/KX73", "kx73.dtf"},
      {"C:KX73.DTF", "C:", "KX73.DTF"},
      {"\\\\server\\share\\KX73.DTF", "\\\\server\\share", "KX73.DTF"},
  };
  for (const auto& row : rows) {
    const HostPathParts parts = splitHostPath(row.path);
    EXPECT_EQ(parts.directory, row.directory) << row.path;
    EXPECT_EQ(parts.name, row.name) << row.path;
  }
}

// The arguments come from the UTF-16 command line, not from argv.
TEST(WinHost, TheArgumentsAreTheCommandLinesAfterTheProgramsName) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(wide, nullptr);
  LocalFree(wide);
  const HostProcess host(0, nullptr);
  EXPECT_EQ(host.arguments().size(), static_cast<std::size_t>(count - 1));
}

}  // namespace
}  // namespace kx73
