// One page at a time against a scripted terminal: the page-1 marker and key
// table, and the walk of the table pages with what it stores where.
#include "input/page_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "catalogue/text_tables.h"
#include "support/screen_text.h"
#include "support/key_script.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using test::cp932;

using test::repeat;

// Plays scripted keys into runPage for one page at a time and checks what comes back: the move and
// position on leaving, the texts left in the settings store, and the frames the terminal kept. A
// test first shapes the store if it needs to, then runs the keys, then looks at a frame by key
// number or at the final screen. Store, console and frames live for the whole test, so a second
// run sees what the first one stored, and its frames are numbered on from the first run's.
class PageControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.takeScreen();
  }
  // Runs the page from its first field on the keys; every key must be read.
  Move run(int page, const std::vector<KeyText>& keys) { return runFrom(startOf(page), keys).move; }
  // The check on leftover keys does not stop the test, so the exit is still returned and compared.
  // Keys left over would also be read by a later run in the same test.
  PageExit runFrom(const Position& start, const std::vector<KeyText>& keys) {
    terminal.addKeys(keys);
    const PageExit exit = runPage(console, store, start);
    EXPECT_EQ(terminal.keysLeft(), 0u) << "the page ended before its last key";
    return exit;
  }
  // The frame shown while waiting for key i (0-based).
  const Screen& beforeKey(std::size_t i) const { return terminal.frames().at(i); }
  // Items count from 1 and element 0 is no item, hence one element more than the count. Elements
  // added by the resize are empty strings.
  void setMainCount(int count) {
    store.mainCount = static_cast<std::int16_t>(count);
    store.MainItems.resize(static_cast<std::size_t>(count) + 1);
  }

  SettingsStore store = test::sampleStore();
  ScriptedTerminal terminal;
  // Must stay below the terminal: members are built in the order of declaration, and the console
  // is given a reference to the terminal.
  Console console{terminal};
};

const std::string arrow = cp932("→");

// Screen rows and columns count from 1. The column is the left one of the two cells the full-width
// arrow takes.
struct MarkerPlace {
  int row;
  int column;
};

// ---- page 1 --------------------------------------------------------------

TEST_F(PageControllerTest, MarkerWrapsFromFirstToLastItemAndBack) {
  // Three keys give three frames, and frame i shows the page after i keys. The right column starts
  // at item 19 in row 3, so item 36 stands in row 3 + 17 = 20.
  run(1, {keys::up, keys::down, keys::esc});
  // Before Up: item 1; before Down: item 36; before ESC: item 1 again.
  const MarkerPlace places[] = {{3, 7}, {20, 53}, {3, 7}};
  for (std::size_t frame = 0; frame < 3; ++frame) {
    const Screen& screen = beforeKey(frame);
    EXPECT_EQ(test::cellsUtf8(screen, places[frame].row, places[frame].column, 2), "→") << frame;
    EXPECT_EQ(screen.cell(places[frame].row, places[frame].column).colour, 6) << frame;
  }
  // The place left behind is blanked with a full-width blank in colour 3.
  EXPECT_EQ(test::cellsUtf8(beforeKey(1), 3, 7, 2), "　");
  EXPECT_EQ(beforeKey(1).cell(3, 7).colour, 3);
}

TEST_F(PageControllerTest, MarkerMovesThroughBothColumns) {
  // After 17 steps the marker is on item 18, row 3 + 17 = 20, the foot of the left column. The
  // 18th step takes it to item 19 at the head of the right one.
  run(1, repeat(keys::down, 18) + std::vector<KeyText>{keys::esc});
  EXPECT_EQ(test::cellsUtf8(beforeKey(17), 20, 7, 2), "→");   // item 18
  EXPECT_EQ(test::cellsUtf8(beforeKey(18), 3, 53, 2), "→");   // item 19
  EXPECT_EQ(test::cellsUtf8(beforeKey(18), 20, 7, 2), "　");
}

TEST_F(PageControllerTest, EscErasesTheMarkerAndChangesNothing) {
  const std::vector<Text> before = store.MainItems;
  EXPECT_EQ(run(1, {keys::esc}), Move::Quit);
  // This reads the final screen, not a frame: the frame kept while waiting for ESC still has the
  // arrow in it.
  EXPECT_EQ(test::cellsUtf8(console.screen(), 3, 7, 2), "　");
  EXPECT_EQ(store.MainItems, before);
}

