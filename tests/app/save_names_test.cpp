// The names a save makes, checked before the first page: in a settings
// directory with a long path the editor saves as anywhere else, and where
// the temporary file's name would not fit it refuses at start, before any
// edit, never into a rescue copy after them.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_editor.h"
#include "platform/file_texts.h"
#include "platform/files.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/settings_fixture.h"
#include "support/stderr_capture.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;

// A directory inside `base` whose full path is exactly `length` characters.
std::string directoryOfLength(const std::string& base, std::size_t length) {
  std::string path = base;
  while (path.size() < length) {
    std::size_t part = std::min<std::size_t>(200, length - path.size() - 1);
    if (length - path.size() - 1 - part == 1) --part;  // no last component of nothing
    path += "/" + std::string(part, 'd');
  }
  fs::create_directories(path);
  return path;
}

EditorOutcome runIn(const std::string& directory, ScriptedTerminal& terminal) {
  EditorSetup setup{homeDirectoryFrom(directory.c_str())};
  setup.rescueDirectories = {directory};
  return runEditor(terminal, setup);
}

// 250 characters: the settings file's path is past MAX_PATH, its temporary
// file's further still, and Windows takes both only in their long form.
TEST(SaveNames, ASettingsDirectoryOf250CharactersIsSavedInto) {
  test::ScratchDirectory scratch;
  const std::string directory = directoryOfLength(scratch.path(), 250);
  const std::string sample = test::joinLines(test::sampleSettingsLines());
  test::writeFileBytes(directory + "/KX73.DTF", sample);
  ScriptedTerminal terminal({"\x1b"});
  const EditorOutcome outcome = runIn(directory, terminal);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(fs::path(outcome.writtenFile), fs::path(directory + "/KX73SP.DTF"));
  EXPECT_EQ(test::directoryNames(directory), (std::vector<std::string>{"KX73.DTF", "KX73SP.DTF"}));
  EXPECT_EQ(test::readFileBytes(directory + "/KX73SP.DTF").size(), sample.size());
}

#ifndef _WIN32  // PATH_MAX and NAME_MAX; the Windows limits: tests/platform/win/win_files_test.cpp
// KX73SP.DTF itself fits in PATH_MAX, its temporary file beside it does not:
// the file loads, and the editor says so before its first page, with the
// file named on stderr, and writes nothing.
TEST(SaveNames, ADirectoryTooDeepForTheTemporaryFileIsRefusedAtStart) {
  test::ScratchDirectory scratch;
  const std::size_t length = PATH_MAX - 1 - std::string("/KX73SP.DTF").size();
  const std::string directory = directoryOfLength(scratch.path(), length);
  ASSERT_GE(directory.size() + 1 + longestTempFileName().size(), std::size_t{PATH_MAX});
  const std::string sample = test::joinLines(test::sampleSettingsLines());
  test::writeFileBytes(directory + "/KX73.DTF", sample);
  ScriptedTerminal terminal({"x"});
  EditorOutcome outcome;
  const std::string stderrText = test::stderrOf([&] { outcome = runIn(directory, terminal); });
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(terminal.keysLeft(), 0u) << "the report waits for its key";
  EXPECT_EQ(outcome.writtenFile, "");
  const std::string shown = test::screenUtf8(terminal.lastFrame());
  EXPECT_NE(shown.find("パス名が長すぎて保存できません"), std::string::npos) << shown;
  EXPECT_EQ(stderrText, "パス名が長すぎて保存できません\n" + directory + "/KX73SP.DTF\n");
  for (const Screen& frame : terminal.frames())
    EXPECT_EQ(test::screenUtf8(frame).find("KX73.EXE"), std::string::npos) << "a page was shown";
  EXPECT_EQ(test::directoryNames(directory), std::vector<std::string>{"KX73.DTF"});
}

// The names are those of the file the save writes: through a link, the
// backup beside the file it leads to, whose name may be longer.
TEST(SaveNames, TheBackupBesideTheFileALinkLeadsToMustFit) {
  test::ScratchDirectory scratch;
  const std::string link = scratch.file("KX73SP.DTF");
  const struct {
    const char* name;
    std::string file;  // what the link leads to
    bool followLink;
    bool fits;
  } rows[] = {
      {"a name of 255 whose backup has as many", std::string(251, 'n') + ".DTF", true, true},
      {"a name of 252 without extension: its backup has 256", std::string(252, 'n'), true, false},
      {"the link itself replaced", std::string(252, 'n'), false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(link);
    test::writeFileBytes(scratch.file(row.file), "x");
    fs::create_symlink(row.file, link);
    SaveOptions options;
    options.followLink = row.followLink;
    try {
      checkSaveNamesFit(link, options);
      EXPECT_TRUE(row.fits);
    } catch (const FatalError& error) {
      EXPECT_FALSE(row.fits);
      EXPECT_EQ(error.message, fatalText::pathTooLongToSave);
      EXPECT_TRUE(fs::equivalent(error.noteOnStderr, scratch.file(row.file))) << error.noteOnStderr;
    }
    fs::remove(scratch.file(row.file));
  }
}
#endif

}  // namespace
}  // namespace kx73
