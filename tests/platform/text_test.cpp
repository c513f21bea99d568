// Conversions over Shift-JIS byte strings: byte rules, character rules and
// the number parser, each as a table of inputs and the bytes they give.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "support/hex_bytes.h"

namespace kx73 {
namespace {

// Bytes as hex in failure messages, so that Shift-JIS stays readable.
using test::hexBytes;

TEST(LeadByte, RangesAndTheirEdges) {
  for (int b = 0; b < 256; ++b) {
    bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(isLeadByte(static_cast<unsigned char>(b)), expected) << b;
  }
}

TEST(TrailByte, RangeWithoutDel) {
  for (int b = 0; b < 256; ++b) {
    bool expected = b >= 0x40 && b <= 0xFC && b != 0x7F;
    EXPECT_EQ(isTrailByte(static_cast<unsigned char>(b)), expected) << b;
  }
}

// One cut on a character boundary: the prefix a field of n cells holds, and
// the cells it shows (a blank where the cut split a character).
TEST(Cuts, OnCharacterBoundaries) {
  const struct {
    const char* text;
    std::size_t cells;
    const char* prefix;
    const char* shown;
  } rows[] = {
      {"", 4, "", ""},
      {"ABCDEF", 4, "ABCD", "ABCD"},
      {"AB", 4, "AB", "AB"},
      {"A\x82\xa0", 2, "A", "A "},               // the cut splits あ
      {"A\x82\xa0", 3, "A\x82\xa0", "A\x82\xa0"},
      {"\x82\xa0\x82\xa2", 3, "\x82\xa0", "\x82\xa0 "},
      {"AB\x81", 4, "AB", "AB "},                  // a lone lead byte at the end
      {"AB\x81", 2, "AB", "AB"},
      {"\x82\xa0", 0, "", ""},
      {"\x81" "A", 2, "\x81" "A", "\x81" "A"},      // lead byte and any byte: one character
  };
  for (const auto& r : rows) {
    EXPECT_EQ(fittingPrefix(r.text, r.cells), r.prefix) << hexBytes(r.text) << " " << r.cells;
    EXPECT_EQ(fitCells(r.text, r.cells), r.shown) << hexBytes(r.text) << " " << r.cells;
  }
}

struct IntCase {
  std::int32_t n;
  const char* decimal;
  const char* trimmed;
};

TEST(Decimal, SignPositionAndDigits) {
  const IntCase cases[] = {
      {0, " 0", "0"},
      {7, " 7", "7"},
      {-1, "-1", "-1"},
      {-5, "-5", "-5"},
      {32767, " 32767", "32767"},
      {-32768, "-32768", "-32768"},
      {2147483647, " 2147483647", "2147483647"},
      {-2147483647 - 1, "-2147483648", "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimalText(c.n), c.decimal) << c.n;
    EXPECT_EQ(trimmedDecimal(c.n), c.trimmed) << c.n;
  }
}

TEST(Decimal, RightAlignedSetNumber) {
  // Set numbers on the message pages are cut from eight blanks and the text.
  EXPECT_EQ(rightBytes("        " + decimalText(7), 2), " 7");
  EXPECT_EQ(rightBytes("        " + decimalText(168), 4), " 168");
}

TEST(FullWidthDecimal, Digits) {
  EXPECT_EQ(fullWidthDecimal(1), "\x82\x50");                // １
  EXPECT_EQ(fullWidthDecimal(39), "\x82\x52\x82\x58");       // ３９
  EXPECT_EQ(fullWidthDecimal(-5), "\x81\x7c\x82\x54");       // －５
  EXPECT_EQ(fullWidthDecimal(0), "\x82\x4f");                // ０
}

struct MapCase {
  const char* in;
  const char* out;
};

class FullWidthTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(FullWidthTest, Converts) {
  EXPECT_EQ(hexBytes(fullWidth(GetParam().in)), hexBytes(GetParam().out)) << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullWidthTest,
    ::testing::Values(
        MapCase{"", ""},
        MapCase{"09", "\x82\x4f\x82\x58"},                       // ０９
        MapCase{"AZaz", "\x82\x60\x82\x79\x82\x81\x82\x9a"},     // ＡＺａｚ
        MapCase{"50%  ", "\x82\x54\x82\x4f\x81\x93\x81\x40\x81\x40"},  // ５０％　　
        // Every sign of the table, in code order 0x20..0x7E without letters and digits.
        MapCase{" !\"#$%&'()*+,-./", "\x81\x40\x81\x49\x81\x68\x81\x94\x81\x90\x81\x93\x81\x95\x81\x66"
                                     "\x81\x69\x81\x6a\x81\x96\x81\x7b\x81\x43\x81\x7c\x81\x44\x81\x5e"},
        MapCase{":;<=>?@", "\x81\x46\x81\x47\x81\x83\x81\x81\x81\x84\x81\x48\x81\x97"},
        MapCase{"[\\]^_`", "\x81\x6d\x81\x8f\x81\x6e\x81\x4f\x81\x51\x81\x4d"},
        MapCase{"{|}~", "\x81\x6f\x81\x62\x81\x70\x81\x50"},
        // Half-width katakana: plain kana, small kana stay small, marks separate.
        MapCase{"\xb6", "\x83\x4a"},                             // ｶ -> カ
        MapCase{"\xb6\xde", "\x83\x4a\x81\x4a"},                 // ｶﾞ -> カ゛, never ガ
        MapCase{"\xca\xdf", "\x83\x6e\x81\x4b"},                 // ﾊﾟ -> ハ゜
        MapCase{"\xa6\xdc\xdd", "\x83\x92\x83\x8f\x83\x93"},     // ｦﾜﾝ -> ヲワン
        MapCase{"\xa7\xaf\xac", "\x83\x40\x83\x62\x83\x83"},     // ｧｯｬ -> ァッャ
        MapCase{"\xb0", "\x81\x5b"},                             // ｰ -> ー
        MapCase{"\xa1\xa2\xa3\xa4\xa5", "\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45"},  // 。「」、・
        MapCase{"\xb3\xc2\xc4", "\x83\x45\x83\x63\x83\x67"},     // ｳﾂﾄ -> ウツト
        // Bytes without a full-width form stay as they are.
        MapCase{"\x01\x1f\x7f\x80\xa0\xfd\xfe\xff", "\x01\x1f\x7f\x80\xa0\xfd\xfe\xff"},
        // Double-byte characters are copied whole, even one whose trail is a letter.
        MapCase{"\x83\x41\x82\x60", "\x83\x41\x82\x60"},         // アＡ
        MapCase{"\x81\x5c" "1", "\x81\x5c\x82\x50"},             // trail 0x5C is not a backslash
        MapCase{"1\x81", "\x82\x50\x81"}                         // lone lead byte copied alone
        ));

TEST(FullWidth, EveryKanaIsOneDoubleByteCharacterInTheKatakanaRows) {
  for (int b = 0xA6; b <= 0xDD; ++b) {
    if (b == 0xB0) continue;  // the long-vowel mark lives in row 1
    Text f = fullWidth(std::string(1, static_cast<char>(b)));
    ASSERT_EQ(f.size(), 2u) << b;
    EXPECT_EQ(static_cast<unsigned char>(f[0]), 0x83) << b;
  }
  // Distinct kana give distinct full-width kana.
  for (int a = 0xA1; a <= 0xDF; ++a) {
    for (int b = a + 1; b <= 0xDF; ++b) {
      EXPECT_NE(fullWidth(std::string(1, static_cast<char>(a))),
                fullWidth(std::string(1, static_cast<char>(b))))
          << a << " " << b;
    }
  }
}

TEST(FullWidth, IsIdempotent) {
  std::string all;
  for (int b = 0x20; b <= 0xDF; ++b) all += static_cast<char>(b);
  Text once = fullWidth(all);
  EXPECT_EQ(fullWidth(once), once);
  EXPECT_EQ(charCount(once), charCount(all));
}

struct NumberCase {
  const char* name;
  std::string text;
  double value;
};

class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, Reads) {
  const auto& c = GetParam();
  EXPECT_DOUBLE_EQ(parseNumber(c.text), c.value) << hexBytes(c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseNumberTest,
    ::testing::Values(
        NumberCase{"Empty", "", 0},
        NumberCase{"Letters", "ABC", 0},
        NumberCase{"Plus", "+1", 1},
        NumberCase{"Minus", "-1", -1},
        NumberCase{"SignAlone", "-", 0},
        NumberCase{"FullWidthDigit", "\x82\x58", 9},              // ９
        NumberCase{"FullWidthNumber", "\x81\x7c\x82\x50\x82\x51\x81\x44\x82\x54", -12.5},  // －１２．５
        NumberCase{"FullWidthBlankInside", "1\x81\x40" "2", 12},  // 1　2
        NumberCase{"BlanksAround", " 12 ", 12},
        NumberCase{"BlankInside", "1 2", 12},
        NumberCase{"TabsAndLineFeedsLeading", "\t\n 7", 7},
        NumberCase{"CarriageReturnInside", "1\r2", 12},
        NumberCase{"CarriageReturnLeadingEnds", "\r5", 0},
        NumberCase{"CarriageReturnAfterSign", "-\r5", -5},
        NumberCase{"BlankAfterSign", "- 5", -5},
        NumberCase{"Comma", "1,5", 1},
        NumberCase{"SecondPoint", "1.5.3", 1.5},
        NumberCase{"LeadingPoint", ".25", 0.25},
        NumberCase{"TrailingPoint", "3.", 3},
        NumberCase{"PointAlone", ".", 0},
        NumberCase{"ExponentWithoutDigits", "1E", 1},
        NumberCase{"ExponentSignWithoutDigits", "1E+", 1},
        NumberCase{"Exponent", "1E2", 100},
        NumberCase{"ExponentLowerCase", "1e2", 100},
        NumberCase{"ExponentD", "2D1", 20},
        NumberCase{"NegativeExponent", "25E-1", 2.5},
        NumberCase{"ExponentWithBlanks", "1 E - 2", 0.01},
        NumberCase{"FullWidthExponent", "\x82\x50\x82\x64\x82\x52", 1000},   // １Ｅ３
        NumberCase{"LetterEnds", "12A3", 12},
        NumberCase{"DoubleByteEnds", "12\x83\x41" "3", 12},                  // 12ア3
        NumberCase{"KanaEnds", "4\xb1" "5", 4},
        NumberCase{"NulEnds", std::string("4\0" "5", 3), 4},
        NumberCase{"LoneLeadEnds", "8\x82", 8},
        NumberCase{"Hex", "&H10", 16},
        NumberCase{"HexLowerCase", "&hff", 255},
        NumberCase{"HexFullWidth", "\x81\x95\x82\x67\x82\x50\x82\x60", 26},  // ＆Ｈ１Ａ
        NumberCase{"HexStopsAtNonDigit", "&H1G", 1},
        NumberCase{"HexNine", "&H99", 153},
        NumberCase{"HexNoBlanks", "&H1 2", 1},
        NumberCase{"HexUnsigned", "&HFFFF", 65535},
        NumberCase{"HexBeyond16Bits", "&H10000", 65536},
        NumberCase{"Octal", "&O17", 15},
        NumberCase{"OctalBare", "&17", 15},
        NumberCase{"OctalStopsAt8", "&O18", 1},
        NumberCase{"AmpersandAlone", "&", 0},
        NumberCase{"AmpersandLetter", "&Z1", 0},
        NumberCase{"BlankBeforeAmpersand", "  &H20", 32},
        NumberCase{"JisCode", "&J2422", 0x82A0},      // あ
        NumberCase{"RowCell", "&K0101", 0x8140},      // 　
        NumberCase{"RowCellHighRows", "&K6301", 0xE040},
        NumberCase{"JisCodeShort", "&J24", 0},
        NumberCase{"NineteenDigits", "1234567890123456789", 1234567890123456789.0},
        NumberCase{"BeyondNineteenMagnitudeOnly", "12345678901234567899999", 1234567890123456789e4},
        NumberCase{"BeyondNineteenAfterPoint", "1.23456789012345678999", 1.234567890123456789},
        NumberCase{"LeadingZerosNotSignificant", "0000000000000000000000012", 12},
        NumberCase{"SmallFraction", "0.000000000000000000000000125", 1.25e-25},
        NumberCase{"FifteenDigitsExact", "999999999999999", 999999999999999.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseNumber, ValuesBeyondADoubleStayFinite) {
  const double big = std::numeric_limits<double>::max();
  struct Row {
    std::string text;
    double value;
  } rows[] = {
      {"1E400", big},
      {"-1E400", -big},
      {"9E308", big},
      {"1D99999999999999999999", big},
      {"1E-400", 0},
      {"-1E-99999999999", 0},
      {std::string(120, '9'), 1e120},
      {"&H" + std::string(120, 'F'), std::ldexp(1.0, 480)},
  };
  for (const auto& r : rows) {
    double v = parseNumber(r.text);
    EXPECT_TRUE(std::isfinite(v)) << r.text;
    EXPECT_NEAR(v / (r.value == 0 ? 1 : r.value), r.value == 0 ? 0 : 1, 1e-12) << r.text;
  }
}

TEST(ParseNumber, NineteenSignificantDigitsThenMagnitude) {
  // 2^53 + 1 lies halfway between two doubles and goes to the even one; a
  // digit past the nineteenth cannot push it up, one within them can.
  EXPECT_EQ(parseNumber("9007199254740993.0001"), 9007199254740992.0);
  EXPECT_EQ(parseNumber("9007199254740993.01"), 9007199254740994.0);
  EXPECT_EQ(parseNumber("90071992547409930001E-4"), 9007199254740992.0);
  // Leading zeros after the point are not significant.
  EXPECT_EQ(parseNumber("0.00000090071992547409930001E22"), 9007199254740992.0);
}

TEST(ParseNumber, OnlyOneHundredTwentyEightBytesTakePart) {
  // A long text: leading blanks skipped, then 128 bytes read.
  std::string blanks(200, ' ');
  EXPECT_EQ(parseNumber(blanks + "42"), 42);
  // Blanks inside the number count towards the 128 bytes.
  std::string spaced = "1" + std::string(126, ' ') + "23";  // 129 bytes
  EXPECT_EQ(parseNumber(spaced), 12);                      // "1", 126 blanks, "2"
  std::string shorter = "1" + std::string(120, ' ') + "23";  // 123 bytes: whole
  EXPECT_EQ(parseNumber(shorter), 123);
  // A text of 127 bytes is read whole even with blanks in front.
  std::string s127 = std::string(124, ' ') + "123";
  EXPECT_EQ(parseNumber(s127), 123);
}

// numberValue reads plain digits by itself: the same number and integer as
// parseNumber and toInt16 give, at the edges of its own path and past them.
TEST(NumberValue, SameAsParseNumberAndToInt16) {
  const std::string texts[] = {
      "", "0", "7", "0007", "32767", "32768", "99999", "-1", "+5", " 5", "5 ", "2.5", "3.5", "&H10",
      "\x82\x50\x82\x51",  // １２
      "123456789012345", "1234567890123456", "12345678901234567890", std::string("4\0" "5", 3), "8\x82",
  };
  for (const std::string& text : texts) {
    const NumberValue number = numberValue(text);
    EXPECT_EQ(number.x, parseNumber(text)) << hexBytes(text);
    EXPECT_EQ(number.v, toInt16(parseNumber(text))) << hexBytes(text);
  }
}

TEST(ToInt, RoundsHalfToEven) {
  const struct {
    double x;
    std::int16_t i16;
  } rows[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {100.5, 100}, {0.49999999999999994, 0}, {2.5000000000000004, 3}, {-7.2, -7}, {-7.7, -8},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(toInt16(r.x), r.i16) << r.x;
    EXPECT_EQ(toInt32(r.x), r.i16) << r.x;
  }
}

TEST(ToInt, SaturatesAndNanIsZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x;
    std::int16_t i16;
    std::int32_t i32;
  } rows[] = {
      {32767.0, 32767, 32767},
      {32767.5, 32767, 32768},
      {32768.0, 32767, 32768},
      {-32768.0, -32768, -32768},
      {-32768.5, -32768, -32768},
      {-32769.0, -32768, -32769},
      {2147483647.5, 32767, 2147483647},
      {-2147483648.5, -32768, -2147483647 - 1},
      {1e300, 32767, 2147483647},
      {-1e300, -32768, -2147483647 - 1},
      {inf, 32767, 2147483647},
      {-inf, -32768, -2147483647 - 1},
      {nan, 0, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(toInt16(r.x), r.i16) << r.x;
    EXPECT_EQ(toInt32(r.x), r.i32) << r.x;
  }
}

TEST(Remainder32, SignOfTheDividend) {
  EXPECT_EQ(remainder32(-5, 32767), -5);
  EXPECT_EQ(remainder32(99999, 32767), 1698);
  EXPECT_EQ(remainder32(-99999, 32767), -1698);
  EXPECT_EQ(remainder32(32767, 32767), 0);
  EXPECT_EQ(remainder32(-2147483647 - 1, 7), -2);
}

TEST(Cuts, ByteWise) {
  const std::string s = "A\x83\x41" "B";  // AアB
  EXPECT_EQ(leftBytes(s, 0), "");
  EXPECT_EQ(leftBytes(s, 2), "A\x83");   // the lead byte stays alone
  EXPECT_EQ(leftBytes(s, 99), s);
  EXPECT_EQ(rightBytes(s, 0), "");
  EXPECT_EQ(rightBytes(s, 2), "\x41" "B");  // a lone trail byte at the start
  EXPECT_EQ(rightBytes(s, 99), s);
}

TEST(FixedField, ExactWidth) {
  const std::string name = "\x83\x5e\x83\x43\x83\x80\x83\x66\x83\x58\x83\x7d\x83\x62\x83\x60";  // タイムデスマッチ
  EXPECT_EQ(fixedField(name, 22), name + "      ");
  const std::string long25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  EXPECT_EQ(fixedField(long25, 22), long25.substr(0, 22));
  EXPECT_EQ(fixedField("", 3), "   ");
  EXPECT_EQ(fixedField("abc", 0), "");
  EXPECT_EQ(fixedField("A\x83\x41", 2), "A\x83");  // cut byte-wise
  for (std::size_t w : {0u, 1u, 30u, 40u}) EXPECT_EQ(fixedField(long25, w).size(), w);
}

// A RoomText is the byte-wise cut at its room of what the functions give:
// each append against its function, for texts that end on, across and
// after a double-byte character, in rooms from none to more than a row.
TEST(RoomText, AppendsAreTheFunctionsCutAtTheRoom) {
  const std::string texts[] = {
      "", "7", "ABC", "50%  ", "\x83\x41\x82\x60",  // アＡ
      "A\x82\xa0\x82\xa2",                          // Aあい
      "1\x81", "\xb6\xde", std::string(90, 'Z'), "\x82\xa0" + std::string(85, 'x'),
  };
  for (const std::size_t room : {0u, 1u, 2u, 3u, 5u, 12u, 25u, 80u, 100u}) {
    const std::size_t cut = std::min<std::size_t>(room, RoomText::capacity);
    for (const std::string& text : texts) {
      SCOPED_TRACE(hexBytes(text) + " in " + std::to_string(room));
      RoomText plain(room);
      plain.append(text);
      EXPECT_EQ(plain, leftBytes(text, cut));
      plain.blankCutCharacter();
      EXPECT_EQ(plain, fitCells(text, cut));
      RoomText wide(room);
      wide.appendFullWidth(text);
      EXPECT_EQ(wide, leftBytes(fullWidth(text), cut));
      RoomText fitted(room);
      fitted.append("-");
      fitted.appendFitted(text, 4);
      EXPECT_EQ(fitted, leftBytes("-" + fitCells(text, 4), cut));
      RoomText filled(room);
      filled.append(text);
      filled.fillTo(22);
      EXPECT_EQ(filled, leftBytes(fixedField(text, std::max<std::size_t>(text.size(), 22)), cut));
    }
    for (const std::int32_t n : {0, 7, -5, 32767, -2147483647 - 1}) {
      RoomText digits(room);
      digits.appendDecimal(n);
      EXPECT_EQ(digits, leftBytes(trimmedDecimal(n), cut)) << n;
      RoomText wide(room);
      wide.appendFullWidthDecimal(n);
      EXPECT_EQ(wide, leftBytes(fullWidthDecimal(n), cut)) << n;
    }
  }
}

TEST(Trim, CharacterAware) {
  const struct {
    const char* in;
    const char* left;
    const char* right;
  } rows[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"\x81\x40" "1", "1", "\x81\x40" "1"},                       // 　1
      {"ABC\x81\x40 ", "ABC\x81\x40 ", "ABC"},                     // ABC　 + blank
      {" \x81\x40 A B \x81\x40", "A B \x81\x40", " \x81\x40 A B"},
      // 0x81 0x40 where 0x81 is the trail byte of メ (0x83 0x81): "メ@", no blank.
      {"\x83\x81\x40", "\x83\x81\x40", "\x83\x81\x40"},
      {"X\x83\x81\x40", "X\x83\x81\x40", "X\x83\x81\x40"},
      // A lone lead byte reached by the scan goes.
      {"  \x82", "", ""},
      {"AB\x82", "AB\x82", "AB"},
      {"AB \x82", "AB \x82", "AB"},
      {"\x81", "", ""},
      // Other bytes are not blanks.
      {"\tA\t", "\tA\t", "\tA\t"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(hexBytes(trimLeft(r.in)), hexBytes(r.left)) << hexBytes(r.in);
    EXPECT_EQ(hexBytes(trimRight(r.in)), hexBytes(r.right)) << hexBytes(r.in);
  }
  EXPECT_EQ(trimmedDecimal(5), trimLeft(decimalText(5)));
}

TEST(Characters, CountMidLast) {
  const std::string s = "\x83\x41\x83\x43" "Z";  // アイZ
  EXPECT_EQ(charCount(""), 0);
  EXPECT_EQ(charCount(s), 3);
  EXPECT_EQ(charCount("AB\x82"), 2);  // a lone lead byte is not counted
  EXPECT_EQ(lastChars(s, 1), "Z");
  EXPECT_EQ(lastChars(s, 2), "\x83\x43" "Z");
  EXPECT_EQ(lastChars(s, 5), s);
  EXPECT_EQ(lastChars(s, 0), "");
  EXPECT_EQ(lastChars("", 1), "");

  const struct {
    int start, count;
    const char* out;
  } mids[] = {
      {1, 1, "\x83\x41"},
      {2, 1, "\x83\x43"},
      {2, 5, "\x83\x43" "Z"},
      {1, -1, "\x83\x41\x83\x43" "Z"},
      {3, -1, "Z"},
      {4, 1, ""},
      {9, -1, ""},
      {1, 0, ""},
  };
  for (const auto& m : mids) {
    EXPECT_EQ(hexBytes(midChars(s, m.start, m.count)), hexBytes(m.out)) << m.start << "," << m.count;
  }
}

TEST(Characters, LastCharacterWithBackslashTrail) {
  // ソ is 0x83 0x5C: its trail byte is a backslash but the character is not.
  const std::string dir = "C:\\KX\\\x83\x5c";
  EXPECT_EQ(lastChars(dir, 1), "\x83\x5c");
  EXPECT_NE(lastChars(dir, 1), "\\");
  EXPECT_EQ(lastChars("C:\\KX\\", 1), "\\");
}

TEST(Characters, MidCharsKeepsEveryByteOfTheRest) {
  // Splitting a text into characters and joining them again loses nothing,
  // a lone lead byte at the end included.
  for (const std::string& s : {std::string("A\x83\x41" "B"), std::string("AB\x82"), std::string("\x82")}) {
    std::string joined;
    for (int i = 1; i <= charCount(s); ++i) joined += midChars(s, i, 1);
    joined += midChars(s, charCount(s) + 1);
    EXPECT_EQ(hexBytes(joined), hexBytes(s));
    EXPECT_EQ(midChars(s, 1), s);
  }
}

TEST(Characters, FindOnlyAtCharacterStarts) {
  const struct {
    const char* text;
    const char* part;
    int pos;
  } rows[] = {
      {"", ".", 0},
      {"ABC", ".", 0},
      {"A.B", ".", 2},
      {"\x83\x41.", ".", 2},
      {"\x83\x41\x83\x43", "\x41\x83", 0},  // never begins on a trail byte
      {"\x83\x41" "AA", "A", 2},
      {"AB", "", 1},
      {"", "", 0},  // the empty text has no position 1
      {"\x81", "", 1},  // a lone lead byte is a position
      {"xyz", "yz", 2},
      {"xy", "xyz", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(findChars(r.text, r.part), r.pos) << hexBytes(r.text) << "/" << hexBytes(r.part);
}

TEST(Compare, UnsignedBytes) {
  EXPECT_EQ(compareText("", ""), 0);
  EXPECT_EQ(compareText("A", "A"), 0);
  EXPECT_LT(compareText("A", "B"), 0);
  EXPECT_GT(compareText("B", "A"), 0);
  EXPECT_LT(compareText("A", "AB"), 0);
  EXPECT_GT(compareText("\x83\x41", "Z"), 0);  // 0x83 above 0x5A as unsigned
  EXPECT_LT(compareText("\x7f", "\x80"), 0);
}

}  // namespace
}  // namespace kx73
