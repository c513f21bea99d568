// A settings file that does not load: the fatal report as before on rows 1
// and 2, and on row 3 the file, line and item where it broke, in the
// user's language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_editor.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using test::cp932;
using test::rowUtf8;

struct FaultRow {
  std::string name;
  std::string bytes;
  Language language;
  std::string row3;
};

TEST(LoadFault, TheReportSaysWhereTheFileBroke) {
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string head = test::joinLines(std::vector<std::string>(lines.begin(), lines.begin() + 11));
  const std::string openQuote = head + "\"ANN1.MSG\",\"" + cp932("実況") + "\",\"C:\\KX73\\ANN";
  std::vector<std::string> badCount = lines;
  badCount[0] = "\"H\",36,20,270,1008";
  const FaultRow rows[] = {
      {"KX73SP.DTF", openQuote, Language::English, "KX73SP.DTF:12: item 3: the file ends inside a quoted text"},
      {"kx73.dtf", openQuote, Language::Japanese,
       "kx73.dtf:12: 項目 3: 引用符で始まる文字列の途中でファイルが終わっています"},
      {"KX73SP.DTF", test::joinLines(badCount), Language::English,
       "KX73SP.DTF:1: item 3: the count of page-2 entries is 20; the editor needs at least 38"},
      {"KX73SP.DTF", head, Language::English,
       "KX73SP.DTF:12: item 1: the file ends here; 1297 more items were expected"},
  };
  for (const FaultRow& row : rows) {
    test::ScratchDirectory directory;
    directory.write(row.name, row.bytes);
    ScriptedTerminal terminal({"x"});
    const EditorOutcome outcome =
        runEditor(terminal, {homeDirectoryFrom(directory.path().c_str()), TerminalEncoding::Utf8, row.language});
    EXPECT_EQ(outcome.status, 255);
    const Screen& report = terminal.lastFrame();
    EXPECT_NE(rowUtf8(report, 1).substr(0, 2), "  ");
    EXPECT_EQ(rowUtf8(report, 2).substr(0, 36), "何かキーを押してください");
    // A long line goes on on row 4, as the console wraps it.
    std::string shown = rowUtf8(report, 3) + rowUtf8(report, 4);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, row.row3);
    EXPECT_EQ(directory.names(), std::vector<std::string>{row.name});
  }
}

}  // namespace
}  // namespace kx73
