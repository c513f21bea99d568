// The rare paths of reading an item: values that lose bytes.
#include "settings/file_layout.h"

#include <cstring>

namespace kx73::itemReading {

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

}  // namespace kx73::itemReading
