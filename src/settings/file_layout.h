// The settings file's items: their order, the counts that size each run of
// them, the end-of-file byte, and how one item is read. The reader, the
// writer, --check and the fuzz checks all take the file's shape from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "catalogue/main_items.h"
#include "catalogue/table_pages.h"
#include "platform/text.h"

namespace kx73 {

// A byte 0x1A ends the data: nothing after it is read.
inline constexpr char endOfFileByte = '\x1a';

// The bytes the reader looks at: those before the first end-of-file byte.
inline std::string_view fileData(std::string_view bytes) { return bytes.substr(0, bytes.find(endOfFileByte)); }

// What an item of the reading order holds.
enum class ItemRole { Header, Count, MainNumber, MainText, Env, Com, Pilot };

// The four counts of the first line, in the file's order.
enum class FileCount { Main, Env, Com, Pilot };
inline constexpr int fileCountItems = 4;

// The values of a count the tables, the pages and the writer can take.
struct CountRange {
  int low;
  int high;
};
constexpr CountRange countRange(FileCount count) {
  switch (count) {
    case FileCount::Main: return {mainItemsInFile, 32767};
    case FileCount::Env: return {envEntriesOnPage, 32767};
    case FileCount::Com: return {0, comFieldCount};
    case FileCount::Pilot: return {0, pilotFieldCount};
  }
  return {0, 0};
}

// Where each run of items stands in the reading order (0-based item
// numbers): the header, the four counts, the page-1 settings (36 whatever
// mainCount says), then as many page-2 entries, COM fields and pilot fields
// as the counts say.
struct ItemLayout {
  int envCount = envEntriesOnPage;
  int comCount = comFieldCount;
  int pilotCount = pilotFieldCount;

  static constexpr int headerItem = 0;
  static constexpr int firstCount = 1;
  static constexpr int firstMain = firstCount + fileCountItems;
  static constexpr int firstEnv = firstMain + mainItemsInFile;
  constexpr int firstCom() const { return firstEnv + envCount; }
  constexpr int firstPilot() const { return firstCom() + comCount; }
  constexpr int total() const { return firstPilot() + pilotCount; }

  // The item that holds a count, and the page-1 setting (1..36) an item holds.
  static constexpr int countItem(FileCount count) { return firstCount + static_cast<int>(count); }
  static constexpr int mainSetting(int item) { return item - firstMain + 1; }

  constexpr ItemRole roleOf(int item) const {
    if (item == headerItem) return ItemRole::Header;
    if (item < firstMain) return ItemRole::Count;
    if (item < firstEnv) return mainItemRow(mainSetting(item))->quoted ? ItemRole::MainText : ItemRole::MainNumber;
    if (item < firstCom()) return ItemRole::Env;
    if (item < firstPilot()) return ItemRole::Com;
    return ItemRole::Pilot;
  }

  // What a save writes for a store with envCount entries: at least the
  // page's 38 entries, and every fixed field.
  static constexpr ItemLayout written(int envCount) {
    return {envCount > envEntriesOnPage ? envCount : envEntriesOnPage, comFieldCount, pilotFieldCount};
  }
};

// The lines a save writes, whatever the store: the counts' line, the page-1
// lines, the page-2 lines (the last of them takes every entry past the
// page's), one line per message set.
inline constexpr int writtenLineCount = 1 + static_cast<int>(mainItemFileLineEnds.size()) +
                                        static_cast<int>(envEntryFileLineEnds.size()) + 1 +
                                        comFieldCount / comFieldsPerSet + pilotFieldCount / pilotFieldsPerSet;

// Where one item stands in a file's bytes, for reports that name its line:
// from its first byte (a quoted text's opening quote) to the byte after its
// value (the closing quote, when there is one).
struct ItemSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool quoted = false;
  bool closed = false;  // a quoted text whose closing quote was found
};

// An integer item ends at a blank too; a text item only at a separator.
enum class ItemForm { Text, Integer };

struct FileItem {
  ItemSpan span;
  // The value as the reader keeps it: a quoted text without its quotes, an
  // unquoted one without leading tabs and trailing blanks, an integer's
  // text; NULs dropped. A view into the data, or into the scratch buffer
  // when bytes had to be dropped.
  std::string_view value;
  std::size_t next = 0;  // where the next item's blanks begin
};

