// CP932 <-> UTF-8 at the terminal's edge: single bytes, double-byte
// characters, the input-method twins, and the Shift-JIS locale test.
#include "platform/encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <string>
#include <utility>

#include "platform/text.h"

namespace kx73 {
namespace {

// The length of the UTF-8 sequence that `s` starts with, by its first byte.
std::size_t utf8Length(const std::string& s) {
  auto b0 = static_cast<unsigned char>(s[0]);
  return b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
}

char32_t codePoint(const std::string& s) {
  auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return b0;
  std::size_t len = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

TEST(Cp932CharToUtf8, SingleBytes) {
  for (int b = 0; b < 256; ++b) {
    auto r = cp932CharToUtf8(std::string(1, static_cast<char>(b)));
    if (b >= 0x20 && b <= 0x7E) {
      ASSERT_TRUE(r) << b;
      EXPECT_EQ(*r, std::string(1, static_cast<char>(b)));
    } else if (b >= 0xA1 && b <= 0xDF) {
      ASSERT_TRUE(r) << b;  // half-width katakana stay half-width: U+FF61..U+FF9F
      const std::string form = b <= 0xBF ? std::string("\xef\xbd") + static_cast<char>(b)
                                         : std::string("\xef\xbe") + static_cast<char>(b - 0x40);
      EXPECT_EQ(*r, form) << b;
    } else {
      EXPECT_FALSE(r) << b;  // controls, 0x80, 0xA0, 0xFD..0xFF, lone lead bytes
    }
  }
}

TEST(Cp932CharToUtf8, DoubleByteCharacters) {
  const struct {
    const char* bytes;
    const char* utf8;  // nullptr: no character
  } rows[] = {
      {"\x82\xa0", "あ"},
      {"\x81\x40", "\u3000"},  // ideographic space
      {"\x81\xa8", "→"},       // ambiguous width: the page-1 cursor marker
      {"\x88\x9f", "亜"},
      {"\x83\x5c", "ソ"},  // trail byte 0x5C
      {"\x81\x60", "～"},
      {"\x81\x5f", "＼"},
      {"\x81\x8f", "￥"},
      {"\x87\x40", "①"},          // NEC row 13
      {"\xfa\x40", "ⅰ"},          // IBM extension
      {"\xf0\x40", "\xee\x80\x80"},  // U+E000, the user-defined area
      {"\x81\x7f", nullptr},       // 0x7F is no trail byte
      {"\x81\x30", nullptr},       // below the trail range
      {"\x81\xfd", nullptr},       // above the trail range
      {"\x85\x40", nullptr},       // unassigned row
      {"\x81\xad", nullptr},       // unassigned cell
      {"A\x41", nullptr},          // not a lead byte
      {"\xb1\xb1", nullptr},       // two kana are two characters
      {"\x82\xa0\x41", nullptr},   // three bytes
      {"", nullptr},
  };
  for (const auto& r : rows) {
    auto got = cp932CharToUtf8(r.bytes);
    if (r.utf8 == nullptr) {
      EXPECT_FALSE(got) << r.bytes;
    } else {
      ASSERT_TRUE(got) << r.bytes;
      EXPECT_EQ(*got, r.utf8) << r.bytes;
    }
  }
}

TEST(CodePointToCp932, TwinsMapToTheirCharacter) {
  const struct {
    char32_t twin, decoded;
    const char* bytes;
    const char* decodedUtf8;
  } rows[] = {
      {0x301C, 0xFF5E, "\x81\x60", "～"},  // 〜 ～
      {0x2016, 0x2225, "\x81\x61", "∥"},  // ‖ ∥
      {0x2212, 0xFF0D, "\x81\x7c", "－"},  // − －
      {0x00A2, 0xFFE0, "\x81\x91", "￠"},  // ¢ ￠
      {0x00A3, 0xFFE1, "\x81\x92", "￡"},  // £ ￡
      {0x00AC, 0xFFE2, "\x81\xca", "￢"},  // ¬ ￢
      {0x2014, 0x2015, "\x81\x5c", "―"},  // — ―
  };
  for (const auto& r : rows) {
    EXPECT_EQ(codePointToCp932(r.twin), std::optional<std::string>(r.bytes)) << std::hex << static_cast<unsigned>(r.twin);
    EXPECT_EQ(codePointToCp932(r.decoded), std::optional<std::string>(r.bytes)) << std::hex << static_cast<unsigned>(r.decoded);
    EXPECT_EQ(cp932CharToUtf8(r.bytes), std::optional<std::string>(r.decodedUtf8)) << std::hex << static_cast<unsigned>(r.decoded);
  }
}

TEST(CodePointToCp932, SingleBytesAndRefusals) {
  const struct {
    char32_t cp;
    const char* bytes;  // nullptr: nullopt
  } rows[] = {
      {U'A', "A"},
      {U' ', " "},
      {U'~', "~"},
      {U'\\', "\\"},
      {0xFF61, "\xa1"},     // ｡
      {0xFF76, "\xb6"},     // ｶ
      {0xFF9F, "\xdf"},     // ﾟ
      {0x3042, "\x82\xa0"},
      {0xFF21, "\x82\x60"},  // Ａ
      {0x00A5, "\\"},       // ¥ is what 0x5C shows on a Japanese screen
      {0x0000, nullptr},
      {0x001B, nullptr},    // ESC never becomes a key text from typed text
      {0x000A, nullptr},
      {0x007F, nullptr},
      {0x0085, nullptr},
      {0x00A0, nullptr},
      {0x00E9, nullptr},    // é
      {0x1F600, nullptr},   // emoji
      {0xD800, nullptr},    // surrogate
      {0x110000, nullptr},
      {0xFFFFFFFF, nullptr},
  };
  for (const auto& r : rows) {
    auto got = codePointToCp932(r.cp);
    if (r.bytes == nullptr) {
      EXPECT_FALSE(got) << std::hex << static_cast<unsigned>(r.cp);
    } else {
      EXPECT_EQ(got, std::optional<std::string>(r.bytes)) << std::hex << static_cast<unsigned>(r.cp);
    }
  }
}

TEST(Encoding, BothDirectionsAgreeOnEveryDoubleByteCharacter) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      auto u = cp932CharToUtf8(bytes);
      if (!u) continue;
      ++characters;
      char32_t cp = codePoint(*u);
      ASSERT_GE(cp, 0xA0u) << lead << " " << trail;
      auto back = codePointToCp932(cp);
      ASSERT_TRUE(back) << lead << " " << trail;
      // Duplicates (NEC-selected and IBM extensions) come back as one code,
      // which must show the same character.
      EXPECT_EQ(cp932CharToUtf8(*back), u) << lead << " " << trail;
    }
  }
  EXPECT_GT(characters, 7000);  // the JIS rows at least are there
}

