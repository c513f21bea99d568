// Page drawing. Every page is drawn whole: the frame (title, key legend),
// then the body: the page-1 list, or a table page from its slots. Every
// place and width is the catalogue's. No output passes column 80 of row 24,
// so the screen never scrolls.
#include "screens/page_renderer.h"

#include <algorithm>
#include <string>

#include "catalogue/main_items.h"
#include "catalogue/page_areas.h"
#include "catalogue/text_tables.h"
#include "screens/main_value_drawing.h"

namespace kx73 {

namespace {

// KX73.EXE Ver
constexpr std::string_view programName{"KX73.EXE Ver"};
constexpr std::string_view versionText{"4.644"};
// 【環境設定画面（
constexpr std::string_view titleStart{"\x81\x79\x8a\xc2\x8b\xab\x90\xdd\x92\xe8\x89\xe6\x96\xca\x81\x69"};
// ）】
constexpr std::string_view titleEnd{"\x81\x6a\x81\x7a"};

// The key names in yellow, what they do in white.
struct LegendPiece {
  Colour colour;
  std::string_view text;
};
constexpr LegendPiece legend[] = {
    {Colour::Yellow, "[ESC] "},
    {Colour::White, "SAVE & QUIT   "},
    {Colour::Yellow, "[\x91\x4f\x8d\x73] "},  // [前行] + blank
    {Colour::White, "PAGE DOWN "},
    {Colour::Yellow, "[\x8e\x9f\x8d\x73] "},  // [次行] + blank
    {Colour::White, "PAGE UP"},
};

// "[", `inside` blanks, "]".
Text bracketText(int inside) {
  Text text(static_cast<std::size_t>(inside) + 2, ' ');
  text.front() = '[';
  text.back() = ']';
  return text;
}

void drawFrame(Console& console, int page) {
  console.clearScreen();
  console.placeCursor(titleRow, programNameColumn, false);
  console.setColour(Colour::White);
  console.printText(programName);
  console.printText(versionText);
  console.setColour(Colour::Cyan);
  console.moveToColumn(titleColumn);
  RoomText title;
  title.append(titleStart);
  title.appendFullWidthDecimal(page);
  title.append(titleEnd);
  console.printText(title);
  console.placeCursor(legendRow, legendColumn);
  for (const LegendPiece& piece : legend) {
    console.setColour(piece.colour);
    console.printText(piece.text);
  }
}

// The page-1 list: each category label in yellow on the row of its first
// item, each item label in white on the item's row, followed by its value
// in cyan unless it has a colour of its own.
void drawMainBody(Console& console, const SettingsStore& store) {
  for (int item = 1; item <= lastPlacedItem; ++item) {
    const ItemLabels labels = itemLabels(item);
    if (labels.label == nullptr) continue;
    const MainItemRow& row = *mainItemRow(item);
    const ItemColumnLayout& columns = columnLayout(row.column);
    if (labels.category != nullptr) printAt(console, row.row, columns.categoryColumn, Colour::Yellow, *labels.category);
    printAt(console, row.row, columns.labelColumn, Colour::White, *labels.label);
    console.setColour(Colour::Cyan);
    showMainValue(console, store, item);
  }
}

// Element k of a table page as the page shows it: a page-2 entry as it is,
// a message field without its trailing blanks; nullopt when the store holds
// no such element.
std::optional<Text> shownText(const SettingsStore& store, FieldKind kind, int k) {
  switch (kind) {
    case FieldKind::Env:
      if (k < 1 || k >= static_cast<int>(store.EnvEntries.size())) return std::nullopt;
      return store.EnvEntries[static_cast<std::size_t>(k)];
    case FieldKind::Com:
      if (k < 1 || k > store.ComMessageFields.count()) return std::nullopt;
      return trimRight(store.ComMessageFields(k));
    case FieldKind::Pilot: break;
  }
  if (k < 1 || k > store.PilotMessageFields.count()) return std::nullopt;
  return trimRight(store.PilotMessageFields(k));
}

// A table page from its slots, in white: for each set its heading, for
// each slot its label and its empty bracket, below each set its divider;
// then the values the store holds.
void drawTableBody(Console& console, const SettingsStore& store, int page) {
  const PageLayout layout = pageLayout(page);
  const SetHeading& heading = setHeading(layout.kind);
  console.setColour(Colour::White);
  for (int k = layout.first; k <= layout.last; ++k) {
    const std::optional<SlotOnPage> shown = slotOnPage(layout.kind, k);
    if (!shown) continue;
    const FieldSlot& slot = *shown->slot;
    if (heading.label != nullptr && shown->firstOfSet)
      printAt(console, shown->setRow, heading.labelColumn, Colour::White, Text(*heading.label) + numberLabel(shown->set, heading.numberCells));
    if (slot.label.n != 0)
      printAt(console, shown->place.row - slot.label.rowsAbove, slot.label.column, Colour::White,
              TextTables::EnvLabels.at(static_cast<std::size_t>(slot.label.n - 1)));
    printAt(console, shown->place.row, slot.bracket.column, Colour::White, bracketText(slot.bracket.inside));
    if (heading.label != nullptr && shown->lastOfSet)
      printAt(console, shown->setRow + heading.dividerRowInSet, heading.dividerColumn, Colour::White,
              Text(static_cast<std::size_t>(heading.dividerCells), '-'));
  }
  for (int k = layout.first; k <= layout.last; ++k)
    if (const std::optional<Text> text = shownText(store, layout.kind, k)) drawField(console, layout.kind, k, *text);
}

}  // namespace

void drawPage(Console& console, const SettingsStore& store, int page) {
  drawFrame(console, page);
  if (page == firstPage) {
    drawMainBody(console, store);
    return;
  }
  drawTableBody(console, store, page);
  console.setColour(Colour::White);
}

void printAt(Console& console, int row, int column, Colour colour, std::string_view text) {
  console.placeCursor(row, column);
  console.setColour(colour);
  console.printText(text);
}

Text numberLabel(int n, int width) {
  return rightBytes("        " + decimalText(n), static_cast<std::size_t>(std::max(width, 0)));
}

void drawField(Console& console, FieldKind kind, int k, std::string_view text) {
  const std::optional<FieldPlace> place = fieldPlacement(kind, k);
  if (!place) return;
  console.placeCursor(place->row, place->column);
  console.printText(fitCells(text, static_cast<std::size_t>(place->width)));
}

void drawEnvField(Console& console, int k, std::string_view text) { drawField(console, FieldKind::Env, k, text); }
void drawComField(Console& console, int k, std::string_view text) { drawField(console, FieldKind::Com, k, text); }
void drawPilotField(Console& console, int k, std::string_view text) {
  drawField(console, FieldKind::Pilot, k, text);
}

}  // namespace kx73
