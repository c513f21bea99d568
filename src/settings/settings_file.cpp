// The settings file. The reader takes a stream of items separated by commas
// and line ends alike, where line boundaries mean nothing; the writer lays
// the store out as 275 lines, one page-1 group, page-2 group or message set
// per line, every line ending in CR LF.
#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "catalogue/main_items.h"
#include "catalogue/table_pages.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/text.h"

namespace kx73 {
namespace {

// An empty message set as a save writes it: one line of empty texts, which
// is what most lines of a file are.
template <int fields>
constexpr std::array<char, fields * 3 + 1> emptySetLine() {
  std::array<char, fields * 3 + 1> line{};
  for (int k = 0; k < fields; ++k) {
    line[3 * k] = '"';
    line[3 * k + 1] = '"';
    line[3 * k + 2] = ',';
  }
  line[3 * fields - 1] = '\r';
  line[3 * fields] = '\n';
  return line;
}
template <int fields>
inline constexpr auto emptySetLineOf = emptySetLine<fields>();

// Reads items one at a time from the bytes before the first end-of-file
// byte, noting where each stood when the caller asked (--check and the
// load-fault line; the editor's own load does not). Over a file read in
// pieces, an item that reaches the end of the bytes read so far is read
// again once the next piece is in: the bytes after it may still belong to
// it, or decide where the next one begins.
class ItemReader {
 public:
  ItemReader(std::string_view bytes, std::vector<ItemSpan>* spans) : spans_(spans) { take(bytes, 0, true); }
  ItemReader(const MoreBytes& more, FileHead& head, std::vector<ItemSpan>* spans)
      : more_(&more), head_(&head), spans_(spans) {
    take(head.bytes, 0, head.whole);
  }

  // The next item's value, valid until the next item is read.
  std::string_view next(ItemForm form) {
    for (;;) {
      const std::optional<FileItem> item = readItem(data_, pos_, form, scratch_, mayHoldNul_);
      if (final_ || (item && item->next < data_.size())) {
        if (!item) fail(fatalText::noMoreData);
        pos_ = item->next;
        if (spans_ != nullptr) spans_->push_back(item->span);
        return item->value;
      }
      readMore();
    }
  }
  // A count: plain digits as readTexts takes them, else through next().
  std::int16_t integer() {
    const char* const begin = data_.data();
    const char* at = begin + pos_;
    if (data_.size() - pos_ > 4) {
      if (const std::optional<std::string_view> digits = plainDigits(at, begin + data_.size())) {
        pos_ = static_cast<std::size_t>(at - begin);
        return itemInteger(*digits);
      }
    }
    return itemInteger(next(ItemForm::Integer));
  }

  // Reads the next `count` items as texts, giving put(k, text) for each
  // one that is not empty (k from 0; the text is valid until the next item
  // is read). The usual items are read here, in one pass: runs of empty
  // texts, which a fresh store holds already (a whole empty message set of
  // `setFields` at a time, where the run is a message table), and texts in
  // quotes without NULs or numbers of plain digits, taken as views into the
  // bytes read; each right where the last one ended and followed by a
  // comma or CR LF with a byte after it, so that the next item's place is
  // settled too. Anything else goes the whole way through next().
  template <int setFields = 0, class Put>
  void readTexts(int count, Put&& put) {
    int k = 0;
    while (k < count) {
      const char* const begin = data_.data();
      const char* const end = begin + data_.size();
      const char* at = begin + pos_;
      while (k < count && end - at > 4) {
        if (at[0] == '"' && at[1] == '"') {
          const char* const from = at;
          k += skipEmptyTexts<setFields>(at, end, count - k);
          if (at == from) break;
          if (spans_ != nullptr) noteEmptyTexts(from, at);
          continue;
        }
        std::optional<std::string_view> text = plainQuoted(at, end);
        if (!text) text = plainDigits(at, end);
        if (!text) break;
        put(k++, *text);
      }
      pos_ = static_cast<std::size_t>(at - begin);
      if (k < count) put(k++, next(ItemForm::Text));
    }
  }

 private:
  // Past as many as `most` empty quoted texts from `at`, each with a comma
  // or CR LF and a byte after it before `end`; returns how many.
  template <int setFields>
  static int skipEmptyTexts(const char*& at, const char* end, int most) {
    const char* p = at;
    int left = most;
    while (left > 0) {
      if constexpr (setFields > 0) {
        constexpr auto& line = emptySetLineOf<setFields>;
        if (left >= setFields && end - p > static_cast<std::ptrdiff_t>(line.size()) &&
            std::memcmp(p, line.data(), line.size()) == 0) {
          p += line.size();
          left -= setFields;
          continue;
        }
      }
      if (end - p <= 4 || p[0] != '"' || p[1] != '"') break;
      if (p[2] == ',') {
        p += 3;
      } else if (p[2] == '\r' && p[3] == '\n') {
        p += 4;
      } else {
        break;
      }
      --left;
    }
    at = p;
    return most - left;
  }

