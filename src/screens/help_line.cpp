// The help line: one help text and the blanks behind it fill exactly the
// 100 cells of row 23 and row 24 up to column 20 (the console runs on from
// column 80 of row 23 into row 24), so every text clears what the previous
// one left and nothing reaches the key legend at column 22.
#include "screens/help_line.h"

#include <string>

#include "catalogue/page_areas.h"
#include "catalogue/table_pages.h"
#include "catalogue/text_tables.h"

namespace kx73 {

namespace {

// The group and the number within it for a position on a page: on page 1
// the item's number counts on through the texts, so that a help position
// past the page-1 group reads on into the next group.
HelpRef helpOf(int page, int position) {
  if (page == firstPage) return {HelpGroup::Main, position};
  return fieldHelp(fieldKindOfPage(page), position);
}

}  // namespace

void showHelp(Console& console, int page, int position) {
  const HelpRef help = helpOf(page, position);
  constexpr auto cells = static_cast<std::size_t>(helpCells);
  constexpr std::string_view blanks{
      "                                                  "
      "                                                  "};
  static_assert(blanks.size() == cells);
  const std::string_view text = helpText(help.group, help.n).substr(0, cells);
  console.placeCursor(helpRow, 1);
  console.setColour(Colour::Cyan);
  console.printText(text);
  console.printText(blanks.substr(text.size()));
  console.setColour(Colour::White);
}

}  // namespace kx73