struct MainKeyCase {
  const char* name;
  std::vector<KeyText> keys;  // on item 1, which holds 7
  Move move;                  // how the page is left
  std::string item1;
};

// Deriving from the page fixture gives each case a new store and terminal, so item 1 is back at 7
// whatever another case did to it.
class MainKeyCases : public PageControllerTest, public ::testing::WithParamInterface<MainKeyCase> {};

// Item 1 is a colour running from 1 to 7, and a step past one end lands on the other: 7 + 1 gives
// 1. A digit is added rather than taken as the value, so "3" makes 10, which is past the end and
// also gives 1, while "0" leaves 7.
TEST_P(MainKeyCases, KeyTable) {
  const MainKeyCase& c = GetParam();
  EXPECT_EQ(run(1, c.keys), c.move);
  EXPECT_EQ(store.MainItems[1], c.item1);
}

// Cases that stay on the page need a closing ESC to end the run. The two page-key cases end with
// the page key itself, and a further key would be left unread.
INSTANTIATE_TEST_SUITE_P(
    PageOne, MainKeyCases,
    ::testing::Values(
        MainKeyCase{"LeftSteps", {keys::left, keys::esc}, Move::Quit, "6"},
        MainKeyCase{"SpaceSteps", {keys::space, keys::esc}, Move::Quit, "6"},
        MainKeyCase{"RightSteps", {keys::right, keys::esc}, Move::Quit, "1"},
        MainKeyCase{"EnterSteps", {keys::enter, keys::esc}, Move::Quit, "1"},
        MainKeyCase{"DigitIsItsOwnChange", {"3", keys::esc}, Move::Quit, "1"},
        MainKeyCase{"DigitZero", {"0", keys::esc}, Move::Quit, "7"},
        MainKeyCase{"PlusAndMinusDoNothing", {"+", "-", keys::esc}, Move::Quit, "7"},
        MainKeyCase{"FullWidthDigitDoesNothing", {cp932("２"), keys::esc}, Move::Quit, "7"},
        MainKeyCase{"OtherKeysDoNothing", {"a", keys::del, keys::home, keys::backspace, keys::esc}, Move::Quit, "7"},
        MainKeyCase{"PageUpLeaves", {keys::pageUp}, Move::PreviousPage, "7"},
        MainKeyCase{"PageDownLeaves", {keys::right, keys::pageDown}, Move::NextPage, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageControllerTest, ChangedValueIsRedrawnInColourThree) {
  run(1, repeat(keys::down, 5) + std::vector<KeyText>{keys::right, keys::esc});  // item 6: 1 -> 0
  EXPECT_EQ(store.MainItems[6], "0");
  EXPECT_EQ(test::cellsUtf8(console.screen(), 8, 30, 6), "ＯＦＦ");
  // The colour string has one character per cell and counts from 0, so offset 29 is column 30,
  // where the six cells of the value begin.
  EXPECT_EQ(test::rowColours(console.screen(), 8).substr(29, 6), "333333");
}

TEST_F(PageControllerTest, LeavingANumberEntryKeepsTheCursorOnItsItem) {
  // Item 15: type 5, leave the entry with Down, then step it: the step lands on 15.
  run(1, repeat(keys::down, 14) + std::vector<KeyText>{"5", keys::down, keys::right, keys::esc});
  EXPECT_EQ(store.MainItems[15], "6");
  // Had the Down that closed the entry also moved the marker, the step to the right would have
  // gone to this item instead.
  EXPECT_EQ(store.MainItems[16], "1");
}

// Ten steps lead to item 11, where Right opens the entry with the present text and "D" is added
// behind it. The first ESC closes the entry and keeps the text; it takes the second to leave the
// page.
TEST_F(PageControllerTest, EscInAnEmblemEntryStaysOnPageOne) {
  EXPECT_EQ(run(1, repeat(keys::down, 10) + std::vector<KeyText>{keys::right, "D", keys::esc, keys::esc}),
            Move::Quit);
  EXPECT_EQ(store.MainItems[11], "ABCD");
}

TEST_F(PageControllerTest, HelpLineFollowsTheMarker) {
  run(1, {keys::down, keys::esc});
  const Text help1{helpText(HelpGroup::Main, 1)};
  // The whole row is compared, so leftovers of another text behind the help would show. The
  // padding needs a help text of at most 80 bytes, as the subtraction is unsigned.
  EXPECT_EQ(beforeKey(0).rowText(23), help1 + std::string(80 - help1.size(), ' '));
  const Text help2{helpText(HelpGroup::Main, 2)};
  EXPECT_EQ(beforeKey(1).rowText(23).substr(0, help2.size()), help2);
}

TEST_F(PageControllerTest, ItemsWithoutLabelsTakeTheRowsUnderTheRightColumn) {
  setMainCount(38);
  // Up from item 1 wraps to item 38 and the next Up goes to 37. There Right and "5" are read but
  // change nothing, which is why item 37 is still empty at the end.
  run(1, {keys::up, keys::up, keys::right, "5", keys::up, keys::esc});
  EXPECT_EQ(test::cellsUtf8(beforeKey(1), 22, 53, 2), "→");  // item 38
  EXPECT_EQ(test::cellsUtf8(beforeKey(2), 21, 53, 2), "→");  // item 37
  // Item 37 shows the help text after item 36's; item 38 the one after
  // that, the first of the environment fields: the texts run on.
  const Text help37{helpText(HelpGroup::Main, 37)};
  EXPECT_EQ(beforeKey(2).rowText(23).substr(0, help37.size()), help37);
  const Text help38{helpText(HelpGroup::EnvironmentFields, 1)};
  EXPECT_EQ(helpText(HelpGroup::Main, 38), help38);
  // Has to stop the test on failure: the padding below is 100 minus this size in unsigned
  // arithmetic, and a longer text would make it a huge count.
  ASSERT_LE(help38.size(), 100u);
  // The help is compared over 100 cells, the 80 of row 23 and the first 20 of row 24, because this
  // text may be longer than one row.
  EXPECT_EQ(beforeKey(1).rowText(23) + beforeKey(1).rowText(24).substr(0, 20),
            help38 + std::string(100 - help38.size(), ' '));
  EXPECT_EQ(test::cellsUtf8(beforeKey(1), 23, 1, 10), "基本メッセ");
  EXPECT_EQ(store.MainItems[37], "");
  EXPECT_EQ(console.screen().scrollCount(), 0);
}

TEST_F(PageControllerTest, CursorStopsAtTheLastItemWithAPlace) {
  // The store holds more items than the page has room for. The wrap therefore has to use 38, the
  // last item with a place, and not the count of 45.
  setMainCount(45);
  run(1, {keys::up, keys::down, keys::esc});
  EXPECT_EQ(test::cellsUtf8(beforeKey(1), 22, 53, 2), "→");  // item 38
  EXPECT_EQ(test::cellsUtf8(beforeKey(2), 3, 7, 2), "→");    // back to item 1
  EXPECT_EQ(console.screen().scrollCount(), 0);
}

// ---- pages 2 to 39 ---------------------------------------------------------

TEST_F(PageControllerTest, TypedDirectoryIsStoredWithItsBackslash) {
  store.EnvEntries[3] = "";
  EXPECT_EQ(run(2, {keys::down, keys::down, "D", ":", "\\", "A", "K", keys::down, keys::esc}), Move::Quit);
  EXPECT_EQ(store.EnvEntries[3], "D:\\AK\\");
  // Seven cells are compared for a text of six, so the blank behind the added backslash is checked
  // too.
  EXPECT_EQ(test::cellsUtf8(console.screen(), 5, 19, 7), "D:\\AK\\ ");
  // The walk went on to field 4: its help and its cursor.
  EXPECT_EQ(beforeKey(8).printRow(), 6);
  // An entry opens with the cursor just behind the text already there, which is the field's first
  // column plus the text's length in bytes.
  EXPECT_EQ(beforeKey(8).printColumn(), 19 + static_cast<int>(store.EnvEntries[4].size()));
}

TEST_F(PageControllerTest, PageDownFromPositionFiveStoresItAndLeaves) {
  // The blanks at the end must go before the backslash is added, or it would end up behind them.
  store.EnvEntries[5] = "E:\\WPN   ";
  EXPECT_EQ(run(2, repeat(keys::down, 4) + std::vector<KeyText>{keys::pageDown}), Move::NextPage);
  EXPECT_EQ(store.EnvEntries[5], "E:\\WPN\\");
  EXPECT_EQ(store.EnvEntries[6], test::sampleStore().EnvEntries[6]);
  // Page 3 then starts at its first field.
  EXPECT_EQ(run(3, {keys::esc}), Move::Quit);
  // The first run used five keys and so frames 0 to 4; frame 5 is the first one of page 3.
  EXPECT_EQ(beforeKey(5).printRow(), 3);
  EXPECT_EQ(beforeKey(5).printColumn(), 18 + static_cast<int>(trimRight(store.ComMessageFields(1)).size()));
}

TEST_F(PageControllerTest, FieldLeftWithUpIsStoredIntoItsOwnElement) {
  // Page 4 holds the empty sets 11 to 20, fields 31 to 60.
  EXPECT_EQ(run(4, {keys::down, "a", "b", "c", keys::up, keys::esc}), Move::Quit);
  // Fields of this table are kept at their full width of 30, so three typed letters are followed
  // by 27 blanks. The text must be stored under the old field number before Up changes it to 31.
  EXPECT_EQ(store.ComMessageFields(32), "abc" + std::string(27, ' '));
  EXPECT_EQ(store.ComMessageFields(31), std::string(30, ' '));
}

TEST_F(PageControllerTest, EscInAFieldStoresItsCompletedText) {
  // Five steps reach field 6, a directory that already has a text. The typed letters go behind
  // that text, and the backslash is added before it is stored.
  EXPECT_EQ(run(12, repeat(keys::down, 5) + std::vector<KeyText>{"D", "I", "R", keys::esc}), Move::Quit);
  EXPECT_EQ(store.PilotMessageFields(6), fixedField("C:\\PILOT\\1\\DIR\\", 40));
}

TEST_F(PageControllerTest, PassingThroughStoresTheTrimmedText) {
  // The text ends in a full-width blank and a plain one, and both are trimmed. The field is then
  // filled up again with plain blanks to its 30 bytes, whereas the entry on page 2 is stored
  // without filling.
  store.ComMessageFields.set(1, cp932("名　 "));
  store.EnvEntries[1] = "C:\\MSG  ";
  run(2, {keys::esc});
  EXPECT_EQ(store.EnvEntries[1], "C:\\MSG\\");
  run(3, {keys::esc});
  EXPECT_EQ(store.ComMessageFields(1), fixedField(cp932("名"), 30));
}

struct WalkCase {
  const char* name;
  int page;
  std::vector<KeyText> keys;  // the last one leaves the page
  // Counted through the whole table and not from the top of the page: page 11 ends with element
  // 270.
  int element;                // where the typed "Q" lands
  std::string stored;
};

class WalkCases : public PageControllerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkCases, WalkWrapsWithinThePage) {
  const WalkCase& c = GetParam();
  run(c.page, c.keys);
  // Page 2 edits the entries, pages 3 to 11 the COM fields and pages 12 to 39 the pilot fields.
  // The latter two are stored filled with blanks, which are trimmed here so that a case can give
  // the bare text.
  const Text stored = c.page == 2 ? store.EnvEntries.at(static_cast<std::size_t>(c.element))
                      : c.page <= 11 ? trimRight(store.ComMessageFields(c.element))
                                     : trimRight(store.PilotMessageFields(c.element));
  EXPECT_EQ(stored, c.stored);
}

// A COM page walks 30 fields and a pilot page 36, so page 11 covers 241 to 270 and page 39 covers
// 973 to 1008. Where the element is a directory, the stored text shows the added backslash as
// well, as in elements 30 and 270.
INSTANTIATE_TEST_SUITE_P(
    TablePages, WalkCases,
    ::testing::Values(
        WalkCase{"EnvUpFromFirstIsLast", 2, {keys::up, "Q", keys::esc}, 38, "(A+B)*100Q"},
        WalkCase{"EnvDownFromLastIsFirst", 2, {keys::up, keys::down, "Q", keys::esc}, 1, "C:\\KX73\\MSG\\Q\\"},
        WalkCase{"EnvEnterFromLastIsFirst", 2, {keys::up, keys::enter, "Q", keys::esc}, 1, "C:\\KX73\\MSG\\Q\\"},
        WalkCase{"ComThirdPageFirstField", 3, {"Q", keys::esc}, 1, cp932("COM組1Q")},
        WalkCase{"ComUpFromFirstIsLast", 3, {keys::up, "Q", keys::pageDown}, 30, "Q\\"},
        WalkCase{"ComLastPageUp", 11, {keys::up, "Q", keys::esc}, 270, cp932("C:\\COM\\90\\Q\\")},
        WalkCase{"ComLastPageDownWraps", 11, {keys::up, keys::down, "Q", keys::esc}, 241, "Q"},
        WalkCase{"PilotFirstPage", 12, {keys::down, "Q", keys::pageUp}, 2, cp932("勝1Q")},
        WalkCase{"PilotLastPageUp", 39, {keys::up, "Q", keys::esc}, 1008, cp932("C:\\PILOT\\168\\Q\\")},
        WalkCase{"PilotLastPageDownWraps", 39, {keys::up, keys::down, "Q", keys::esc}, 973, "Q"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageControllerTest, OnlyPageKeysAndEscLeaveATablePage) {
  EXPECT_EQ(run(5, {keys::down, keys::up, keys::enter, keys::up, keys::up, keys::pageUp}), Move::PreviousPage);
  EXPECT_EQ(run(5, {keys::pageDown}), Move::NextPage);
  // The last page reports the page move like the others. Running a page only says how it was left;
  // where that leads is decided by positionAfter.
  EXPECT_EQ(run(39, {keys::pageDown}), Move::NextPage);
  EXPECT_EQ(run(2, {keys::pageUp}), Move::PreviousPage);
}

TEST_F(PageControllerTest, EntriesAfterThePagesThirtyEightAreKept) {
  store.envCount = 40;
  store.EnvEntries.resize(41);
  // The blanks at the end are the probe: a walk passing through this entry would trim them.
  store.EnvEntries[39] = "E39  ";
  store.EnvEntries[40] = "E40";
  // Up wraps from 1 to 38, Down goes back to 1, and two more Ups reach 38 and then 37. Both
  // crossings of the end would touch entry 39 or 40 if the wrap followed the store's count.
  run(2, {keys::up, "Z", keys::down, keys::up, keys::up, "Y", keys::esc});
  EXPECT_EQ(store.EnvEntries[38], "(A+B)*100Z");
  EXPECT_EQ(store.EnvEntries[37], "Y");
  EXPECT_EQ(store.EnvEntries[39], "E39  ");
  EXPECT_EQ(store.EnvEntries[40], "E40");
}

// Run from a position (the page loop's way back to a page it left): the
// page starts there and says where it was left; a field the page does not
// walk starts at its first.
TEST_F(PageControllerTest, RunFromAPositionStartsThereAndSaysWhereItWasLeft) {
  struct Case {
    Position start;
    std::vector<KeyText> keys;
    Move move;
    Position left;
  };
  // Field 31 belongs to page 4 and 500 to a later pilot page, so pages 3 and 12 start at field 1
  // instead, and Enter on page 12 then gives 2. On page 1 the same holds for 0 and 99.
  const Case cases[] = {
      {{1, 5}, {keys::down, keys::esc}, Move::Quit, {1, 6}},
      {{1, 36}, {keys::down, keys::pageUp}, Move::PreviousPage, {1, 1}},
      {{1, 0}, {keys::esc}, Move::Quit, {1, 1}},
      {{1, 99}, {keys::esc}, Move::Quit, {1, 1}},
      {{2, 38}, {keys::down, keys::esc}, Move::Quit, {2, 1}},
      {{3, 7}, {keys::up, keys::pageDown}, Move::NextPage, {3, 6}},
      {{3, 31}, {keys::esc}, Move::Quit, {3, 1}},
      {{12, 500}, {keys::enter, keys::esc}, Move::Quit, {12, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.start.page) + " field " + std::to_string(c.start.field));
    const PageExit exit = runFrom(c.start, c.keys);
    EXPECT_EQ(exit.move, c.move);
    EXPECT_EQ(exit.at, c.left);
  }
  // Page 1 from item 5: the marker stands there before the first key.
  runFrom({1, 5}, {keys::esc});
  // The runs above have added frames of their own, so the wanted one is found from the back: it is
  // the frame that waited for the ESC. Item 5 is in row 3 + 4 = 7.
  EXPECT_EQ(test::cellsUtf8(terminal.frames().back(), 7, 7, 2), "→");
}

}  // namespace
}  // namespace kx73
