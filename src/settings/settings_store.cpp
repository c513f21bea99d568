#include "settings/settings_store.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace kx73 {

FixedFieldTable::FixedFieldTable(int count, std::size_t width)
    : count_(count), width_(width), blank_(width, ' ') {}

// Where field k starts; an index off the table throws, as vector::at would.
std::size_t FixedFieldTable::offset(int k) const {
  if (k < 0 || k > count_) throw std::out_of_range("FixedFieldTable: no field " + std::to_string(k));
  return static_cast<std::size_t>(k) * width_;
}

std::string_view FixedFieldTable::operator()(int k) const {
  const std::size_t at = offset(k);
  if (at >= fields_.size()) return blank_;
  return std::string_view(fields_).substr(at, width_);
}

// In place; the text may be a view into this table. The buffer reaches only
// as far as the last field given a non-blank text: a file of mostly empty
// fields (the usual case) neither blank-fills nor touches the rest. Room for
// every field is taken the first time it must grow, so that a load does not
// move it again field by field.
void FixedFieldTable::store(int k, std::string_view text) {
  const std::size_t at = offset(k);
  if (text.size() > width_) text = text.substr(0, width_);
  if (at >= fields_.size()) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return;
    if (at + width_ > fields_.capacity()) {
      // Growing moves the buffer the text may be a view into.
      const std::less<const char*> before;
      if (!before(text.data(), fields_.data()) && before(text.data(), fields_.data() + fields_.size())) {
        const Text kept(text);
        grow(at);
        write(at, kept);
        return;
      }
    }
    grow(at);
  }
  write(at, text);
}

void FixedFieldTable::grow(std::size_t at) {
  fields_.reserve(offset(count_) + width_);
  fields_.resize(at + width_, ' ');
}

void FixedFieldTable::write(std::size_t at, std::string_view text) {
  char* field = fields_.data() + at;
  Text::traits_type::move(field, text.data(), text.size());
  Text::traits_type::assign(field + text.size(), width_ - text.size(), ' ');
}

void FixedFieldTable::clear() { fields_.clear(); }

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
