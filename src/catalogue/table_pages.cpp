// The table pages. Page 2 lays out its 38 fields one by one; the message
// pages repeat a set of slots down the page: ten COM sets of three fields on
// two rows each, six pilot sets of six fields on three rows each.
#include "catalogue/table_pages.h"

#include <array>
#include <span>

namespace kx73 {

namespace {

constexpr auto envField = HelpGroup::EnvironmentFields;
constexpr auto envTable = HelpGroup::EnvironmentTables;

constexpr CleanUp plain{};
constexpr CleanUp directory{TrailingBackslash::Always};
constexpr CleanUp directoryOrFile{TrailingBackslash::UnlessDot};
// The basic message directory, or a collection file.
constexpr CleanUp messageSource{TrailingBackslash::UnlessDot, true};
// The match-maker's name.
constexpr CleanUp nameOnly{TrailingBackslash::Never, true};

// A field that fills its bracket: "[" just before its first cell, "]" just
// after its last.
constexpr FieldSlot filling(int rowInSet, int column, int width, HelpRef help, CleanUp cleanUp,
                            SlotLabel label = {}) {
  return {rowInSet, column, width, {column - 1, width}, help, cleanUp, label};
}

// A page-2 label in column 1 of the field's row, or of the row above it.
constexpr SlotLabel envLabel(int n, int rowsAbove = 0) { return {n, 1, rowsAbove}; }

// row, column, width, help, clean-up, label; rows counted from the page's
// first body row.
constexpr std::array<FieldSlot, envEntriesOnPage> envSlots{{
    filling(0, 19, 40, {envField, 1}, messageSource, envLabel(1)),
    filling(1, 19, 40, {envField, 2}, directory, envLabel(2)),
    filling(2, 19, 40, {envField, 3}, directory, envLabel(3)),
    filling(3, 19, 40, {envField, 4}, directory, envLabel(4)),
    filling(4, 19, 40, {envField, 5}, directory, envLabel(5)),
    filling(5, 19, 40, {envField, 6}, directory, envLabel(6)),
    filling(6, 19, 40, {envField, 7}, nameOnly, envLabel(7)),
    // Eight announcers (labels 8..15): name, trigger text, message directory
    // or file.
#define KX73_ANNOUNCER(row, label)                                             \
  filling(row, 5, 18, {envTable, 1}, plain, envLabel(label)),                  \
      filling(row, 25, 22, {envTable, 2}, plain), filling(row, 49, 30, {envTable, 3}, directoryOrFile)
    KX73_ANNOUNCER(8, 8), KX73_ANNOUNCER(9, 9), KX73_ANNOUNCER(10, 10), KX73_ANNOUNCER(11, 11),
    KX73_ANNOUNCER(12, 12), KX73_ANNOUNCER(13, 13), KX73_ANNOUNCER(14, 14), KX73_ANNOUNCER(15, 15),
#undef KX73_ANNOUNCER
    // Six triggers side by side under one label, then the formula line
    // under its label.
    filling(17, 19, 8, {envTable, 4}, plain, envLabel(16)),
#define KX73_TRIGGER(column) filling(17, column, 8, {envTable, 4}, plain)
    KX73_TRIGGER(29), KX73_TRIGGER(39), KX73_TRIGGER(49), KX73_TRIGGER(59), KX73_TRIGGER(69),
#undef KX73_TRIGGER
    filling(19, 2, 77, {envTable, 5}, plain, envLabel(17, 1)),
}};

constexpr std::array<FieldSlot, comFieldsPerSet> comSlots{{
    filling(0, 18, 16, {HelpGroup::ComMessages, 1}, plain),
    filling(0, 36, 12, {HelpGroup::ComMessages, 2}, plain),
    filling(0, 50, 30, {HelpGroup::ComMessages, 3}, directoryOrFile),
}};

constexpr std::array<FieldSlot, pilotFieldsPerSet> pilotSlots{{
    // The set's name: 18 bytes in a bracket of 20 cells, whose last two
    // stay blank.
    {0, 17, 18, {16, 20}, {HelpGroup::PilotMessages, 1}, plain},
    filling(0, 39, 8, {HelpGroup::PilotMessages, 2}, plain),
    filling(0, 49, 8, {HelpGroup::PilotMessages, 2}, plain),
    filling(0, 59, 8, {HelpGroup::PilotMessages, 2}, plain),
    filling(0, 69, 8, {HelpGroup::PilotMessages, 2}, plain),
    filling(1, 17, 40, {HelpGroup::PilotMessages, 3}, directoryOrFile),
}};

constexpr SetHeading noHeading{nullptr, 0, 0, 0, 0, 0};
// The set's label and number, then its brackets; a divider the width of the
// screen below them.
constexpr SetHeading comHeading{&TextTables::ComSetLabel, 1, 2, 1, 1, 80};
// A divider below the second row of brackets, as wide as the first.
constexpr SetHeading pilotHeading{&TextTables::PilotSetLabel, 1, 3, 2, 1, 77};

// How a table's elements fill its pages.
struct TableLayout {
  int firstPage;
  int elements;       // table indices 1..elements have a slot
  int rowsPerSet;
  int setsPerPage;
  std::span<const FieldSlot> slots;
  const SetHeading& heading;
  int slotsPerSet() const { return static_cast<int>(slots.size()); }
  int fieldsPerPage() const { return slotsPerSet() * setsPerPage; }
};

// Page 2 is one set of 38 slots; a COM page ten sets of three on two rows
// each, a pilot page six sets of six on three rows each.
constexpr TableLayout envLayout{2, envEntriesOnPage, 0, 1, envSlots, noHeading};
constexpr TableLayout comLayout{3, comFieldCount, 2, 10, comSlots, comHeading};
constexpr TableLayout pilotLayout{12, pilotFieldCount, 3, 6, pilotSlots, pilotHeading};

const TableLayout& layoutOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Env: return envLayout;
    case FieldKind::Com: return comLayout;
    case FieldKind::Pilot: break;
  }
  return pilotLayout;
}

