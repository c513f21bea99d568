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

// An unquoted text without its leading tabs and trailing blanks.
Text trimmedCopy(std::string_view value) {
  value.remove_prefix(std::min(value.find_first_not_of('\t'), value.size()));
  return trimRight(value);
}

}  // namespace kx73::itemReading
