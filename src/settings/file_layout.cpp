// One item of the settings file. The work per byte is finding the end of
// the item (a quote, or a separator) and its NULs; the value is a view into
// the file, and a copy only when bytes must be dropped from it.
#include "settings/file_layout.h"

#include <cstring>

namespace kx73 {
namespace {

std::size_t skipBlanks(std::string_view data, std::size_t pos) {
  while (pos < data.size() && data[pos] == ' ') ++pos;
  return pos;
}

// Past one comma, or a CR with the LF after it, when one comes next. A lone
// LF is a line end too: files that passed through a Unix tool would
// otherwise run every line into the next one's first item.
std::size_t pastSeparator(std::string_view data, std::size_t pos) {
  if (pos >= data.size()) return pos;
  if (data[pos] == ',' || data[pos] == '\n') return pos + 1;
  if (data[pos] == '\r') return pos + 1 < data.size() && data[pos + 1] == '\n' ? pos + 2 : pos + 1;
  return pos;
}

// The bytes without NULs; a copy only when there are any.
std::string_view withoutNuls(std::string_view bytes, Text& scratch) {
  if (bytes.empty() || std::memchr(bytes.data(), '\0', bytes.size()) == nullptr) return bytes;
  scratch.clear();
  for (char c : bytes)
    if (c != '\0') scratch += c;
  return scratch;
}

// An unquoted text without its leading tabs and trailing blanks. Only a
// last byte that may be (part of) a blank or a lone lead byte can be
// trimmed, so the usual text is taken as it stands.
std::string_view trimmedText(std::string_view value, Text& scratch) {
  value.remove_prefix(std::min(value.find_first_not_of('\t'), value.size()));
  if (value.empty()) return value;
  const auto last = static_cast<unsigned char>(value.back());
  if (last != ' ' && last != 0x40 && !isLeadByte(last)) return value;
  Text trimmed = trimRight(value);
  if (trimmed.size() == value.size()) return value;
  scratch = std::move(trimmed);
  return scratch;
}

}  // namespace

std::optional<FileItem> readItem(std::string_view data, std::size_t at, ItemForm form, Text& scratch) {
  std::size_t pos = skipBlanks(data, at);
  if (pos >= data.size()) return std::nullopt;
  FileItem item;

  if (form == ItemForm::Text && data[pos] == '"') {
    // Everything up to the closing quote, line ends and commas included.
    const std::size_t open = pos;
    const void* quote = std::memchr(data.data() + open + 1, '"', data.size() - open - 1);
    const std::size_t close = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - data.data())
                                    : data.size();
    item.span = {open, close, true, close < data.size()};
    item.value = withoutNuls(data.substr(open + 1, close - open - 1), scratch);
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
  const std::string_view value = withoutNuls(data.substr(pos, end - pos), scratch);
  item.value = integer ? value : trimmedText(value, scratch);
  item.next = pastSeparator(data, integer ? skipBlanks(data, end) : end);
  return item;
}

}  // namespace kx73
