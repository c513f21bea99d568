// The areas of the screen that every page shares, rows and columns counted
// from 1: the title on row 1, the page body on rows 3 to 22, the help line
// from row 23, column 1 (its cells run on into row 24), the key legend on
// row 24 from column 22.
#pragma once

namespace kx73 {

inline constexpr int titleRow = 1;
// The program's name and version, then the page's title.
inline constexpr int programNameColumn = 1;
inline constexpr int titleColumn = 25;
inline constexpr int firstBodyRow = 3;
inline constexpr int lastBodyRow = 22;
inline constexpr int helpRow = 23;
// Row 23 and row 24 up to column 20: the legend starts after one blank.
inline constexpr int helpCells = 100;
inline constexpr int legendRow = 24;
inline constexpr int legendColumn = 22;

}  // namespace kx73
