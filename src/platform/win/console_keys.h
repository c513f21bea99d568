// Windows console key events to key texts. Pure and portable: the event is
// described by the fields of the console's KEY_EVENT_RECORD, with the
// virtual-key codes and control-key state bits the console uses, so the
// same table tests run on every build. The Windows console backend copies
// each record it reads into a ConsoleKeyEvent.
//
// The key texts are those of the POSIX decoder: extended keys as the PC
// keyboard codes them ("\0" + code), Alt and Ctrl forms by the same table,
// typed text (keyboard, input method, paste) as CP932 characters.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/terminal.h"

namespace kx73 {

// Virtual-key codes (the values of the VK_ names).
namespace vk {
inline constexpr std::uint16_t back = 0x08, tab = 0x09, clear = 0x0C, enter = 0x0D;
inline constexpr std::uint16_t shift = 0x10, control = 0x11, menu = 0x12, pause = 0x13, capital = 0x14;
inline constexpr std::uint16_t kana = 0x15, kanji = 0x19, escape = 0x1B, convert = 0x1C, nonConvert = 0x1D;
inline constexpr std::uint16_t space = 0x20, prior = 0x21, next = 0x22, end = 0x23, home = 0x24;
inline constexpr std::uint16_t left = 0x25, up = 0x26, right = 0x27, down = 0x28;
inline constexpr std::uint16_t insert = 0x2D, del = 0x2E;
inline constexpr std::uint16_t numpad0 = 0x60, numpad9 = 0x69, decimal = 0x6E;
inline constexpr std::uint16_t f1 = 0x70, f10 = 0x79, f11 = 0x7A, f12 = 0x7B;
inline constexpr std::uint16_t oem1 = 0xBA, oemPlus = 0xBB, oemComma = 0xBC, oemMinus = 0xBD;
inline constexpr std::uint16_t oemPeriod = 0xBE, oem2 = 0xBF, oem3 = 0xC0, oem4 = 0xDB;
inline constexpr std::uint16_t oem5 = 0xDC, oem6 = 0xDD, oem7 = 0xDE;
inline constexpr std::uint16_t processKey = 0xE5, packet = 0xE7;
}  // namespace vk

// Control-key state bits (the values of RIGHT_ALT_PRESSED and so on).
namespace keyState {
inline constexpr std::uint32_t rightAlt = 0x0001, leftAlt = 0x0002, rightCtrl = 0x0004, leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010, numLock = 0x0020, scrollLock = 0x0040, capsLock = 0x0080;
inline constexpr std::uint32_t enhanced = 0x0100;
}  // namespace keyState

// One KEY_EVENT_RECORD.
struct ConsoleKeyEvent {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t unicodeChar = 0;
  std::uint32_t controlKeyState = 0;
};

// What one event leaves for the next: the first half of a surrogate pair.
struct ConsoleKeyState {
  char16_t highSurrogate = 0;
};

// The key text one key press gives, or nullopt for an event that gives
// none: a key release, a modifier alone, a modified key without a PC code,
// a character CP932 cannot hold, the first half of a surrogate pair. A
// press repeated by the keyboard (repeatCount > 1) is that many presses;
// the caller repeats the key.
std::optional<KeyText> keyFromEvent(const ConsoleKeyEvent& event, ConsoleKeyState& state);

}  // namespace kx73
