// Writes src/platform/cp932_table.h: the CP932 character set as the build
// machine's iconv "CP932" converter defines it, so that the editor itself
// needs no converter at run time.
//
//   make_cp932_table > src/platform/cp932_table.h   regenerate
//   make_cp932_table --check src/platform/cp932_table.h
//                     exit 0 when the file is what iconv says, 1 when it is
//                     not, 77 when this machine's iconv has no CP932
//
// The output depends only on iconv's answers: no dates, no paths.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kSkip = 77;

bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole of in converted and flushed, or nullopt.
  std::optional<std::string> convert(std::string_view in) {
    char buf[16];
    char* inp = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outp = buf;
    std::size_t outLeft = sizeof buf;
    bool good = iconv(cd_, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                iconv(cd_, nullptr, nullptr, &outp, &outLeft) != static_cast<std::size_t>(-1);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (!good) return std::nullopt;
    return std::string(buf, sizeof buf - outLeft);
  }

 private:
  iconv_t cd_;
};

std::string utf8(char32_t cp) {
  std::string out;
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
  return out;
}

// The one code point of a UTF-8 text, or nullopt when it holds more or less.
std::optional<char32_t> soleCodePoint(std::string_view s) {
  if (s.empty()) return std::nullopt;
  auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (s.size() != len) return std::nullopt;
  if (len == 1) return b0;
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

bool fail(const std::string& why) {
  std::cerr << "make_cp932_table: " << why << "\n";
  return false;
}

std::string hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

// The whole generated source, or nullopt when iconv's CP932 is not the
// character set the editor's arithmetic for single bytes assumes.
std::optional<std::string> generate(Converter& toUtf8, Converter& fromUtf8) {
  // Single bytes are arithmetic in the editor; make sure iconv agrees.
  for (unsigned b = 0x20; b <= 0xDF; ++b) {
    if (b >= 0x7F && b <= 0xA0) continue;
    const char byte = static_cast<char>(b);
    auto cp = toUtf8.convert(std::string_view(&byte, 1));
    char32_t want = b < 0x80 ? b : 0xFF61 + (b - 0xA1);
    if (!cp || soleCodePoint(*cp) != want) {
      fail("single byte " + hex(b, 2) + " is not what the editor assumes");
      return std::nullopt;
    }
  }

  // Every lead/trail pair.
  std::ostringstream rows;
  std::map<char32_t, unsigned> forward;  // code point -> first pair showing it
  int characters = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLead(lead)) continue;
    rows << "    {  // " << hex(lead, 2) << "\n     ";
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      char32_t cp = 0;
      if (isTrail(trail)) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        auto u = toUtf8.convert(std::string_view(pair, 2));
        auto sole = u ? soleCodePoint(*u) : std::nullopt;
        // A double-byte character never decodes to a control or to ASCII.
        if (sole && *sole >= 0xA0) cp = *sole;
      }
      if (cp > 0xFFFF) {
        fail("pair " + hex(lead * 256 + trail, 4) + " lies beyond the BMP");
        return std::nullopt;
      }
      if (cp != 0) {
        ++characters;
        forward.emplace(cp, lead * 256 + trail);
      }
      rows << " " << hex(cp, 4) << ",";
      if ((trail - 0x40) % 8 == 7 && trail != 0xFC) rows << "\n     ";
    }
    rows << "\n    },\n";
  }

  // Every code point the converter takes back to one printable CP932
  // character, ASCII and the half-width katakana aside (arithmetic).
  std::ostringstream reverse;
  int entries = 0;
  for (char32_t cp = 0xA0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp >= 0xFF61 && cp <= 0xFF9F) continue;
    auto bytes = fromUtf8.convert(utf8(cp));
    if (!bytes) continue;
    unsigned code;
    if (bytes->size() == 1) {
      code = static_cast<unsigned char>((*bytes)[0]);
      if (code < 0x20 || code == 0x7F || isLead(code)) continue;
    } else if (bytes->size() == 2) {
      unsigned lead = static_cast<unsigned char>((*bytes)[0]);
      unsigned trail = static_cast<unsigned char>((*bytes)[1]);
      if (!isLead(lead) || !isTrail(trail)) continue;
      code = lead * 256 + trail;
    } else {
      continue;
    }
    if (cp > 0xFFFF) {
      fail("code point " + hex(cp, 6) + " beyond the BMP has a CP932 code");
      return std::nullopt;
    }
    reverse << (entries % 4 == 0 ? "    " : " ") << "{" << hex(cp, 4) << ", " << hex(code, 4) << "},"
            << (entries % 4 == 3 ? "\n" : "");
    ++entries;
  }
  if (entries % 4 != 0) reverse << "\n";
  for (const auto& [cp, code] : forward) {
    auto back = fromUtf8.convert(utf8(cp));
    if (!back || back->size() != 2) {
      fail("pair " + hex(code, 4) + " does not come back from its code point");
      return std::nullopt;
    }
  }

  std::ostringstream out;
  out << "// The CP932 character set as constant tables, generated by\n"
         "// tools/make_cp932_table from iconv's \"CP932\" converter. Do not edit;\n"
         "// regenerate. Single bytes are not here: ASCII and the half-width\n"
         "// katakana 0xA1..0xDF are arithmetic. The tables are constants the\n"
         "// compiler can read, so that what derives from them is made at compile\n"
         "// time, not at start.\n"
         "#pragma once\n"
         "\n"
         "#include <cstddef>\n"
         "#include <cstdint>\n"
         "\n"
         "namespace kx73::cp932 {\n"
         "\n"
         "// Lead bytes 0x81..0x9F then 0xE0..0xFC; trail bytes 0x40..0xFC.\n"
         "inline constexpr int kLeadBytes = 60;\n"
         "inline constexpr int kTrailBytes = 0xFC - 0x40 + 1;\n"
         "\n"
         "// The code point of each lead/trail pair, 0 when the pair is no character\n"
         "// (the 0x7F column is always 0); never a control, never beyond U+FFFF.\n"
         "// "
      << characters
      << " double-byte characters.\n"
         "inline constexpr std::uint16_t kDoubleByte[kLeadBytes][kTrailBytes] = {\n"
      << rows.str()
      << "};\n"
         "\n"
         "// A code point and the CP932 code it is written as: lead * 256 + trail, or\n"
         "// one byte below 0x100 (U+00A5 YEN SIGN is 0x5C). Where several pairs show\n"
         "// one code point this is the one chosen for writing.\n"
         "struct Reverse {\n"
         "  std::uint16_t codePoint;\n"
         "  std::uint16_t code;\n"
         "};\n"
         "\n"
         "// Sorted by code point.\n"
         "inline constexpr Reverse kReverse[] = {\n"
      << reverse.str()
      << "};\n"
         "\n"
         "inline constexpr std::size_t kReverseSize = "
      << entries
      << ";\n"
         "\n"
         "}  // namespace kx73::cp932\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (!(argc == 1 || (argc == 3 && mode == "--check"))) {
    std::cerr << "usage: make_cp932_table [--check FILE]\n";
    return 2;
  }
  Converter toUtf8("UTF-8", "CP932");
  Converter fromUtf8("CP932", "UTF-8");
  if (!toUtf8.ok() || !fromUtf8.ok()) {
    std::cerr << "make_cp932_table: this machine's iconv has no CP932\n";
    return kSkip;
  }
  auto text = generate(toUtf8, fromUtf8);
  if (!text) return 1;
  if (argc == 1) {
    std::cout << *text;
    return std::cout.flush() ? 0 : 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "make_cp932_table: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (committed != *text) {
    std::cerr << "make_cp932_table: " << argv[2] << " differs from iconv's CP932; regenerate it\n";
    return 1;
  }
  return 0;
}
