// The same pages through the real terminal: the built kx73cfg in tmux at
// 80x24 (C.UTF-8) on the page fixtures' settings, paged with PageDown, read
// back with capture-pane -e and compared cell by cell, text and colour, with
// the fixtures the Screen model is checked against. Cells are taken as tmux
// counts them (wcwidth), so a glyph the terminal draws narrow shows as the
// glyph and a blank.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/encoding.h"
#include "catalogue/text_tables.h"
#include "settings/settings_file.h"
#include "support/page_fixtures.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

struct TermCell {
  std::string text;  // UTF-8; empty for the second cell of a wide character
  int colour = -1;   // console colour 0..7, -1 for the terminal's default
};
using TermRow = std::vector<TermCell>;  // 80 cells

using test::shellQuote;

std::string output(const std::string& command) { return test::runCommand(command); }

// ANSI 30 + {0,4,2,6,1,5,3,7}[colour]; the table is its own inverse.
int consoleColour(int ansi) {
  static constexpr int table[] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ansi >= 0 && ansi < 8 ? table[ansi] : -1;
}

// Applies one SGR parameter list to the foreground colour.
void applySgr(const std::string& params, int& colour) {
  std::vector<int> values;
  std::size_t start = 0;
  while (start <= params.size()) {
    std::size_t end = params.find_first_of(";:", start);
    if (end == std::string::npos) end = params.size();
    values.push_back(end > start ? std::atoi(params.substr(start, end - start).c_str()) : 0);
    start = end + 1;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0 || v == 39) colour = -1;
    else if (v >= 30 && v <= 37) colour = consoleColour(v - 30);
    else if (v >= 90 && v <= 97) colour = consoleColour(v - 90);
    else if ((v == 38 || v == 48) && i + 1 < values.size()) {
      if (values[i + 1] == 5 && i + 2 < values.size()) {
        if (v == 38) colour = values[i + 2] < 8 ? consoleColour(values[i + 2]) : -1;
        i += 2;
      } else if (values[i + 1] == 2) {
        i += 4;
      }
    }
  }
}

// capture-pane -e output as 24 rows of cells; the colour state runs on
// across lines as tmux writes it.
std::vector<TermRow> parseCapture(const std::string& captured) {
  std::vector<TermRow> rows;
  TermRow row;
  int colour = -1;
  std::mbstate_t state{};
  std::size_t i = 0;
  auto finishRow = [&] {
    row.resize(80, TermCell{" ", -1});
    rows.push_back(row);
    row.clear();
  };
  while (i < captured.size()) {
    const char ch = captured[i];
    if (ch == '\n') {
      finishRow();
      ++i;
    } else if (ch == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7e)) ++end;
      if (end < captured.size() && captured[end] == 'm') applySgr(captured.substr(i + 2, end - i - 2), colour);
      i = end + 1;
    } else if (ch == '\x1b') {
      i += 2;
    } else {
      wchar_t wc;
      std::size_t n = std::mbrtowc(&wc, captured.data() + i, captured.size() - i, &state);
      if (n == 0 || n > 4) {
        state = {};
        n = 1;
        wc = L'?';
      }
      const int width = std::max(1, wcwidth(wc));
      row.push_back({captured.substr(i, n), colour});
      if (width == 2) row.push_back({"", colour});
      i += n;
    }
  }
  if (!row.empty()) finishRow();
  rows.resize(24, TermRow(80, TermCell{" ", -1}));
  return rows;
}

// A fixture row as cells, with the colours of its colour fixture.
TermRow fixtureRow(const std::string& text, const std::string& colours, std::size_t cells = 80) {
  TermRow row;
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < text.size()) {
    wchar_t wc;
    std::size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
    if (n == 0 || n > 4) n = 1;
    const int width = std::max(1, wcwidth(wc));
    row.push_back({text.substr(i, n), -1});
    if (width == 2) row.push_back({"", -1});
    i += n;
  }
  row.resize(cells, TermCell{" ", -1});
  for (std::size_t c = 0; c < cells; ++c) {
    if (row[c].text.empty()) continue;
    if (c < colours.size() && colours[c] != '.') row[c].colour = colours[c] - '0';
  }
  return row;
}

bool blank(const TermCell& cell) { return cell.text.empty() || cell.text == " " || cell.text == "\xe3\x80\x80"; }

std::string rowText(const TermRow& row) {
  std::string text;
  for (const TermCell& cell : row) text += cell.text.empty() ? "" : cell.text;
  return test::trimBlanks(text);
}

