// The command line as a table of argument lists, and the settings place
// found from an argument, KX73 or the current directory in a scratch tree.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/settings_fixture.h"

namespace kx73 {
namespace {

struct ParseRow {
  std::vector<const char*> arguments;
  CommandAction action;
  std::optional<std::string> place;
  std::string unknownOption;
};

TEST(CommandLine, EachArgumentListAsksForOneThing) {
  using A = CommandAction;
  const ParseRow rows[] = {
      {{}, A::Edit, std::nullopt, ""},
      {{"/data/kx73"}, A::Edit, "/data/kx73", ""},
      {{"KX73SP.DTF"}, A::Edit, "KX73SP.DTF", ""},
      {{"-h"}, A::Help, std::nullopt, ""},
      {{"--help"}, A::Help, std::nullopt, ""},
      {{"/data", "--help"}, A::Help, std::nullopt, ""},
      {{"--version"}, A::Version, std::nullopt, ""},
      {{"--check"}, A::Check, std::nullopt, ""},
      {{"--check", "/data"}, A::Check, "/data", ""},
      {{"/data", "--check"}, A::Check, "/data", ""},
      {{"-x"}, A::UsageError, std::nullopt, "-x"},
      {{"--frobnicate", "/data"}, A::UsageError, std::nullopt, "--frobnicate"},
      {{"-help"}, A::UsageError, std::nullopt, "-help"},
      {{"/a", "/b"}, A::UsageError, std::nullopt, ""},
      {{"--check", "/a", "/b"}, A::UsageError, std::nullopt, ""},
      // "--" ends the options: a directory may start with "-".
      {{"--", "-odd"}, A::Edit, "-odd", ""},
      {{"--", "--help"}, A::Edit, "--help", ""},
      {{"-"}, A::Edit, "-", ""},
  };
  for (const ParseRow& row : rows) {
    std::string shown;
    for (const char* a : row.arguments) shown += std::string(" ") + a;
    const CommandLine line = parseCommandLine(row.arguments);
    EXPECT_EQ(line.action, row.action) << shown;
    EXPECT_EQ(line.place, row.place) << shown;
    EXPECT_EQ(line.unknownOption, row.unknownOption) << shown;
  }
}

TEST(CommandLine, SettingsFileNamesInAnyCase) {
  for (const char* name : {"KX73SP.DTF", "kx73sp.dtf", "Kx73Sp.DtF", "KX73.DTF", "kx73.dtf"})
    EXPECT_TRUE(isSettingsFileName(name)) << name;
  for (const char* name : {"KX73SP.BAK", "KX73SP.DTF~", "XKX73.DTF", "KX73", "", "KX73S.DTF"})
    EXPECT_FALSE(isSettingsFileName(name)) << name;
}

// A scratch tree: "user" holds kx73sp.dtf (lower case), "defaults" holds
// KX73.DTF, "empty" holds nothing, "plain" is a file of another name.
class SettingsPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tree.path();
    ASSERT_EQ(::mkdir((root + "/user").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/defaults").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/empty").c_str(), 0755), 0);
    tree.write("user/kx73sp.dtf", "x");
    tree.write("defaults/KX73.DTF", "x");
    tree.write("plain", "x");
  }
  test::ScratchDirectory tree;
  std::string root;
};

#ifndef _WIN32  // POSIX host paths; Windows ones are full paths with backslashes
TEST_F(SettingsPlaceTest, ArgumentBeforeKx73BeforeTheCurrentDirectory) {
  struct Row {
    std::optional<std::string> argument;
    std::optional<std::string> home;
    PlaceProblem problem;
    std::string settingsFile;  // below root, empty when none
    std::string searched;      // below root
  };
  const std::string none;
  const Row rows[] = {
      {"user", std::nullopt, PlaceProblem::None, "user/kx73sp.dtf", "user"},
      {"user/", "defaults", PlaceProblem::None, "user/kx73sp.dtf", "user"},
      {"defaults", "user", PlaceProblem::None, "defaults/KX73.DTF", "defaults"},
      // A settings file names its directory, whatever its case.
      {"user/kx73sp.dtf", "defaults", PlaceProblem::None, "user/kx73sp.dtf", "user"},
      {"defaults/KX73.DTF", std::nullopt, PlaceProblem::None, "defaults/KX73.DTF", "defaults"},
      {"plain", std::nullopt, PlaceProblem::NotASettingsFileName, none, none},
      {"missing", "user", PlaceProblem::NoSuchPath, none, none},
      {"user/KX73.DTF", std::nullopt, PlaceProblem::NoSuchPath, none, none},
      {"empty", "user", PlaceProblem::NoSettingsFile, none, "empty"},
      {std::nullopt, "user", PlaceProblem::None, "user/kx73sp.dtf", "user"},
      {std::nullopt, "defaults\\", PlaceProblem::None, "defaults/KX73.DTF", "defaults"},
      {std::nullopt, "empty", PlaceProblem::NoSettingsFile, none, "empty"},
      {std::nullopt, "missing", PlaceProblem::HomeMissing, none, none},
      {std::nullopt, "plain", PlaceProblem::HomeNotADirectory, none, none},
      // Unset and empty both mean the current directory (the root here).
      {std::nullopt, std::nullopt, PlaceProblem::NoSettingsFile, none, ""},
      {std::nullopt, "", PlaceProblem::NoSettingsFile, none, ""},
  };
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(root.c_str()), 0);
  for (const Row& row : rows) {
    const std::string shown = "argument " + row.argument.value_or("(none)") + ", KX73 " + row.home.value_or("(unset)");
    const SettingsPlace place =
        findSettingsPlace(row.argument, row.home ? row.home->c_str() : nullptr, TerminalEncoding::Utf8);
    EXPECT_EQ(place.problem, row.problem) << shown;
    if (row.settingsFile.empty()) {
      EXPECT_EQ(place.settingsFile, "") << shown;
    } else {
      // The host path as found, in the file's own case.
      EXPECT_EQ(place.settingsFile.substr(place.settingsFile.size() - row.settingsFile.size()), row.settingsFile)
          << shown << ": " << place.settingsFile;
      EXPECT_EQ(::access(place.settingsFile.c_str(), R_OK), 0) << shown << ": " << place.settingsFile;
    }
    if (row.problem == PlaceProblem::None || row.problem == PlaceProblem::NoSettingsFile) {
      // Messages name the directory in full, never relative to somewhere unsaid.
      char* real = ::realpath(root.c_str(), nullptr);
      EXPECT_EQ(place.searchedDirectory, std::string(real) + (row.searched.empty() ? "" : "/" + row.searched))
          << shown;
      std::free(real);
    }
    EXPECT_EQ(place.subject, row.argument ? *row.argument : row.home.value_or("")) << shown;
  }
  ASSERT_EQ(::chdir(cwd), 0);
  std::free(cwd);
}
#endif

TEST(SettingsPlace, ProblemsEndWithTheirStatus) {
  EXPECT_EQ(placeProblemStatus(PlaceProblem::None), 0);
  EXPECT_EQ(placeProblemStatus(PlaceProblem::NotASettingsFileName), 2);
  for (PlaceProblem p : {PlaceProblem::NoSuchPath, PlaceProblem::HomeMissing, PlaceProblem::HomeNotADirectory,
                         PlaceProblem::NoSettingsFile})
    EXPECT_EQ(placeProblemStatus(p), 1);
}

}  // namespace
}  // namespace kx73
