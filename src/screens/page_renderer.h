// Drawing of the 39 pages: the frame, the page bodies, and every editable
// field of pages 2 to 39 at its place (the places are the catalogue's).
#pragma once

#include <string_view>

#include "catalogue/table_pages.h"
#include "platform/console.h"
#include "settings/settings_store.h"

namespace kx73 {

// Clears the screen and draws the whole page from the store. Leaves the
// cursor hidden and white in force on pages 2 to 39.
void drawPage(Console& console, const SettingsStore& store, int page);

void printAt(Console& console, int row, int column, Colour colour, std::string_view text);
// The set number right-aligned in `width` cells.
Text numberLabel(int n, int width);

// The text's first width bytes at the field's place, in the colour in force.
void drawField(Console& console, FieldKind kind, int k, std::string_view text);
void drawEnvField(Console& console, int k, std::string_view text);
void drawComField(Console& console, int k, std::string_view text);
void drawPilotField(Console& console, int k, std::string_view text);

}  // namespace kx73
