// The editor paints its own black background: through the whole editor, on
// every page, with values changed, fields edited and the key summary shown,
// no cell of any frame has a background other than 0, whatever the
// terminal's own theme.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/run_editor.h"
#include "platform/keys.h"
#include "support/key_script.h"
#include "support/scripted_terminal.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

TEST(PageBackgrounds, EveryCellOfEveryFrameIsOnBlack) {
  test::ScratchDirectory directory;
  directory.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
  const KeyText f1 = keys::functionKey(1);
  // Page 1: a step, a number entry, the summary; then every page with a
  // typed character and the summary; back past page 1 and up past 39.
  std::vector<KeyText> script{keys::right, keys::down, keys::down, keys::down, keys::down, keys::down,
                              keys::down,  keys::down, "5",        keys::enter, f1,        "x",
                              keys::pageUp};
  for (int page = 1; page < 39; ++page) script = script + std::vector<KeyText>{keys::pageDown, "q", f1, "x"};
  script = script + std::vector<KeyText>{keys::pageDown, keys::up, "z", keys::esc};
  ScriptedTerminal terminal(script);
  EXPECT_EQ(runEditor(terminal, EditorSetup{homeDirectoryFrom(directory.path().c_str())}).status, 0);
  EXPECT_EQ(terminal.keysLeft(), 0u);

  std::set<std::string> titles;
  for (std::size_t f = 0; f < terminal.frames().size(); ++f) {
    const Screen& frame = terminal.frames()[f];
    titles.insert(frame.rowText(1));
    for (int row = 1; row <= frame.rows(); ++row)
      for (int column = 1; column <= Screen::columns; ++column)
        ASSERT_EQ(frame.cell(row, column).background, 0) << "frame " << f << " row " << row << " column " << column;
  }
  EXPECT_GE(titles.size(), 39u) << "every page was shown";
}

}  // namespace
}  // namespace kx73
