// The field editor against a scripted terminal: what a key sequence leaves in
// the text, the two counters, the field's cells and the screen cursor.
#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;

// Each test queues keys on a scripted terminal, draws a field of dots on a cleared console and
// runs editLine over it until a key leaves the field. What happened is then read from three
// places: the returned LineEdit, the console's screen as the edit left it, and the frames the
// terminal kept, one for each wait for a key. The parameterised cases look at the text and the
// leaving key, the single tests after them at cells and cursor columns. Frames pile up in the
// terminal, so a test that counts them runs one edit only.
constexpr int fieldRow = 5;
// With the field starting in column 19 its opening bracket is in column 18, and a field of 10
// cells ends in column 28 with the closing bracket in 29.
constexpr int fieldColumn = 19;

// A console on a scripted terminal, a field drawn in brackets on row 5.
class LineEditorTest : public ::testing::Test {
 protected:
  // The keys are queued first because editLine reads them while it runs, and the last one has to
  // be a key that leaves the field. The text itself is not printed here: the dots let a test tell
  // a cell the editor has drawn from one it has not touched.
  LineEdit edit(std::string_view text, int width, const std::vector<KeyText>& keys,
                   int column = fieldColumn) {
    terminal.addKeys(keys);
    console.takeScreen();
    console.clearScreen();
    if (column > 1) {
      console.placeCursor(fieldRow, column - 1);
      console.printText("[");
    }
    console.placeCursor(fieldRow, column);
    console.printText(Text(static_cast<std::size_t>(width), '.'));
    // The sum is the first column behind the field: 19 + 10 = 29 gets a bracket, while a 30-cell
    // field from column 51 gives 81, which is off the screen.
    if (column + width <= 80) console.printText("]");
    return editLine(console, text, fieldRow, column, width);
  }
  // The bytes of the field's row from `column`, `cells` long.
  std::string cells(int column, int count) const {
    // Columns count from 1 and the string from 0. A double-byte character is two bytes and two
    // cells, so byte offsets and cell offsets agree.
    return console.screen().rowText(fieldRow).substr(static_cast<std::size_t>(column - 1),
                                                     static_cast<std::size_t>(count));
  }
  // The screen cursor's column at each key wait.
  std::vector<int> cursorColumns() const {
    std::vector<int> columns;
    // A frame shows the screen before its key is read, so the first entry is the starting position
    // and the effect of the last key is not among them.
    for (const Screen& frame : terminal.frames()) columns.push_back(frame.printColumn());
    return columns;
  }

  ScriptedTerminal terminal;
  // Built from the terminal, which therefore has to be declared above it.
  Console console{terminal};
};

// The list of keys must not be empty, since its last key is compared with the one the edit
// reports. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct EditCase {
  const char* name;
  std::string text;
  int width;
  std::vector<KeyText> keys;
  std::string expected;  // the keys' last one leaves the field
};

class EditCases : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditCases, KeysGiveTextAndTheLeavingKey) {
  const EditCase& c = GetParam();
  const LineEdit out = edit(c.text, c.width, c.keys);
  EXPECT_EQ(out.text, c.expected);
  EXPECT_EQ(out.leavingKey, c.keys.back());
  // Together with the check above this proves that no earlier key ended the edit and that the
  // final one did.
  EXPECT_EQ(terminal.keysLeft(), 0u) << "the edit ended before its last key";
  EXPECT_FALSE(console.screen().cursorVisible());
}

const std::string nihon = cp932("日本");
const std::string nihongo = cp932("日本語");

