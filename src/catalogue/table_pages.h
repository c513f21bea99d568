// Pages 2 to 39: which table each page edits and which of its elements, and
// one description per field slot (place, width, the bracket around it, the
// label beside it, help text, what the field editor does to the text
// afterwards), with the heading of each message set. The drawing, the help
// line, the field editor and the settings file all read them from here.
#pragma once

#include <array>
#include <optional>

#include "catalogue/page_areas.h"
#include "catalogue/text_tables.h"

namespace kx73 {

// The table a page edits: EnvEntries, ComMessageFields or PilotMessageFields.
enum class FieldKind { Env, Com, Pilot };

// What the field editor does to a field's text after an edit: a non-empty
// text that does not end in "\" gets one always, or unless it holds "."
// (a file name), or never. A field whose text got one is drawn again; one
// marked drawnAgain is drawn again whenever its text is neither empty nor
// ends in "\", whether or not one was added.
enum class TrailingBackslash { Never, Always, UnlessDot };
struct CleanUp {
  TrailingBackslash backslash = TrailingBackslash::Never;
  bool drawnAgain = false;
};

struct FieldPlace {
  int row;
  int column;
  int width;
  bool operator==(const FieldPlace&) const = default;
};

struct HelpRef {
  HelpGroup group;
  int n;
};

// The empty bracket drawn around a field: "[" in `column`, `inside` blank
// cells, "]" in lastColumn().
struct Bracket {
  int column;
  int inside;
  constexpr int lastColumn() const { return column + inside + 1; }
  bool operator==(const Bracket&) const = default;
};

// A page-2 label beside a field: EnvLabels text `n` (1-based; 0: none) in
// `column` of the row `rowsAbove` rows above the field's.
struct SlotLabel {
  int n = 0;
  int column = 0;
  int rowsAbove = 0;
};

// One field slot of a set: its row within the set, column, width, the
// bracket around it, help, clean-up and label.
struct FieldSlot {
  int rowInSet;
  int column;
  int width;
  Bracket bracket;
  HelpRef help;
  CleanUp cleanUp;
  SlotLabel label{};
};

// What a message page draws for each set besides its brackets: the label
// and the set's number (right-aligned in numberCells) in labelColumn of
// the set's first row, and a row of dividerCells dashes from dividerColumn
// on the set's row dividerRowInSet. label is null for page 2, which is one
// set without a heading.
struct SetHeading {
  const std::string_view* label;
  int labelColumn;
  int numberCells;
  int dividerRowInSet;
  int dividerColumn;
  int dividerCells;
};

inline constexpr int firstPage = 1;
inline constexpr int lastPage = 39;

// The fields each table has; page 2 shows the first 38 environment entries
// (the file may hold more: they are kept and saved, never shown).
inline constexpr int envEntriesOnPage = 38;
inline constexpr int comFieldCount = 270;
inline constexpr int pilotFieldCount = 1008;
// Bytes of every field of the message tables.
inline constexpr int comFieldWidth = 30;
inline constexpr int pilotFieldWidth = 40;

// Page 2 holds the eight announcers from entry 8 on, three entries each:
// name, trigger text, message directory or file.
inline constexpr int announcerCount = 8;
constexpr int announcerEntry(int announcer) { return 3 * announcer + 5; }

// The settings file holds the environment entries on lines that end at
// these entries (the first seven, one line per announcer, the triggers); the
// rest, from the formula on, share the last line.
inline constexpr std::array<int, 11> envEntryFileLineEnds{4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 37};

// A table page: its table and the positions (1-based table indices) it walks.
struct PageLayout {
  FieldKind kind;
  int first;
  int last;
};

// Fields of one message set: the file writes one set per line.
inline constexpr int comFieldsPerSet = 3;
inline constexpr int pilotFieldsPerSet = 6;

// The layout of page 2..39 (a page past the last continues the pilot pages).
PageLayout pageLayout(int page);
// The field kind of a table page: 2 Env, 3..11 Com, every other page Pilot.
FieldKind fieldKindOfPage(int page);

// The slot of table element k, nullptr when the pages show no such element.
const FieldSlot* fieldSlot(FieldKind kind, int k);

// Table element k as its page shows it: its place, its slot, and the set
// it belongs to (number from 1, first row, and whether k is the set's
// first or last element).
struct SlotOnPage {
  FieldPlace place;
  const FieldSlot* slot;
  int set;
  int setRow;
  bool firstOfSet;
  bool lastOfSet;
};
std::optional<SlotOnPage> slotOnPage(FieldKind kind, int k);
const SetHeading& setHeading(FieldKind kind);
// Row, column and width of element k, or nullopt when it is not shown.
std::optional<FieldPlace> fieldPlacement(FieldKind kind, int k);
// The help of element k; a position without a slot has the help of the
// last slot of page 2, or of the first slot of a message set.
HelpRef fieldHelp(FieldKind kind, int k);
CleanUp fieldCleanUp(FieldKind kind, int k);

}  // namespace kx73
