// The key summary: a framed panel over the page body (rows 3 to 22), the
// title row and the help line left visible. Key names in the legend's
// colour 6, what they do in colour 7, the file in colour 3.
#include "screens/key_summary.h"

#include <algorithm>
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
// a terminal that draws them narrow shows a dashed line.
const Text corner{"+"};
const Text vertical{"|"};

struct KeyLine {
  std::string_view keys;
  std::string_view effect;
};

constexpr KeyLine everyPage[] = {
    {"PgDn, PgUp", "next page, previous page"},
    {"ESC", "save and quit"},
    {"Ctrl-C", "quit without saving"},
    {"F1", "this summary"},
};

constexpr KeyLine mainPage[] = {
    {"Up, Down", "move the marker (it wraps around)"},
    {"Left, Space", "step the value down"},
    {"Right, Enter", "step the value up"},
    {"0 to 9", "on a number item: type a number, end it with Enter"},
    {"any key", "on an emblem item: edit the emblem text"},
};

constexpr KeyLine tablePage[] = {
    {"typing", "inserted at the caret"},
    {"Left, Right", "move the caret"},
    {"Home, End", "caret to the start, to the end of the text"},
    {"Backspace, Delete", "delete before, after the caret"},
    {"Up", "previous field"},
    {"Down, Enter", "next field"},
};

std::string_view pageName(int page) {
  if (page == firstPage) return "main settings";
  switch (fieldKindOfPage(page)) {
    case FieldKind::Env: return "environment";
    case FieldKind::Com: return "COM message sets";
    case FieldKind::Pilot: break;
  }
  return "pilot message sets";
}

void printAt(Screen& screen, int row, int column, int colour, std::string_view text) {
  screen.placeCursor(row, column);
  screen.setColour(colour, 0);
  screen.print(text);
}

// The frame and a blank inside, so nothing of the page shows through.
void drawFrame(Screen& screen) {
  const Text rule = corner + Text(Screen::columns - 2, '-') + corner;
  printAt(screen, top, 1, 7, rule);
  for (int row = top + 1; row < bottom; ++row)
    printAt(screen, row, 1, 7, vertical + Text(Screen::columns - 2, ' ') + vertical);
  printAt(screen, bottom, 1, 7, rule);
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

void drawKeySummary(Screen& screen, int page, std::string_view settingsFile) {
  drawFrame(screen);
  int row = top + 1;
  printAt(screen, row, textColumn, 6,
          "Keys of page " + std::to_string(page) + " of " + std::to_string(lastPage) + ", " +
              std::string(pageName(page)));
  row += 2;
  auto lines = [&](const auto& table) {
    for (const KeyLine& line : table) {
      printAt(screen, row, textColumn + 1, 6, line.keys);
      printAt(screen, row, textColumn + 20, 7, line.effect);
      ++row;
    }
  };
  lines(everyPage);
  if (page == firstPage) {
    lines(mainPage);
  } else {
    lines(tablePage);
  }
  row = bottom - 5;
  printAt(screen, row++, textColumn, 7, "Settings file:");
  for (const Text& part : pathRows(settingsFile, 2)) printAt(screen, row++, textColumn + 1, 3, part);
  // Started from the defaults: ESC does not write back to the file shown.
  const std::size_t slash = settingsFile.find_last_of("/\\");
  const std::string_view name = settingsFile.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (!sameNameIgnoringCase(name, userSettingsName))
    printAt(screen, bottom - 2, textColumn + 1, 7, "ESC saves the settings as KX73SP.DTF beside it.");
  printAt(screen, bottom - 1, textColumn, 3, "Any key returns to the page.");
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
    drawKeySummary(summary, page, settingsFile_);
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
