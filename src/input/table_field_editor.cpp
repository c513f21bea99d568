// One field of pages 2 to 39, edited where it is drawn. Fields that name a
// directory get their trailing backslash after the edit; the clean-up and the
// redraw always concern the field that was edited, even when the key that
// left it moved the position.
#include "input/table_field_editor.h"

#include "input/line_editor.h"
#include "screens/page_renderer.h"

namespace kx73 {

namespace {

enum class CleanUp {
  None,
  DirectoryOrFile,    // "\" unless the text holds "."
  Directory,          // "\" always
  PathNoBackslash,    // match-maker name: never "\", but drawn again
  DirectoryIfNoDot,   // page 2, first entry: a directory or a collection file
};

CleanUp cleanUpOf(FieldKind kind, int k) {
  switch (kind) {
    case FieldKind::Env:
      if (k == 1) return CleanUp::DirectoryIfNoDot;
      if (k >= 2 && k <= 6) return CleanUp::Directory;
      if (k == 7) return CleanUp::PathNoBackslash;
      if (k >= 8 && k <= 31 && (k - 8) % 3 == 2) return CleanUp::DirectoryOrFile;
      return CleanUp::None;
    case FieldKind::Com:
      return (k - 1) % 3 == 2 ? CleanUp::DirectoryOrFile : CleanUp::None;
    case FieldKind::Pilot:
      return (k - 1) % 6 == 5 ? CleanUp::DirectoryOrFile : CleanUp::None;
  }
  return CleanUp::None;
}

bool endsInBackslash(const Text& text) { return lastChars(text, 1) == "\\"; }
bool holdsDot(const Text& text) { return findChars(text, ".") != 0; }

}  // namespace

void editTableField(Console& console, Text& text, std::int16_t& position, std::int16_t& page) {
  if (page == 2 && (position < 1 || position > SettingsStore::envEntriesOnPage)) return;
  const int entry = position;
  const FieldKind kind = fieldKindOfPage(page);
  const auto place = fieldPlacement(kind, entry);
  if (!place) return;

  text = editLine(console, text, place->row, place->column, place->width, position, page);

  switch (cleanUpOf(kind, entry)) {
    case CleanUp::None:
      return;
    case CleanUp::DirectoryOrFile:
      if (text.empty() || holdsDot(text) || endsInBackslash(text)) return;
      text += '\\';
      break;
    case CleanUp::Directory:
    case CleanUp::DirectoryIfNoDot:
    case CleanUp::PathNoBackslash: {
      if (text.empty() || endsInBackslash(text)) return;
      const CleanUp rule = cleanUpOf(kind, entry);
      if (rule == CleanUp::Directory || (rule == CleanUp::DirectoryIfNoDot && !holdsDot(text))) {
        text += '\\';
      }
      break;
    }
  }
  drawField(console, kind, entry, text);
}

}  // namespace kx73
