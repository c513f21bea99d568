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

// row, column, width, help, clean-up; rows counted from the page's row 3.
constexpr std::array<FieldSlot, envEntriesOnPage> envSlots{{
    {0, 19, 40, {envField, 1}, messageSource},
    {1, 19, 40, {envField, 2}, directory},
    {2, 19, 40, {envField, 3}, directory},
    {3, 19, 40, {envField, 4}, directory},
    {4, 19, 40, {envField, 5}, directory},
    {5, 19, 40, {envField, 6}, directory},
    {6, 19, 40, {envField, 7}, nameOnly},
    // Eight announcers: name, trigger text, message directory or file.
#define KX73_ANNOUNCER(row) \
  {row, 5, 18, {envTable, 1}, plain}, {row, 25, 22, {envTable, 2}, plain}, {row, 49, 30, {envTable, 3}, directoryOrFile}
    KX73_ANNOUNCER(8), KX73_ANNOUNCER(9), KX73_ANNOUNCER(10), KX73_ANNOUNCER(11),
    KX73_ANNOUNCER(12), KX73_ANNOUNCER(13), KX73_ANNOUNCER(14), KX73_ANNOUNCER(15),
#undef KX73_ANNOUNCER
    // Six triggers side by side, then the formula line.
#define KX73_TRIGGER(column) {17, column, 8, {envTable, 4}, plain}
    KX73_TRIGGER(19), KX73_TRIGGER(29), KX73_TRIGGER(39), KX73_TRIGGER(49), KX73_TRIGGER(59), KX73_TRIGGER(69),
#undef KX73_TRIGGER
    {19, 2, 77, {envTable, 5}, plain},
}};

constexpr std::array<FieldSlot, comFieldsPerSet> comSlots{{
    {0, 18, 16, {HelpGroup::ComMessages, 1}, plain},
    {0, 36, 12, {HelpGroup::ComMessages, 2}, plain},
    {0, 50, 30, {HelpGroup::ComMessages, 3}, directoryOrFile},
}};

constexpr std::array<FieldSlot, pilotFieldsPerSet> pilotSlots{{
    {0, 17, 18, {HelpGroup::PilotMessages, 1}, plain},
    {0, 39, 8, {HelpGroup::PilotMessages, 2}, plain},
    {0, 49, 8, {HelpGroup::PilotMessages, 2}, plain},
    {0, 59, 8, {HelpGroup::PilotMessages, 2}, plain},
    {0, 69, 8, {HelpGroup::PilotMessages, 2}, plain},
    {1, 17, 40, {HelpGroup::PilotMessages, 3}, directoryOrFile},
}};

// How a table's elements fill its pages.
struct TableLayout {
  int firstPage;
  int elements;       // table indices 1..elements have a slot
  int rowsPerSet;
  int setsPerPage;
  std::span<const FieldSlot> slots;
  int fieldsPerPage() const { return static_cast<int>(slots.size()) * setsPerPage; }
};

constexpr TableLayout envLayout{2, envEntriesOnPage, 0, 1, envSlots};
constexpr TableLayout comLayout{3, comFieldCount, 2, 10, comSlots};
constexpr TableLayout pilotLayout{12, pilotFieldCount, 3, 6, pilotSlots};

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

SetLayout setLayout(FieldKind kind) {
  const TableLayout& table = layoutOf(kind);
  return {static_cast<int>(table.slots.size()), table.rowsPerSet, table.setsPerPage};
}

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
  return &table.slots[static_cast<std::size_t>(offsetIn(k, static_cast<int>(table.slots.size())))];
}

std::optional<FieldPlace> fieldPlacement(FieldKind kind, int k) {
  const FieldSlot* slot = fieldSlot(kind, k);
  if (slot == nullptr) return std::nullopt;
  const TableLayout& table = layoutOf(kind);
  const int set = offsetIn(k, table.fieldsPerPage()) / static_cast<int>(table.slots.size());
  return FieldPlace{firstBodyRow + set * table.rowsPerSet + slot->rowInSet, slot->column, slot->width};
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
