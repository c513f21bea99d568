// Text and number conversions over Shift-JIS byte strings.
//
// Byte rules (cuts, fixed fields, comparison) work on the raw string.
// Character rules walk the text from the front: a lead byte and the byte
// after it are one character; a lead byte that ends the text (a lone lead
// byte) is a one-byte remnant that some operations keep and others drop,
// as each says.
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <optional>

namespace kx73 {

namespace {

// Full-width forms of 0x20..0x7E, two bytes each; digits and letters are
// computed, the rest follow the code table.
constexpr std::array<const char*, 95> kAsciiFull = [] {
  std::array<const char*, 95> t{};
  t[' ' - 0x20] = "\x81\x40";   // 　
  t['!' - 0x20] = "\x81\x49";   // ！
  t['"' - 0x20] = "\x81\x68";   // ”
  t['#' - 0x20] = "\x81\x94";   // ＃
  t['$' - 0x20] = "\x81\x90";   // ＄
  t['%' - 0x20] = "\x81\x93";   // ％
  t['&' - 0x20] = "\x81\x95";   // ＆
  t['\'' - 0x20] = "\x81\x66";  // ’
  t['(' - 0x20] = "\x81\x69";   // （
  t[')' - 0x20] = "\x81\x6a";   // ）
  t['*' - 0x20] = "\x81\x96";   // ＊
  t['+' - 0x20] = "\x81\x7b";   // ＋
  t[',' - 0x20] = "\x81\x43";   // ，
  t['-' - 0x20] = "\x81\x7c";   // －
  t['.' - 0x20] = "\x81\x44";   // ．
  t['/' - 0x20] = "\x81\x5e";   // ／
  t[':' - 0x20] = "\x81\x46";   // ：
  t[';' - 0x20] = "\x81\x47";   // ；
  t['<' - 0x20] = "\x81\x83";   // ＜
  t['=' - 0x20] = "\x81\x81";   // ＝
  t['>' - 0x20] = "\x81\x84";   // ＞
  t['?' - 0x20] = "\x81\x48";   // ？
  t['@' - 0x20] = "\x81\x97";   // ＠
  t['[' - 0x20] = "\x81\x6d";   // ［
  t['\\' - 0x20] = "\x81\x8f";  // ￥
  t[']' - 0x20] = "\x81\x6e";   // ］
  t['^' - 0x20] = "\x81\x4f";   // ＾
  t['_' - 0x20] = "\x81\x51";   // ＿
  t['`' - 0x20] = "\x81\x4d";   // ｀
  t['{' - 0x20] = "\x81\x6f";   // ｛
  t['|' - 0x20] = "\x81\x62";   // ｜
  t['}' - 0x20] = "\x81\x70";   // ｝
  t['~' - 0x20] = "\x81\x50";   // ￣
  return t;
}();

// Full-width forms of the half-width katakana block 0xA1..0xDF. Voiced
// marks stay separate marks; small kana stay small.
constexpr std::array<const char*, 63> kKanaFull = {
    "\x81\x42",  // ｡ -> 。
    "\x81\x75",  // ｢ -> 「
    "\x81\x76",  // ｣ -> 」
    "\x81\x41",  // ､ -> 、
    "\x81\x45",  // ･ -> ・
    "\x83\x92",  // ｦ -> ヲ
    "\x83\x40",  // ｧ -> ァ
    "\x83\x42",  // ｨ -> ィ
    "\x83\x44",  // ｩ -> ゥ
    "\x83\x46",  // ｪ -> ェ
    "\x83\x48",  // ｫ -> ォ
    "\x83\x83",  // ｬ -> ャ
    "\x83\x85",  // ｭ -> ュ
    "\x83\x87",  // ｮ -> ョ
    "\x83\x62",  // ｯ -> ッ
    "\x81\x5b",  // ｰ -> ー
    "\x83\x41",  // ｱ -> ア
    "\x83\x43",  // ｲ -> イ
    "\x83\x45",  // ｳ -> ウ
    "\x83\x47",  // ｴ -> エ
    "\x83\x49",  // ｵ -> オ
    "\x83\x4a",  // ｶ -> カ
    "\x83\x4c",  // ｷ -> キ
    "\x83\x4e",  // ｸ -> ク
    "\x83\x50",  // ｹ -> ケ
    "\x83\x52",  // ｺ -> コ
    "\x83\x54",  // ｻ -> サ
    "\x83\x56",  // ｼ -> シ
    "\x83\x58",  // ｽ -> ス
    "\x83\x5a",  // ｾ -> セ
    "\x83\x5c",  // ｿ -> ソ
    "\x83\x5e",  // ﾀ -> タ
    "\x83\x60",  // ﾁ -> チ
    "\x83\x63",  // ﾂ -> ツ
    "\x83\x65",  // ﾃ -> テ
    "\x83\x67",  // ﾄ -> ト
    "\x83\x69",  // ﾅ -> ナ
    "\x83\x6a",  // ﾆ -> ニ
    "\x83\x6b",  // ﾇ -> ヌ
    "\x83\x6c",  // ﾈ -> ネ
    "\x83\x6d",  // ﾉ -> ノ
    "\x83\x6e",  // ﾊ -> ハ
    "\x83\x71",  // ﾋ -> ヒ
    "\x83\x74",  // ﾌ -> フ
    "\x83\x77",  // ﾍ -> ヘ
    "\x83\x7a",  // ﾎ -> ホ
    "\x83\x7d",  // ﾏ -> マ
    "\x83\x7e",  // ﾐ -> ミ
    "\x83\x80",  // ﾑ -> ム
    "\x83\x81",  // ﾒ -> メ
    "\x83\x82",  // ﾓ -> モ
    "\x83\x84",  // ﾔ -> ヤ
    "\x83\x86",  // ﾕ -> ユ
    "\x83\x88",  // ﾖ -> ヨ
    "\x83\x89",  // ﾗ -> ラ
    "\x83\x8a",  // ﾘ -> リ
    "\x83\x8b",  // ﾙ -> ル
    "\x83\x8c",  // ﾚ -> レ
    "\x83\x8d",  // ﾛ -> ロ
    "\x83\x8f",  // ﾜ -> ワ
    "\x83\x93",  // ﾝ -> ン
    "\x81\x4a",  // ﾞ -> ゛
    "\x81\x4b",  // ﾟ -> ゜
};

// The full-width form of each single byte, or the byte itself where it has
// none; made at compile time from the tables above.
struct WideForm {
  char bytes[2];
  std::uint8_t size;
  constexpr std::string_view view() const { return {bytes, size}; }
};
constexpr std::array<WideForm, 256> kWideForms = [] {
  std::array<WideForm, 256> t{};
  for (int b = 0; b < 256; ++b) {
    WideForm& form = t[static_cast<std::size_t>(b)];
    const char* pair = nullptr;
    if (b >= 0x20 && b <= 0x7E) pair = kAsciiFull[static_cast<std::size_t>(b - 0x20)];
    if (b >= 0xA1 && b <= 0xDF) pair = kKanaFull[static_cast<std::size_t>(b - 0xA1)];
    if (b >= '0' && b <= '9') {
      form = {{'\x82', static_cast<char>(0x4F + (b - '0'))}, 2};
    } else if (b >= 'A' && b <= 'Z') {
      form = {{'\x82', static_cast<char>(0x60 + (b - 'A'))}, 2};
    } else if (b >= 'a' && b <= 'z') {
      form = {{'\x82', static_cast<char>(0x81 + (b - 'a'))}, 2};
    } else if (pair != nullptr) {
      form = {{pair[0], pair[1]}, 2};
    } else {
      form = {{static_cast<char>(b), 0}, 1};
    }
  }
  return t;
}();

// Appends fullWidth(text) to a Text or a RoomText.
template <class Out>
void appendFullWidthTo(Out& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (isLeadByte(b)) {
      out.push_back(text[i]);
      if (i + 1 < text.size()) out.push_back(text[++i]);  // a lone lead byte at the end alone
    } else {
      const WideForm& form = kWideForms[b];
      out.push_back(form.bytes[0]);
      if (form.size == 2) out.push_back(form.bytes[1]);
    }
  }
}

// The digits of n, "-" in front when negative.
struct DecimalDigits {
  explicit DecimalDigits(std::int32_t n)
      : size(static_cast<std::size_t>(std::to_chars(bytes, bytes + sizeof bytes, n).ptr - bytes)) {}
  std::string_view view() const { return {bytes, size}; }
  char bytes[12];
  std::size_t size;
};

// The half-width character whose full-width form is lead/trail, or 0.
unsigned char narrowed(unsigned char lead, unsigned char trail) {
  if (lead == 0x82) {
    if (trail >= 0x4F && trail <= 0x58) return static_cast<unsigned char>('0' + trail - 0x4F);
    if (trail >= 0x60 && trail <= 0x79) return static_cast<unsigned char>('A' + trail - 0x60);
    if (trail >= 0x81 && trail <= 0x9A) return static_cast<unsigned char>('a' + trail - 0x81);
    return 0;
  }
  if (lead != 0x81) return 0;
  for (std::size_t i = 0; i < kAsciiFull.size(); ++i) {
    const char* f = kAsciiFull[i];
    if (f != nullptr && static_cast<unsigned char>(f[1]) == trail) {
      return static_cast<unsigned char>(0x20 + i);
    }
  }
  return 0;
}

// Reads a text as the number parser sees it: one narrowed, upper-cased
// byte per character, 0 for a character that has no half-width reading.
class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}

  unsigned char peek() const {
    if (pos_ >= text_.size()) return 0;
    auto b = static_cast<unsigned char>(text_[pos_]);
    if (isLeadByte(b)) {
      if (pos_ + 1 >= text_.size()) return 0;
      b = narrowed(b, static_cast<unsigned char>(text_[pos_ + 1]));
      if (b == 0) return 0;
    }
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
    // A NUL byte cannot be told from "ends here"; it ends the number too.
    return b;
  }

  void next() {
    if (pos_ >= text_.size()) return;
    pos_ += isLeadByte(static_cast<unsigned char>(text_[pos_])) ? 2 : 1;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool isSkippedLeading(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isSkippedInside(unsigned char c) { return isSkippedLeading(c) || c == '\r'; }

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// &H, &O and & followed by octal digits: the unsigned value of every digit.
double parseRadix(NumberReader& in) {
  int base = 8;
  unsigned char c = in.peek();
  if (c == 'H') {
    base = 16;
    in.next();
  } else if (c == 'O') {
    in.next();
  }
  double value = 0;
  for (;;) {
    int d = digitValue(in.peek());
    if (d >= base) break;
    value = value * base + d;
    in.next();
  }
  return value;
}

// Exactly four digits of the base after &J / &K, or -1.
long fourDigits(NumberReader& in, int base) {
  long v = 0;
  for (int i = 0; i < 4; ++i) {
    int d = digitValue(in.peek());
    if (d >= base) return -1;
    v = v * base + d;
    in.next();
  }
  return v;
}

// The Shift-JIS code of a JIS X 0208 row and cell (1..94 each), or 0.
double shiftJisCode(long row, long cell) {
  if (row < 1 || row > 94 || cell < 1 || cell > 94) return 0;
  long lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
  long trail;
  if (row % 2 == 1) {
    trail = cell + (cell <= 63 ? 0x3F : 0x40);
  } else {
    trail = cell + 0x9E;
  }
  return static_cast<double>(lead * 256 + trail);
}

// A decimal number: sign, digits and point, exponent; blanks skipped inside.
double parseDecimal(NumberReader& in) {
  constexpr int kSignificant = 19;
  bool negative = false;
  unsigned char c = in.peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.next();
  }
  char digits[kSignificant];     // the significant digits
  std::size_t count = 0;
  long long scale = 0;           // power of ten the digits are multiplied by
  bool seenPoint = false;
  bool seenDigit = false;
  bool started = negative || c == '+';  // a carriage return is skipped only from here on
  for (;;) {
    c = in.peek();
    if (started ? isSkippedInside(c) : isSkippedLeading(c)) {
      in.next();
    } else if (c >= '0' && c <= '9') {
      seenDigit = started = true;
      if (count == 0 && c == '0') {
        if (seenPoint) --scale;  // a leading zero after the point
      } else if (count < kSignificant) {
        digits[count++] = static_cast<char>(c);
        if (seenPoint) --scale;
      } else if (!seenPoint) {
        ++scale;                 // beyond the precision: magnitude only
      }
      in.next();
    } else if (c == '.' && !seenPoint) {
      seenPoint = started = true;
      in.next();
    } else {
      break;
    }
  }
  if (c == 'E' || c == 'D') {
    in.next();
    bool expNegative = false;
    while (isSkippedInside(in.peek())) in.next();
    c = in.peek();
    if (c == '+' || c == '-') {
      expNegative = c == '-';
      in.next();
    }
    long long exponent = 0;
    for (;;) {
      c = in.peek();
      if (isSkippedInside(c)) {
        in.next();
      } else if (c >= '0' && c <= '9') {
        if (exponent < 1000000) exponent = exponent * 10 + (c - '0');
        in.next();
      } else {
        break;
      }
    }
    scale += expNegative ? -exponent : exponent;
  }
  if (!seenDigit || count == 0) return 0.0;

  // Beyond the range of a double: the largest finite value, or zero.
  const long long magnitude = scale + static_cast<long long>(count);
  double value;
  if (scale >= 0 && magnitude <= 15) {
    // A whole number of at most 15 digits is exact in a double: no
    // conversion needed (most of page 1's values are such numbers).
    long long whole = 0;
    for (std::size_t i = 0; i < count; ++i) whole = whole * 10 + (digits[i] - '0');
    for (long long k = 0; k < scale; ++k) whole *= 10;
    value = static_cast<double>(whole);
  } else if (magnitude > 400) {
    value = std::numeric_limits<double>::max();
  } else if (magnitude < -400) {
    value = 0.0;
  } else {
    // Digits and an exponent, no decimal point: the locale has no say, and
    // strtod rounds correctly. (std::from_chars for a double would pull the
    // maths library in for its rounding-mode calls.)
    char number[kSignificant + 24];  // the digits, "e", the scale, NUL
    char* last = std::copy_n(digits, count, number);
    *last++ = 'e';
    last = std::to_chars(last, number + sizeof number - 1, scale).ptr;
    *last = '\0';
    errno = 0;
    char* end = nullptr;
    value = std::strtod(number, &end);
    if (end != last) {
      value = 0.0;
    } else if (errno == ERANGE) {
      value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (std::isinf(value)) {
      value = std::numeric_limits<double>::max();
    }
  }
  if (value == 0.0) return 0.0;
  return negative ? -value : value;
}

// Nearest integer, ties to even, clamped to [lo, hi]; NaN gives 0.
double roundClamped(double x, double lo, double hi) {
  if (std::isnan(x)) return 0;
  if (x >= hi) return hi;
  if (x <= lo) return lo;
  // Between two 32-bit bounds x has an integer floor: rounded in integers,
  // with no call into the maths library.
  long long f = static_cast<long long>(x);
  if (static_cast<double>(f) > x) --f;
  double d = x - static_cast<double>(f);
  if (d > 0.5 || (d == 0.5 && f % 2 != 0)) ++f;
  return static_cast<double>(f);
}

}  // namespace

namespace {

// The bytes of the longest start of text made of whole characters, for a
// text no longer than the room.
inline std::size_t wholeCharacterBytes(std::string_view text) {
  // A last byte that is no lead byte ends a character, whether it is one
  // or the trail of a pair: only a lead byte at the end needs the walk.
  if (text.empty() || !isLeadByte(static_cast<unsigned char>(text.back()))) return text.size();
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + (isLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > text.size()) break;
    end = next;
  }
  return end;
}

}  // namespace