namespace itemReading {
// The rare paths, out of line: bytes dropped from a value.
std::string_view withoutNuls(std::string_view bytes, Text& scratch);
Text trimmedCopy(std::string_view value);

inline std::size_t skipBlanks(std::string_view data, std::size_t pos) {
  while (pos < data.size() && data[pos] == ' ') ++pos;
  return pos;
}

// Where the first `c` at or after `from` stands; data.size() when none.
inline std::size_t findByte(std::string_view data, std::size_t from, char c) {
  const void* hit = std::memchr(data.data() + from, c, data.size() - from);
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - data.data()) : data.size();
}

// The bytes without their NULs, when there may be any.
inline std::string_view kept(std::string_view bytes, bool mayHoldNul, Text& scratch) {
  return mayHoldNul && !bytes.empty() && std::memchr(bytes.data(), '\0', bytes.size()) != nullptr
             ? withoutNuls(bytes, scratch)
             : bytes;
}

// An unquoted text without its leading tabs and trailing blanks. Only a
// first tab, or a last byte that may be (part of) a blank or a lone lead
// byte, can be trimmed, so the usual text is taken as it stands.
inline std::string_view trimmedText(std::string_view value, Text& scratch) {
  if (value.empty()) return value;
  const auto last = static_cast<unsigned char>(value.back());
  if (value.front() != '\t' && last != ' ' && last != 0x40 && !isLeadByte(last)) return value;
  scratch = trimmedCopy(value);
  return scratch;
}

// Past one comma, or a CR with the LF after it, when one comes next. A lone
// LF is a line end too: files that passed through a Unix tool would
// otherwise run every line into the next one's first item.
inline std::size_t pastSeparator(std::string_view data, std::size_t pos) {
  if (pos >= data.size()) return pos;
  if (data[pos] == ',' || data[pos] == '\n') return pos + 1;
  if (data[pos] == '\r') return pos + 1 < data.size() && data[pos + 1] == '\n' ? pos + 2 : pos + 1;
  return pos;
}
}  // namespace itemReading

// Reads the item whose blanks begin at `at` in `data` (the bytes before the
// end-of-file byte). Nothing when only blanks are left: the file has no
// more items. The work per byte is finding the end of the item (a quote
// by memchr, or a separator) and, when the data may hold any
// (`mayHoldNul`), its NULs; the value is a view into the file, and a copy
// only when bytes must be dropped from it. Inline: it runs once per item
// of every load.
inline std::optional<FileItem> readItem(std::string_view data, std::size_t at, ItemForm form, Text& scratch,
                                        bool mayHoldNul = true) {
  using namespace itemReading;
  std::size_t pos = skipBlanks(data, at);
  if (pos >= data.size()) return std::nullopt;
  FileItem item;

  if (form == ItemForm::Text && data[pos] == '"') {
    // Everything up to the closing quote, line ends and commas included;
    // most texts of a file are empty.
    const std::size_t open = pos;
    const std::size_t close =
        open + 1 < data.size() && data[open + 1] == '"' ? open + 1 : findByte(data, open + 1, '"');
    item.span = {open, close, true, close < data.size()};
    item.value = kept(data.substr(open + 1, close - open - 1), mayHoldNul, scratch);
    item.next = close < data.size() ? pastSeparator(data, skipBlanks(data, close + 1)) : close;
    return item;
  }

  // An integer's blanks and tabs before it are no part of it.
  const bool integer = form == ItemForm::Integer;
  if (integer)
    while (pos < data.size() && (data[pos] == '\t' || data[pos] == ' ')) ++pos;
  // Up to the next comma, CR or LF (or, for an integer, blank).
  std::size_t end = pos;
  while (end < data.size()) {
    const char c = data[end];
    if (c == ',' || c == '\r' || c == '\n' || (integer && c == ' ')) break;
    ++end;
  }
  item.span = {pos, end, false, false};
  const std::string_view value = kept(data.substr(pos, end - pos), mayHoldNul, scratch);
  item.value = integer ? value : trimmedText(value, scratch);
  item.next = pastSeparator(data, integer ? skipBlanks(data, end) : end);
  return item;
}

// The integer an integer item's value is taken as. Up to four plain digits,
// as the counts are written, are that number whatever the rules; anything
// else goes by them.
inline std::int16_t itemInteger(std::string_view value) {
  if (!value.empty() && value.size() <= 4) {
    int n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return toInt16(parseNumber(value));
      n = n * 10 + (c - '0');
    }
    return static_cast<std::int16_t>(n);
  }
  return toInt16(parseNumber(value));
}

}  // namespace kx73