// One digit per visible cell, "." for a blank one, "?" for the default colour.
std::string rowInk(const TermRow& row) {
  std::string ink;
  for (std::size_t c = 0; c < row.size(); ++c) {
    const TermCell& cell = row[c].text.empty() && c > 0 ? row[c - 1] : row[c];
    ink += blank(cell) ? '.' : cell.colour < 0 ? '?' : static_cast<char>('0' + cell.colour);
  }
  return ink;
}

// The expected page: its fixture with the help text of the active position
// over the 100 help cells (row 23, then row 24 up to column 20) in colour 3.
std::vector<TermRow> expectedPage(int page, std::string_view help) {
  char name[16];
  std::snprintf(name, sizeof name, "page%02d", page);
  const auto text = test::pageFixture(std::string(name) + ".txt");
  const auto colours = test::pageFixture(std::string(name) + ".colours.txt");
  std::vector<TermRow> rows;
  for (std::size_t r = 0; r < 24; ++r) rows.push_back(fixtureRow(text[r], colours[r]));
  const TermRow helpCells = fixtureRow(cp932ToUtf8(help), std::string(100, '3'), 100);
  for (std::size_t c = 0; c < 100 && c < helpCells.size(); ++c) {
    TermCell cell = helpCells[c];
    if (!cell.text.empty() && blank(cell)) cell = {" ", -1};
    (c < 80 ? rows[22][c] : rows[23][c - 80]) = cell;
  }
  return rows;
}

class PagesInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    char pattern[] = "/tmp/kx73-pages-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    SettingsStore store = test::pageSampleStore();
    std::ofstream(directory + "/KX73SP.DTF", std::ios::binary) << writeSettings(store);
    socket = "kx73-screens-" + std::to_string(getpid());
    const std::string inner = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 KX73=" + shellQuote(directory) + " " +
                              shellQuote(KX73CFG_BINARY) + "; exec sleep 600";
    tmux("-f /dev/null new-session -d -x 80 -y 24 " + shellQuote(inner));
  }
  void TearDown() override {
    if (!socket.empty()) tmux("kill-server");
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }

  void tmux(const std::string& arguments) {
    const std::string command = "tmux -L " + socket + " " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && arguments != "kill-server") ADD_FAILURE() << command;
  }
  std::string capture() { return output("tmux -L " + socket + " capture-pane -p -e -t 0"); }

  // Waits until the pane shows the page; then compares every row.
  void expectPage(int page, std::string_view help, int markerRow = 0) {
    std::vector<TermRow> expected = expectedPage(page, help);
    if (markerRow > 0) expected[static_cast<std::size_t>(markerRow - 1)][6] = {"\xe2\x86\x92", 6};  // →
    std::vector<TermRow> shown;
    auto same = [&] {
      for (std::size_t r = 0; r < 24; ++r)
        if (rowText(shown[r]) != rowText(expected[r]) || rowInk(shown[r]) != rowInk(expected[r])) return false;
      return true;
    };
    for (int attempt = 0; attempt < 200; ++attempt) {
      shown = parseCapture(capture());
      if (same()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::size_t r = 0; r < 24; ++r) {
      EXPECT_EQ(rowText(shown[r]), rowText(expected[r])) << "page " << page << " row " << r + 1;
      EXPECT_EQ(rowInk(shown[r]), rowInk(expected[r])) << "page " << page << " row " << r + 1;
    }
  }

  std::string directory;
  std::string socket;
};

TEST_F(PagesInTmux, ShowTheSameCellsAsTheScreenModel) {
  expectPage(1, helpText(HelpGroup::Main, 1), 3);
  tmux("send-keys -t 0 PageDown");
  expectPage(2, helpText(HelpGroup::EnvironmentFields, 1));
  tmux("send-keys -t 0 PageDown");
  expectPage(3, helpText(HelpGroup::ComMessages, 1));
  for (int i = 0; i < 8; ++i) tmux("send-keys -t 0 PageDown");
  expectPage(11, helpText(HelpGroup::ComMessages, 1));
  tmux("send-keys -t 0 PageDown");
  expectPage(12, helpText(HelpGroup::PilotMessages, 1));
  for (int i = 0; i < 27; ++i) tmux("send-keys -t 0 PageDown");
  expectPage(39, helpText(HelpGroup::PilotMessages, 1));
  tmux("send-keys -t 0 Escape");
}

}  // namespace
}  // namespace kx73
