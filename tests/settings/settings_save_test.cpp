// Choosing, loading and saving the settings files in a home directory.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;
using test::directoryNames;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// Each case works in a temporary directory of its own and hands its dosPrefix() to the function
// under test. The checks then look at the disk itself through directoryNames and readFileBytes, so
// that stray or altered files show up as well as wrong results. The save tests load first, change
// one field, save, and compare the written bytes with writeSettings of the same store.
std::string sampleBytes() { return readFileBytes(KX73_SOURCE_DIR "/examples/KX73.DTF"); }

TEST(ChooseSettingsFile, UserFileFirstThenDefault) {
  struct Row {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::string chosen;  // the file name chosen, "" for none
  };
  // The lower-case rows still expect upper-case names: files are matched without regard to case,
  // but the name handed back is the fixed one. A directory never counts as a settings file, not
  // even as the last candidate in the "neither" row.
  const Row rows[] = {
      {"both", {"KX73SP.DTF", "KX73.DTF"}, {}, "KX73SP.DTF"},
      {"user file only", {"KX73SP.DTF"}, {}, "KX73SP.DTF"},
      {"default only", {"KX73.DTF"}, {}, "KX73.DTF"},
      {"lower-case names", {"kx73sp.dtf", "kx73.dtf"}, {}, "KX73SP.DTF"},
      {"lower-case default", {"kx73.dtf"}, {}, "KX73.DTF"},
      {"a directory of the user file's name", {"KX73.DTF"}, {"KX73SP.DTF"}, "KX73.DTF"},
      {"neither", {"OTHER.DTF"}, {"KX73.DTF"}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    for (const auto& f : row.files) writeFileBytes(dir.file(f), "x");
    for (const auto& d : row.dirs) fs::create_directory(dir.file(d));
    auto chosen = chooseSettingsFile(dir.dosPrefix());
    // No choice becomes "" through value_or, which is also how the table marks it; otherwise the
    // result must carry the prefix, not the bare name.
    EXPECT_EQ(chosen.value_or(""), row.chosen.empty() ? "" : dir.dosPrefix() + row.chosen);
  }
}

TEST(LoadSettings, NoFileMeansNothingLoadedAndNothingWritten) {
  TempDir dir;
  SettingsStore store;
  EXPECT_FALSE(loadSettings(store, dir.dosPrefix()));
  EXPECT_TRUE(directoryNames(dir.path()).empty());
  TempDir missingParent;
  // Missing parent directories count as "no file": the load returns false and does not throw.
  EXPECT_FALSE(loadSettings(store, missingParent.dosPrefix() + "no\\such\\dir\\"));
}

TEST(LoadSettings, ReadsTheUserFileWhenBothExist) {
  TempDir dir;
  const std::string sample = sampleBytes();
  std::string other = sample;
  // Both texts are nine characters long, so nothing else in the file moves. The search has to
  // succeed, since replace throws on npos. MainItems[1] then tells which of the two files was
  // read.
  other.replace(other.find("7,2,3,5,4"), 9, "1,1,1,1,1");
  writeFileBytes(dir.file("kx73sp.dtf"), other);
  writeFileBytes(dir.file("KX73.DTF"), sample);
  SettingsStore store;
  ASSERT_TRUE(loadSettings(store, dir.dosPrefix()));
  EXPECT_EQ(store.MainItems[1], "1");
}

TEST(LoadSettings, FailuresWriteNothing) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string_view message;
  };
  // A second number of 38 is accepted and the data runs out after 1,2,3, while 37 is refused
  // before any missing data is noticed.
  const Row rows[] = {
      {"too little data", "\"H\",36,38,0,0\r\n1,2,3\r\n", fatalText::noMoreData},
      {"impossible count", "\"H\",36,37,0,0\r\n", fatalText::subscriptOutOfRange},
      {"empty file", "", fatalText::noMoreData},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writeFileBytes(dir.file("KX73.DTF"), row.bytes);
    SettingsStore store;
    // Stays empty when the load returns without throwing, so the comparison of messages fails in
    // that case too.
    Text message;
    try {
      loadSettings(store, dir.dosPrefix());
    } catch (const FatalError& error) {
      message = error.message;
    }
    EXPECT_EQ(message, row.message);
    EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73.DTF"});
    EXPECT_EQ(readFileBytes(dir.file("KX73.DTF")), row.bytes);
  }
}

TEST(SaveSettings, StartingFromTheDefaultCreatesTheUserFileAndLeavesTheDefault) {
  TempDir dir;
  // The loop turns each line end that has bytes after it into a comma and keeps the final one:
  // "1\r\n2\r\n" becomes "1,2\r\n".
  std::string bytes = sampleBytes();
  // A default file in another accepted form, so that the save's bytes differ.
  for (std::size_t at; (at = bytes.find("\r\n")) != std::string::npos && at + 2 < bytes.size();) bytes.replace(at, 2, ",");
  writeFileBytes(dir.file("KX73.DTF"), bytes);
  ::chmod(dir.file("KX73.DTF").c_str(), 0444);
  // Taken before the load, so that the comparison covers both the load and the save.
  struct stat before {};
  ::stat(dir.file("KX73.DTF").c_str(), &before);

  SettingsStore store;
  ASSERT_TRUE(loadSettings(store, dir.dosPrefix()));
  store.EnvEntries[7] = "changed";
  saveSettings(store, dir.dosPrefix());

  struct stat after {};
  ::stat(dir.file("KX73.DTF").c_str(), &after);
  EXPECT_EQ(readFileBytes(dir.file("KX73.DTF")), bytes);
  // Equal bytes alone would not reveal a rewrite. A new inode would show a file put in its place,
  // a new time one written over.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // The exact list also catches a temporary file left behind by the save.
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73.DTF", "KX73SP.DTF"}));
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), writeSettings(store));

  // From now on the user file is the one read.
  SettingsStore again;
  ASSERT_TRUE(loadSettings(again, dir.dosPrefix()));
  EXPECT_EQ(again.EnvEntries[7], "changed");
}

TEST(SaveSettings, AnExistingUserFileKeepsItsName) {
  TempDir dir;
  // The mixed-case spelling differs from the fixed name, so a save that created KX73SP.DTF beside
  // it would show as a third file.
  writeFileBytes(dir.file("Kx73Sp.Dtf"), sampleBytes());
  writeFileBytes(dir.file("kx73.dtf"), sampleBytes());
  SettingsStore store;
  ASSERT_TRUE(loadSettings(store, dir.dosPrefix()));
  store.MainItems[1] = "3";
  saveSettings(store, dir.dosPrefix());
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"Kx73Sp.Dtf", "kx73.dtf"}));
  EXPECT_EQ(readFileBytes(dir.file("Kx73Sp.Dtf")), writeSettings(store));
  EXPECT_EQ(readFileBytes(dir.file("kx73.dtf")), sampleBytes());
}

}  // namespace
}  // namespace kx73
