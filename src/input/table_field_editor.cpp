// One field of pages 2 to 39, edited where it is drawn. Fields that name a
// directory get their trailing backslash after the edit; the clean-up and the
// redraw always concern the field that was edited, even when the key that
// left it moved the position.
#include "input/table_field_editor.h"

#include "catalogue/table_pages.h"
#include "input/line_editor.h"
#include "screens/page_renderer.h"

namespace kx73 {

namespace {

bool endsInBackslash(const Text& text) { return lastChars(text, 1) == "\\"; }
bool holdsDot(const Text& text) { return findChars(text, ".") != 0; }

}  // namespace

void editTableField(Console& console, Text& text, std::int16_t& position, std::int16_t& page) {
  const int entry = position;
  const FieldKind kind = fieldKindOfPage(page);
  const auto place = fieldPlacement(kind, entry);
  if (!place) return;

  LineEdit edit = editLine(console, text, place->row, place->column, place->width);
  followLeavingKey(edit.leavingKey, position, page);
  text = std::move(edit.text);

  if (text.empty() || endsInBackslash(text)) return;
  const CleanUp rule = fieldCleanUp(kind, entry);
  const bool addsBackslash = rule.backslash == TrailingBackslash::Always ||
                             (rule.backslash == TrailingBackslash::UnlessDot && !holdsDot(text));
  if (addsBackslash) text += '\\';
  if (addsBackslash || rule.drawnAgain) drawField(console, kind, entry, text);
}

}  // namespace kx73
