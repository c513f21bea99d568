/*
 * Keys become moves and moves become positions here without any stored state, so the caller keeps
 * the current position and checks leavesPage before asking fieldAfter for the next field.
 */
#include "input/position.h"

#include <algorithm>

#include "catalogue/table_pages.h"
#include "platform/keys.h"

namespace kx73 {

Move moveOf(std::string_view key) {
  if (key == keys::up) return Move::PreviousField;
  if (key == keys::down || key == keys::enter) return Move::NextField;
  if (key == keys::pageUp) return Move::PreviousPage;
  if (key == keys::pageDown) return Move::NextPage;
  if (key == keys::esc) return Move::Quit;
  return Move::None;
}

int fieldAfter(int field, Move move, int first, int last) {
  // Expects field within first..last: in 1..5, 1 wraps to 5, but 7 would only step to 6.
  if (move == Move::PreviousField) return field - 1 < first ? last : field - 1;
  if (move == Move::NextField) return field + 1 > last ? first : field + 1;
  return field;
}

Position positionAfter(const Position& at, Move move) {
  int page = at.page;
  if (move == Move::PreviousPage) page = std::max(firstPage, page - 1);
  if (move == Move::NextPage) page = std::min(lastPage, page + 1);
  // Drops at.field, so even None or Quit gives the page's first field.
  return startOf(page);
}

Position startOf(int page) { return {page, page == firstPage ? 1 : pageLayout(page).first}; }

}  // namespace kx73
