// The one rule from a key to the next position: which move a key makes,
// how a field move wraps within a page, and where a page move goes.
#include "input/position.h"

#include <gtest/gtest.h>

#include "catalogue/table_pages.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace kx73 {
namespace {

// Checks the path from a key to a new position as plain functions, with no screen or store. A key
// becomes a move through moveOf; a field move then stays within the page's first and last field
// through fieldAfter, while a page move goes through positionAfter to the first field of the page
// reached, as startOf gives it. Fields are numbered through a whole table, so a page's first field
// is often not 1.
TEST(MoveOf, TheKeysThatLeaveAFieldAndNoOthers) {
  struct Row {
    KeyText key;
    Move move;
  };
  const Row rows[] = {
      {keys::up, Move::PreviousField},   {keys::down, Move::NextField},    {keys::enter, Move::NextField},
      {keys::pageUp, Move::PreviousPage}, {keys::pageDown, Move::NextPage}, {keys::esc, Move::Quit},
      {keys::left, Move::None},          {keys::right, Move::None},        {keys::space, Move::None},
      {keys::home, Move::None},          {keys::del, Move::None},          {"a", Move::None},
      {"", Move::None},
  };
  for (const Row& row : rows) EXPECT_EQ(moveOf(row.key), row.move) << testing::PrintToString(row.key);
  for (Move move : {Move::PreviousPage, Move::NextPage, Move::Quit}) EXPECT_TRUE(leavesPage(move));
  for (Move move : {Move::None, Move::PreviousField, Move::NextField}) EXPECT_FALSE(leavesPage(move));
}

TEST(FieldAfter, StepsByOneAndWrapsAtBothEnds) {
  struct Row {
    int field;
    Move move;
    int after;
  };
  // Fields 31..60 of a page.
  const Row rows[] = {{40, Move::PreviousField, 39}, {40, Move::NextField, 41}, {31, Move::PreviousField, 60},
                      {60, Move::NextField, 31},     {32, Move::PreviousField, 31}, {59, Move::NextField, 60},
                      {40, Move::None, 40},          {40, Move::NextPage, 40},  {40, Move::Quit, 40}};
  // Moves other than the two field moves must hand the field back unchanged, as the rows starting
  // at 40 show.
  for (const Row& row : rows) EXPECT_EQ(fieldAfter(row.field, row.move, 31, 60), row.after) << row.field;
  // A page of one field stays on it.
  EXPECT_EQ(fieldAfter(1, Move::NextField, 1, 1), 1);
  // With first and last field equal, both wraps lead back to the same field.
  EXPECT_EQ(fieldAfter(1, Move::PreviousField, 1, 1), 1);
}

// The old field plays no part in the result. Page 1 has nothing before it and the last page
// nothing after it, so there the page stays and its first field is given: {1, 20} becomes {1, 1}.
TEST(PositionAfter, APageMoveStartsTheNextPageAndTheEndsDrawTheirOwnAgain) {
  struct Row {
    Position at;
    Move move;
    Position after;
  };
  const Row rows[] = {
      {{1, 7}, Move::NextPage, {2, 1}},       {{2, 5}, Move::NextPage, {3, 1}},
      {{3, 9}, Move::PreviousPage, {2, 1}},   {{11, 30}, Move::NextPage, {12, 1}},
      {{13, 40}, Move::PreviousPage, {12, 1}}, {{2, 5}, Move::PreviousPage, {1, 1}},
      {{1, 20}, Move::PreviousPage, {1, 1}},  {{lastPage, 1000}, Move::NextPage, {lastPage, 973}},
  };
  for (const Row& row : rows) {
    const Position after = positionAfter(row.at, row.move);
    EXPECT_EQ(after.page, row.after.page) << row.at.page;
    EXPECT_EQ(after.field, row.after.field) << row.at.page;
  }
}

// COM pages begin at page 3 with 30 fields each, so page 4 starts at 31 and page 11 at 8 * 30 + 1
// = 241. Pilot pages begin at page 12 with 36 each, so page 13 starts at 37.
TEST(StartOf, EachPageStartsAtItsFirstField) {
  EXPECT_EQ(startOf(1), (Position{1, 1}));
  EXPECT_EQ(startOf(2), (Position{2, 1}));
  EXPECT_EQ(startOf(4), (Position{4, 31}));
  EXPECT_EQ(startOf(11), (Position{11, 241}));
  EXPECT_EQ(startOf(13), (Position{13, 37}));
  EXPECT_EQ(startOf(lastPage), (Position{lastPage, 973}));
}

}  // namespace
}  // namespace kx73
