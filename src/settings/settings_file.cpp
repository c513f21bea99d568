// The settings file. The reader takes a stream of items separated by commas
// and line ends alike, where line boundaries mean nothing; the writer lays
// the store out as 275 lines, one page-1 group, page-2 group or message set
// per line, every line ending in CR LF.
#include "settings/settings_file.h"

#include <algorithm>

#include "catalogue/main_items.h"
#include "catalogue/table_pages.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kx73 {
namespace {

constexpr char endOfFile = '\x1a';

// Reads items one at a time from the bytes before the first end-of-file byte.
// An item's text is handed to `use` as a view into the bytes, or into a
// scratch buffer when bytes had to be dropped: no copy for the message
// fields, which take it straight into their table, and no view that could
// outlive the next item. `Noting` readers also note where each item stood
// (for --check and the load-fault line); the editor's own load does not
// pay for it.
template <bool Noting>
class ItemReader {
 public:
  ItemReader(std::string_view bytes, std::vector<ItemSpan>* spans)
      : data_(bytes.substr(0, bytes.find(endOfFile))), spans_(spans) {}

  // A text item, quoted or not.
  template <class Use>
  void text(Use&& use) {
    beginItem();
    const std::size_t begin = pos_;
    const bool isQuoted = data_[pos_] == '"';
    use(isQuoted ? quoted() : unquotedText());
    note(begin, isQuoted);
  }
  Text text() {
    Text value;
    text([&](std::string_view read) { value = read; });
    return value;
  }

  // An integer item: like an unquoted text, but a blank ends it too.
  std::int16_t integer() {
    beginItem();
    while (pos_ < data_.size() && (data_[pos_] == '\t' || data_[pos_] == ' ')) ++pos_;
    const std::size_t begin = pos_;
    const std::int16_t value = toInt16(parseNumber(unquoted(true)));
    note(begin, false);
    return value;
  }

 private:
  // An unquoted text item without its leading tabs and trailing blanks.
  std::string_view unquotedText() {
    std::string_view value = unquoted(false);
    value.remove_prefix(std::min(value.find_first_not_of('\t'), value.size()));
    Text trimmed = trimRight(value);
    if (trimmed.size() == value.size()) return value;
    scratch_ = std::move(trimmed);
    return scratch_;
  }

  // Where the item just read stands, when the caller asked.
  void note([[maybe_unused]] std::size_t begin, [[maybe_unused]] bool isQuoted) {
    if constexpr (Noting) spans_->push_back({begin, valueEnd_, isQuoted, isQuoted && valueEnd_ < data_.size()});
  }

  // Skips the blanks before an item; there must be an item after them.
  void beginItem() {
    skipBlanks();
    if (pos_ >= data_.size()) fail(fatalText::noMoreData);
  }

  void skipBlanks() {
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
  }

