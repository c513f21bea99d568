// One page, from its drawing until the user leaves it. Page 1 moves a marker
// over the numbered items and hands change keys to changeMainValue; pages 2
// to 39 walk their fields in store order, and every field the walk reaches is
// stored back into the element it came from, whichever key left it. Both
// move by the one rule of moveOf and fieldAfter.
#include "input/page_controller.h"

#include <algorithm>
#include <optional>

#include "catalogue/main_items.h"
#include "catalogue/table_pages.h"
#include "input/main_entry.h"
#include "input/table_field_editor.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screens/help_line.h"
#include "screens/page_renderer.h"

namespace kx73 {

namespace {

// "→" and "　" (the marker and the blank that erases it).
constexpr std::string_view marker{"\x81\xa8"};
constexpr std::string_view markerBlank{"\x81\x40"};

struct MarkerPlace {
  int row;
  int column;
};
MarkerPlace markerPlace(int item) {
  const MainItemRow& row = *mainItemRow(item);
  return {row.row, columnLayout(row.column).markerColumn};
}

void showItemHelp(Console& console, int item) { showHelp(console, firstPage, mainItemRow(item)->help); }

// What a page-1 key changes in the value under the marker, if anything.
std::optional<ValueChange> changeOf(const KeyText& key) {
  if (key == keys::left || key == keys::space) return stepDown;
  if (key == keys::right || key == keys::enter) return stepUp;
  // Only the ten one-byte digits: a longer text starting with one is above "9".
  if (compareText(key, "0") >= 0 && compareText(key, "9") <= 0) return typedDigit(key[0] - '0');
  return std::nullopt;
}

PageExit runMainPage(Console& console, SettingsStore& store, int startItem) {
  drawPage(console, store, firstPage);
  const int lastItem = std::clamp<int>(store.mainCount, 1, lastPlacedItem);
  int item = startItem >= 1 && startItem <= lastItem ? startItem : 1;
  for (;;) {
    const MarkerPlace place = markerPlace(item);
    printAt(console, place.row, place.column, Colour::Yellow, marker);
    showItemHelp(console, item);
    const KeyText key = console.waitKey();
    const std::optional<ValueChange> change = changeOf(key);
    const Move move = change ? Move::None : moveOf(key);

    // The marker goes whatever the key, ESC and the page keys included.
    printAt(console, place.row, place.column, Colour::Cyan, markerBlank);
    if (change) changeMainValue(console, store, item, *change);
    if (leavesPage(move)) return {move, {firstPage, item}};
    item = fieldAfter(item, move, 1, lastItem);
  }
}

Text storedText(const SettingsStore& store, FieldKind kind, int k) {
  switch (kind) {
    case FieldKind::Env: return store.EnvEntries.at(static_cast<std::size_t>(k));
    case FieldKind::Com: return Text(store.ComMessageFields(k));
    case FieldKind::Pilot: break;
  }
  return Text(store.PilotMessageFields(k));
}

void storeText(SettingsStore& store, FieldKind kind, int k, const Text& text) {
  switch (kind) {
    case FieldKind::Env: store.EnvEntries.at(static_cast<std::size_t>(k)) = text; return;
    case FieldKind::Com: store.ComMessageFields.set(k, text); return;
    case FieldKind::Pilot: break;
  }
  store.PilotMessageFields.set(k, text);
}

PageExit runTablePage(Console& console, SettingsStore& store, const Position& start) {
  drawPage(console, store, start.page);
  const PageLayout layout = pageLayout(start.page);
  // Entries after the page's fields have none; they are kept and saved.
  const int last = layout.kind == FieldKind::Env ? std::min<int>(store.envCount, layout.last) : layout.last;
  int position = start.field >= layout.first && start.field <= last ? start.field : layout.first;
  for (;;) {
    showHelp(console, start.page, position);
    const FieldEdit edit = editTableField(console, layout.kind, position, storedText(store, layout.kind, position));
    storeText(store, layout.kind, position, edit.text);
    if (leavesPage(edit.move)) return {edit.move, {start.page, position}};
    position = fieldAfter(position, edit.move, layout.first, last);
  }
}

}  // namespace

PageExit runPage(Console& console, SettingsStore& store, const Position& start) {
  if (start.page == firstPage) return runMainPage(console, store, start.field);
  return runTablePage(console, store, start);
}

}  // namespace kx73
