// One page, from its drawing until the user leaves it. Page 1 moves a marker
// over the numbered items and hands change keys to changeMainValue; pages 2
// to 39 walk their fields in store order, and every field the walk reaches is
// stored back into the element it came from, whichever key left it.
#include "input/page_controller.h"

#include <algorithm>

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
const Text marker{"\x81\xa8"};
const Text markerBlank{"\x81\x40"};

struct MarkerPlace {
  int row;
  int column;
};
MarkerPlace markerPlace(int item) {
  const MainItemRow& row = *mainItemRow(item);
  return {row.row, columnLayout(row.column).markerColumn};
}

void showItemHelp(Console& console, int item) { showHelp(console, firstPage, mainItemRow(item)->help); }

void runMainPage(Console& console, SettingsStore& store, std::int16_t& currentPage) {
  drawPage(console, store, firstPage);
  const int lastItem = std::clamp<int>(store.mainCount, 1, lastPlacedItem);
  int item = 1;
  for (;;) {
    MarkerPlace place = markerPlace(item);
    printAt(console, place.row, place.column, 6, marker);
    showItemHelp(console, item);
    const int oldItem = item;
    const KeyText key = console.waitKey();

    Text change;
    if (key == keys::esc) {
      currentPage = -1;
    } else if (key == keys::left || key == keys::space) {
      change = "-1";
    } else if (key == keys::right || key == keys::enter) {
      change = "+1";
    } else if (compareText(key, "0") >= 0 && compareText(key, "9") <= 0) {
      change = key;
    } else if (key == keys::pageDown) {
      currentPage = static_cast<std::int16_t>(currentPage + 1);
    } else if (key == keys::pageUp) {
      currentPage = static_cast<std::int16_t>(currentPage - 1);
    } else if (key == keys::down) {
      if (++item > lastItem) item = 1;
    } else if (key == keys::up) {
      if (--item < 1) item = lastItem;
    }

    place = markerPlace(oldItem);
    printAt(console, place.row, place.column, 3, markerBlank);
    if (!change.empty()) changeMainValue(console, store, item, change);
    if (currentPage != firstPage) return;
  }
}

// A table page without fields (a store with no page-2 entries): only the
// keys that leave a page do anything.
void waitToLeave(Console& console, std::int16_t& currentPage) {
  for (;;) {
    const KeyText key = console.waitKey();
    if (key == keys::esc) currentPage = -1;
    if (key == keys::pageUp) currentPage = static_cast<std::int16_t>(currentPage - 1);
    if (key == keys::pageDown) currentPage = static_cast<std::int16_t>(currentPage + 1);
    if (key == keys::esc || key == keys::pageUp || key == keys::pageDown) return;
  }
}

void runTablePage(Console& console, SettingsStore& store, std::int16_t& currentPage) {
  drawPage(console, store, currentPage);
  const PageLayout layout = pageLayout(currentPage);
  const FieldKind kind = layout.kind;
  const int first = layout.first;
  // Entries after the page's fields have none; they are kept and saved.
  const int last = kind == FieldKind::Env ? std::min<int>(store.envCount, layout.last) : layout.last;
  if (last < first) {
    waitToLeave(console, currentPage);
    return;
  }

  const std::int16_t startPage = currentPage;
  std::int16_t position = static_cast<std::int16_t>(first);
  do {
    showHelp(console, currentPage, position);
    const int element = position;
    Text text;
    switch (kind) {
      case FieldKind::Env: text = store.EnvEntries.at(static_cast<std::size_t>(element)); break;
      case FieldKind::Com: text = store.ComMessageFields(element); break;
      case FieldKind::Pilot: text = store.PilotMessageFields(element); break;
    }
    editTableField(console, text, position, currentPage);
    switch (kind) {
      case FieldKind::Env: store.EnvEntries.at(static_cast<std::size_t>(element)) = text; break;
      case FieldKind::Com: store.ComMessageFields.set(element, text); break;
      case FieldKind::Pilot: store.PilotMessageFields.set(element, text); break;
    }
    if (position < first) position = static_cast<std::int16_t>(last);
    if (position > last) position = static_cast<std::int16_t>(first);
  } while (currentPage == startPage);
}

}  // namespace

void runPage(Console& console, SettingsStore& store, std::int16_t& currentPage) {
  if (currentPage == firstPage) {
    runMainPage(console, store, currentPage);
  } else {
    runTablePage(console, store, currentPage);
  }
}

}  // namespace kx73
