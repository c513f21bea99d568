// Text and number conversions. Every text is a Shift-JIS (CP932) byte string;
// some operations count bytes (screen cells, field widths), others whole
// characters (a lead byte and its trail byte are one character).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx73 {

using Text = std::string;

// 0x81..0x9F and 0xE0..0xFC start a double-byte character. (Inline, from a
// table made at compile time: asked for every byte a page prints and the
// reader reads.)
inline constexpr std::array<bool, 256> leadBytes = [] {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return table;
}();
inline bool isLeadByte(unsigned char byte) { return leadBytes[byte]; }
// 0x40..0xFC but 0x7F end one: with a lead byte in front they make a
// character; any other byte after a lead byte makes none.
inline bool isTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// A sign position (blank or "-") followed by the digits: 7 -> " 7", -5 -> "-5".
Text decimalText(std::int32_t n);
// The digits alone, "-" in front when negative: 7 -> "7".
Text trimmedDecimal(std::int32_t n);
// Every half-width character replaced by its full-width form.
Text fullWidth(std::string_view text);
// fullWidth(trimmedDecimal(n)).
Text fullWidthDecimal(std::int32_t n);

// The numeric value of a text; never fails, 0 when nothing is numeric.
// Always finite: a decimal number beyond the range of a double gives the
// largest finite double of its sign, one too small for it gives 0. A radix
// form (&H, &O, &) is read as the unsigned value of all its digits, so
// &HFFFF is 65535 (toInt16 then saturates it to 32767).
double parseNumber(std::string_view text);
// Nearest integer, ties to even; saturate outside their range (NaN gives 0).
std::int16_t toInt16(double x);
std::int32_t toInt32(double x);
// A text's number and its 16-bit integer, parseNumber(text) and toInt16
// of it, read once: plain digits, most of a file's numbers, at once.
struct NumberValue {
  double x;
  std::int16_t v;
};
NumberValue numberValue(std::string_view text);
// a - b * trunc(a / b), for b > 0: the sign of a.
std::int32_t remainder32(std::int32_t a, std::int32_t b);

// Byte-wise cuts: a double-byte character on the cut is split.
Text leftBytes(std::string_view text, std::size_t n);
Text rightBytes(std::string_view text, std::size_t n);
// Exactly w bytes: cut byte-wise or filled with blanks on the right.
Text fixedField(std::string_view text, std::size_t w);

// The longest start of text made of whole characters that fits in `cells`
// bytes (a lone lead byte at the end is no whole character).
std::string_view fittingPrefix(std::string_view text, std::size_t cells);
// What `cells` cells show of a text: fittingPrefix, and a blank where the
// cut split a double-byte character (or left a lone lead byte).
Text fitCells(std::string_view text, std::size_t cells);

// A text of at most one screen row's bytes, built in place: whatever is put
// behind its room is dropped, as a byte-wise cut at the room would drop it.
// Every room on the screen is known, so a text made to be shown there needs
// no heap. The appends give the bytes of the functions above.
class RoomText {
 public:
  static constexpr std::size_t capacity = 80;

  // room: at most capacity bytes.
  explicit RoomText(std::size_t room = capacity) : room_(room < capacity ? room : capacity) {}

  void append(std::string_view text) {
    const std::size_t n = text.size() < room_ - size_ ? text.size() : room_ - size_;
    text.copy(bytes_.data() + size_, n);
    size_ += n;
  }
  void push_back(char byte) {
    if (size_ < room_) bytes_[size_++] = byte;
  }
  // fullWidth(text).
  void appendFullWidth(std::string_view text);
  // trimmedDecimal(n), fullWidthDecimal(n).
  void appendDecimal(std::int32_t n);
  void appendFullWidthDecimal(std::int32_t n);
  // fitCells(text, cells).
  void appendFitted(std::string_view text, std::size_t cells);
  // Blanks on the right up to `size` bytes, as fixedField fills.
  void fillTo(std::size_t size);
  // What the room's cells show: a blank for the last byte when the cut at
  // the room split a double-byte character (fitCells at the room). Only a
  // lead byte at the end can be such a byte.
  void blankCutCharacter() {
    if (size_ != 0 && isLeadByte(static_cast<unsigned char>(bytes_[size_ - 1]))) blankLoneLeadByte();
  }

  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.data(), size_}; }
  operator std::string_view() const { return view(); }
  friend bool operator==(const RoomText& a, std::string_view b) { return a.view() == b; }

 private:
  void blankLoneLeadByte();

  std::array<char, capacity> bytes_;  // only the first size_ are set
  std::size_t size_ = 0;
  std::size_t room_;
};

// Drop leading / trailing half-width and full-width blanks, judged by
// characters; a lone lead byte reached by the scan goes too.
Text trimLeft(std::string_view text);
Text trimRight(std::string_view text);

// Characters; a lone lead byte at the end is not counted.
int charCount(std::string_view text);
// count characters from character start (1-based); a negative count means
// all the rest. A lone lead byte at the end belongs to the rest, so no byte
// is lost when a text is cut into pieces and joined again.
Text midChars(std::string_view text, int start, int count = -1);
// The last n characters (n <= 0: the empty text).
Text lastChars(std::string_view text, int n);
// 1-based character position of the first occurrence, 0 when absent; a
// match begins only where a character begins. An empty part is found at 1
// in any text that has a character; the empty text has no position at all,
// so nothing, not even the empty part, is found in it (0).
int findChars(std::string_view text, std::string_view part);
// Unsigned byte comparison; <0, 0, >0.
int compareText(std::string_view a, std::string_view b);

}  // namespace kx73
