// The page-1 value rules without a screen: what a change makes of a
// value, or which entry it opens, and the colour and room of a display.
#include "items/main_values.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/table_pages.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using Entry = MainChange::Entry;

struct RuleCase {
  int item;
  const char* before;
  ValueChange change;
  bool changes;
  Entry entry;
  const char* value;  // the new value, or the entry's first text
};

TEST(MainChangeOf, EachRuleOfTheCatalogue) {
  const RuleCase cases[] = {
      {1, "7", stepUp, true, Entry::None, "1"},       // colour wraps to its low end
      {1, "1", stepDown, true, Entry::None, "7"},
      {1, "3", typedDigit(2), true, Entry::None, "5"},        // a digit adds on a stepped item
      {6, "1", stepUp, true, Entry::None, "0"},       // a switch keeps its lowest bit
      {6, "0", stepDown, true, Entry::None, "1"},
      {13, "8", stepUp, true, Entry::None, "0"},      // announcer 8 wraps to random
      {14, "6", stepUp, true, Entry::None, "1"},
      {15, "100", stepUp, true, Entry::None, "0"},    // a number step wraps to 0
      {15, "0", stepDown, true, Entry::None, "100"},
      {9, "101", stepUp, true, Entry::None, "0"},
      {15, "7", typedDigit(3), true, Entry::Number, "3"},     // a digit opens the number entry
      {17, "7", typedDigit(0), true, Entry::Number, "0"},
      {11, "ABC", stepUp, true, Entry::Emblem, "ABC"},  // an emblem opens its entry
      {37, "", stepUp, false, Entry::None, ""},       // past the file's items: ignored
      {38, "", typedDigit(5), false, Entry::None, ""},
  };
  for (const auto& c : cases) {
    SettingsStore store;
    store.create(38, 38);
    store.MainItems[static_cast<std::size_t>(c.item)] = c.before;
    const MainChange got = mainChangeOf(store, c.item, c.change);
    SCOPED_TRACE("item " + std::to_string(c.item) + " \"" + c.before + "\" " + std::to_string(c.change.amount));
    EXPECT_EQ(got.changes, c.changes);
    EXPECT_EQ(got.entry, c.entry);
    if (c.changes) {
      EXPECT_EQ(got.value, c.value);
    }
  }
}

TEST(MainChangeOf, ItemsBeyondTheStoreAreIgnored) {
  SettingsStore store;
  store.create(36, 38);
  EXPECT_FALSE(mainChangeOf(store, 38, stepUp).changes);
  EXPECT_FALSE(mainChangeOf(store, 0, stepUp).changes);
  EXPECT_FALSE(mainChangeOf(store, 39, stepUp).changes);
}

TEST(EnteredNumber, HeldAtTheNearerEndOfTheRange) {
  const struct {
    int item;
    const char* typed;
    const char* stored;
  } cases[] = {
      {15, "50", "50"}, {15, "999", "100"}, {15, "-5", "0"}, {9, "101", "101"},
      {17, "10001", "10000"}, {17, "", "0"}, {8, "32767", "0"},  // the remainder of 32767 comes first
  };
  for (const auto& c : cases) EXPECT_EQ(enteredNumber(c.item, c.typed), c.stored) << c.item << " " << c.typed;
}

TEST(MainValueDisplay, ColourRoomAndNothingWithoutAPlace) {
  SettingsStore store;
  store.create(40, 38);
  store.MainItems[1] = "3";
  store.MainItems[2] = "0";
  store.MainItems[38] = std::string(40, 'Z');
  store.MainItems[39] = "X";
  EXPECT_EQ(mainValueDisplay(store, 1)->colour, Colour::Cyan);
  EXPECT_EQ(mainValueDisplay(store, 2)->colour, Colour::White) << "colour 0 would not show";
  EXPECT_FALSE(mainValueDisplay(store, 6)->colour) << "a switch takes the colour in force";
  EXPECT_EQ(mainValueDisplay(store, 38)->text, std::string(12, 'Z')) << "the right half has 12 cells";
  EXPECT_FALSE(mainValueDisplay(store, 39)) << "no place on the page";
  EXPECT_FALSE(mainValueDisplay(store, 0));
  store.create(36, 38);
  EXPECT_FALSE(mainValueDisplay(store, 37)) << "no text in the store";
}

// A lone lead byte at the end of a value's text: it takes the next byte of
// the form as its trail where the form joins text and suffix before
// widening, and is blanked where it would end the display.
TEST(MainValueDisplay, LoneLeadByteAtTheEndOfTheText) {
  const struct {
    int item;
    const char* text;
    const char* shown;
  } cases[] = {
      {9, "5\x82", "\x82\x54\x82%\x81\x40\x81\x40"},         // share: the lead byte takes "%"
      {15, "12\x82", "\x82\x50\x82\x51\x82 \x81\x40"},        // count: it takes a fill blank
      {8, "5\x82", "\x82\x54\x82\x83\x5e\x81\x5b\x83\x93\x96\x88\x81\x40"},  // and a lead byte of ターン毎
      {1, "5\x82", "\x82\x54 "},                                 // colour: blanked at the end
      {11, "AB\x82", "AB "},                                       // emblem
  };
  for (const auto& c : cases) {
    SettingsStore store;
    store.create(38, 38);
    store.MainItems[static_cast<std::size_t>(c.item)] = c.text;
    EXPECT_EQ(mainValueDisplay(store, c.item)->text, std::string_view(c.shown)) << "item " << c.item;
  }
}

// The announcer item names the announcer's entry only while the store
// holds it: a store that ends exactly before the entry shows the number
// alone, and nothing past the entries is read.
TEST(MainValueDisplay, AnnouncerNameOnlyFromAnEntryTheStoreHolds) {
  struct Case {
    int announcer;
    int envCount;
    const char* shown;
  };
  const Case cases[] = {
      {3, announcerEntry(3), "3:SATO"},      // the last entry the store holds
      {3, announcerEntry(3) - 1, "3:"},      // one past the last
      {8, announcerEntry(8) - 1, "8:"},
      {1, announcerEntry(1), "1:SATO"},
  };
  for (const Case& c : cases) {
    SettingsStore store;
    store.create(36, static_cast<std::int16_t>(c.envCount));
    store.MainItems[13] = std::to_string(c.announcer);
    store.EnvEntries.back() = "SATO";
    SCOPED_TRACE("announcer " + std::to_string(c.announcer) + ", entries up to " + std::to_string(c.envCount));
    ASSERT_EQ(store.EnvEntries.size(), static_cast<std::size_t>(c.envCount) + 1);
    EXPECT_EQ(mainValueDisplay(store, 13)->text, c.shown);
  }
}

}  // namespace
}  // namespace kx73
