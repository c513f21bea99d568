// The program's whole life: console, load, the page loop, save, console back.
#pragma once

#include "platform/terminal.h"
#include "platform/text.h"

namespace kx73 {

// The value of KX73 with a trailing backslash, or an empty text.
Text getHomeDirectory();

// Returns the exit status: 0 after a normal end and when neither settings
// file exists, 255 after a fatal report, 128 + signal after an interruption.
int runEditor(Terminal& terminal);

}  // namespace kx73
