// The key texts the pages read, and the extended codes of every other key a
// keyboard can send. Each backend gives these same texts, so a key means the
// same whatever the editor runs on: the PC keyboard's codes, "\0" and the code.
//
// A modified key that has a code of its own gets that code; one without a
// code gives no key at all, so that it never acts as the plain key. When
// several modifiers are held, Alt wins over Ctrl and Ctrl over Shift.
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
inline const std::string shiftTab = extended(15);
// Ctrl-L: redraw the whole screen, on every page and every question.
inline const std::string ctrlL{"\x0c"};

// Tab and the Ctrl+letter keys, the control bytes without a meaning of their
// own, are their byte, as on the PC keyboard: no page acts on one, but a wait
// for any key (the key summary, a report) must see it. NUL is no key: "\0"
// begins the extended ones.
inline std::string controlByte(unsigned char b) { return b >= 0x01 && b < 0x20 ? std::string(1, static_cast<char>(b)) : std::string(); }

// The strongest modifier held (Alt over Ctrl over Shift).
enum class Modifier { None, Shift, Ctrl, Alt };

constexpr Modifier strongest(bool shift, bool ctrl, bool alt) {
  return alt ? Modifier::Alt : ctrl ? Modifier::Ctrl : shift ? Modifier::Shift : Modifier::None;
}

// The cursor and editing keys, in the order of the table below.
enum class Editing { Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete };

// The code of an editing key under a modifier; 0 when it has none.
constexpr unsigned char editingCode(Editing key, Modifier modifier) {
  //                                     Home Up PgUp Left Right End Down PgDn Ins Del
  constexpr unsigned char plain[] = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
  constexpr unsigned char ctrl[] = {119, 141, 132, 115, 116, 117, 145, 118, 146, 147};
  constexpr unsigned char alt[] = {151, 152, 153, 155, 157, 159, 160, 161, 162, 163};
  const auto i = static_cast<int>(key);
  switch (modifier) {
    case Modifier::None: return plain[i];
    case Modifier::Ctrl: return ctrl[i];
    case Modifier::Alt: return alt[i];
    case Modifier::Shift: return 0;
  }
  return 0;
}

// The code of function key F`n` (1..12) under a modifier; 0 for any other n.
constexpr unsigned char functionCode(int n, Modifier modifier) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    constexpr unsigned char first[] = {59, 84, 94, 104};  // F1, Shift+F1, Ctrl+F1, Alt+F1
    return static_cast<unsigned char>(first[static_cast<int>(modifier)] + n - 1);
  }
  constexpr unsigned char eleven[] = {133, 135, 137, 139};  // F11, Shift+, Ctrl+, Alt+F11
  return static_cast<unsigned char>(eleven[static_cast<int>(modifier)] + n - 11);
}

// The code of Alt with the key that types `c` (letters in either case, digits,
// the punctuation keys of the main block, Backspace as 0x08 and Enter as
// CR); 0 when that key has none.
constexpr unsigned char altCode(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') {
    //                                   a   b   c   d   e   f   g   h   i   j   k   l   m
    constexpr unsigned char letters[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    //                                   n   o   p   q   r   s   t   u   v   w   x   y   z
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    return letters[c - 'a'];
  }
  if (c >= '1' && c <= '9') return static_cast<unsigned char>(120 + (c - '1'));
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '\x08': return 14;
    case '\r': return 28;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    default: return 0;
  }
}

// The key texts of the codes above; empty when there is no code (no key).
inline std::string editingKey(Editing key, Modifier modifier = Modifier::None) {
  unsigned char code = editingCode(key, modifier);
  return code ? extended(code) : std::string();
}
inline std::string functionKey(int n, Modifier modifier = Modifier::None) {
  unsigned char code = functionCode(n, modifier);
  return code ? extended(code) : std::string();
}
inline std::string altKey(char c) {
  unsigned char code = altCode(c);
  return code ? extended(code) : std::string();
}

}  // namespace kx73::keys
