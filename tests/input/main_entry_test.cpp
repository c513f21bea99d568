// Page-1 value changes: a table of stored value, change and entry keys
// against the stored result, and the screen around an entry.
#include "input/main_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using test::cp932;

// Each case puts a value into the store, applies one change with changeMainValue and reads the
// same slot back. A change either steps the value at once or opens an entry on the console, which
// takes its keys from the scripted terminal, so those are queued beforehand. The table checks the
// stored text and that no key is left over. The tests after it check the screen: the final one for
// how a new value is displayed, the terminal's first frame for how an entry looks while it waits
// for its first key.
class MainChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.takeScreen();
    console.clearScreen();
    // With cyan in force, a colour item drawn in the colour it stands for can be told from one
    // drawn in the current colour.
    console.setColour(Colour::Cyan);
  }
  // The item number is used directly as the index into MainItems, and at() throws if the store has
  // no such slot. Steps need no keys; a change that opens an entry needs a list ending in a key
  // that leaves it.
  Text change(int item, const Text& before, ValueChange valueChange, const std::vector<KeyText>& keys = {}) {
    store.MainItems.at(static_cast<std::size_t>(item)) = before;
    terminal.addKeys(keys);
    changeMainValue(console, store, item, valueChange);
    return store.MainItems.at(static_cast<std::size_t>(item));
  }
  // The count is in screen cells, so ten cells hold five full-width digits.
  std::string shown(int row, int column, int cells) const {
    return test::cellsUtf8(console.screen(), row, column, cells);
  }

  SettingsStore store = test::sampleStore();
  ScriptedTerminal terminal;
  // Built from the terminal, so it has to stay below it.
  Console console{terminal};
};

struct ChangeCase {
  const char* name;
  int item;
  std::string before;
  // On a number item a typed digit opens an entry that already holds the digit; on colours,
  // switches and choices it is added like a step of that size.
  ValueChange change;
  // The entry's text is the digit of the change followed by these: typedDigit(9) and four more
  // nines make 99999. Left and Backspace can also reach that first digit.
  std::vector<KeyText> keys;  // typed into the entry, if one opens
  // For number entries the remainder comes first and the limit second: 99999 - 3 * 32767 = 1698 is
  // within 0..10000 and stays, while 1e9 leaves 16694 and is held at 10000. 9e99 saturates at
  // 2147483647, whose remainder is 1.
  std::string after;
};

class ChangeCases : public MainChangeTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeCases, StoresTheNewValue) {
  const ChangeCase& c = GetParam();
  EXPECT_EQ(change(c.item, c.before, c.change, c.keys), c.after);
  EXPECT_EQ(terminal.keysLeft(), 0u) << "the entry ended before its last key";
}

