// CP932 <-> UTF-8 through glibc's iconv "CP932" converter.
//
// ASCII and the half-width katakana block are converted arithmetically; a
// double-byte character goes through iconv once and its code point is kept
// in a table of every lead/trail pair (15,360 entries of four bytes). The
// reverse direction keeps a small, bounded map of the code points looked
// up. Input methods send a few characters as the Unicode twin of the one
// CP932 decodes to (U+301C WAVE DASH where 0x8160 decodes to U+FF5E); both
// twins map to the same CP932 character.
#include "platform/encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "platform/text.h"

namespace kx73 {

namespace {

constexpr char32_t kUnknown = 0xFFFFFFFF;  // not looked up yet
constexpr char32_t kNone = 0xFFFFFFFE;     // no character

// Index of a lead byte among the 60 lead bytes.
int leadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The one code point of a UTF-8 text, or kNone when it holds more or less.
char32_t soleCodePoint(std::string_view s) {
  if (s.empty()) return kNone;
  auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (s.size() != len) return kNone;
  if (len == 1) return b0;
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// One iconv direction behind a lock; empty results when glibc lacks CP932.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The whole of in converted, or nullopt when any of it cannot be.
  std::optional<std::string> convert(std::string_view in) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char buf[16];
    char* inp = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outp = buf;
    std::size_t outLeft = sizeof buf;
    std::size_t r = iconv(cd_, &inp, &inLeft, &outp, &outLeft);
    // A count of irreversible conversions (U+00A5 YEN SIGN to 0x5C) is fine:
    // glibc then names the character CP932 shows in its place.
    bool ok = r != static_cast<std::size_t>(-1) && inLeft == 0;
    if (ok) {
      std::size_t flushLeft = outLeft;
      ok = iconv(cd_, nullptr, nullptr, &outp, &flushLeft) != static_cast<std::size_t>(-1);
      outLeft = flushLeft;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (!ok) return std::nullopt;
    return std::string(buf, sizeof buf - outLeft);
  }

 private:
  iconv_t cd_;
};

std::mutex gMutex;

Converter& toUtf8() {
  static Converter c("UTF-8", "CP932");
  return c;
}

Converter& fromUtf8() {
  static Converter c("CP932", "UTF-8");
  return c;
}

// Code points of the double-byte characters, looked up on first use.
std::array<char32_t, 60 * 256>& doubleByteTable() {
  static std::array<char32_t, 60 * 256> table = [] {
    std::array<char32_t, 60 * 256> t;
    t.fill(kUnknown);
    return t;
  }();
  return table;
}

char32_t doubleByteCodePoint(unsigned char lead, unsigned char trail) {
  if (!isTrailByte(trail)) return kNone;
  std::lock_guard<std::mutex> lock(gMutex);
  char32_t& slot = doubleByteTable()[static_cast<std::size_t>(leadIndex(lead)) * 256 + trail];
  if (slot == kUnknown) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    auto utf8 = toUtf8().convert(std::string_view(pair, 2));
    char32_t cp = utf8 ? soleCodePoint(*utf8) : kNone;
    // A double-byte character never decodes to a control or to ASCII.
    if (cp < 0xA0) cp = kNone;
    slot = cp;
  }
  return slot;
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

}  // namespace

std::optional<std::string> cp932CharToUtf8(std::string_view character) {
  if (character.size() == 1) {
    auto b = static_cast<unsigned char>(character[0]);
    if (b >= 0x20 && b <= 0x7E) return std::string(1, static_cast<char>(b));
    if (b >= 0xA1 && b <= 0xDF) {
      std::string out;
      appendUtf8(out, 0xFF61 + (b - 0xA1));
      return out;
    }
    return std::nullopt;  // controls, lone lead bytes, 0x80, 0xA0, 0xFD..0xFF
  }
  if (character.size() != 2) return std::nullopt;
  auto lead = static_cast<unsigned char>(character[0]);
  if (!isLeadByte(lead)) return std::nullopt;
  char32_t cp = doubleByteCodePoint(lead, static_cast<unsigned char>(character[1]));
  if (cp == kNone) return std::nullopt;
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

  std::lock_guard<std::mutex> lock(gMutex);
  static std::unordered_map<char32_t, std::string> cache;  // "" = none
  if (auto it = cache.find(codePoint); it != cache.end()) {
    if (it->second.empty()) return std::nullopt;
    return it->second;
  }
  std::string utf8;
  appendUtf8(utf8, codePoint);
  std::string bytes = fromUtf8().convert(utf8).value_or(std::string());
  // Only a printable single byte or a whole double-byte character counts.
  bool ok = (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) >= 0x20 &&
             static_cast<unsigned char>(bytes[0]) != 0x7F &&
             !isLeadByte(static_cast<unsigned char>(bytes[0]))) ||
            (bytes.size() == 2 && isLeadByte(static_cast<unsigned char>(bytes[0])) &&
             isTrailByte(static_cast<unsigned char>(bytes[1])));
  if (!ok) bytes.clear();
  if (cache.size() >= 4096) cache.clear();  // a long paste of rare characters stays bounded
  cache.emplace(codePoint, bytes);
  if (bytes.empty()) return std::nullopt;
  return bytes;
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

bool localeIsShiftJis() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  std::string name;
  for (const char* p = codeset; *p != '\0'; ++p) {
    char c = *p;
    if (c == '-' || c == '_') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name += c;
  }
  static const char* const kNames[] = {"SHIFTJIS", "SJIS",    "CP932",    "WINDOWS31J", "MSKANJI",
                                       "CSSHIFTJIS", "IBM943", "SHIFTJISX0213", "PCK", "MS932"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
  return false;
}

}  // namespace kx73
