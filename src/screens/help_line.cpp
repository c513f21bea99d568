// The help line: one help text and the blanks behind it fill exactly the
// 100 cells of row 23 and row 24 up to column 20 (the console runs on from
// column 80 of row 23 into row 24), so every text clears what the previous
// one left and nothing reaches the key legend at column 22.
#include "screens/help_line.h"

#include <string>

#include "screens/text_tables.h"

namespace kx73 {

namespace {

constexpr std::size_t helpCells = 100;

// The group and the number within it for a position on a page.
std::pair<HelpGroup, int> helpOf(int page, int position) {
  if (page == 1) return {HelpGroup::Main, position};
  if (page == 2) {
    if (position >= 1 && position <= 7) return {HelpGroup::EnvironmentFields, position};
    if (position >= 8 && position <= 31) return {HelpGroup::EnvironmentTables, (position - 8) % 3 + 1};
    if (position >= 32 && position <= 37) return {HelpGroup::EnvironmentTables, 4};
    return {HelpGroup::EnvironmentTables, 5};
  }
  const int k = position < 1 ? 1 : position;
  if (page >= 3 && page <= 11) return {HelpGroup::ComMessages, (k - 1) % 3 + 1};
  const int m = (k - 1) % 6;
  return {HelpGroup::PilotMessages, m == 0 ? 1 : m == 5 ? 3 : 2};
}

}  // namespace

void showHelp(Console& console, int page, int position) {
  const auto [group, n] = helpOf(page, position);
  const Text text = leftBytes(helpText(group, n), helpCells);
  console.placeCursor(23, 1);
  console.setColour(3);
  console.printText(text);
  console.printText(Text(helpCells - text.size(), ' '));
  console.setColour(7);
}

}  // namespace kx73