std::string_view fittingPrefix(std::string_view text, std::size_t cells) {
  const std::string_view cut = text.substr(0, std::min(text.size(), cells));
  return cut.substr(0, wholeCharacterBytes(cut));
}

// The cut bytes, with the one byte that is no whole character (if any) blanked.
Text fitCells(std::string_view text, std::size_t cells) {
  Text shown(text.substr(0, std::min(text.size(), cells)));
  const std::size_t whole = wholeCharacterBytes(shown);
  if (whole < shown.size()) shown[whole] = ' ';
  return shown;
}

void RoomText::appendFullWidth(std::string_view text) { appendFullWidthTo(*this, text); }

void RoomText::appendDecimal(std::int32_t n) { append(DecimalDigits(n).view()); }

void RoomText::appendFullWidthDecimal(std::int32_t n) { appendFullWidth(DecimalDigits(n).view()); }

void RoomText::appendFitted(std::string_view text, std::size_t cells) {
  const std::string_view cut = text.substr(0, std::min(text.size(), cells));
  const std::size_t whole = wholeCharacterBytes(cut);
  append(cut.substr(0, whole));
  if (whole < cut.size()) append(" ");
}

void RoomText::fillTo(std::size_t size) {
  while (size_ < size && size_ < room_) bytes_[size_++] = ' ';
}

