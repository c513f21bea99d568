// Editing one field of pages 2 to 39 at its drawn place, with the trailing
// backslash of directory fields.
#pragma once

#include <string_view>

#include "catalogue/table_pages.h"
#include "input/position.h"
#include "platform/console.h"
#include "platform/text.h"

namespace kx73 {

// The edited and completed text, and the move of the key that left it.
struct FieldEdit {
  Text text;
  Move move = Move::None;
};

// Edits element k of the table of `kind` where the page shows it. An
// element the pages do not show is not edited: its text comes back as it
// is, with no move, and no key is read.
FieldEdit editTableField(Console& console, FieldKind kind, int k, std::string_view text);

}  // namespace kx73
