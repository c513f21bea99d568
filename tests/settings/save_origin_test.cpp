// What the load remembers for the save, and the loads the file layer
// refuses: items reaching past the limit, a path longer than the system
// takes, and a directory name that ends in a byte a Shift-JIS lead byte
// would swallow the separator after.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "platform/files.h"
#include "settings/settings_file.h"
#include "support/settings_fixture.h"
#include "support/fatal_message.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;
using test::fatalMessage;
using test::TempDir;
using test::writeFileBytes;

const std::string sample = test::joinLines(test::sampleSettingsLines());

TEST(SettingsOrigin, TheLoadRemembersWhatItRead) {
  struct Row {
    const char* name;
    std::vector<std::string> files;
    const char* userFile;  // as the origin names it
    bool userFileThere;
  };
  const Row rows[] = {
      {"the user file", {"KX73SP.DTF", "KX73.DTF"}, "KX73SP.DTF", true},
      {"the user file in lower case", {"kx73sp.dtf"}, "kx73sp.dtf", true},
      {"the defaults", {"KX73.DTF"}, "KX73SP.DTF", false},
  };
  for (const auto& row : rows) {
    // Looked up by the load, or found before it (as the command line does).
    for (bool foundBefore : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (foundBefore ? ", found before" : ""));
      TempDir dir;
      for (const auto& name : row.files) writeFileBytes(dir.file(name), sample);
      const std::string found = foundBefore ? findSettingsFile(dir.dosPrefix()).value() : std::string();
      SettingsStore store;
      SettingsOrigin origin;
      ASSERT_TRUE(loadSettings(store, dir.dosPrefix(), origin, TerminalEncoding::Utf8, found));
      EXPECT_EQ(origin.userFile, dir.file(row.userFile));
      EXPECT_EQ(origin.defaultFile, dir.file("KX73.DTF"));
      EXPECT_EQ(origin.fileRead, dir.file(row.userFileThere ? row.userFile : "KX73.DTF"));
      EXPECT_EQ(origin.userFileAtLoad.present, row.userFileThere);
      EXPECT_EQ(origin.userFileAtLoad, stampOf(origin.userFile));
    }
  }
}

// What was found a moment before the load and is not so any more is
// looked for again: the load reads what is there by then.
TEST(SettingsOrigin, AFileFoundBeforeButChangedSinceIsLookedForAgain) {
  TempDir dir;
  writeFileBytes(dir.file("KX73.DTF"), sample);
  SettingsStore store;
  SettingsOrigin origin;
  // KX73SP.DTF found, then gone: the defaults.
  ASSERT_TRUE(loadSettings(store, dir.dosPrefix(), origin, TerminalEncoding::Utf8, dir.file("KX73SP.DTF")));
  EXPECT_EQ(origin.fileRead, dir.file("KX73.DTF"));
  EXPECT_FALSE(origin.userFileAtLoad.present);
  // KX73.DTF found, then KX73SP.DTF made: KX73SP.DTF, whose stamp the save expects.
  writeFileBytes(dir.file("KX73SP.DTF"), sample);
  ASSERT_TRUE(loadSettings(store, dir.dosPrefix(), origin, TerminalEncoding::Utf8, dir.file("KX73.DTF")));
  EXPECT_EQ(origin.fileRead, dir.file("KX73SP.DTF"));
  EXPECT_EQ(origin.userFileAtLoad, stampOf(dir.file("KX73SP.DTF")));
  // Made in another spelling: the defaults, and the save finds a name it
  // did not expect (the save flow's tests show the question it then asks).
  fs::rename(dir.file("KX73SP.DTF"), dir.file("kx73sp.dtf"));
  ASSERT_TRUE(loadSettings(store, dir.dosPrefix(), origin, TerminalEncoding::Utf8, dir.file("KX73.DTF")));
  EXPECT_EQ(origin.fileRead, dir.file("KX73.DTF"));
  EXPECT_FALSE(origin.userFileAtLoad.present);
  EXPECT_NE(findFile(origin.userFile).value_or(""), origin.userFile);
  // Both gone: nothing to load.
  fs::remove(dir.file("kx73sp.dtf"));
  fs::remove(dir.file("KX73.DTF"));
  EXPECT_FALSE(loadSettings(store, dir.dosPrefix(), origin, TerminalEncoding::Utf8, dir.file("KX73.DTF")));
}

