// The key texts the pages read.
#pragma once

#include <string>

namespace kx73::keys {

inline std::string extended(unsigned char code) { return std::string{'\0', static_cast<char>(code)}; }

inline const std::string esc{"\x1b"};
inline const std::string enter{"\r"};
inline const std::string backspace{"\x08"};
inline const std::string space{" "};
inline const std::string up = extended(72);
inline const std::string down = extended(80);
inline const std::string left = extended(75);
inline const std::string right = extended(77);
inline const std::string pageUp = extended(73);
inline const std::string pageDown = extended(81);
inline const std::string del = extended(83);
inline const std::string home = extended(71);
inline const std::string end = extended(79);
inline const std::string insert = extended(82);
// F1..F10 are 59..68, F11 and F12 133 and 134.

}  // namespace kx73::keys
