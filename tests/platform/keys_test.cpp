// The extended key codes every backend gives: the PC keyboard's, written out
// here once more as the table the backends were built against, so that a
// slip in either one shows.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace kx73 {
namespace {

using keys::Editing;
using keys::Modifier;

// Runs each editing key through the four modifiers one at a time, first as a number from
// editingCode, then as the text editingKey makes for the pages to compare with.
TEST(KeyCodes, EditingKeysUnderEachModifier) {
  struct Row {
    Editing key;
    int plain, ctrl, alt;
  };
  // Alt is the plain code plus 80 in each row (Home 71 to 151), but Ctrl follows no fixed offset:
  // Home adds 48 (119), Up adds 69 (141). So the Ctrl column can't be replaced by a sum.
  const Row rows[] = {{Editing::Home, 71, 119, 151},   {Editing::Up, 72, 141, 152},    {Editing::PageUp, 73, 132, 153},
                      {Editing::Left, 75, 115, 155},   {Editing::Right, 77, 116, 157}, {Editing::End, 79, 117, 159},
                      {Editing::Down, 80, 145, 160},   {Editing::PageDown, 81, 118, 161},
                      {Editing::Insert, 82, 146, 162}, {Editing::Delete, 83, 147, 163}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.key));
    EXPECT_EQ(keys::editingCode(r.key, Modifier::None), r.plain);
    EXPECT_EQ(keys::editingCode(r.key, Modifier::Ctrl), r.ctrl);
    EXPECT_EQ(keys::editingCode(r.key, Modifier::Alt), r.alt);
    // Shift has no code of its own here: the number is 0 and the text is empty, not the plain
    // key's code.
    EXPECT_EQ(keys::editingCode(r.key, Modifier::Shift), 0);
    EXPECT_EQ(keys::editingKey(r.key, Modifier::Shift), "");
  }
  // The texts the pages compare with are the plain codes.
  EXPECT_EQ(keys::editingKey(Editing::Left), keys::left);
  EXPECT_EQ(keys::editingKey(Editing::PageDown), keys::pageDown);
  EXPECT_EQ(keys::editingKey(Editing::Delete), keys::del);
}

TEST(KeyCodes, FunctionKeysUnderEachModifier) {
  struct Row {
    int n, plain, shift, ctrl, alt;
  };
  // F1 to F10 run in step, so F10 is 58 + 10 = 68 plain and 83 + 10 = 93 with Shift. F11 and F12
  // sit outside those runs, in pairs: 133 and 134 plain, then 2 more for each of Shift, Ctrl and
  // Alt.
  const Row rows[] = {{1, 59, 84, 94, 104},   {2, 60, 85, 95, 105},     {5, 63, 88, 98, 108},
                      {10, 68, 93, 103, 113}, {11, 133, 135, 137, 139}, {12, 134, 136, 138, 140}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(keys::functionCode(r.n, Modifier::None), r.plain);
    EXPECT_EQ(keys::functionCode(r.n, Modifier::Shift), r.shift);
    EXPECT_EQ(keys::functionCode(r.n, Modifier::Ctrl), r.ctrl);
    EXPECT_EQ(keys::functionCode(r.n, Modifier::Alt), r.alt);
  }
  // Numbers just outside 1 to 12 give an empty text, with or without a modifier.
  EXPECT_EQ(keys::functionKey(0), "");
  EXPECT_EQ(keys::functionKey(13, Modifier::Alt), "");
}

TEST(KeyCodes, AltWithTheMainBlock) {
  // Letters stand in keyboard order, not alphabetical, and pair by index with the codes, which
  // jump between rows: p is 25, a is 30, l is 38, z is 44.
  const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
  const int letterCodes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                             33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(keys::altCode(letters[i]), letterCodes[i]) << letters[i];
    // Upper case must give the same code: both q and Q are 16.
    EXPECT_EQ(keys::altCode(static_cast<char>(letters[i] - 'a' + 'A')), letterCodes[i]) << letters[i];
  }
  const std::string others = "1234567890-=\b\r[];'`\\,./";
  const int otherCodes[] = {120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
                            14,  28,  26,  27,  39,  40,  41,  43,  51,  52,  53};
  for (std::size_t i = 0; i < others.size(); ++i) EXPECT_EQ(keys::altCode(others[i]), otherCodes[i]) << int(others[i]);
  // Shifted symbols, space, Tab and Escape have no Alt code. Failures print the number, since some
  // of these characters can't be seen.
  for (char none : std::string(" !@#$%^&*()_+{}|:\"~<>?\t\x1b")) EXPECT_EQ(keys::altKey(none), "") << int(none);
}

// The flags are Shift, Ctrl, Alt in that order, and the last one set wins.
TEST(KeyCodes, StrongestModifierWins) {
  EXPECT_EQ(keys::strongest(false, false, false), Modifier::None);
  EXPECT_EQ(keys::strongest(true, false, false), Modifier::Shift);
  EXPECT_EQ(keys::strongest(true, true, false), Modifier::Ctrl);
  EXPECT_EQ(keys::strongest(true, true, true), Modifier::Alt);
  EXPECT_EQ(keys::strongest(false, true, true), Modifier::Alt);
}

}  // namespace
}  // namespace kx73