// k - 1 mod n for k >= 1, never negative.
int offsetIn(int k, int n) { return ((k - 1) % n + n) % n; }

}  // namespace

FieldKind fieldKindOfPage(int page) {
  if (page == envLayout.firstPage) return FieldKind::Env;
  if (page >= comLayout.firstPage && page < pilotLayout.firstPage) return FieldKind::Com;
  return FieldKind::Pilot;
}

PageLayout pageLayout(int page) {
  const FieldKind kind = fieldKindOfPage(page);
  const TableLayout& table = layoutOf(kind);
  const int first = (page - table.firstPage) * table.fieldsPerPage() + 1;
  return {kind, first, first + table.fieldsPerPage() - 1};
}

const FieldSlot* fieldSlot(FieldKind kind, int k) {
  const TableLayout& table = layoutOf(kind);
  if (k < 1 || k > table.elements) return nullptr;
  return &table.slots[static_cast<std::size_t>(offsetIn(k, table.slotsPerSet()))];
}

std::optional<SlotOnPage> slotOnPage(FieldKind kind, int k) {
  const FieldSlot* slot = fieldSlot(kind, k);
  if (slot == nullptr) return std::nullopt;
  const TableLayout& table = layoutOf(kind);
  const int inSet = offsetIn(k, table.slotsPerSet());
  const int setRow = firstBodyRow + offsetIn(k, table.fieldsPerPage()) / table.slotsPerSet() * table.rowsPerSet;
  return SlotOnPage{{setRow + slot->rowInSet, slot->column, slot->width},
                    slot,
                    (k - 1) / table.slotsPerSet() + 1,
                    setRow,
                    inSet == 0,
                    inSet == table.slotsPerSet() - 1};
}

const SetHeading& setHeading(FieldKind kind) { return layoutOf(kind).heading; }

std::optional<FieldPlace> fieldPlacement(FieldKind kind, int k) {
  const std::optional<SlotOnPage> shown = slotOnPage(kind, k);
  if (!shown) return std::nullopt;
  return shown->place;
}

HelpRef fieldHelp(FieldKind kind, int k) {
  const TableLayout& table = layoutOf(kind);
  if (const FieldSlot* slot = fieldSlot(kind, k)) return slot->help;
  // Page 2 past its fields: the last field's help. A message position below
  // 1 counts as the first of its set.
  return kind == FieldKind::Env ? table.slots.back().help : table.slots.front().help;
}

CleanUp fieldCleanUp(FieldKind kind, int k) {
  const FieldSlot* slot = fieldSlot(kind, k);
  return slot ? slot->cleanUp : plain;
}

}  // namespace kx73