void RoomText::blankLoneLeadByte() {
  const std::size_t whole = wholeCharacterBytes(view());
  if (whole < size_) bytes_[whole] = ' ';
}

Text decimalText(std::int32_t n) {
  Text digits = std::to_string(n < 0 ? -static_cast<std::int64_t>(n) : n);
  return (n < 0 ? "-" : " ") + digits;
}

Text trimmedDecimal(std::int32_t n) { return Text(DecimalDigits(n).view()); }

Text fullWidth(std::string_view text) {
  Text out;
  out.reserve(text.size() * 2);
  appendFullWidthTo(out, text);
  return out;
}

Text fullWidthDecimal(std::int32_t n) { return fullWidth(trimmedDecimal(n)); }

namespace {

// A text of plain digits, up to 15 of them (so that the number is exact in
// a double), as its number; nullopt for any other text.
std::optional<long long> plainWhole(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  long long whole = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    whole = whole * 10 + (c - '0');
  }
  return whole;
}

}  // namespace

double parseNumber(std::string_view text) {
  constexpr std::size_t kLimit = 128;
  if (text.size() >= kLimit) {
    std::size_t skip = 0;
    while (skip < text.size() && isSkippedLeading(static_cast<unsigned char>(text[skip]))) ++skip;
    text = text.substr(skip, kLimit);
  }
  // Plain digits, most of a file's numbers, exact in a double as the rules
  // below would give them.
  if (const std::optional<long long> whole = plainWhole(text)) return static_cast<double>(*whole);
  NumberReader in(text);
  while (isSkippedLeading(in.peek())) in.next();
  if (in.peek() != '&') return parseDecimal(in);
  in.next();
  unsigned char c = in.peek();
  if (c == 'J' || c == 'K') {
    // Character codes: &J and a JIS code, &K and a row-cell number.
    in.next();
    long v = fourDigits(in, c == 'J' ? 16 : 10);
    if (v < 0) return 0;
    if (c == 'J') return shiftJisCode((v >> 8) - 0x20, (v & 0xFF) - 0x20);
    return shiftJisCode(v / 100, v % 100);
  }
  return parseRadix(in);
}

