// Where the user is, and the moves the keys make: the one rule from a key
// that leaves a field (or moves the page-1 marker) to the next position.
#pragma once

#include <string_view>

namespace kx73 {

// A page and the field on it: on page 1 the item, on pages 2 to 39 the
// store index of the field.
struct Position {
  int page;
  int field;
  bool operator==(const Position&) const = default;
};

enum class Move { None, PreviousField, NextField, PreviousPage, NextPage, Quit };

// Up: the previous field; Down and Enter: the next; PgUp, PgDn: the
// previous, the next page; ESC: quit; any other key: none.
Move moveOf(std::string_view key);

// True for the moves that leave the page.
constexpr bool leavesPage(Move move) {
  return move == Move::PreviousPage || move == Move::NextPage || move == Move::Quit;
}

// The field after a field move within first..last: from the first back to
// the last, from the last on to the first. Any other move stays.
int fieldAfter(int field, Move move, int first, int last);

// Where a page move goes: the page's first field on the previous or next
// page; the first and the last page go to their own first field again.
Position positionAfter(const Position& at, Move move);

// The first field of a page: item 1, or the first element the page walks.
Position startOf(int page);

}  // namespace kx73