// Width counts bytes. Seven letters in a width of 8 refuse a double-byte character (7 + 2 = 9) but
// still take "h"; six letters take the character and then refuse "h". The twelve-letter text
// refuses X, and Y at eleven; two more Backspaces leave nine, so Z fits as the tenth. Trailing
// blanks are dropped when the edit starts, not when it ends, which is why a typed one stays. The
// refused trail bytes all lie outside 40 to 7E and 80 to FC hex.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditCases,
    ::testing::Values(
        EditCase{"EmptyTextLeftBackspaceDeleteChangeNothing", "", 10,
                 {keys::left, keys::backspace, keys::del, keys::down}, ""},
        EditCase{"TrailingBlanksGoAtTheStart", "abc   ", 10, {keys::down}, "abc"},
        EditCase{"TrailingFullWidthBlanksGoToo", cp932("abc　　"), 10, {keys::down}, "abc"},
        EditCase{"LoneLeadByteAtTheEndGoes", "abc\x81", 10, {keys::enter}, "abc"},
        EditCase{"LeadingBlanksStay", "  abc", 10, {keys::enter}, "  abc"},
        EditCase{"EnterLeaves", "x", 10, {keys::enter}, "x"},
        EditCase{"UpLeaves", "x", 10, {keys::up}, "x"},
        EditCase{"PageUpLeaves", "x", 10, {keys::pageUp}, "x"},
        EditCase{"PageDownLeaves", "x", 10, {keys::pageDown}, "x"},
        EditCase{"EscReturnsTheEditedText", "ab", 10, {"X", keys::esc}, "abX"},
        EditCase{"InsertAtTheCursor", "ac", 10, {keys::left, "b", keys::down}, "abc"},
        EditCase{"LeftStopsAtTheStart", "ab", 10, {keys::left, keys::left, keys::left, "X", keys::down}, "Xab"},
        EditCase{"RightStopsAtTheEnd", "ab", 10, {keys::left, keys::right, keys::right, "X", keys::down}, "abX"},
        EditCase{"BackspaceRemovesAWholeDoubleByteCharacter", nihon, 10,
                 {keys::left, keys::backspace, keys::down}, cp932("本")},
        EditCase{"BackspaceAtTheEndOfMixedText", cp932("a日"), 10, {keys::backspace, keys::down}, "a"},
        EditCase{"DeleteRemovesTheCharacterAfterTheCursor", nihongo, 10,
                 {keys::left, keys::left, keys::del, keys::down}, cp932("日語")},
        EditCase{"DeleteAtTheEndChangesNothing", nihon, 10, {keys::del, keys::down}, nihon},
        EditCase{"DeleteBetweenSingleBytes", "abc", 10, {keys::left, keys::left, keys::del, keys::down}, "ac"},
        EditCase{"DoubleByteRefusedWithOneByteLeft", "abcdefg", 8, {cp932("日"), "h", keys::down}, "abcdefgh"},
        EditCase{"DoubleByteFitsWithTwoBytesLeft", "abcdef", 8, {cp932("日"), "h", keys::down}, cp932("abcdef日")},
        EditCase{"DoubleByteInsertedBeforeOthersAgainstTheWidth", "abcdef", 8,
                 {keys::left, keys::left, cp932("日"), keys::down}, cp932("abcd日ef")},
        EditCase{"BlankInserted", "ab", 10, {keys::left, " ", keys::down}, "a b"},
        EditCase{"TypedTrailingBlankKept", "ab", 10, {" ", keys::down}, "ab "},
        EditCase{"FullWidthBlankRefused", "ab", 10, {cp932("　"), keys::down}, "ab"},
        EditCase{"DoubleQuoteRefused", "ab", 10, {"\"", keys::down}, "ab"},
        EditCase{"HalfWidthKatakanaTaken", "", 10, {"\xb6", "\xde", keys::down}, "\xb6\xde"},
        EditCase{"ControlBytesAndExtendedKeysRefused", "ab", 10,
                 {"\x01", "\x09", "\x7f", keys::home, keys::end, keys::insert, keys::extended(59), keys::down}, "ab"},
        EditCase{"LoneLeadByteKeyRefused", "ab", 10, {"\x82", keys::down}, "ab"},
        EditCase{"LeadByteWithoutATrailByteRefused", "ab", 10,
                 {std::string("\x82\0", 2), "\x82\x0a", "\x82\x3f", "\x82\x7f", "\x82\xfd", keys::down}, "ab"},
        EditCase{"OneDigitEntryTakesFourMore", "7", 5, {"1", "2", "3", "4", "5", keys::enter}, "71234"},
        EditCase{"OverlongTextRefusesTypingUntilShorter", "abcdefghijkl", 10,
                 {"X", keys::backspace, "Y", keys::backspace, keys::backspace, "Z", keys::down}, "abcdefghiZ"},
        EditCase{"OverlongTextIsNeverCut", std::string(45, 'd'), 40, {keys::left, keys::down}, std::string(45, 'd')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEditorTest, CursorMovesByCharactersAndCells) {
  // Two double-byte characters: the cursor starts four cells in, Left takes it
  // back two, and Backspace then leaves the second character at the field's start.
  edit(nihon, 10, {keys::left, keys::backspace, keys::down});
  EXPECT_EQ(cursorColumns(), (std::vector<int>{fieldColumn + 4, fieldColumn + 2, fieldColumn}));
  EXPECT_EQ(cells(fieldColumn, 11), cp932("本") + std::string(8, ' ') + "]");
}

TEST_F(LineEditorTest, OneDigitEntryStartsBehindTheDigit) {
  edit("7", 5, {keys::enter}, 30);
  // The only frame is the one before Enter: column 30 plus one byte of text.
  EXPECT_EQ(cursorColumns(), std::vector<int>{31});
}

TEST_F(LineEditorTest, EmptyTextStartsAtTheFirstColumn) {
  edit("", 10, {keys::left, keys::down});
  EXPECT_EQ(cursorColumns(), (std::vector<int>{fieldColumn, fieldColumn}));
}

TEST_F(LineEditorTest, NothingIsDrawnBeforeTheFirstKey) {
  edit("abc", 10, {keys::down});
  // The caller has to print the text if it should be visible before the first key; a leaving key
  // does not draw it either.
  EXPECT_EQ(cells(fieldColumn - 1, 12), "[..........]");
}

TEST_F(LineEditorTest, RedrawCoversExactlyTheFieldAfterEveryKey) {
  // Even a key that changes nothing redraws: the placeholder dots go, the
  // brackets on both sides stay.
  edit("abc", 10, {keys::insert, keys::down});
  EXPECT_EQ(cells(fieldColumn - 1, 12), "[abc       ]");
  ASSERT_EQ(terminal.frames().size(), 2u);
  // The second frame was taken after Insert and before Down, so the redraw belongs to Insert and
  // not to leaving. Index 17 is column 18, the opening bracket.
  EXPECT_EQ(terminal.frames()[1].rowText(fieldRow).substr(fieldColumn - 2, 12), "[abc       ]");
}

TEST_F(LineEditorTest, RedrawPrintsInTheColourInForce) {
  console.setColour(Colour::Cyan);
  edit("a", 4, {"b", keys::down});
  for (int column = fieldColumn; column < fieldColumn + 4; ++column) {
    // All four cells are checked, the two letters and the two blanks that fill the field behind
    // them.
    EXPECT_EQ(console.screen().cell(fieldRow, column).colour, 3) << column;
  }
}

TEST_F(LineEditorTest, OverlongTextShowsItsFirstWholeCharactersInTheField) {
  // 39 letters and a double-byte character make 41 bytes in a 40-cell field:
  // the cut would fall inside the character, so its cell stays blank and the
  // closing bracket and the screen cursor stay where the field ends.
  const std::string text = std::string(39, 'a') + cp932("日");
  const LineEdit out = edit(text, 40, {keys::insert, keys::left, keys::left, keys::down});
  EXPECT_EQ(out.text, text);
  EXPECT_EQ(cells(fieldColumn, 41), std::string(39, 'a') + " ]");
  // The text position is 41 at first, and still after Insert, but the cursor is held at offset 40.
  // Left over the double-byte character gives 39, and Left over a letter 38.
  EXPECT_EQ(cursorColumns(), (std::vector<int>{fieldColumn + 40, fieldColumn + 40, fieldColumn + 39, fieldColumn + 38}));
}

TEST_F(LineEditorTest, OverlongTextAtTheRightEdgeNeverWrapsOrScrolls) {
  // A 30-cell field in columns 51..80 holding 35 bytes.
  const std::string text(35, 'z');
  edit(text, 30, {keys::insert, keys::down}, 51);
  EXPECT_EQ(console.screen().rowText(fieldRow).substr(50), std::string(30, 'z'));
  EXPECT_EQ(console.screen().rowText(fieldRow + 1), std::string(80, ' '));
  EXPECT_EQ(console.screen().scrollCount(), 0);
  // Column 81 is the position just behind the last cell (51 + 30), where the cursor may rest
  // without a line break.
  for (int column : cursorColumns()) EXPECT_LE(column, 81);
}

TEST_F(LineEditorTest, TheCallersTextIsNotChanged) {
  const std::string original = "abc  ";
  // Dropping the two blanks and adding "d" shows only in the returned text.
  edit(original, 10, {"d", keys::down});
  EXPECT_EQ(original, "abc  ");
}

}  // namespace
}  // namespace kx73