  // Consumes one comma, or a CR with the LF after it, when one comes next.
  // A lone LF is a line end too: files that passed through a Unix tool
  // would otherwise run every line into the next one's first item.
  void consumeSeparator() {
    if (pos_ >= data_.size()) return;
    if (data_[pos_] == ',' || data_[pos_] == '\n') {
      ++pos_;
    } else if (data_[pos_] == '\r') {
      ++pos_;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
  }

  // Everything up to the closing quote, line ends and commas included.
  std::string_view quoted() {
    ++pos_;
    std::size_t close = std::min(data_.find('"', pos_), data_.size());
    std::string_view value = withoutNuls(data_.substr(pos_, close - pos_));
    pos_ = valueEnd_ = close;
    if (pos_ < data_.size()) {
      ++pos_;
      skipBlanks();
      consumeSeparator();
    }
    return value;
  }

  // Up to the next comma, CR or LF (or blank), which is consumed.
  std::string_view unquoted(bool blankEnds) {
    std::size_t end = pos_;
    while (end < data_.size()) {
      char c = data_[end];
      if (c == ',' || c == '\r' || c == '\n' || (blankEnds && c == ' ')) break;
      ++end;
    }
    std::string_view value = withoutNuls(data_.substr(pos_, end - pos_));
    pos_ = valueEnd_ = end;
    if (blankEnds && pos_ < data_.size() && data_[pos_] == ' ') skipBlanks();
    consumeSeparator();
    return value;
  }

  // The bytes without NULs; a copy only when there are any.
  std::string_view withoutNuls(std::string_view bytes) {
    if (bytes.find('\0') == std::string_view::npos) return bytes;
    scratch_.clear();
    for (char c : bytes)
      if (c != '\0') scratch_ += c;
    return scratch_;
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  std::size_t valueEnd_ = 0;
  Text scratch_;
  std::vector<ItemSpan>* spans_;
};

// Reads every item into a store made from the file's counts.
template <bool Noting>
SettingsStore readItems(std::string_view bytes, std::vector<ItemSpan>* spans) {
  ItemReader<Noting> in(bytes, spans);
  Text header(in.text());
  const std::int16_t mainCount = in.integer();
  const std::int16_t envCount = in.integer();
  const std::int16_t comCount = in.integer();
  const std::int16_t pilotCount = in.integer();
  // Counts the tables, the pages or the writer cannot take end the load
  // before anything is shown.
  if (mainCount < mainItemsInFile || envCount < envEntriesOnPage || comCount < 0 ||
      comCount > SettingsStore::comFieldCount || pilotCount < 0 || pilotCount > SettingsStore::pilotFieldCount)
    fail(fatalText::subscriptOutOfRange);

  SettingsStore store(mainCount, envCount);
  store.MainItems[0] = std::move(header);
  auto into = [&in](Text& value) { in.text([&](std::string_view read) { value = read; }); };
  for (int k = 1; k <= mainItemsInFile; ++k) into(store.MainItems[k]);
  for (int k = 1; k <= envCount; ++k) into(store.EnvEntries[k]);
  for (int k = 1; k <= comCount; ++k) in.text([&](std::string_view read) { store.ComMessageFields.set(k, read); });
  for (int k = 1; k <= pilotCount; ++k) in.text([&](std::string_view read) { store.PilotMessageFields.set(k, read); });
  return store;
}

// The text without the bytes that would end it (or the file) early on the
// next load.
Text writable(std::string_view text) {
  Text kept;
  kept.reserve(text.size());
  for (char c : text)
    if (c != '"' && c != endOfFile) kept += c;
  return kept;
}

// Appends a text item in quotes.
void putText(std::string& out, std::string_view text) {
  out += '"';
  out += writable(text);
  out += '"';
}

// A fixed field without its trailing blanks; most fields are all blanks.
void putField(std::string& out, std::string_view field) {
  if (field.find_first_not_of(' ') == std::string_view::npos) {
    out += "\"\"";
    return;
  }
  // Dropped bytes first, then the trailing blanks: a lead byte that stood
  // before a quote must end the text the same way on every later save.
  putText(out, trimRight(writable(field)));
}

void putInteger(std::string& out, std::int16_t n) { out += trimmedDecimal(n); }

void endLine(std::string& out) { out += "\r\n"; }

}  // namespace

std::optional<std::string> chooseSettingsFile(std::string_view homeDirectory, TerminalEncoding encoding) {
  for (std::string_view name : {userSettingsName, defaultSettingsName})
    if (fileExists(hostPathIn(homeDirectory, name, encoding))) return std::string(homeDirectory) + std::string(name);
  return std::nullopt;
}

std::optional<std::string> findSettingsFile(std::string_view homeDirectory, TerminalEncoding encoding) {
  for (std::string_view name : {userSettingsName, defaultSettingsName})
    if (auto found = findFile(hostPathIn(homeDirectory, name, encoding))) return found;
  return std::nullopt;
}

bool loadSettings(SettingsStore& store, std::string_view homeDirectory, TerminalEncoding encoding) {
  SettingsOrigin origin;
  return loadSettings(store, homeDirectory, origin, encoding);
}

bool loadSettings(SettingsStore& store, std::string_view homeDirectory, SettingsOrigin& origin,
                  TerminalEncoding encoding) {
  origin.userFile = hostPathIn(homeDirectory, userSettingsName, encoding);
  origin.defaultFile = hostPathIn(homeDirectory, defaultSettingsName, encoding);
  if (auto user = findFile(origin.userFile)) {
    origin.userFile = *user;
    readSettings(readWholeFile(*user, &origin.userFileAtLoad), store);
    return true;
  }
  // Starting from the defaults: what stands under the user file's name now
  // (nothing, as a rule) is what the save expects to find there.
  origin.userFileAtLoad = stampOf(origin.userFile);
  auto defaults = findFile(origin.defaultFile);
  if (!defaults) return false;
  readSettings(readWholeFile(*defaults), store);
  return true;
}

// Read into a fresh store, so that a file that fails half-way leaves the
// caller's store as it was; what the file does not hold is kept.
void readSettings(std::string_view bytes, SettingsStore& store) { readSettings(bytes, store, nullptr); }

void readSettings(std::string_view bytes, SettingsStore& store, std::vector<ItemSpan>* spans) {
  SettingsStore loaded = spans != nullptr ? readItems<true>(bytes, spans) : readItems<false>(bytes, nullptr);
  loaded.currentPage = store.currentPage;
  store = std::move(loaded);
}

std::int16_t fileInteger(std::string_view value) { return toInt16(parseNumber(value)); }

std::string writeSettings(const SettingsStore& store) {
  auto mainItem = [&](int k) -> std::string_view {
    return k < static_cast<int>(store.MainItems.size()) ? std::string_view(store.MainItems[k]) : std::string_view{};
  };
  auto envEntry = [&](int k) -> std::string_view {
    return k < static_cast<int>(store.EnvEntries.size()) ? std::string_view(store.EnvEntries[k]) : std::string_view{};
  };

  std::string out;
  out.reserve(64 * 1024);
  auto items = [&](auto&& put, int first, int last) {
    for (int k = first; k <= last; ++k) {
      if (k > first) out += ',';
      put(k);
    }
    endLine(out);
  };
  // Consecutive items on lines that end at the given items.
  auto lines = [&](auto&& put, const auto& lineEnds) {
    int first = 1;
    for (int end : lineEnds) {
      items(put, first, end);
      first = end + 1;
    }
    return first;
  };
  auto mainValue = [&](int k) {
    if (mainItemRow(k)->quoted) {
      putText(out, mainItem(k));
    } else {
      putInteger(out, fileInteger(mainItem(k)));
    }
  };
  auto env = [&](int k) { putText(out, envEntry(k)); };

  putText(out, mainItem(0));
  for (int n : {static_cast<int>(store.mainCount), static_cast<int>(store.envCount),
                store.ComMessageFields.count(), store.PilotMessageFields.count()}) {
    out += ',';
    putInteger(out, static_cast<std::int16_t>(n));
  }
  endLine(out);

  lines(mainValue, mainItemFileLineEnds);
  // Entries past the page's go after the last one, so the file loads back
  // with every later item where it was.
  const int rest = lines(env, envEntryFileLineEnds);
  items(env, rest, std::max<int>(envEntriesOnPage, store.envCount));

  auto fields = [&](const FixedFieldTable& table, int perLine) {
    for (int first = 1; first <= table.count(); first += perLine)
      items([&](int k) { putField(out, table(k)); }, first, std::min(first + perLine - 1, table.count()));
  };
  // One message set per line.
  fields(store.ComMessageFields, comFieldsPerSet);
  fields(store.PilotMessageFields, pilotFieldsPerSet);
  return out;
}

std::string saveSettings(const SettingsStore& store, std::string_view homeDirectory, TerminalEncoding encoding) {
  SaveOptions options;
  options.keepIntact = hostPathIn(homeDirectory, defaultSettingsName, encoding);
  const std::string path = hostPathIn(homeDirectory, userSettingsName, encoding);
  saveFileAtomically(path, writeSettings(store), options);
  return findFile(path).value_or(path);
}

}  // namespace kx73
