/*
 * Gives the fixed-width tables their memory, copying and clearing, and sizes the whole store from
 * a file's counts. A table owns no memory until store() receives its first text; then the flags
 * and the character buffer are made together. A field's bytes count only while its flag is 1, so
 * copying skips unflagged fields and clear() resets the flags alone.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace kx73 {

FixedFieldTable::FixedFieldTable(int count, std::size_t width) : count_(count), width_(width) {
  if (width_ > sharedBlanks.size()) wideBlank_.assign(width_, ' ');
}

FixedFieldTable::FixedFieldTable(const FixedFieldTable& other)
    : count_(other.count_), width_(other.width_), wideBlank_(other.wideBlank_) {
  if (!other.fields_) return;
  const auto flags = static_cast<std::size_t>(count_) + 1;
  held_ = std::make_unique_for_overwrite<unsigned char[]>(flags);
  std::copy_n(other.held_.get(), flags, held_.get());
  // Fields run from 0 to count, so count 3 and width 5 take 15 + 5 = 20 bytes.
  fields_ = std::make_unique_for_overwrite<char[]>(offset(count_) + width_);
  // An unflagged field's bytes may never have been written, so they are not read.
  for (int k = 0; k <= count_; ++k)
    if (held_[static_cast<std::size_t>(k)])
      Text::traits_type::copy(fields_.get() + offset(k), other.fields_.get() + offset(k), width_);
}

FixedFieldTable& FixedFieldTable::operator=(const FixedFieldTable& other) {
  // The copy is complete before it is moved in, so a failed allocation leaves this table as it
  // was.
  if (this != &other) *this = FixedFieldTable(other);
  return *this;
}

void FixedFieldTable::outOfRange(int k) {
  throw std::out_of_range("FixedFieldTable: no field " + std::to_string(k));
}

// The text (at most width bytes) into field k, blanks after it; in place,
// since the text may be a view into this table.
void FixedFieldTable::store(int k, std::string_view text) {
  if (!fields_) {
    held_ = std::make_unique<unsigned char[]>(static_cast<std::size_t>(count_) + 1);
    fields_ = std::make_unique_for_overwrite<char[]>(offset(count_) + width_);
  }
  if (text.size() > width_) text = text.substr(0, width_);
  char* field = fields_.get() + offset(k);
  // The text may overlap the field, so its bytes are moved before any blank is written.
  Text::traits_type::move(field, text.data(), text.size());
  Text::traits_type::assign(field + text.size(), width_ - text.size(), ' ');
  held_[static_cast<std::size_t>(k)] = 1;
}

void FixedFieldTable::clear() {
  if (held_) std::fill_n(held_.get(), static_cast<std::size_t>(count_) + 1, 0);
}

// Freshly made fields are blank already.
SettingsStore::SettingsStore(std::int16_t mainItemCount, std::int16_t envEntryCount)
    : MainItems(static_cast<std::size_t>(mainItemCount) + 1),
      EnvEntries(static_cast<std::size_t>(envEntryCount) + 1),
      mainCount(mainItemCount),
      envCount(envEntryCount) {}

void SettingsStore::create(std::int16_t mainItemCount, std::int16_t envEntryCount) {
  mainCount = mainItemCount;
  envCount = envEntryCount;
  MainItems.assign(static_cast<std::size_t>(mainCount) + 1, Text{});
  EnvEntries.assign(static_cast<std::size_t>(envCount) + 1, Text{});
  ComMessageFields.clear();
  PilotMessageFields.clear();
}

}  // namespace kx73
