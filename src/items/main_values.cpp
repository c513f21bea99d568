// The page-1 values. Every value is a text; x is its parsed number, v =
// toInt16(x) the integer most forms test. A display never reaches past the
// room of its place (column 54 on the left, where the announcer form clears
// up to, and column 80 on the right), whatever the settings file holds.
#include "items/main_values.h"

#include <array>
#include <span>
#include <string>

#include "catalogue/table_pages.h"
#include "catalogue/text_tables.h"

namespace kx73 {

namespace {

constexpr std::size_t announcerNameCells = 22;
constexpr int announcerClearColumn = 55;
constexpr std::size_t matchFormatCells = 22;
constexpr std::size_t countCells = 5;

// ＯＮ　
constexpr std::string_view onText{"\x82\x6e\x82\x6d\x81\x40"};
// ＯＦＦ
constexpr std::string_view offText{"\x82\x6e\x82\x65\x82\x65"};
// 表示しない　　
constexpr std::string_view neverShownText{"\x95\x5c\x8e\xa6\x82\xb5\x82\xc8\x82\xa2\x81\x40\x81\x40"};
// ターン毎　
constexpr std::string_view everyTurnsText{"\x83\x5e\x81\x5b\x83\x93\x96\x88\x81\x40"};
// 完全表示
constexpr std::string_view fullDisplayText{"\x8a\xae\x91\x53\x95\x5c\x8e\xa6"};
// 0:ランダム
constexpr std::string_view randomAnnouncerText{"0:\x83\x89\x83\x93\x83\x5f\x83\x80"};
// (拡張)
constexpr std::string_view extendedText{"(\x8a\x67\x92\xa3)"};
// ％　
constexpr std::string_view percentText{"\x81\x93\x81\x40"};
// ＯＦＦ　
constexpr std::string_view percentOffText{"\x82\x6e\x82\x65\x82\x65\x81\x40"};

constexpr std::array<std::string_view, 6> fieldNames{
    "\x82\x6e\x82\x65\x82\x65\x81\x40\x81\x40",  // ＯＦＦ　　
    "\x82\x6f\x83\x57\x83\x83\x83\x7d\x81\x5b",  // Ｐジャマー
    "\xcf\xb2\xc9\xb3\xbd\xb8\x97\xb1\x8e\x71",  // ﾏｲﾉｳｽｸ粒子
    "\xbd\xcd\xdf\xb0\xbd\xb1\xbb\xd9\xc4 ",     // ｽﾍﾟｰｽｱｻﾙﾄ + blank
    "\x83\x5f\x81\x5b\x83\x67    ",              // ダート + 4 blanks
    "\xcc\xa7\xb2\xb1\xb7\xac\xbd\xb8  ",        // ﾌｧｲｱｷｬｽｸ + 2 blanks
};
constexpr std::array<std::string_view, 2> systemMessageNames{
    "\x93\xe0\x95\x94",  // 内部
    "\x8a\x4f\x95\x94",  // 外部
};
constexpr std::array<std::string_view, 3> digestNames{
    "\xcc\xa7\xb2\xd9\x96\x96\x94\xf6",  // ﾌｧｲﾙ末尾
    "\x8c\xc2\x95\xca\xcc\xa7\xb2\xd9",  // 個別ﾌｧｲﾙ
    "\x88\xea\x8a\x87\xcc\xa7\xb2\xd9",  // 一括ﾌｧｲﾙ
};
constexpr std::array<std::string_view, 2> deadPilotNames{
    "\x8e\x80\x96\x53\x83\x7d\x81\x5b\x83\x4e",  // 死亡マーク
    "\x96\xbc\x91\x4f\x8d\xed\x8f\x9c  ",        // 名前削除 + 2 blanks
};

// The kinds whose value picks one name of a list.
struct NamedChoice {
  ItemKind kind;
  std::span<const std::string_view> names;
};
constexpr NamedChoice namedChoices[] = {
    {ItemKind::Field, fieldNames},
    {ItemKind::SystemMessage, systemMessageNames},
    {ItemKind::Digest, digestNames},
    {ItemKind::DeadPilot, deadPilotNames},
};

// The v-th name of the kind's list; the empty text when v selects none.
std::string_view choice(ItemKind kind, int v) {
  for (const NamedChoice& named : namedChoices)
    if (named.kind == kind && v >= 0 && v < static_cast<int>(named.names.size()))
      return named.names[static_cast<std::size_t>(v)];
  return {};
}

// The first field of announcer v, or nullptr when v names no announcer or
// the store holds no such entry.
const Text* announcerName(const SettingsStore& store, int v) {
  if (v < 1 || v > announcerCount) return nullptr;
  std::size_t entry = static_cast<std::size_t>(announcerEntry(v));
  if (entry >= store.EnvEntries.size()) return nullptr;
  return &store.EnvEntries[entry];
}

// The name of match format v (1..6); the empty text for any other number.
std::string_view matchFormatName(int v) {
  if (v < 1 || v > static_cast<int>(TextTables::MatchFormatNames.size())) return {};
  return TextTables::MatchFormatNames[static_cast<std::size_t>(v - 1)];
}

}  // namespace

std::optional<ValueDisplay> mainValueDisplay(const SettingsStore& store, int item) {
  // Items without a text, or without a place on the page, show nothing.
  const MainItemRow* row = mainItemRow(item);
  if (row == nullptr || item >= static_cast<int>(store.MainItems.size())) return std::nullopt;
  // Made where the caller keeps it: the room's bytes are never copied.
  return std::optional<ValueDisplay>(std::in_place, store, item, *row);
}

// Each form is written straight into the room of its place, which drops
// what would pass it; the last byte is then blanked if the room's edge cut
// a double-byte character.
ValueDisplay::ValueDisplay(const SettingsStore& store, int item, const MainItemRow& row)
    : place{row.row, columnLayout(row.column).valueColumn}, text(columnLayout(row.column).valueCells) {
  const Text& value = store.MainItems[static_cast<std::size_t>(item)];
  const ItemKind kind = row.shown;
  const NumberValue number = (kind == ItemKind::Emblem || kind == ItemKind::Unlabelled) ? NumberValue{0.0, 0} : numberValue(value);
  const double x = number.x;
  const int v = number.v;
  RoomText& shown = text;
  switch (kind) {
    case ItemKind::Colour:
      // Colour 0 would be black on black: a value outside 1..7 shows in white.
      colour = v >= 1 && v <= 7 ? static_cast<Colour>(v) : Colour::White;
      shown.appendFullWidth(value);
      break;
    case ItemKind::Switch:
      shown.append(v != 0 ? onText : offText);
      break;
    case ItemKind::TurnInterval:
      if (v == 0) {
        shown.append(neverShownText);
      } else {
        shown.appendFullWidth(value);
        shown.append(everyTurnsText);
      }
      break;
    case ItemKind::MessageShare:
      if (x > 100) {
        shown.append(fullDisplayText);
      } else {
        // Joined before the widening: a lone lead byte at the text's end
        // takes the "%" as its trail, as it always has. What passes the
        // room in the text never reaches the room widened.
        RoomText share;
        share.append(value);
        share.append("%  ");
        shown.appendFullWidth(share);
      }
      break;
    case ItemKind::Emblem:
    case ItemKind::Unlabelled:
      shown.append(value);
      break;
    case ItemKind::Announcer:
      if (v == 0) {
        shown.append(randomAnnouncerText);
      } else {
        shown.appendDecimal(v);
        shown.append(":");
        if (const Text* entry = announcerName(store, v)) shown.appendFitted(*entry, announcerNameCells);
      }
      clearToColumn = announcerClearColumn;
      break;
    case ItemKind::MatchFormat: {
      // A number without a format shows as the empty name: blanks, and
      // "(拡張)" still when x is above 5.
      RoomText format(matchFormatCells);
      format.append(matchFormatName(v));
      if (x > 5) format.append(extendedText);
      format.blankCutCharacter();
      format.fillTo(matchFormatCells);
      shown.append(format);
      break;
    }
    case ItemKind::Count: {
      // The text's first bytes, filled with blanks, cut byte-wise.
      RoomText count(countCells);
      count.append(value);
      count.append("    ");
      shown.appendFullWidth(count);
      break;
    }
    case ItemKind::Percentage:
      if (v == 0) {
        shown.append(percentOffText);
      } else {
        shown.appendFullWidthDecimal(v);
        shown.append(percentText);
      }
      break;
    case ItemKind::Field:
    case ItemKind::SystemMessage:
    case ItemKind::Digest:
    case ItemKind::DeadPilot:
      shown.append(choice(kind, v));
      break;
  }
  shown.blankCutCharacter();
}

MainChange mainChangeOf(const SettingsStore& store, int item, ValueChange change) {
  const MainItemRow* row = mainItemRow(item);
  MainChange result;
  if (row == nullptr || row->change == ChangeRule::None || item > store.mainCount) return result;
  const Text& value = store.MainItems.at(static_cast<std::size_t>(item));
  result.changes = true;
  if (row->change == ChangeRule::Emblem) {
    result.entry = MainChange::Entry::Emblem;
    result.value = value;
    return result;
  }
  if (row->change == ChangeRule::Number && change.kind == ValueChange::Kind::Digit) {
    result.entry = MainChange::Entry::Number;
    result.value = trimmedDecimal(change.amount);
    return result;
  }

  const int delta = change.amount;
  const int old = numberValue(value).v;
  int next = old + delta;
  switch (row->change) {
    case ChangeRule::Wrap:
      if (next > row->high) next = row->above;
      if (next < row->low) next = row->high;
      break;
    case ChangeRule::Switch:
      next &= 1;
      break;
    default:  // a Number step
      if (next > row->high) next = 0;
      if (next < 0) next = row->high;
      break;
  }
  // Without the sign blank, so that a changed value shows like a loaded one.
  result.value = trimmedDecimal(next);
  return result;
}

Text enteredNumber(int item, std::string_view typed) {
  const MainItemRow* row = mainItemRow(item);
  int result = remainder32(toInt32(parseNumber(typed)), 32767);
  if (row != nullptr && result > row->high) result = row->high;
  if (result < 0) result = 0;
  return trimmedDecimal(result);
}

}  // namespace kx73
