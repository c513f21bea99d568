// One field of pages 2 to 39, edited where it is drawn. Fields that name a
// directory get their trailing backslash after the edit; the clean-up and the
// redraw always concern the field that was edited, whatever the move of the
// key that left it.
#include "input/table_field_editor.h"

#include "catalogue/table_pages.h"
#include "input/line_editor.h"
#include "screens/page_renderer.h"

namespace kx73 {

namespace {

bool endsInBackslash(const Text& text) { return lastChars(text, 1) == "\\"; }
bool holdsDot(const Text& text) { return findChars(text, ".") != 0; }

}  // namespace

FieldEdit editTableField(Console& console, FieldKind kind, int k, std::string_view text) {
  const auto place = fieldPlacement(kind, k);
  if (!place) return {Text(text), Move::None};

  LineEdit edit = editLine(console, text, place->row, place->column, place->width);
  FieldEdit result{std::move(edit.text), moveOf(edit.leavingKey)};
  Text& edited = result.text;
  if (edited.empty() || endsInBackslash(edited)) return result;
  const CleanUp rule = fieldCleanUp(kind, k);
  const bool addsBackslash = rule.backslash == TrailingBackslash::Always ||
                             (rule.backslash == TrailingBackslash::UnlessDot && !holdsDot(edited));
  if (addsBackslash) edited += '\\';
  if (addsBackslash || rule.drawnAgain) drawField(console, kind, k, edited);
  return result;
}

}  // namespace kx73