NumberValue numberValue(std::string_view text) {
  // Plain digits: toInt16 would only saturate them.
  if (const std::optional<long long> whole = plainWhole(text))
    return {static_cast<double>(*whole), static_cast<std::int16_t>(std::min(*whole, 32767LL))};
  const double x = parseNumber(text);
  return {x, toInt16(x)};
}

std::int16_t toInt16(double x) {
  return static_cast<std::int16_t>(roundClamped(x, -32768.0, 32767.0));
}

std::int32_t toInt32(double x) {
  return static_cast<std::int32_t>(roundClamped(x, -2147483648.0, 2147483647.0));
}

std::int32_t remainder32(std::int32_t a, std::int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

Text leftBytes(std::string_view text, std::size_t n) { return Text(text.substr(0, n)); }

Text rightBytes(std::string_view text, std::size_t n) {
  if (n >= text.size()) return Text(text);
  return Text(text.substr(text.size() - n));
}

Text fixedField(std::string_view text, std::size_t w) {
  Text out(text.substr(0, w));
  out.resize(w, ' ');
  return out;
}

Text trimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == ' ') {
      ++i;
    } else if (isLeadByte(b) && i + 1 == text.size()) {
      ++i;  // a lone lead byte goes too
    } else if (b == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40) {
      i += 2;
    } else {
      break;
    }
  }
  return Text(text.substr(i));
}

