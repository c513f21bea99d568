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
inline constexpr auto emptyComSetLine = emptySetLine<comFieldsPerSet>();
inline constexpr auto emptyPilotSetLine = emptySetLine<pilotFieldsPerSet>();

// Whether the message set `line` stands at `at`, with a byte after it
// before `end`. Compared as a few words, the length being known.
template <std::size_t N>
bool emptySetAt(const char* at, const char* end, const std::array<char, N>& line) {
  return end - at > static_cast<std::ptrdiff_t>(N) && std::memcmp(at, line.data(), N) == 0;
}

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
  std::string_view text() {
    if (const std::optional<std::string_view> plain = plainText()) return *plain;
    return next(ItemForm::Text);
  }
  // Past as many as `most` empty quoted texts in a row, each with a comma
  // or CR LF and a byte after it: most items of a file, whose value a fresh
  // store holds already. Returns how many; it stops, having read nothing
  // more, at any other item.
  int skipEmptyTexts(int most) {
    const char* const begin = data_.data();
    const char* const end = begin + data_.size();
    const char* const from = begin + pos_;
    // Most calls come before an item that is not one.
    if (end - from <= 4 || from[0] != '"' || from[1] != '"') return 0;
    const char* at = from;
    int left = most;
    while (left > 0) {
      // A whole empty message set at a time, each with a byte after it.
      if (left >= pilotFieldsPerSet && emptySetAt(at, end, emptyPilotSetLine)) {
        at += emptyPilotSetLine.size();
        left -= pilotFieldsPerSet;
        continue;
      }
      if (left >= comFieldsPerSet && emptySetAt(at, end, emptyComSetLine)) {
        at += emptyComSetLine.size();
        left -= comFieldsPerSet;
        continue;
      }
      if (end - at <= 4) break;
      if (at[0] == '"' && at[1] == '"' && at[2] == ',') {
        at += 3;
      } else if (at[0] == '"' && at[1] == '"' && at[2] == '\r' && at[3] == '\n') {
        at += 4;
      } else {
        break;
      }
      --left;
    }
    if (spans_ != nullptr) noteEmptyTexts(from, at);
    pos_ = static_cast<std::size_t>(at - begin);
    return most - left;
  }
  std::int16_t integer() { return itemInteger(next(ItemForm::Integer)); }

 private:
  // The places of the empty texts skipEmptyTexts stepped over between
  // `from` and `to`.
  void noteEmptyTexts(const char* from, const char* to) {
    for (const char* at = from; at < to; at += at[2] == ',' ? 3 : 4) {
      const auto open = static_cast<std::size_t>(at - data_.data());
      spans_->push_back({open, open + 1, true, true});
    }
  }

  // The length of the comma or CR LF at `at` when a byte follows it, else
  // 0; `at` is inside the data.
  std::size_t separatorAt(const char* at) const {
    const char* const end = data_.data() + data_.size();
    if (at[0] == ',') return end - at > 1 ? 1 : 0;
    return at[0] == '\r' && end - at > 2 && at[1] == '\n' ? 2 : 0;
  }

  // Most items of a file are a quoted text without NULs, or a number of
  // plain digits, right where the last one ended and then a comma or CR
  // LF, with a byte after it (so that the next item's place is settled
  // too): read here with one search for the closing quote or the end of
  // the digits, as a view into the bytes read. Anything else goes the
  // whole way through readItem.
  std::optional<std::string_view> plainText() {
    const char* const begin = data_.data();
    const char* const end = begin + data_.size();
    const char* const first = begin + pos_;
    if (first >= end) return std::nullopt;
    if (*first == '"') {
      if (mayHoldNul_) return std::nullopt;
      const char* close = first + 1;
      if (close < end && *close != '"') close = static_cast<const char*>(std::memchr(close, '"', end - close));
      if (close == nullptr || close + 1 >= end) return std::nullopt;
      const std::size_t separator = separatorAt(close + 1);
      if (separator == 0) return std::nullopt;
      const auto closed = static_cast<std::size_t>(close - begin);
      if (spans_ != nullptr) spans_->push_back({pos_, closed, true, true});
      pos_ = closed + 1 + separator;
      return std::string_view(first + 1, static_cast<std::size_t>(close - first - 1));
    }
    const char* last = first;
    while (last < end && *last >= '0' && *last <= '9') ++last;
    if (last == first || last >= end) return std::nullopt;
    const std::size_t separator = separatorAt(last);
    if (separator == 0) return std::nullopt;
    const auto ended = static_cast<std::size_t>(last - begin);
    if (spans_ != nullptr) spans_->push_back({pos_, ended, false, false});
    pos_ = ended + separator;
    return std::string_view(first, static_cast<std::size_t>(last - first));
  }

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
  Text header(in.text());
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
  const ItemLayout layout{envCount, counts[static_cast<int>(FileCount::Com)],
                          counts[static_cast<int>(FileCount::Pilot)]};

  // The store is fresh: an empty text leaves its entry or field as it is.
  SettingsStore store(mainCount, envCount);
  store.MainItems[0] = std::move(header);
  // Each run of items in the layout's order, `put` taking an item's number
  // and its text.
  auto run = [&](int first, int end, auto&& put) {
    for (int i = first; i < end; ++i) {
      i += in.skipEmptyTexts(end - i);
      if (i < end) put(i, in.text());
    }
  };
  run(ItemLayout::firstMain, ItemLayout::firstEnv, [&](int i, std::string_view text) {
    store.MainItems[static_cast<std::size_t>(ItemLayout::mainSetting(i))] = text;
  });
  run(ItemLayout::firstEnv, layout.firstCom(), [&](int i, std::string_view text) {
    store.EnvEntries[static_cast<std::size_t>(i - ItemLayout::firstEnv + 1)] = text;
  });
  run(layout.firstCom(), layout.firstPilot(),
      [&](int i, std::string_view text) { store.ComMessageFields.set(i - layout.firstCom() + 1, text); });
  run(layout.firstPilot(), layout.total(),
      [&](int i, std::string_view text) { store.PilotMessageFields.set(i - layout.firstPilot() + 1, text); });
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
