// What the load remembers for the save, and the loads the file layer
// refuses: a file larger than the limit, a path longer than the system
// takes, and a directory name that ends in a byte a Shift-JIS lead byte
// would swallow the separator after.
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "platform/files.h"
#include "settings/settings_file.h"
#include "support/settings_fixture.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFileBytes;

const std::string sample = test::joinLines(test::sampleSettingsLines());

template <class F>
Text fatalMessage(F f) {
  try {
    f();
  } catch (const FatalError& error) {
    return error.message;
  }
  return "";
}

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
    SCOPED_TRACE(row.name);
    TempDir dir;
    for (const auto& name : row.files) writeFileBytes(dir.file(name), sample);
    SettingsStore store;
    SettingsOrigin origin;
    ASSERT_TRUE(loadSettings(store, dir.dosPrefix(), origin));
    EXPECT_EQ(origin.userFile, dir.file(row.userFile));
    EXPECT_EQ(origin.defaultFile, dir.file("KX73.DTF"));
    EXPECT_EQ(origin.userFileAtLoad.present, row.userFileThere);
    EXPECT_EQ(origin.userFileAtLoad, stampOf(origin.userFile));
  }
}

TEST(SettingsOrigin, LoadsTheFileLayerRefuses) {
  TempDir dir;
  writeFileBytes(dir.file("KX73SP.DTF"), sample);
  ASSERT_EQ(::truncate(dir.file("KX73SP.DTF").c_str(), static_cast<off_t>(largestReadableFile + 1)), 0);
  SettingsStore store;
  EXPECT_EQ(fatalMessage([&] { loadSettings(store, dir.dosPrefix()); }), fatalText::fileTooLarge);

  std::string longHome = dir.path();
  while (longHome.size() <= PATH_MAX) longHome += "/" + std::string(250, 'd');
  for (const std::string& home : {dir.path() + "/" + std::string(NAME_MAX + 1, 'n') + "\\", longHome + "\\"}) {
    EXPECT_EQ(fatalMessage([&] { loadSettings(store, home); }), fatalText::pathTooLong) << home.size();
  }
}

#ifndef _WIN32  // byte names: Windows names are UTF-16, converted from CP932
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