Text trimRight(std::string_view text) {
  std::size_t keep = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (isLeadByte(b)) {
      if (i + 1 == text.size()) break;  // a lone lead byte is dropped
      if (!(b == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40)) keep = i + 2;
      i += 2;
    } else {
      if (b != ' ') keep = i + 1;
      ++i;
    }
  }
  return Text(text.substr(0, keep));
}

int charCount(std::string_view text) {
  int count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 == text.size()) break;
      i += 2;
    } else {
      ++i;
    }
    ++count;
  }
  return count;
}

namespace {

// Byte offset after skipping n characters from offset i (a lone lead byte
// counts as one step, so the walk never runs past the end).
std::size_t skipChars(std::string_view text, std::size_t i, long n) {
  while (n > 0 && i < text.size()) {
    i += isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    --n;
  }
  return i < text.size() ? i : text.size();
}

}  // namespace

Text midChars(std::string_view text, int start, int count) {
  std::size_t from = skipChars(text, 0, start > 1 ? start - 1 : 0);
  if (count < 0) return Text(text.substr(from));
  std::size_t to = skipChars(text, from, count);
  return Text(text.substr(from, to - from));
}

Text lastChars(std::string_view text, int n) {
  if (n <= 0) return Text();
  int start = charCount(text) - n + 1;
  return midChars(text, start > 1 ? start : 1);
}

int findChars(std::string_view text, std::string_view part) {
  int position = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, part.size()) == part) return position;
    i += isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    ++position;
  }
  return 0;
}

int compareText(std::string_view a, std::string_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace kx73
