// CP932 <-> UTF-8 from the built-in character-set tables (cp932_table.h).
//
// ASCII and the half-width katakana block are arithmetic; a double-byte
// character is one look-up in the table of every lead/trail pair, and a code
// point goes back by a binary search of the sorted reverse table. No
// converter is loaded at run time, so the editor shows its text on systems
// without one and starts without paying for it. Input methods send a few
// characters as the Unicode twin of the one CP932 decodes to (U+301C WAVE
// DASH where 0x8160 decodes to U+FF5E); both twins map to the same CP932
// character.
#include "platform/encoding.h"

#include <algorithm>

#include "platform/cp932_table.h"
#include "platform/text.h"

namespace kx73 {

namespace {

// Index of a lead byte among the 60 lead bytes.
int leadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

// The code point of a lead/trail pair, 0 when it is no character.
char32_t doubleByteCodePoint(unsigned char lead, unsigned char trail) {
  if (!isTrailByte(trail)) return 0;
  return cp932::kDoubleByte[leadIndex(lead)][trail - 0x40];
}

// The CP932 character an input method's twin stands for, or 0.
char32_t canonicalTwin(char32_t cp) {
  switch (cp) {
    case 0x301C: return 0xFF5E;  // WAVE DASH -> FULLWIDTH TILDE (0x8160)
    case 0x2016: return 0x2225;  // DOUBLE VERTICAL LINE -> PARALLEL TO (0x8161)
    case 0x2212: return 0xFF0D;  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS (0x817C)
    case 0x00A2: return 0xFFE0;  // CENT SIGN -> FULLWIDTH CENT SIGN (0x8191)
    case 0x00A3: return 0xFFE1;  // POUND SIGN -> FULLWIDTH POUND SIGN (0x8192)
    case 0x00AC: return 0xFFE2;  // NOT SIGN -> FULLWIDTH NOT SIGN (0x81CA)
    case 0x2014: return 0x2015;  // EM DASH -> HORIZONTAL BAR (0x815C)
    default: return 0;
  }
}

// The well-formed UTF-8 character at `i` (shortest form, no surrogate, at
// most U+10FFFF), `i` moved past it; nothing, `i` unmoved, for a byte that
// starts none.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t& i) {
  const auto first = static_cast<unsigned char>(s[i]);
  if (first < 0x80) return ++i, first;
  const std::size_t more = first >= 0xC2 && first <= 0xDF   ? 1
                           : first >= 0xE0 && first <= 0xEF ? 2
                           : first >= 0xF0 && first <= 0xF4 ? 3
                                                            : 0;
  if (more == 0 || s.size() - i <= more) return std::nullopt;
  char32_t cp = first & (0x3F >> more);
  for (std::size_t k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < shortest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += more + 1;
  return cp;
}

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

void appendEscape(std::string& out, unsigned char byte) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 0xF];
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  std::size_t n = 0;
  if (cp < 0x80) {
    bytes[n++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  out.append(bytes, n);
}

char32_t cp932CodePoint(std::string_view character) {
  if (character.size() == 1) {
    auto b = static_cast<unsigned char>(character[0]);
    if (b >= 0x20 && b <= 0x7E) return b;
    if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);
    return 0;  // controls, lone lead bytes, 0x80, 0xA0, 0xFD..0xFF
  }
  if (character.size() != 2) return 0;
  auto lead = static_cast<unsigned char>(character[0]);
  if (!isLeadByte(lead)) return 0;
  return doubleByteCodePoint(lead, static_cast<unsigned char>(character[1]));
}

std::optional<std::string> cp932CharToUtf8(std::string_view character) {
  char32_t cp = cp932CodePoint(character);
  if (cp == 0) return std::nullopt;
  std::string out;
  appendUtf8(out, cp);
  return out;
}

std::optional<std::string> codePointToCp932(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint <= 0x7E) return std::string(1, static_cast<char>(codePoint));
  if (codePoint >= 0xFF61 && codePoint <= 0xFF9F) {
    return std::string(1, static_cast<char>(0xA1 + (codePoint - 0xFF61)));
  }
  if (codePoint < 0xA0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return std::nullopt;
  }
  if (char32_t twin = canonicalTwin(codePoint)) codePoint = twin;

  if (codePoint > 0xFFFF) return std::nullopt;  // CP932 lies within the BMP
  const cp932::Reverse* begin = cp932::kReverse;
  const cp932::Reverse* end = begin + cp932::kReverseSize;
  const cp932::Reverse* it = std::lower_bound(
      begin, end, codePoint, [](const cp932::Reverse& r, char32_t cp) { return r.codePoint < cp; });
  if (it == end || it->codePoint != codePoint) return std::nullopt;
  if (it->code < 0x100) return std::string(1, static_cast<char>(it->code));
  return std::string{static_cast<char>(it->code >> 8), static_cast<char>(it->code & 0xFF)};
}

std::string cp932ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    // A lead byte whose next byte cannot be a trail byte stands alone.
    if (isLeadByte(b) && i + 1 < text.size() && isTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      len = 2;
    }
    auto utf8 = cp932CharToUtf8(text.substr(i, len));
    out += utf8 ? *utf8 : std::string("?");
    i += len;
  }
  return out;
}

std::string utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());  // no character takes more bytes in CP932
  for (std::size_t i = 0; i < utf8.size();) {
    // Printable ASCII, most of a path, is the same byte in both.
    if (const auto b = static_cast<unsigned char>(utf8[i]); b >= 0x20 && b <= 0x7E) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const auto cp = nextUtf8(utf8, i);
    if (!cp) ++i;
    const auto cp932 = cp && !isControl(*cp) ? codePointToCp932(*cp) : std::nullopt;
    out += cp932 ? *cp932 : std::string("?");
  }
  return out;
}

std::string hostTextToCp932(std::string_view text, TerminalEncoding encoding) {
  return encoding == TerminalEncoding::ShiftJis ? std::string(text) : utf8ToCp932(text);
}

std::string withControlsEscaped(std::string_view text, TerminalEncoding encoding) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    bool safe = false;
    if (encoding == TerminalEncoding::Utf8) {
      const auto cp = nextUtf8(text, i);
      safe = cp && !isControl(*cp);
      if (!safe) i = cp ? i : i + 1;
    } else {
      const auto b = static_cast<unsigned char>(text[i]);
      const bool pair = isLeadByte(b) && i + 1 < text.size() && isTrailByte(static_cast<unsigned char>(text[i + 1]));
      safe = pair || (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
      i += pair ? 2 : 1;
    }
    if (safe) {
      out.append(text.substr(start, i - start));
    } else {
      for (std::size_t k = start; k < i; ++k) appendEscape(out, static_cast<unsigned char>(text[k]));
    }
  }
  return out;
}

TerminalEncoding terminalEncodingFromEnvironment(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string_view name;
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  // The codeset: after the territory's dot, before a modifier's @; spelled
  // without dashes and underscores, in capitals.
  if (std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  name = name.substr(0, name.find('@'));
  std::string codeset;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    codeset += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  static constexpr std::string_view shiftJisNames[] = {"SJIS",    "SHIFTJIS", "CP932",   "MS932",         "WINDOWS31J",
                                                       "MSKANJI", "CSSHIFTJIS", "IBM943", "SHIFTJISX0213", "PCK"};
  for (std::string_view n : shiftJisNames)
    if (codeset == n) return TerminalEncoding::ShiftJis;
  return TerminalEncoding::Utf8;
}

}  // namespace kx73