TEST(Cp932ToUtf8, WholeTexts) {
  const struct {
    std::string in;
    std::string out;
  } rows[] = {
      {"", ""},
      {"KX73", "KX73"},
      {"\x93\xfa\x96\x7b\x8c\xea", "日本語"},
      {"\xb6\xde", "ｶﾞ"},
      {"A\x1b[2J", "A?[2J"},            // a control byte never passes
      {"A\x82", "A?"},                  // a lone lead byte
      {"\x82\n", "??"},                 // a lead byte before a byte that cannot trail
      {"\x85\x40Z", "?Z"},              // an unassigned pair is one character
      {"\xff\x80", "??"},
  };
  for (const auto& r : rows) EXPECT_EQ(cp932ToUtf8(r.in), r.out) << r.in;
}

// The editor's built-in tables against the machine's own iconv "CP932", for
// every lead/trail pair and every code point: the tables must say what the
// converter says, with the input-method twins taken as their CP932 twin.
class AgainstIconv : public ::testing::Test {
 protected:
  void SetUp() override {
    toUtf8_ = iconv_open("UTF-8", "CP932");
    fromUtf32_ = iconv_open("CP932", "UTF-32LE");
    if (toUtf8_ == kNoConverter || fromUtf32_ == kNoConverter) GTEST_SKIP() << "this machine's iconv has no CP932";
  }
  void TearDown() override {
    if (toUtf8_ != kNoConverter) iconv_close(toUtf8_);
    if (fromUtf32_ != kNoConverter) iconv_close(fromUtf32_);
  }
  static std::optional<std::string> convert(iconv_t cd, const std::string& in) {
    char buf[16];
    char* inp = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outp = buf;
    std::size_t outLeft = sizeof buf;
    bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
              iconv(cd, nullptr, nullptr, &outp, &outLeft) != static_cast<std::size_t>(-1);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (!ok) return std::nullopt;
    return std::string(buf, sizeof buf - outLeft);
  }
  static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
  iconv_t toUtf8_ = kNoConverter;
  iconv_t fromUtf32_ = kNoConverter;
};

TEST_F(AgainstIconv, EveryPairDecodesAsIconvDecodesIt) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      auto want = convert(toUtf8_, bytes);
      // One character beyond ASCII and the controls, or none at all.
      if (want && (want->size() < 2 || codePoint(*want) < 0xA0 || utf8Length(*want) != want->size())) want.reset();
      ASSERT_EQ(cp932CharToUtf8(bytes), want) << std::hex << lead << " " << trail;
    }
  }
}

