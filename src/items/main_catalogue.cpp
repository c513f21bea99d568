// The page-1 catalogue and the value display. Every value is a text; x is
// its parsed number, v = toInt16(x) the integer most forms test. Values sit
// at (item + 2, 30) on the left and (item - 16, 69) on the right; a display
// never reaches past column 54 on the left (the announcer form clears up to
// there) nor past column 80 on the right, whatever the settings file holds.
#include "items/main_catalogue.h"

#include <array>
#include <string>

namespace kx73 {

namespace {

constexpr int leftValueColumn = 30;
constexpr int rightValueColumn = 69;
constexpr int lastValueRow = 22;          // rows 23 and 24 are the help line and legend
constexpr std::size_t leftValueCells = 25;   // columns 30..54
constexpr std::size_t rightValueCells = 12;  // columns 69..80
constexpr std::size_t announcerNameCells = 22;
constexpr int announcerClearColumn = 55;
constexpr int announcerCount = 8;

// ＯＮ　
const Text onText{"\x82\x6e\x82\x6d\x81\x40"};
// ＯＦＦ
const Text offText{"\x82\x6e\x82\x65\x82\x65"};
// 表示しない　　
const Text neverShownText{"\x95\x5c\x8e\xa6\x82\xb5\x82\xc8\x82\xa2\x81\x40\x81\x40"};
// ターン毎　
const Text everyTurnsText{"\x83\x5e\x81\x5b\x83\x93\x96\x88\x81\x40"};
// 完全表示
const Text fullDisplayText{"\x8a\xae\x91\x53\x95\x5c\x8e\xa6"};
// 0:ランダム
const Text randomAnnouncerText{"0:\x83\x89\x83\x93\x83\x5f\x83\x80"};
// (拡張)
const Text extendedText{"(\x8a\x67\x92\xa3)"};
// ％　
const Text percentText{"\x81\x93\x81\x40"};
// ＯＦＦ　
const Text percentOffText{"\x82\x6e\x82\x65\x82\x65\x81\x40"};

const std::array<Text, 6> fieldNames{
    Text{"\x82\x6e\x82\x65\x82\x65\x81\x40\x81\x40"},  // ＯＦＦ　　
    Text{"\x82\x6f\x83\x57\x83\x83\x83\x7d\x81\x5b"},  // Ｐジャマー
    Text{"\xcf\xb2\xc9\xb3\xbd\xb8\x97\xb1\x8e\x71"},  // ﾏｲﾉｳｽｸ粒子
    Text{"\xbd\xcd\xdf\xb0\xbd\xb1\xbb\xd9\xc4 "},     // ｽﾍﾟｰｽｱｻﾙﾄ + blank
    Text{"\x83\x5f\x81\x5b\x83\x67    "},              // ダート + 4 blanks
    Text{"\xcc\xa7\xb2\xb1\xb7\xac\xbd\xb8  "},        // ﾌｧｲｱｷｬｽｸ + 2 blanks
};
const std::array<Text, 2> systemMessageNames{
    Text{"\x93\xe0\x95\x94"},  // 内部
    Text{"\x8a\x4f\x95\x94"},  // 外部
};
const std::array<Text, 3> digestNames{
    Text{"\xcc\xa7\xb2\xd9\x96\x96\x94\xf6"},  // ﾌｧｲﾙ末尾
    Text{"\x8c\xc2\x95\xca\xcc\xa7\xb2\xd9"},  // 個別ﾌｧｲﾙ
    Text{"\x88\xea\x8a\x87\xcc\xa7\xb2\xd9"},  // 一括ﾌｧｲﾙ
};
const std::array<Text, 2> deadPilotNames{
    Text{"\x8e\x80\x96\x53\x83\x7d\x81\x5b\x83\x4e"},  // 死亡マーク
    Text{"\x96\xbc\x91\x4f\x8d\xed\x8f\x9c  "},        // 名前削除 + 2 blanks
};

// The v-th name of a choice, or nullptr when v selects none.
template <std::size_t N>
const Text* choice(const std::array<Text, N>& names, int v) {
  if (v < 0 || v >= static_cast<int>(N)) return nullptr;
  return &names[static_cast<std::size_t>(v)];
}

// The first field of announcer v, or nullptr when v names no announcer or
// the store holds no such entry.
const Text* announcerName(const SettingsStore& store, int v) {
  if (v < 1 || v > announcerCount) return nullptr;
  std::size_t entry = static_cast<std::size_t>(3 * v + 5);
  if (entry >= store.EnvEntries.size()) return nullptr;
  return &store.EnvEntries[entry];
}

}  // namespace

Text fitCells(std::string_view text, std::size_t cells) {
  Text shown = leftBytes(text, cells);
  std::size_t i = 0;
  while (i < shown.size()) {
    if (isLeadByte(static_cast<unsigned char>(shown[i]))) {
      if (i + 1 == shown.size()) {
        shown[i] = ' ';
        break;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return shown;
}

ItemKind itemKind(int item) {
  switch (item) {
    case 1: case 2: case 3: case 4: case 5:
      return ItemKind::Colour;
    case 6: case 7: case 10: case 16: case 20: case 23: case 24: case 25: case 26:
    case 28: case 29: case 31: case 33: case 35: case 36:
      return ItemKind::Switch;
    case 8: return ItemKind::TurnInterval;
    case 9: return ItemKind::MessageShare;
    case 11: case 12: return ItemKind::Emblem;
    case 13: return ItemKind::Announcer;
    case 14: return ItemKind::MatchFormat;
    case 15: case 17: case 18: case 19: return ItemKind::Count;
    case 21: case 22: return ItemKind::Percentage;
    case 27: return ItemKind::Field;
    case 30: return ItemKind::SystemMessage;
    case 32: return ItemKind::Digest;
    case 34: return ItemKind::DeadPilot;
    default: return ItemKind::Unlabelled;
  }
}

ItemPlace itemPlace(int item) {
  if (item <= 18) return {item + 2, leftValueColumn};
  return {item - 16, rightValueColumn};
}

void showMainValue(Console& console, const SettingsStore& store, int item) {
  // Items without a text, or whose place would fall on the help line, the
  // legend or off the screen, show nothing.
  if (item < 1 || item >= static_cast<int>(store.MainItems.size())) return;
  const ItemPlace place = itemPlace(item);
  if (place.row < 3 || place.row > lastValueRow) return;
  const std::size_t room = place.column == leftValueColumn ? leftValueCells : rightValueCells;

  const Text& text = store.MainItems[static_cast<std::size_t>(item)];
  const ItemKind kind = itemKind(item);
  const double x = (kind == ItemKind::Emblem || kind == ItemKind::Unlabelled) ? 0.0 : parseNumber(text);
  const int v = toInt16(x);

  console.placeCursor(place.row, place.column);
  Text shown;
  const Text* name = nullptr;
  switch (kind) {
    case ItemKind::Colour:
      // Colour 0 would be black on black: a value outside 1..7 shows in 7.
      console.setColour(v >= 1 && v <= 7 ? v : 7);
      shown = fullWidth(text);
      break;
    case ItemKind::Switch:
      shown = v != 0 ? onText : offText;
      break;
    case ItemKind::TurnInterval:
      shown = v == 0 ? neverShownText : fullWidth(text) + everyTurnsText;
      break;
    case ItemKind::MessageShare:
      shown = x > 100 ? fullDisplayText : fullWidth(text + "%  ");
      break;
    case ItemKind::Emblem:
    case ItemKind::Unlabelled:
      shown = text;
      break;
    case ItemKind::Announcer: {
      if (v == 0) {
        shown = randomAnnouncerText;
      } else {
        shown = trimmedDecimal(v) + ":";
        if (const Text* entry = announcerName(store, v)) shown += fitCells(*entry, announcerNameCells);
      }
      console.printText(fitCells(shown, room));
      console.moveToColumn(announcerClearColumn);
      return;
    }
    case ItemKind::MatchFormat: {
      // A number without a format shows as the empty name: blanks, and
      // "(拡張)" still when x is above 5.
      Text format;
      if (v >= 0 && v < static_cast<int>(store.MatchFormatNames.size()))
        format = store.MatchFormatNames[static_cast<std::size_t>(v)];
      if (x > 5) format += extendedText;
      shown = fixedField(fitCells(format, 22), 22);
      break;
    }
    case ItemKind::Count:
      shown = fullWidth(leftBytes(text + "    ", 5));
      break;
    case ItemKind::Percentage:
      shown = v == 0 ? percentOffText : fullWidthDecimal(v) + percentText;
      break;
    case ItemKind::Field:
      name = choice(fieldNames, v);
      break;
    case ItemKind::SystemMessage:
      name = choice(systemMessageNames, v);
      break;
    case ItemKind::Digest:
      name = choice(digestNames, v);
      break;
    case ItemKind::DeadPilot:
      name = choice(deadPilotNames, v);
      break;
  }
  if (name) shown = *name;
  console.printText(fitCells(shown, room));
}

}  // namespace kx73