  // The places of the empty texts skipEmptyTexts stepped over between
  // `from` and `to`.
  void noteEmptyTexts(const char* from, const char* to) {
    for (const char* at = from; at < to; at += at[2] == ',' ? 3 : 4) {
      spans_->push_back({offset(at), offset(at) + 1, true, true});
    }
  }

  // The length of the comma or CR LF at `at` when a byte follows it before
  // `end`, else 0; `at` is before `end`.
  static std::size_t separatorAt(const char* at, const char* end) {
    if (at[0] == ',') return end - at > 1 ? 1 : 0;
    return at[0] == '\r' && end - at > 2 && at[1] == '\n' ? 2 : 0;
  }

  // The quoted text without NULs at `at`, then past its separator;
  // nothing, `at` as it was, for any other item.
  std::optional<std::string_view> plainQuoted(const char*& at, const char* end) {
    const char* const first = at;
    if (*first != '"' || mayHoldNul_) return std::nullopt;
    const auto* close = static_cast<const char*>(std::memchr(first + 1, '"', end - first - 1));
    if (close == nullptr || close + 1 >= end) return std::nullopt;
    const std::size_t separator = separatorAt(close + 1, end);
    if (separator == 0) return std::nullopt;
    if (spans_ != nullptr) spans_->push_back({offset(first), offset(close), true, true});
    at = close + 1 + separator;
    return std::string_view(first + 1, static_cast<std::size_t>(close - first - 1));
  }

  // The plain digits at `at`, then past their separator; nothing, `at` as
  // it was, for any other item.
  std::optional<std::string_view> plainDigits(const char*& at, const char* end) {
    const char* const first = at;
    const char* last = first;
    while (last < end && *last >= '0' && *last <= '9') ++last;
    if (last == first || last >= end) return std::nullopt;
    const std::size_t separator = separatorAt(last, end);
    if (separator == 0) return std::nullopt;
    if (spans_ != nullptr) spans_->push_back({offset(first), offset(last), false, false});
    at = last + separator;
    return std::string_view(first, static_cast<std::size_t>(last - first));
  }

  std::size_t offset(const char* at) const { return static_cast<std::size_t>(at - data_.data()); }

  // The next piece, at least as large as the item begun so far, so that a
  // long item is not scanned again for every piece of it; a short read
  // does not end the piece.
  void readMore() {
    const std::size_t from = head_->bytes.size();
    const std::size_t until = from + std::max(settingsPieceSize, data_.size() - std::min(pos_, data_.size()));
    while (!head_->whole && head_->bytes.size() < until)
      head_->whole = !(*more_)(head_->bytes, until - head_->bytes.size());
    take(head_->bytes, from, head_->whole);
  }

  // The bytes read so far, of which those from `from` on are new.
  void take(std::string_view bytes, std::size_t from, bool whole) {
    const std::size_t end = bytes.find(endOfFileByte, from);
    data_ = bytes.substr(0, end);
    final_ = whole || end != std::string_view::npos;
    if (!mayHoldNul_ && data_.size() > from)
      mayHoldNul_ = std::memchr(data_.data() + from, '\0', data_.size() - from) != nullptr;
  }

