// Key events to key texts. Modifiers decide in the PC keyboard's order:
// Alt over Ctrl, Ctrl over Shift; a modified key that the PC keyboard gives
// no code gives no key at all, so it never acts as the plain key. Ctrl with
// a letter gives the control character a terminal would send, decoded as
// the POSIX decoder decodes that byte (Ctrl+H Backspace, Ctrl+M Enter,
// Ctrl+[ ESC, the others nothing).
#include "platform/win/console_keys.h"

#include <array>

#include "platform/encoding.h"
#include "platform/keys.h"

namespace kx73 {

namespace {

// The cursor and editing keys by virtual-key code.
struct EditingVirtualKey {
  std::uint16_t virtualKey;
  keys::Editing key;
};
constexpr std::array<EditingVirtualKey, 10> editingKeys{{
    {vk::home, keys::Editing::Home},
    {vk::up, keys::Editing::Up},
    {vk::prior, keys::Editing::PageUp},
    {vk::left, keys::Editing::Left},
    {vk::right, keys::Editing::Right},
    {vk::end, keys::Editing::End},
    {vk::down, keys::Editing::Down},
    {vk::next, keys::Editing::PageDown},
    {vk::insert, keys::Editing::Insert},
    {vk::del, keys::Editing::Delete},
}};

// The character of a key held with Alt: what the console says it types, or
// (when it says nothing) what the key's virtual-key code stands for.
char32_t altCharacter(const ConsoleKeyEvent& event) {
  if (event.unicodeChar > 0x20 && event.unicodeChar < 0x7F) return event.unicodeChar;
  const std::uint16_t v = event.virtualKey;
  if ((v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z')) return v;
  switch (v) {
    case vk::oem1: return ';';
    case vk::oemPlus: return '=';
    case vk::oemComma: return ',';
    case vk::oemMinus: return '-';
    case vk::oemPeriod: return '.';
    case vk::oem2: return '/';
    case vk::oem3: return '`';
    case vk::oem4: return '[';
    case vk::oem5: return '\\';
    case vk::oem6: return ']';
    case vk::oem7: return '\'';
    default: return 0;
  }
}

// The number of function key F1..F12, 0 for another key.
int functionNumber(std::uint16_t virtualKey) {
  if (virtualKey >= vk::f1 && virtualKey <= vk::f12) return virtualKey - vk::f1 + 1;
  return 0;
}

// The keys of the numeric keypad that type an Alt+keypad code while Alt is
// held: the digits, and with Num Lock off the keys in their places.
bool isKeypadDigit(const ConsoleKeyEvent& event) {
  const std::uint16_t v = event.virtualKey;
  if (v >= vk::numpad0 && v <= vk::numpad9) return true;
  if (event.controlKeyState & keyState::enhanced) return false;
  return v == vk::clear || v == vk::insert || v == vk::end || v == vk::down || v == vk::next || v == vk::left ||
         v == vk::right || v == vk::home || v == vk::up || v == vk::prior;
}

// A control character as the POSIX decoder takes the same byte.
std::optional<KeyText> controlKey(char16_t c) {
  switch (c) {
    case 0x08:
    case 0x7F: return keys::backspace;
    case 0x0D:
    case 0x0A: return keys::enter;
    case 0x1B: return keys::esc;
    default: break;
  }
  // Tab and Ctrl+letters: keys no page acts on.
  if (c >= 0x01 && c < 0x20) return keys::controlByte(static_cast<unsigned char>(c));
  return std::nullopt;
}

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Typed text: one character, in CP932, or nothing when CP932 cannot hold it.
std::optional<KeyText> textKey(char16_t c, char16_t pendingHigh, ConsoleKeyState& state) {
  if (isHighSurrogate(c)) {
    state.highSurrogate = c;
    return std::nullopt;
  }
  char32_t codePoint = c;
  if (isLowSurrogate(c)) {
    if (pendingHigh == 0) return std::nullopt;
    codePoint = 0x10000 + ((static_cast<char32_t>(pendingHigh) - 0xD800) << 10) + (c - 0xDC00);
  }
  if (isControl(codePoint)) return controlKey(c);
  return codePointToCp932(codePoint);
}

}  // namespace

std::optional<KeyText> keyFromEvent(const ConsoleKeyEvent& event, ConsoleKeyState& state) {
  if (!event.keyDown) {
    // Releasing Alt after an Alt+keypad code delivers the character it typed.
    if (event.virtualKey == vk::menu && event.unicodeChar != 0 && !isControl(event.unicodeChar)) {
      state.highSurrogate = 0;
      return textKey(event.unicodeChar, 0, state);
    }
    return std::nullopt;
  }
  const char16_t pendingHigh = state.highSurrogate;
  state.highSurrogate = 0;

  const std::uint32_t mods = event.controlKeyState;
  const bool alt = mods & (keyState::leftAlt | keyState::rightAlt);
  const bool ctrl = mods & (keyState::leftCtrl | keyState::rightCtrl);
  const bool shift = mods & keyState::shift;
  const std::uint16_t v = event.virtualKey;

  if (alt && isKeypadDigit(event)) return std::nullopt;  // part of an Alt+keypad code
  const keys::Modifier modifier = keys::strongest(shift, ctrl, alt);
  for (const EditingVirtualKey& key : editingKeys) {
    if (key.virtualKey != v) continue;
    if (unsigned char code = keys::editingCode(key.key, modifier)) return keys::extended(code);
    return std::nullopt;
  }
  if (int n = functionNumber(v)) return keys::extended(keys::functionCode(n, modifier));

  // Ctrl+Alt that types a character is AltGr on many layouts: the character.
  const bool typesCharacter = event.unicodeChar >= 0x20 && event.unicodeChar != 0x7F;
  if (alt && !(ctrl && typesCharacter)) {
    const char32_t c = v == vk::back ? U'\b' : v == vk::enter ? U'\r' : altCharacter(event);
    if (unsigned char code = c < 0x80 ? keys::altCode(static_cast<char>(c)) : 0) return keys::extended(code);
    return std::nullopt;
  }
  if (ctrl && !alt) {
    if (isControl(event.unicodeChar)) return controlKey(event.unicodeChar);
    return std::nullopt;
  }
  switch (v) {
    case vk::escape: return keys::esc;
    case vk::enter: return keys::enter;
    case vk::back: return keys::backspace;
    case vk::tab: return shift ? keys::shiftTab : keys::controlByte('\t');
    default: break;
  }
  if (event.unicodeChar == 0) return std::nullopt;
  return textKey(event.unicodeChar, pendingHigh, state);
}

}  // namespace kx73
