// Table-field editing: which fields get a trailing backslash, which are drawn
// again, and that both concern the field that was edited.
#include "input/table_field_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "screens/page_renderer.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;

// Rows 3 to 22 filled with '#', so that a redraw shows where it happened.
class TableFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.takeScreen();
    console.clearScreen();
    // The filling must come after the clearing, which would wipe it. A full 80 cells per row leave
    // no field without its marks.
    for (int row = 3; row <= 22; ++row) {
      console.placeCursor(row, 1);
      console.printText(std::string(80, '#'));
    }
  }
  // The bytes of a field's cells as the screen shows them.
  std::string fieldCells(int page, int k) const {
    auto place = fieldPlacement(fieldKindOfPage(page), k);
    // Placement columns count from 1 and string offsets from 0. The placement is used unchecked,
    // so the field must have a place on its page.
    return console.screen().rowText(place->row).substr(static_cast<std::size_t>(place->column - 1),
                                                      static_cast<std::size_t>(place->width));
  }
  // The redraw after a clean-up prints the text without blanks behind it, so the marks remain in
  // the rest of the field: "D:\AK\" in 40 cells leaves 34 of them. A text longer than the field is
  // cut at its width.
  std::string drawnAs(int page, int k, const std::string& text) const {
    auto place = fieldPlacement(fieldKindOfPage(page), k);
    std::string shown = text.substr(0, static_cast<std::size_t>(place->width));
    return shown + std::string(static_cast<std::size_t>(place->width) - shown.size(), '#');
  }
  std::string untouched(int page, int k) const {
    return std::string(static_cast<std::size_t>(fieldPlacement(fieldKindOfPage(page), k)->width), '#');
  }

  ScriptedTerminal terminal;
  // Declared after the terminal it refers to, since members are built in that order.
  Console console{terminal};
};

struct FieldCase {
  const char* name;
  int page;
  int position;
  std::string text;
  KeyText key;  // the key that leaves the field
  std::string expected;
  // Separate from whether the text changed: a file name in the first entry comes back as it was
  // and is still drawn again.
  bool drawnAgain;
};

class FieldCases : public TableFieldTest, public ::testing::WithParamInterface<FieldCase> {};

// The one key given leaves the field at once. Nothing is typed, so marks that are gone from the
// field were overwritten by the redraw after the clean-up.
TEST_P(FieldCases, CleanUpAndRedraw) {
  const FieldCase& c = GetParam();
  terminal.addKeys({c.key});
  const FieldEdit edit = editTableField(console, fieldKindOfPage(c.page), c.position, c.text);
  EXPECT_EQ(edit.text, c.expected);
  EXPECT_EQ(fieldCells(c.page, c.position), c.drawnAgain ? drawnAs(c.page, c.position, c.expected)
                                                         : untouched(c.page, c.position));
}

const std::string hyou = cp932("表");  // 0x95 0x5C: its trail byte is the backslash's