TEST(SettingsOrigin, LoadsTheFileLayerRefuses) {
  TempDir dir;
  // The limit is on what the items need: a file past it whose items come
  // first loads; one whose items would reach past it does not.
  writeFileBytes(dir.file("KX73SP.DTF"), sample);
  ASSERT_EQ(::truncate(dir.file("KX73SP.DTF").c_str(), static_cast<off_t>(largestReadableFile + 1)), 0);
  SettingsStore store;
  EXPECT_TRUE(loadSettings(store, dir.dosPrefix()));
  writeFileBytes(dir.file("KX73SP.DTF"), "\"a text that never ends");
  ASSERT_EQ(::truncate(dir.file("KX73SP.DTF").c_str(), static_cast<off_t>(largestReadableFile + 1)), 0);
  EXPECT_EQ(fatalMessage([&] { loadSettings(store, dir.dosPrefix()); }), fatalText::fileTooLarge);

  std::string longHome = dir.path();
  while (longHome.size() <= PATH_MAX) longHome += "/" + std::string(250, 'd');
  for (const std::string& home : {dir.path() + "/" + std::string(NAME_MAX + 1, 'n') + "\\", longHome + "\\"}) {
    EXPECT_EQ(fatalMessage([&] { loadSettings(store, home); }), fatalText::pathTooLong) << home.size();
  }
}

#ifndef _WIN32  // a POSIX shell, and names as bytes: Windows names are UTF-16
// The program itself: a KX73 longer than the system takes ends with the
// fatal report's lines and its status, never as a missing directory or an
// uncaught failure.
TEST(SettingsOrigin, TheProgramReportsAPathTooLong) {
  TempDir dir;
  std::string deep = dir.path();
  // Every directory exists, but the settings file's path would be too long.
  while (deep.size() + 101 < PATH_MAX - 12) {
    deep += "/" + std::string(100, 'd');
    ASSERT_TRUE(fs::create_directory(deep));
  }
  deep += "/" + std::string(PATH_MAX - 6 - deep.size(), 'e');
  ASSERT_TRUE(fs::create_directory(deep));
  for (const std::string& home : {dir.path() + "/" + std::string(NAME_MAX + 1, 'n'), deep}) {
    const std::string command = "KX73='" + home + "' LC_ALL=C.UTF-8 '" KX73CFG_BINARY "' --check 2>&1";
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    const int status = ::pclose(out);
    // For the check such a path is a file that does not load.
    EXPECT_EQ(WEXITSTATUS(status), 1) << home.size();
    EXPECT_EQ(text, home + ": パス名が長すぎます\n" + home + ": does not load; the editor would end with the fatal report\n")
        << home.size();
  }
}

// "ぁ" in UTF-8 ends in 0x81, a Shift-JIS lead byte; the editor under a
// Shift-JIS terminal still finds the settings in that directory and saves
// them there.
TEST(SettingsOrigin, ADirectoryEndingInALeadByteKeepsItsSeparator) {
  TempDir dir;
  const std::string named = dir.file("\xe3\x81\x81");
  fs::create_directory(named);
  writeFileBytes(named + "/KX73.DTF", sample);
  const std::string home = named + "\\";
  SettingsStore store;
  ASSERT_TRUE(loadSettings(store, home, TerminalEncoding::ShiftJis));
  EXPECT_EQ(findSettingsFile(home, TerminalEncoding::ShiftJis).value_or(""), named + "/KX73.DTF");
  EXPECT_EQ(saveSettings(store, home, TerminalEncoding::ShiftJis), named + "/KX73SP.DTF");
  EXPECT_TRUE(fs::exists(named + "/KX73SP.DTF"));
}
#endif

}  // namespace
}  // namespace kx73
