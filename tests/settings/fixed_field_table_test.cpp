// The fixed-width message fields: every field reads as exactly `width`
// bytes, blank until set, whatever order fields are set in and wherever the
// text given comes from (another field of the same table included).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace kx73 {
namespace {

std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

TEST(FixedFieldTable, FieldsReadBlankUntilSetWhateverWasSetBefore) {
  FixedFieldTable table(100, 8);
  for (int k : {0, 1, 50, 100}) EXPECT_EQ(table(k), std::string(8, ' ')) << k;

  // Blank and empty texts far out, then one text short of the end.
  table.set(90, "");
  table.set(100, "   ");
  EXPECT_EQ(table(90), std::string(8, ' '));
  table.set(20, "abc");
  EXPECT_EQ(table(20), padded("abc", 8));
  for (int k : {0, 19, 21, 90, 100}) EXPECT_EQ(table(k), std::string(8, ' ')) << k;

  // Past the end of what was set, then back inside it.
  table.set(100, "end");
  table.set(5, "five");
  table.set(20, "");
  EXPECT_EQ(table(100), padded("end", 8));
  EXPECT_EQ(table(5), padded("five", 8));
  EXPECT_EQ(table(20), std::string(8, ' '));
  for (int k : {0, 4, 6, 50, 99}) EXPECT_EQ(table(k), std::string(8, ' ')) << k;

  // Longer than the field: cut at its width.
  table.set(60, "0123456789");
  EXPECT_EQ(table(60), "01234567");

  table.clear();
  for (int k : {5, 60, 100}) EXPECT_EQ(table(k), std::string(8, ' ')) << k;
  EXPECT_THROW(table(101), std::out_of_range);
  EXPECT_THROW(table.set(-1, "x"), std::out_of_range);
}

TEST(FixedFieldTable, TextTakenFromTheSameTableSurvivesTheTableGrowing) {
  FixedFieldTable table(1000, 40);
  table.set(1, std::string(40, 'a'));
  table.set(2, "second");
  // Each set reaches further than the table held, from a view into it.
  for (int k = 3; k <= 1000; k += 37) table.set(k, table(k - 37 > 0 ? k - 37 : 1));
  for (int k = 3; k <= 1000; k += 37) EXPECT_EQ(table(k), std::string(40, 'a')) << k;
  table.set(1000, table(2));
  EXPECT_EQ(table(1000), padded("second", 40));
  // And within what it holds, one field onto another.
  table.set(2, table(1));
  EXPECT_EQ(table(2), std::string(40, 'a'));

  // A copy holds no room to spare, so its first reach past its end moves
  // its buffer; fields this wide put the old one out of the process's
  // reach once it is given back, so a text read from it would fail.
  FixedFieldTable wide(300, 4096);
  wide.set(100, std::string(4096, 'w'));
  FixedFieldTable copy = wide;
  copy.set(300, copy(100));
  EXPECT_EQ(copy(300), std::string(4096, 'w'));
}

// A store made again from counts holds what a fresh one does: texts empty,
// fields blank, whatever it held before.
TEST(SettingsStore, CreateMakesEveryTableAfresh) {
  SettingsStore store(36, 38);
  store.MainItems[1] = "main";
  store.EnvEntries[38] = "entry";
  store.ComMessageFields.set(1, "com");
  store.PilotMessageFields.set(SettingsStore::pilotFieldCount, "pilot");
  store.create(40, 39);
  EXPECT_EQ(store.MainItems, std::vector<Text>(41));
  EXPECT_EQ(store.EnvEntries, std::vector<Text>(40));
  EXPECT_EQ(store.ComMessageFields(1), std::string(SettingsStore::comFieldWidth, ' '));
  EXPECT_EQ(store.PilotMessageFields(SettingsStore::pilotFieldCount), std::string(SettingsStore::pilotFieldWidth, ' '));
}

}  // namespace
}  // namespace kx73
