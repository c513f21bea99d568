// The key summary: a framed panel over the page body (rows 3 to 22), the
// title row and the help line left visible. Key names in the legend's
// colour 6, what they do in colour 7, the file in colour 3.
#include "screens/key_summary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "catalogue/table_pages.h"
#include "platform/keys.h"
#include "settings/settings_file.h"

namespace kx73 {
namespace {

constexpr int top = 3;
constexpr int bottom = 22;
constexpr int textColumn = 5;
constexpr int textCells = Screen::columns - 2 * (textColumn - 1);  // 72

// The frame in ASCII: CP932's box characters are ambiguous in width, and
// a terminal that draws them narrow shows a dashed line. Its rows are made
// at compile time: the edges and what lies between them.
using FrameRow = std::array<char, Screen::columns>;
constexpr FrameRow frameRow(char edge, char between) {
  FrameRow row{};
  row.fill(between);
  row.front() = row.back() = edge;
  return row;
}
constexpr FrameRow rule = frameRow('+', '-');
constexpr FrameRow inside = frameRow('|', ' ');

std::string_view text(const FrameRow& row) { return {row.data(), row.size()}; }

struct KeyLine {
  std::string_view keys;
  std::string_view effect;
};

// Every text of the summary in one language: English, or Japanese under a
// ja locale, as the program's other texts outside the pages. CP932 bytes.
struct SummaryTexts {
  std::string_view pageWord, ofPages, pagesEnd;  // "Keys of page 3 of 39, " and its Japanese order
  std::string_view mainName, envName, comName, pilotName;
  KeyLine everyPage[5];
  KeyLine mainPage[5];
  KeyLine tablePage[6];
  std::string_view settingsFile, besideIt, anyKey;
};

constexpr SummaryTexts english{
    "Keys of page ", " of ", ", ",
    "main settings", "environment", "COM message sets", "pilot message sets",
    {{"PgDn, PgUp", "next page, previous page"},
     {"ESC", "save and quit"},
     {"Ctrl-C", "quit without saving"},
     {"Ctrl-L", "draw the screen again"},
     {"F1", "this summary"}},
    {{"Up, Down", "move the marker (it wraps around)"},
     {"Left, Space", "step the value down"},
     {"Right, Enter", "step the value up"},
     {"0 to 9", "on a number item: type a number, end it with Enter"},
     {"emblem items", "the keys above edit the emblem text"}},
    {{"typing", "inserted at the caret"},
     {"Left, Right", "move the caret"},
     {"Home, End", "caret to the start, to the end of the text"},
     {"Backspace, Delete", "delete before, after the caret"},
     {"Up", "previous field"},
     {"Down, Enter", "next field"}},
    "Settings file:", "ESC saves the settings as KX73SP.DTF beside it.", "Any key returns to the page.",
};

// "ページ3のキー（全39ページ）：COMメッセージセット"
constexpr SummaryTexts japanese{
    "\x83\x79\x81\x5b\x83\x57",  // ページ
    "\x82\xcc\x83\x4c\x81\x5b\x81\x69\x91\x53",  // のキー（全
    "\x83\x79\x81\x5b\x83\x57\x81\x6a\x81\x46",  // ページ）：
    "\x8a\xee\x96\x7b\x90\xdd\x92\xe8",  // 基本設定
    "\x8a\xc2\x8b\xab\x90\xdd\x92\xe8",  // 環境設定
    "COM\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x83\x5a\x83\x62\x83\x67",  // COMメッセージセット
    "\x83\x70\x83\x43\x83\x8d\x83\x62\x83\x67\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x83\x5a\x83\x62\x83\x67",  // パイロットメッセージセット
    {{"PgDn, PgUp", "\x8e\x9f\x82\xcc\x83\x79\x81\x5b\x83\x57\x81\x41\x91\x4f\x82\xcc\x83\x79\x81\x5b\x83\x57"},  // 次のページ、前のページ
     {"ESC", "\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x8f\x49\x97\xb9"},  // 保存して終了
     {"Ctrl-C", "\x95\xdb\x91\xb6\x82\xb9\x82\xb8\x82\xc9\x8f\x49\x97\xb9"},  // 保存せずに終了
     {"Ctrl-L", "\x89\xe6\x96\xca\x82\xf0\x95\x60\x82\xab\x92\xbc\x82\xb7"},  // 画面を描き直す
     {"F1", "\x82\xb1\x82\xcc\x88\xea\x97\x97"}},  // この一覧
    {{"Up, Down", "\x83\x7d\x81\x5b\x83\x4a\x81\x5b\x82\xf0\x88\xda\x93\xae\x81\x69\x92\x5b\x82\xa9\x82\xe7\x94\xbd\x91\xce\x82\xcc\x92\x5b\x82\xd6\x81\x6a"},  // マーカーを移動（端から反対の端へ）
     {"Left, Space", "\x92\x6c\x82\xf0\x82\x50\x92\x69\x8a\x4b\x89\xba\x82\xb0\x82\xe9"},  // 値を１段階下げる
     {"Right, Enter", "\x92\x6c\x82\xf0\x82\x50\x92\x69\x8a\x4b\x8f\xe3\x82\xb0\x82\xe9"},  // 値を１段階上げる
     {"0\x81\x60" "9", "\x90\x94\x92\x6c\x82\xcc\x8d\x80\x96\xda\x81\x46\x90\x94\x92\x6c\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x81\x41" "Enter\x82\xc5\x8a\x6d\x92\xe8"},  // 0～9: 数値の項目：数値を入力し、Enterで確定
     {"\x83\x47\x83\x93\x83\x75\x83\x8c\x83\x80", "\x8f\xe3\x82\xcc\x83\x4c\x81\x5b\x82\xc5\x83\x47\x83\x93\x83\x75\x83\x8c\x83\x80\x82\xcc\x95\xb6\x8e\x9a\x82\xf0\x95\xd2\x8f\x57"}},  // エンブレム: 上のキーでエンブレムの文字を編集
    {{"\x95\xb6\x8e\x9a\x82\xcc\x93\xfc\x97\xcd", "\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x88\xca\x92\x75\x82\xc9\x91\x7d\x93\xfc"},  // 文字の入力: カーソル位置に挿入
     {"Left, Right", "\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x82\xf0\x88\xda\x93\xae"},  // カーソルを移動
     {"Home, End", "\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x82\xf0\x90\xe6\x93\xaa\x82\xd6\x81\x41\x96\x96\x94\xf6\x82\xd6"},  // カーソルを先頭へ、末尾へ
     {"Backspace, Delete", "\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x82\xcc\x91\x4f\x81\x41\x8c\xe3\x82\xeb\x82\xcc\x95\xb6\x8e\x9a\x82\xf0\x8d\xed\x8f\x9c"},  // カーソルの前、後ろの文字を削除
     {"Up", "\x91\x4f\x82\xcc\x8d\x80\x96\xda\x82\xd6"},  // 前の項目へ
     {"Down, Enter", "\x8e\x9f\x82\xcc\x8d\x80\x96\xda\x82\xd6"}},  // 次の項目へ
    "\x90\xdd\x92\xe8\x83\x74\x83\x40\x83\x43\x83\x8b\x81\x46",  // 設定ファイル：
    "ESC\x82\xc5\x93\xaf\x82\xb6\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xccKX73SP.DTF\x82\xc9\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x81\x42",  // ESCで同じディレクトリのKX73SP.DTFに保存します。
    "\x89\xbd\x82\xa9\x83\x4c\x81\x5b\x82\xf0\x89\x9f\x82\xb7\x82\xc6\x83\x79\x81\x5b\x83\x57\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x81\x42",  // 何かキーを押すとページに戻ります。
};

void printAt(Screen& screen, int row, int column, int colour, std::string_view text) {
  screen.placeCursor(row, column);
  screen.setColour(colour, 0);
  screen.print(text);
}

const SummaryTexts& textsIn(Language language) { return language == Language::Japanese ? japanese : english; }

std::string_view pageName(const SummaryTexts& texts, int page) {
  if (page == firstPage) return texts.mainName;
  switch (fieldKindOfPage(page)) {
    case FieldKind::Env: return texts.envName;
    case FieldKind::Com: return texts.comName;
    case FieldKind::Pilot: break;
  }
  return texts.pilotName;
}

// The frame and a blank inside, so nothing of the page shows through.
void drawFrame(Screen& screen) {
  printAt(screen, top, 1, 7, text(rule));
  for (int row = top + 1; row < bottom; ++row) printAt(screen, row, 1, 7, text(inside));
  printAt(screen, bottom, 1, 7, text(rule));
}

// A path too long for its rows keeps its end, where the file's name is.
std::vector<Text> pathRows(std::string_view path, int rows) {
  const std::size_t room = static_cast<std::size_t>(textCells) * static_cast<std::size_t>(rows);
  Text shown(path);
  if (shown.size() > room) {
    // "..." and a cell to spare at each row's end, where a character may not fit.
    std::size_t cut = shown.size() - (room - 3 - static_cast<std::size_t>(rows - 1));
    // Start on a whole character: step back over the pairs before the cut.
    std::size_t start = 0;
    while (start < cut) start += isLeadByte(static_cast<unsigned char>(shown[start])) ? 2 : 1;
    shown = "..." + shown.substr(std::min(start, shown.size()));
  }
  std::vector<Text> out;
  std::string_view rest = shown;
  while (!rest.empty() && static_cast<int>(out.size()) < rows) {
    std::size_t end = 0;
    while (end < rest.size()) {
      const std::size_t next = end + (isLeadByte(static_cast<unsigned char>(rest[end])) ? 2 : 1);
      if (next > static_cast<std::size_t>(textCells)) break;
      end = next;
    }
    out.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end, rest.size()));
  }
  return out;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

void drawKeySummary(Screen& screen, int page, std::string_view settingsFile, Language language) {
  const SummaryTexts& texts = textsIn(language);
  drawFrame(screen);
  int row = top + 1;
  printAt(screen, row, textColumn, 6,
          std::string(texts.pageWord) + std::to_string(page) + std::string(texts.ofPages) + std::to_string(lastPage) +
              std::string(texts.pagesEnd) + std::string(pageName(texts, page)));
  row += 2;
  auto lines = [&](const auto& table) {
    for (const KeyLine& line : table) {
      printAt(screen, row, textColumn + 1, 6, line.keys);
      printAt(screen, row, textColumn + 20, 7, line.effect);
      ++row;
    }
  };
  lines(texts.everyPage);
  if (page == firstPage) {
    lines(texts.mainPage);
  } else {
    lines(texts.tablePage);
  }
  row = bottom - 5;
  printAt(screen, row++, textColumn, 7, texts.settingsFile);
  for (const Text& part : pathRows(settingsFile, 2)) printAt(screen, row++, textColumn + 1, 3, part);
  // Started from the defaults: ESC does not write back to the file shown.
  const std::size_t slash = settingsFile.find_last_of("/\\");
  const std::string_view name = settingsFile.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (!sameNameIgnoringCase(name, userSettingsName)) printAt(screen, bottom - 2, textColumn + 1, 7, texts.besideIt);
  printAt(screen, bottom - 1, textColumn, 3, texts.anyKey);
  screen.placeCursor(std::nullopt, std::nullopt, false);
}

void KeySummaryTerminal::present(const Screen& screen) {
  shown_ = &screen;
  terminal_.present(screen);
}

std::optional<KeyText> KeySummaryTerminal::readKey(bool wait) {
  static const KeyText f1 = keys::extended(keys::functionCode(1, keys::Modifier::None));
  for (;;) {
    std::optional<KeyText> key = terminal_.readKey(wait);
    const int page = page_;
    // Outside the pages (before the file is loaded, the fatal report's wait)
    // F1 is a key like any.
    if (!key || *key != f1 || shown_ == nullptr || settingsFile_.empty() || page < firstPage || page > lastPage)
      return key;
    Screen summary = *shown_;
    drawKeySummary(summary, page, settingsFile_, language_);
    terminal_.present(summary);
    // The key that closes the summary is used up; a wait woken without one
    // (a resize) asks again.
    while (!terminal_.readKey(true)) {
    }
    terminal_.present(*shown_);
    if (!wait) return std::nullopt;
  }
}

}  // namespace kx73
