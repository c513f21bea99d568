// CP932 <-> UTF-8 at the terminal's edge. Inside the program every text is
// CP932; these conversions are used only by the terminal backend and by
// messages written to stderr.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx73 {

// The code point of one CP932 character (one byte, or lead and trail byte);
// 0 for a control byte or a byte pair that is no CP932 character.
char32_t cp932CodePoint(std::string_view character);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// The UTF-8 form of one CP932 character (one byte, or lead and trail byte);
// nullopt for a control byte or a byte pair that is no CP932 character.
std::optional<std::string> cp932CharToUtf8(std::string_view character);

// The CP932 bytes of one Unicode code point, nullopt when CP932 cannot hold
// it. The twins that input methods send (U+301C WAVE DASH for 0x8160 and
// the like) map to their CP932 character.
std::optional<std::string> codePointToCp932(char32_t codePoint);

// A whole CP932 text for a log line or stderr: unconvertible bytes become "?".
std::string cp932ToUtf8(std::string_view text);

// A UTF-8 text as CP932, character by character: a character CP932 cannot
// hold, a control character (C0, DEL, C1) and each byte that is no part of
// a well-formed UTF-8 character become one "?" each.
std::string utf8ToCp932(std::string_view utf8);

// What the terminal, its file names and stderr speak: UTF-8, or Shift-JIS
// (CP932 bytes pass unconverted). Decided once, at start, from the
// environment, and handed to whatever needs it.
enum class TerminalEncoding { Utf8, ShiftJis };

// The first non-empty of LC_ALL, LC_CTYPE and LANG decides (any may be
// null): a codeset that names Shift-JIS (SJIS, Shift_JIS, CP932, MS932,
// WINDOWS-31J, MS_KANJI, IBM-943, Shift_JISX0213, PCK; in any case, with or
// without dashes and underscores) is Shift-JIS; any other name, or none, is
// UTF-8. Whether the system has that locale compiled does not matter: the
// name says what the terminal speaks.
TerminalEncoding terminalEncodingFromEnvironment(const char* lcAll, const char* lcCtype, const char* lang);

// A host text (a path, a file name) as CP932 for the editor's screen: from
// UTF-8 as utf8ToCp932 converts it; Shift-JIS host names as they are.
std::string hostTextToCp932(std::string_view text, TerminalEncoding encoding);

// A text that does not come from the program itself (a path, an
// environment variable, bytes of a settings file), made safe for a line on
// stdout or stderr in `encoding`: every control byte (C0, DEL, and C1 both
// as UTF-8 and raw) and every byte that is no part of a character of the
// encoding is written as the visible escape "\xHH" (two lower-case hex
// digits, one escape per byte), so that a name can neither drive the
// terminal nor join the bytes after it into a character. The rest, the
// backslash included, is kept as it is, so the result of a second pass is
// the same.
std::string withControlsEscaped(std::string_view text, TerminalEncoding encoding);

}  // namespace kx73