// Steps are applied to the stored value as it is, and only the result is brought into range. A
// colour of 5 plus 3 is 8 and wraps to 1; a match format of 9 plus 1 is 10 and becomes 1. Wrapping
// goes to the other end and does not carry the excess over: announcer 0 plus 9 gives 0. A switch
// keeps the lowest bit of the sum, so 1 + 7 = 8 gives 0 and -4 + 1 = -3 gives 1.
INSTANTIATE_TEST_SUITE_P(
    MainChange, ChangeCases,
    ::testing::Values(
        // Colours wrap 1..7, a digit adds like a step.
        ChangeCase{"ColourPastSevenIsOne", 1, "7", stepUp, {}, "1"},
        ChangeCase{"ColourBelowOneIsSeven", 2, "1", stepDown, {}, "7"},
        ChangeCase{"ColourDigitAdds", 3, "5", typedDigit(3), {}, "1"},
        ChangeCase{"ColourDigitWithinRange", 4, "3", typedDigit(2), {}, "5"},
        ChangeCase{"ColourDigitZeroKeeps", 5, "4", typedDigit(0), {}, "4"},
        ChangeCase{"ColourOutOfRangeNotRepairedFirst", 1, "0", stepDown, {}, "7"},
        // Switches keep the lowest bit.
        ChangeCase{"SwitchMinusFromZero", 6, "0", stepDown, {}, "1"},
        ChangeCase{"SwitchPlusFromZero", 7, "0", stepUp, {}, "1"},
        ChangeCase{"SwitchEvenDigitKeeps", 10, "1", typedDigit(2), {}, "1"},
        ChangeCase{"SwitchOddDigitToggles", 16, "1", typedDigit(7), {}, "0"},
        ChangeCase{"SwitchFromTwo", 20, "2", stepUp, {}, "1"},
        ChangeCase{"SwitchNegativeInTwosComplement", 23, "-4", stepUp, {}, "1"},
        ChangeCase{"SystemMessageTogglesLikeASwitch", 30, "0", stepUp, {}, "1"},
        ChangeCase{"DeadPilotTogglesLikeASwitch", 34, "1", stepDown, {}, "0"},
        ChangeCase{"LastSwitch", 36, "1", stepUp, {}, "0"},
        // Number steps wrap to the other end.
        ChangeCase{"MessageSharePastHigh", 9, "101", stepUp, {}, "0"},
        ChangeCase{"MessageShareBelowLow", 9, "0", stepDown, {}, "101"},
        ChangeCase{"TurnIntervalPastHigh", 8, "100", stepUp, {}, "0"},
        ChangeCase{"TurnsBelowLow", 15, "0", stepDown, {}, "100"},
        ChangeCase{"MoneyPastHigh", 17, "10000", stepUp, {}, "0"},
        ChangeCase{"ValueLimitBelowLow", 19, "0", stepDown, {}, "10000"},
        ChangeCase{"PercentageStep", 21, "50", stepUp, {}, "51"},
        // Number entries: held at the nearer end after the remainder by 32767.
        ChangeCase{"EntryAboveHighIsHigh", 15, "20", typedDigit(2), {"5", "0", keys::enter}, "100"},
        ChangeCase{"EntryDigitAlone", 15, "20", typedDigit(0), {keys::enter}, "0"},
        ChangeCase{"EntryLeftWithDown", 15, "20", typedDigit(4), {"2", keys::down}, "42"},
        ChangeCase{"EntryLeftWithEscKeepsIt", 21, "0", typedDigit(5), {keys::esc}, "5"},
        ChangeCase{"EntryFiveNinesReduced", 17, "0", typedDigit(9), {"9", "9", "9", "9", keys::enter}, "1698"},
        ChangeCase{"EntryFortyThousandReduced", 18, "0", typedDigit(4), {"0", "0", "0", "0", keys::enter}, "7233"},
        ChangeCase{"EntryOfTheDivisorIsZero", 19, "0", typedDigit(3), {"2", "7", "6", "7", keys::enter}, "0"},
        ChangeCase{"MessageShareEntryHeldAt101", 9, "0", typedDigit(5), {"0", "0", keys::enter}, "101"},
        ChangeCase{"NegativeEntryIsZero", 22, "7", typedDigit(1), {keys::backspace, "-", "5", keys::enter}, "0"},
        ChangeCase{"EntryOfLettersIsZero", 8, "7", typedDigit(1), {keys::backspace, "x", keys::enter}, "0"},
        ChangeCase{"EntryStopsAtTheFirstLetter", 8, "7", typedDigit(3), {"x", "9", keys::enter}, "3"},
        ChangeCase{"EntryIsFiveBytesAtMost", 17, "0", typedDigit(0), {"0", "0", "5", "0", "1", keys::enter}, "50"},
        ChangeCase{"EntryBeyondThirtyTwoBitsSaturates", 17, "0", typedDigit(9), {"e", "9", "9", keys::enter}, "1"},
        ChangeCase{"NegativeEntryBeyondThirtyTwoBits", 17, "0", typedDigit(9), {keys::left, "-", keys::right, "e", "9", keys::enter}, "0"},
        ChangeCase{"HugeEntryHeldAtHigh", 17, "0", typedDigit(1), {"e", "9", keys::enter}, "10000"},
        // Choices wrap around.
        ChangeCase{"AnnouncerPastEight", 13, "8", stepUp, {}, "0"},
        ChangeCase{"AnnouncerDigitPastEight", 13, "0", typedDigit(9), {}, "0"},
        ChangeCase{"AnnouncerStep", 13, "3", stepDown, {}, "2"},
        ChangeCase{"MatchFormatPastSix", 14, "6", stepUp, {}, "1"},
        ChangeCase{"MatchFormatBelowOne", 14, "1", stepDown, {}, "6"},
        ChangeCase{"MatchFormatOutOfRangeNotRepairedFirst", 14, "9", stepUp, {}, "1"},
        ChangeCase{"FieldPastFive", 27, "5", stepUp, {}, "0"},
        ChangeCase{"FieldBelowZero", 27, "0", stepDown, {}, "5"},
        ChangeCase{"DigestBelowZero", 32, "0", stepDown, {}, "2"},
        ChangeCase{"DigestPastTwo", 32, "2", stepUp, {}, "0"},
        // Emblems: a free text entry of ten bytes, whatever the change text.
        ChangeCase{"EmblemLeftWithEscKeepsTheEdit", 11, "ABC", stepUp, {"D", keys::esc}, "ABCD"},
        ChangeCase{"EmblemOverDoubleBytes", 12, cp932("ＸＹ"), stepDown, {keys::backspace, "Z", keys::enter}, cp932("ＸZ")},
        ChangeCase{"EmblemWithADigitIsNotANumber", 11, "ABC", typedDigit(5), {keys::down}, "ABC"},
        ChangeCase{"EmblemIsTenBytesAtMost", 11, "", stepUp,
                   {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "X", keys::enter}, "1234567890"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainChangeTest, ChangedValuesShowLikeLoadedOnes) {
  // The stored text has no sign blank, so the display has no leading blank.
  change(17, "0", typedDigit(1), {"0", "0", "0", "0", keys::enter});
  // Five full-width digits fill all ten cells, so a leading blank would push the last digit out of
  // the compared range.
  EXPECT_EQ(shown(19, 30, 10), "１００００");
  change(1, "7", stepUp);
  EXPECT_EQ(shown(3, 30, 2), "１");
  // Offset 29 is column 30. Both cells of the full-width digit have colour 1, the new value, and
  // not the cyan set before.
  EXPECT_EQ(test::rowColours(console.screen(), 3).substr(29, 2), "11");
  change(15, "30", stepDown);
  // Two digits take four cells, and full-width blanks cover the other six.
  EXPECT_EQ(shown(17, 30, 10), "２９　　　");
}

TEST_F(MainChangeTest, EntryClearsTheOldValueUpToItsBlankingColumn) {
  console.placeCursor(3, 69);
  // Four full-width digits fill columns 69 to 76 and the full-width blank 77 and 78, which puts
  // the X in column 79.
  console.printText(cp932("２０００　X"));  // an old value and a mark in column 79
  change(19, "2000", typedDigit(5), {keys::enter});
  ASSERT_FALSE(terminal.frames().empty());
  // The first frame is needed because the finished value is drawn over the entry once Enter is
  // read.
  const Screen& during = terminal.frames().front();
  // The digit and nine blanks reach column 78, so the mark right behind the cleared range
  // survives.
  EXPECT_EQ(test::cellsUtf8(during, 3, 69, 11), "5         X");
  EXPECT_EQ(during.printColumn(), 70);
}

TEST_F(MainChangeTest, LeftColumnEntryClearsUpTo45) {
  console.placeCursor(17, 30);
  // The sixteen marks fill columns 30 to 45, and the bar in 46 shows where clearing has to stop.
  console.printText(std::string(16, '#') + "|");
  change(15, "20", typedDigit(7), {keys::enter});
  EXPECT_EQ(test::cellsUtf8(terminal.frames().front(), 17, 30, 17), "7               |");
}

TEST_F(MainChangeTest, EmblemEntryShowsTheTextAndABlank) {
  console.placeCursor(13, 30);
  console.printText("##########");
  change(11, "ABC", stepUp, {keys::enter});
  // Unlike a number entry, this one does not clear the old cells: only the three letters and one
  // blank are written, and columns 34 to 39 keep their marks.
  EXPECT_EQ(test::cellsUtf8(terminal.frames().front(), 13, 30, 10), "ABC ######");
  EXPECT_EQ(terminal.frames().front().printColumn(), 33);
}

TEST_F(MainChangeTest, OverlongEmblemEntryStaysInItsField) {
  console.placeCursor(13, 41);
  console.printText("|");
  change(11, std::string(14, 'E'), stepUp, {keys::enter});
  // Of the fourteen bytes the first ten are shown, in columns 30 to 39; the bar in column 41 is
  // not overwritten.
  EXPECT_EQ(test::cellsUtf8(terminal.frames().front(), 13, 30, 12), std::string(10, 'E') + " |");
}

TEST_F(MainChangeTest, ItemsAboveThirtySixIgnoreEveryChange) {
  // Slots 37 and 38 must exist, as the checks below read them.
  store.create(38, 38);
  const Screen before = console.screen();
  for (ValueChange valueChange : {stepUp, stepDown, typedDigit(5)}) {
    changeMainValue(console, store, 37, valueChange);
    changeMainValue(console, store, 38, valueChange);
  }
  EXPECT_EQ(store.MainItems[37], "");
  EXPECT_EQ(store.MainItems[38], "");
  EXPECT_EQ(test::screenUtf8(console.screen()), test::screenUtf8(before));
  // Nothing was presented, so no change opened an entry; no keys are queued here for one to read.
  EXPECT_EQ(terminal.presentCount(), 0);
}

}  // namespace
}  // namespace kx73