// The number of the field decides whether it is a directory, and in some fields the text counts
// too: entry 1 and COM field 90 keep a file name as it is, while entry 5 gets its backslash in
// spite of a dot. An empty directory stays empty. The last case grows from 40 to 41 bytes: the
// returned text has the backslash, but the field's 40 cells have no room to show it.
INSTANTIATE_TEST_SUITE_P(
    TableField, FieldCases,
    ::testing::Values(
        FieldCase{"DirectoryGetsBackslash", 2, 3, "D:\\AK", keys::down, "D:\\AK\\", true},
        FieldCase{"DirectoryTrimmedFirst", 2, 4, "D:\\AK   ", keys::down, "D:\\AK\\", true},
        FieldCase{"DirectoryWithBackslashUnchanged", 2, 2, "D:\\AK\\", keys::down, "D:\\AK\\", false},
        FieldCase{"DirectoryWithADotStillGetsOne", 2, 5, "D:\\V1.2", keys::down, "D:\\V1.2\\", true},
        FieldCase{"TrailByteBackslashIsNoBackslash", 2, 6, "C:\\" + hyou, keys::down, "C:\\" + hyou + "\\", true},
        FieldCase{"EmptyDirectoryStaysEmpty", 2, 2, "", keys::down, "", false},
        FieldCase{"FirstEntryFileNameKeepsNoBackslash", 2, 1, "KX73.MSG", keys::down, "KX73.MSG", true},
        FieldCase{"FirstEntryDirectoryGetsOne", 2, 1, "C:\\MSG", keys::down, "C:\\MSG\\", true},
        FieldCase{"FirstEntryWithBackslashNotDrawn", 2, 1, "C:\\MSG\\", keys::down, "C:\\MSG\\", false},
        FieldCase{"MatchMakerNameNeverGetsOne", 2, 7, cp932("名人"), keys::down, cp932("名人"), true},
        FieldCase{"MatchMakerNameEmptyNotDrawn", 2, 7, "", keys::down, "", false},
        FieldCase{"AnnouncerFileNameNoCleanUp", 2, 8, "ANN", keys::down, "ANN", false},
        FieldCase{"AnnouncerNameNoCleanUp", 2, 11, "C:\\X", keys::down, "C:\\X", false},
        FieldCase{"AnnouncerDirectoryGetsOne", 2, 10, "C:\\X", keys::down, "C:\\X\\", true},
        FieldCase{"LastAnnouncerDirectory", 2, 31, "C:\\X", keys::down, "C:\\X\\", true},
        FieldCase{"AnnouncerCollectionFileNot", 2, 13, "A.MSG", keys::down, "A.MSG", false},
        FieldCase{"AnnouncerDirectoryEmpty", 2, 16, "", keys::down, "", false},
        FieldCase{"TriggerNoCleanUp", 2, 32, "X", keys::down, "X", false},
        FieldCase{"FormulaNoCleanUp", 2, 38, "A*B", keys::down, "A*B", false},
        FieldCase{"ComSetNameNoCleanUp", 3, 1, "C:\\X", keys::down, "C:\\X", false},
        FieldCase{"ComTriggerNoCleanUp", 3, 2, "C:\\X", keys::down, "C:\\X", false},
        FieldCase{"ComDirectoryGetsOne", 3, 3, "C:\\COM" + std::string(24, ' '), keys::down, "C:\\COM\\", true},
        FieldCase{"ComCollectionFileNot", 5, 90, "COM.TXT", keys::down, "COM.TXT", false},
        FieldCase{"ComLastDirectory", 11, 270, hyou, keys::up, hyou + "\\", true},
        FieldCase{"PilotNameNoCleanUp", 12, 1, "C:\\X", keys::down, "C:\\X", false},
        FieldCase{"PilotTriggerNoCleanUp", 12, 5, "C:\\X", keys::down, "C:\\X", false},
        FieldCase{"PilotDirectoryLeftWithEsc", 12, 6, "C:\\P", keys::esc, "C:\\P\\", true},
        FieldCase{"PilotDirectoryLeftWithPageDown", 39, 1008, "C:\\P", keys::pageDown, "C:\\P\\", true},
        FieldCase{"FullDirectoryGetsItsBackslashBeyondTheWidth", 2, 6, std::string(40, 'd'), keys::down,
                  std::string(40, 'd') + "\\", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableFieldTest, EveryLeavingKeyKeepsTheEditAndGivesItsMove) {
  struct Row {
    KeyText key;
    Move move;
  };
  for (const Row& row : {Row{keys::up, Move::PreviousField}, Row{keys::down, Move::NextField},
                         Row{keys::enter, Move::NextField}, Row{keys::pageUp, Move::PreviousPage},
                         Row{keys::pageDown, Move::NextPage}, Row{keys::esc, Move::Quit}}) {
    // One key is queued per pass and read by the edit that follows, so the passes do not disturb
    // each other although they share the terminal.
    terminal.addKeys({row.key});
    const FieldEdit edit = editTableField(console, FieldKind::Env, 5, "C:\\X");
    EXPECT_EQ(edit.move, row.move);
    EXPECT_EQ(edit.text, "C:\\X\\") << "every key keeps the edit and its clean-up";
  }
}

TEST_F(TableFieldTest, UpFromADirectoryCleansAndRedrawsTheFieldLeft) {
  terminal.addKeys({keys::up});
  const FieldEdit edit = editTableField(console, FieldKind::Env, 4, "D:\\X");
  EXPECT_EQ(edit.move, Move::PreviousField);
  EXPECT_EQ(edit.text, "D:\\X\\");
  EXPECT_EQ(fieldCells(2, 4), drawnAs(2, 4, "D:\\X\\"));
  // Up leads to field 3, yet its marks must be intact: the clean-up works with the number of the
  // field being left, not with the one the move goes to.
  EXPECT_EQ(fieldCells(2, 3), untouched(2, 3));
}

TEST_F(TableFieldTest, TypedDirectoryIsShownWithItsBackslash) {
  terminal.addKeys({"E", ":", keys::down});
  EXPECT_EQ(editTableField(console, FieldKind::Env, 3, "").text, "E:\\");
  // Here blanks follow the text and not marks, because typing has already drawn the field over its
  // whole width of 40.
  EXPECT_EQ(fieldCells(2, 3), "E:\\" + std::string(37, ' '));
}

// The page's fields are 1 to 38. For a number outside them the editor returns at once with the
// text as given and no move, so a caller must not wait for a leaving key.
TEST_F(TableFieldTest, PageTwoOutsideItsFieldsReadsNoKey) {
  std::size_t keysGiven = 0;
  // The keys are not taken out between passes, so the queue should hold 1, 2 and then 3 of them. A
  // single key read by the editor would make the count fall short.
  for (int start : {0, 39, 40}) {
    terminal.addKeys({keys::down});
    ++keysGiven;
    const FieldEdit edit = editTableField(console, FieldKind::Env, start, "kept");
    EXPECT_EQ(edit.text, "kept");
    EXPECT_EQ(edit.move, Move::None);
    EXPECT_EQ(terminal.keysLeft(), keysGiven);
  }
}

}  // namespace
}  // namespace kx73