TEST_F(AgainstIconv, EveryCodePointEncodesAsIconvEncodesIt) {
  const std::pair<char32_t, char32_t> twins[] = {{0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D},
                                                 {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2},
                                                 {0x2014, 0x2015}};
  int characters = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char32_t asked = cp;
    for (const auto& [twin, decoded] : twins) {
      if (cp == twin) asked = decoded;
    }
    const char units[] = {static_cast<char>(asked & 0xff), static_cast<char>(asked >> 8 & 0xff),
                          static_cast<char>(asked >> 16 & 0xff), 0};
    auto want = convert(fromUtf32_, std::string(units, 4));
    if (want) {
      auto b0 = static_cast<unsigned char>((*want)[0]);
      bool single = want->size() == 1 && b0 >= 0x20 && b0 != 0x7F && !isLeadByte(b0);
      bool pair = want->size() == 2 && isLeadByte(b0) && static_cast<unsigned char>((*want)[1]) >= 0x40;
      // Controls never become typed text.
      if (!(single || pair) || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) want.reset();
    }
    if (want) ++characters;
    ASSERT_EQ(codePointToCp932(cp), want) << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_GT(characters, 7000);
}

// What a printed line shows of a name from outside: every byte that could
// drive the terminal or join the next bytes into a character as "\xHH",
// the rest as it was.
TEST(WithControlsEscaped, ControlsAndStrayBytesBecomeVisibleEscapes) {
  const struct {
    TerminalEncoding encoding;
    std::string in;
    std::string out;
  } rows[] = {
      {TerminalEncoding::Utf8, "/home/ゲーム/KX73SP.DTF", "/home/ゲーム/KX73SP.DTF"},
      {TerminalEncoding::Utf8, "\x1b]0;title\x07x", "\\x1b]0;title\\x07x"},
      {TerminalEncoding::Utf8, std::string("a\rb\nc\td\0", 8), "a\\x0db\\x0ac\\x09d\\x00"},
      {TerminalEncoding::Utf8, "del\x7f", "del\\x7f"},
      {TerminalEncoding::Utf8, "c1\xc2\x9b" "2J", "c1\\xc2\\x9b2J"},  // U+009B, CSI as UTF-8
      {TerminalEncoding::Utf8, "raw\x9b" "2J", "raw\\x9b2J"},
      {TerminalEncoding::Utf8, "nbsp\xc2\xa0", "nbsp\xc2\xa0"},  // U+00A0 is no control
      {TerminalEncoding::Utf8, "\xc0\x9b", "\\xc0\\x9b"},      // an overlong form is no character
      {TerminalEncoding::Utf8, "\xed\xa0\x80", "\\xed\\xa0\\x80"},  // nor is a surrogate
      {TerminalEncoding::Utf8, "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {TerminalEncoding::Utf8, "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // U+1F600, four bytes
      {TerminalEncoding::Utf8, "cut\xe3\x81", "cut\\xe3\\x81"},
      {TerminalEncoding::Utf8, "\xe3\x1b[2J", "\\xe3\\x1b[2J"},
      {TerminalEncoding::Utf8, "C:\\KX73\\", "C:\\KX73\\"},
      // Shift-JIS: a lead byte with its trail byte is a character, 0x9B
      // included; alone it would take the next byte, so it is escaped.
      {TerminalEncoding::ShiftJis, "\x83\x5c\x95\x5c\xb1", "\x83\x5c\x95\x5c\xb1"},
      {TerminalEncoding::ShiftJis, "\x9b[", "\x9b["},
      {TerminalEncoding::ShiftJis, "a\x1b]0;x\x07\r\n", "a\\x1b]0;x\\x07\\x0d\\x0a"},
      {TerminalEncoding::ShiftJis, "\x9b\x1b", "\\x9b\\x1b"},
      {TerminalEncoding::ShiftJis, "end\x83", "end\\x83"},
      {TerminalEncoding::ShiftJis, "\x80\xa0\xfd\x7f", "\\x80\\xa0\\xfd\\x7f"},
  };
  for (const auto& row : rows) {
    const std::string once = withControlsEscaped(row.in, row.encoding);
    EXPECT_EQ(once, row.out) << row.in;
    EXPECT_EQ(withControlsEscaped(once, row.encoding), once) << "a second pass changes " << row.in;
  }
}

// Host names on the editor's screen: one "?" for each character CP932
// cannot hold or that is a control, and for each stray byte.
TEST(Utf8ToCp932, OneCharacterOrOnePlaceholderAtATime) {
  const struct {
    std::string in;
    std::string out;
  } rows[] = {
      {"KX73/あソ", "KX73/\x82\xa0\x83\x5c"},
      {"\xef\xbd\xb1", "\xb1"},             // half-width katakana stays one byte
      {"\xe3\x80\x9c", "\x81\x60"},          // the input methods' WAVE DASH
      {"😀x", "?x"},                           // U+1F600, four bytes, one "?"
      {"a\x1b\x7f\xc2\x9b", "a???"},
      {"\xe3\x81", "??"},
      {"\xff", "?"},
  };
  for (const auto& row : rows) EXPECT_EQ(utf8ToCp932(row.in), row.out) << row.in;
  EXPECT_EQ(hostTextToCp932("\x83\x5c\x1b", TerminalEncoding::ShiftJis), "\x83\x5c\x1b");
}

}  // namespace
}  // namespace kx73