  const MoreBytes* more_ = nullptr;
  FileHead* head_ = nullptr;
  std::string_view data_;
  bool final_ = true;        // data_ holds every byte the reader may look at
  bool mayHoldNul_ = false;  // a NUL was seen in data_
  std::size_t pos_ = 0;
  Text scratch_;
  std::vector<ItemSpan>* spans_;
};

// Reads every item into a store made from the file's counts, run by run in
// the layout's order.
SettingsStore readItems(ItemReader& in) {
  Text header(in.next(ItemForm::Text));
  std::int16_t counts[fileCountItems];
  for (std::int16_t& count : counts) count = in.integer();
  // Counts the tables, the pages or the writer cannot take end the load
  // before anything is shown.
  for (int c = 0; c < fileCountItems; ++c) {
    const CountRange range = countRange(static_cast<FileCount>(c));
    if (counts[c] < range.low || counts[c] > range.high) fail(fatalText::subscriptOutOfRange);
  }
  const std::int16_t mainCount = counts[static_cast<int>(FileCount::Main)];
  const std::int16_t envCount = counts[static_cast<int>(FileCount::Env)];
  const std::int16_t comCount = counts[static_cast<int>(FileCount::Com)];
  const std::int16_t pilotCount = counts[static_cast<int>(FileCount::Pilot)];

  // The store is fresh: an empty text leaves its field as it is, and the
  // entries are made in their places, in order, each once.
  SettingsStore store;
  store.mainCount = mainCount;
  store.envCount = envCount;
  // Entries k + 1 of `items`, from the run's item k, the entries before it
  // empty.
  auto entries = [](std::vector<Text>& items) {
    return [&items](int k, std::string_view text) {
      const auto at = static_cast<std::size_t>(k) + 1;
      if (items.size() < at) items.resize(at);
      items.emplace_back(text);
    };
  };
  store.MainItems.reserve(static_cast<std::size_t>(mainCount) + 1);
  store.MainItems.push_back(std::move(header));
  in.readTexts(mainItemsInFile, entries(store.MainItems));
  store.MainItems.resize(static_cast<std::size_t>(mainCount) + 1);
  store.EnvEntries.reserve(static_cast<std::size_t>(envCount) + 1);
  in.readTexts(envCount, entries(store.EnvEntries));
  store.EnvEntries.resize(static_cast<std::size_t>(envCount) + 1);
  in.readTexts<comFieldsPerSet>(comCount, [&](int k, std::string_view text) { store.ComMessageFields.set(k + 1, text); });
  in.readTexts<pilotFieldsPerSet>(pilotCount, [&](int k, std::string_view text) { store.PilotMessageFields.set(k + 1, text); });
  return store;
}

// The text without the bytes that would end it (or the file) early on the
// next load.
Text writable(std::string_view text) {
  Text kept;
  kept.reserve(text.size());
  for (char c : text)
    if (c != '"' && c != endOfFileByte) kept += c;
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

namespace {

// File names compare with ASCII letters folded, as the look-up matches them.
bool isNamed(std::string_view hostFile, std::string_view name) {
  const std::string found = splitHostPath(hostFile).name;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return found.size() == name.size() && std::equal(found.begin(), found.end(), name.begin(),
                                                   [&](char a, char b) { return upper(a) == upper(b); });
}

// The settings of the file at a host path, read as far as their items go;
// false when it holds no regular file.
bool readSettingsFile(const std::string& hostFile, SettingsStore& store, FileStamp* stamp) {
  return readFileInPieces(
      hostFile,
      [&](const MoreBytes& more) {
        FileHead head;
        readSettings(more, head, store);
      },
      stamp);
}

}  // namespace

bool loadSettings(SettingsStore& store, std::string_view homeDirectory, SettingsOrigin& origin,
                  TerminalEncoding encoding, const std::string& foundFile) {
  origin.userFile = hostPathIn(homeDirectory, userSettingsName, encoding);
  origin.defaultFile = hostPathIn(homeDirectory, defaultSettingsName, encoding);
  // fileRead names the file while it is read, so that a fault can be placed.
  auto read = [&](const std::string& hostFile, FileStamp* stamp) {
    origin.fileRead = hostFile;
    if (readSettingsFile(hostFile, store, stamp)) return true;
    origin.fileRead.clear();
    return false;
  };
  if (!foundFile.empty()) {
    // Found a moment ago: read as it is, without a look-up of its own. The
    // defaults were found because no KX73SP.DTF was there in any spelling;
    // one under its own name since is read instead, and one in another
    // spelling is a change the save asks about.
    if (isNamed(foundFile, userSettingsName)) {
      if (read(foundFile, &origin.userFileAtLoad)) {
        origin.userFile = foundFile;
        return true;
      }
    } else if (const FileStamp user = stampOf(origin.userFile); !user.present && read(foundFile, nullptr)) {
      origin.userFileAtLoad = user;
      return true;
    }
    // Gone since, or KX73SP.DTF made since: looked for again.
  }
  if (auto user = findFile(origin.userFile)) {
    origin.userFile = *user;
    if (read(*user, &origin.userFileAtLoad)) return true;
  }
  // Starting from the defaults: what stands under the user file's name now
  // (nothing, as a rule) is what the save expects to find there.
  origin.userFileAtLoad = stampOf(origin.userFile);
  auto defaults = findFile(origin.defaultFile);
  return defaults && read(*defaults, nullptr);
}

// Read into a fresh store, so that a file that fails half-way leaves the
// caller's store as it was.
void readSettings(std::string_view bytes, SettingsStore& store) { readSettings(bytes, store, nullptr); }

void readSettings(std::string_view bytes, SettingsStore& store, std::vector<ItemSpan>* spans) {
  ItemReader in(bytes, spans);
  store = readItems(in);
}

void readSettings(const MoreBytes& more, FileHead& head, SettingsStore& store, std::vector<ItemSpan>* spans) {
  ItemReader in(more, head, spans);
  store = readItems(in);
}

std::int16_t fileInteger(std::string_view value) { return itemInteger(value); }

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

  const ItemLayout layout = ItemLayout::written(store.envCount);
  putText(out, mainItem(0));
  for (int n : {static_cast<int>(store.mainCount), static_cast<int>(store.envCount), layout.comCount,
                layout.pilotCount}) {
    out += ',';
    putInteger(out, static_cast<std::int16_t>(n));
  }
  endLine(out);

  lines(mainValue, mainItemFileLineEnds);
  // Entries past the page's go after the last one, so the file loads back
  // with every later item where it was.
  const int rest = lines(env, envEntryFileLineEnds);
  items(env, rest, layout.envCount);

  auto fields = [&](const FixedFieldTable& table, int count, int perLine) {
    for (int first = 1; first <= count; first += perLine)
      items([&](int k) { putField(out, table(k)); }, first, std::min(first + perLine - 1, count));
  };
  // One message set per line.
  fields(store.ComMessageFields, layout.comCount, comFieldsPerSet);
  fields(store.PilotMessageFields, layout.pilotCount, pilotFieldsPerSet);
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
