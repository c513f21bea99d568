// What the Windows process gives the editor: the KX73 directory and the
// encoding of the console's code page, read once at start.
#pragma once

#include <string>

#include "platform/encoding.h"

namespace kx73 {

// Shift-JIS when the console's output code page is 932, else UTF-8 (a
// console in code page 65001, and every other: those show no Japanese
// anyway). It decides what the stderr lines and host paths are written in;
// keys and screen go through the console's UTF-16 calls whatever it is.
TerminalEncoding consoleEncoding();

// The value of KX73 in that encoding (characters it cannot hold as "?"),
// an empty text when unset; `set`, when given, tells whether it was.
std::string environmentValue(const wchar_t* name, TerminalEncoding encoding, bool* set = nullptr);

}  // namespace kx73
