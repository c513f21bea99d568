// Page drawing. Every page is drawn whole: the frame (title on row 1, key
// legend on row 24 from column 22), then the body of its kind: the page-1
// list, the environment page, a COM message page (3..11) or a pilot message
// page (every other number). Rows 3..22 are the body; row 23 and row 24 up
// to column 20 belong to the help line. No output passes column 80 of row
// 24, so the screen never scrolls.
#include "screens/page_renderer.h"

#include <algorithm>
#include <string>

#include "catalogue/text_tables.h"
#include "screens/main_values.h"

namespace kx73 {

namespace {

// KX73.EXE Ver
const Text programName{"KX73.EXE Ver"};
const Text versionText{"4.644"};
// 【環境設定画面（
const Text titleStart{"\x81\x79\x8a\xc2\x8b\xab\x90\xdd\x92\xe8\x89\xe6\x96\xca\x81\x69"};
// ）】
const Text titleEnd{"\x81\x6a\x81\x7a"};
// 拡張COMﾒｯｾｰｼﾞ
const Text comSetLabel{"\x8a\x67\x92\xa3" "COM\xd2\xaf\xbe\xb0\xbc\xde"};
// 拡張ﾒｯｾｰｼﾞ + blank
const Text pilotSetLabel{"\x8a\x67\x92\xa3\xd2\xaf\xbe\xb0\xbc\xde "};

struct LegendPiece {
  int colour;
  Text text;
};
const LegendPiece legend[] = {
    {6, "[ESC] "},
    {7, "SAVE & QUIT   "},
    {6, "[\x91\x4f\x8d\x73] "},  // [前行] + blank
    {7, "PAGE DOWN "},
    {6, "[\x8e\x9f\x8d\x73] "},  // [次行] + blank
    {7, "PAGE UP"},
};

// "[", `inside` blanks, "]".
Text bracket(int inside) {
  Text text(static_cast<std::size_t>(inside) + 2, ' ');
  text.front() = '[';
  text.back() = ']';
  return text;
}

bool isMarker(const Text& token, char marker) { return token.size() == 1 && token[0] == marker; }

void drawFrame(Console& console, int page) {
  console.clearScreen();
  console.placeCursor(1, 1, false);
  console.setColour(7);
  console.printText(programName);
  console.printText(versionText);
  console.setColour(3);
  console.moveToColumn(25);
  console.printText(titleStart + fullWidthDecimal(page) + titleEnd);
  console.setColour(6);
  console.placeCursor(24, 22);
  for (const LegendPiece& piece : legend) {
    console.setColour(piece.colour);
    console.printText(piece.text);
  }
}

// The page-1 list: category labels in colour 6 at column 1 (47 after "O"),
// item labels in colour 7 eight columns further, each followed by its value.
void drawMainBody(Console& console, const SettingsStore& store) {
  const auto& list = TextTables::MainList;
  std::size_t t = 0;
  int row = 3;
  int column = 1;
  int item = 1;
  while (t < list.size()) {
    const Text& token = list[t++];
    if (isMarker(token, 'O')) {
      row = 3;
      column = 47;
      continue;
    }
    if (isMarker(token, 'E')) break;
    printAt(console, row, column, 6, token);
    while (t < list.size() && !isMarker(list[t], 'e')) {
      printAt(console, row, column + 8, 7, list[t++]);
      console.setColour(3);
      showMainValue(console, store, item);
      ++row;
      ++item;
    }
    ++t;  // the "e" that ends the category
  }
}

void drawEnvBody(Console& console, const SettingsStore& store) {
  const auto& labels = TextTables::EnvLabels;
  std::size_t label = 0;
  console.setColour(7);
  for (int row = 3; row <= 9; ++row) {
    printAt(console, row, 1, 7, labels[label++]);
    printAt(console, row, 18, 7, bracket(40));
  }
  for (int row = 11; row <= 18; ++row) {
    printAt(console, row, 1, 7, labels[label++]);
    printAt(console, row, 4, 7, bracket(18) + bracket(22) + bracket(30));
  }
  printAt(console, 20, 1, 7, labels[label++]);
  Text triggers;
  for (int i = 0; i < 6; ++i) triggers += bracket(8);
  printAt(console, 20, 18, 7, triggers);
  printAt(console, 21, 1, 7, labels[label++]);
  printAt(console, 22, 1, 7, bracket(77));

  const PageLayout layout = pageLayout(2);
  const int last = std::min<int>(static_cast<int>(store.EnvEntries.size()) - 1, layout.last);
  for (int k = layout.first; k <= last; ++k) drawEnvField(console, k, store.EnvEntries[static_cast<std::size_t>(k)]);
}

// The fields of a message page that its table holds, without trailing blanks.
void drawMessageFields(Console& console, const FixedFieldTable& table, int page) {
  const PageLayout layout = pageLayout(page);
  for (int k = std::max(layout.first, 1); k <= std::min(layout.last, table.count()); ++k)
    drawField(console, layout.kind, k, trimRight(table(k)));
}

// The first row of each set of a message page with the set's number.
template <class DrawSet>
void forEachSet(int page, DrawSet drawSet) {
  const PageLayout layout = pageLayout(page);
  const SetLayout sets = setLayout(layout.kind);
  const int firstSet = (layout.first - 1) / sets.slotsPerSet + 1;
  for (int i = 0; i < sets.setsPerPage; ++i) drawSet(firstBodyRow + sets.rowsPerSet * i, firstSet + i);
}

void drawComBody(Console& console, const SettingsStore& store, int page) {
  console.setColour(7);
  const Text fields = bracket(16) + bracket(12) + bracket(30);
  const Text dashes(80, '-');
  forEachSet(page, [&](int row, int set) {
    printAt(console, row, 1, 7, comSetLabel + numberLabel(set, 2));
    printAt(console, row, 17, 7, fields);
    printAt(console, row + 1, 1, 7, dashes);
  });
  drawMessageFields(console, store.ComMessageFields, page);
}

void drawPilotBody(Console& console, const SettingsStore& store, int page) {
  console.setColour(7);
  Text firstRow = bracket(20);
  for (int i = 0; i < 4; ++i) firstRow += bracket(8);
  const Text secondRow = bracket(40);
  const Text dashes(77, '-');
  forEachSet(page, [&](int row, int set) {
    printAt(console, row, 1, 7, pilotSetLabel + numberLabel(set, 3));
    printAt(console, row, 16, 7, firstRow);
    printAt(console, row + 1, 16, 7, secondRow);
    printAt(console, row + 2, 1, 7, dashes);
  });
  drawMessageFields(console, store.PilotMessageFields, page);
}

}  // namespace

void drawPage(Console& console, const SettingsStore& store, int page) {
  drawFrame(console, page);
  if (page == firstPage) {
    drawMainBody(console, store);
    return;
  }
  switch (fieldKindOfPage(page)) {
    case FieldKind::Env: drawEnvBody(console, store); break;
    case FieldKind::Com: drawComBody(console, store, page); break;
    case FieldKind::Pilot: drawPilotBody(console, store, page); break;
  }
  console.setColour(7);
}

void printAt(Console& console, int row, int column, int colour, std::string_view text) {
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
