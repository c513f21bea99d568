// The help line: 100 cells from row 23, column 1, in cyan.
#pragma once

#include "platform/console.h"

namespace kx73 {

// position: the item on page 1, the store index of the field on pages 2..39.
void showHelp(Console& console, int page, int position);

}  // namespace kx73
