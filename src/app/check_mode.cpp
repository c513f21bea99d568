// The check compares a file with what the writer makes of it. Both sides are
// cut into lines at LF (a CR before it belongs to the line end) and every
// item is placed on the line where its first byte stands: the reader tells
// where each item of the file stood, and the written file, whose texts hold
// no quotes, is cut into items here. A line that differs is explained by its
// items when both sides hold the same ones, else as a whole.
#include "app/check_mode.h"

#include <algorithm>
#include <cmath>

#include "catalogue/main_items.h"
#include "catalogue/table_pages.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kx73 {
namespace {

enum class LineEnd { CrLf, Lf, None };

struct Line {
  std::string_view content;  // without its line end
  LineEnd end;
};

std::vector<Line> splitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back({bytes.substr(start), LineEnd::None});
      break;
    }
    const bool cr = lf > start && bytes[lf - 1] == '\r';
    lines.push_back({bytes.substr(start, lf - start - (cr ? 1 : 0)), cr ? LineEnd::CrLf : LineEnd::Lf});
    start = lf + 1;
  }
  return lines;
}

// The 0-based line of each offset, for offsets in increasing order.
class LineCounter {
 public:
  explicit LineCounter(std::string_view bytes) : bytes_(bytes) {}
  int lineOf(std::size_t offset) {
    while (pos_ < offset && pos_ < bytes_.size()) {
      if (bytes_[pos_] == '\n') ++line_;
      ++pos_;
    }
    return line_;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  int line_ = 0;
};

// Line and item (both 1-based) of a place in the file: the item counts the
// items that begin on its line before it.
std::pair<int, int> locate(std::string_view bytes, const std::vector<ItemSpan>& spans, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  const std::string_view before = bytes.substr(0, offset);
  const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  int item = 1;
  for (const ItemSpan& span : spans)
    if (span.begin >= lineStart && span.begin < offset) ++item;
  return {line, item};
}

// An item's value as the reader takes it, read again from where it stood.
Text itemValue(std::string_view bytes, const ItemSpan& span, ItemForm form) {
  Text scratch;
  const auto item = readItem(fileData(bytes), span.begin, form, scratch);
  return item ? Text(item->value) : Text();
}

// A count of the first line as the reader takes it.
int countValue(std::string_view bytes, const ItemSpan& span) {
  return itemInteger(itemValue(bytes, span, ItemForm::Integer));
}

// An item as it stands in the file, fit for a message line: control bytes
// shown as "?" (a file must not reach the terminal with them), long texts cut.
std::string shown(std::string_view raw, const Messages& messages) {
  constexpr std::size_t longest = 48;
  Text text;
  for (std::size_t i = 0; i < raw.size() && i < longest; ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    text += c < 0x20 || c == 0x7f ? '?' : raw[i];
  }
  Text cut(midChars(text, 1, charCount(text)));  // no lone lead byte at the end
  if (raw.size() > longest) cut += "...";
  return messages.fromCp932(cut);
}

// The layout the counts of a file's first line give.
ItemLayout layoutOf(std::string_view bytes, const std::vector<ItemSpan>& spans) {
  auto count = [&](FileCount c) { return countValue(bytes, spans[static_cast<std::size_t>(ItemLayout::countItem(c))]); };
  return {count(FileCount::Env), count(FileCount::Com), count(FileCount::Pilot)};
}

bool hasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Found {
  Message what;
  std::vector<std::string> arguments;
};

// Why one item is written otherwise than the file has it.
std::vector<Found> explainItem(std::string_view bytes, const ItemSpan& span, int index, std::string_view written,
                               const ItemLayout& layout, const Messages& messages) {
  std::vector<Found> found;
  const std::string_view raw = bytes.substr(span.begin, span.end - span.begin);
  const std::string_view asInFile =
      bytes.substr(span.begin, span.end - span.begin + (span.closed ? 1 : 0));
  const ItemRole role = layout.roleOf(index);

  if (role == ItemRole::Count || role == ItemRole::MainNumber) {
    const Text value = itemValue(bytes, span, role == ItemRole::Count ? ItemForm::Integer : ItemForm::Text);
    // Blanks around a bare number are the line's spacing, not the item's.
    if (asInFile == written || (!span.quoted && value == written)) return found;
    const bool isCountOfFields = role == ItemRole::Count && index >= ItemLayout::countItem(FileCount::Com);
    if (isCountOfFields && std::to_string(countValue(bytes, span)) != written) {
      found.push_back({Message::CountRewritten, {shown(asInFile, messages), std::string(written)}});
    } else if (!hasDigit(value)) {
      found.push_back({Message::NotANumber, {shown(asInFile, messages)}});
    } else if (const double n = parseNumber(value); n >= 32767.5 || n < -32768.5) {  // rounds beyond 16 bits
      found.push_back({Message::NumberSaturated, {shown(asInFile, messages), std::string(written)}});
    } else {
      found.push_back({Message::NumberForm, {shown(asInFile, messages), std::string(written)}});
    }
    return found;
  }

  const Text value = itemValue(bytes, span, ItemForm::Text);
  if (span.quoted && !span.closed) found.push_back({Message::QuoteClosed, {}});
  if (!span.quoted) found.push_back({Message::Quoted, {}});
  if (raw.find('\0') != std::string_view::npos) found.push_back({Message::NulDropped, {}});
  if (!span.quoted) {
    Text withoutNuls;
    for (char c : raw)
      if (c != '\0') withoutNuls += c;
    if (withoutNuls != value) found.push_back({Message::BlanksDropped, {}});
  }
  if (value.find('"') != Text::npos) found.push_back({Message::QuoteDropped, {}});
  if (role == ItemRole::Com || role == ItemRole::Pilot) {
    const std::size_t width = role == ItemRole::Com ? SettingsStore::comFieldWidth : SettingsStore::pilotFieldWidth;
    if (value.size() > width) {
      found.push_back({Message::TextCut, {std::to_string(value.size()), std::to_string(width)}});
    } else if (trimRight(value) != value) {
      found.push_back({Message::TrailingBlanksDropped, {}});
    }
  }
  return found;
}

// The items of the written file, each with its first and last byte: quoted
// texts (which hold no quote) and bare integers, separated by commas and
// line ends.
std::vector<ItemSpan> writtenItems(std::string_view written) {
  std::vector<ItemSpan> items;
  std::size_t pos = 0;
  while (pos < written.size()) {
    ItemSpan item;
    item.begin = pos;
    if (written[pos] == '"') {
      item.quoted = item.closed = true;
      pos = written.find('"', pos + 1);
      pos = pos == std::string_view::npos ? written.size() : pos + 1;
    } else {
      pos = std::min(written.find_first_of(",\r", pos), written.size());
    }
    item.end = pos;
    items.push_back(item);
    if (pos < written.size() && written[pos] == ',') ++pos;
    if (pos + 1 < written.size() && written[pos] == '\r' && written[pos + 1] == '\n') pos += 2;
  }
  return items;
}

// The 0-based line of each item's first byte.
std::vector<int> linesOf(std::string_view bytes, const std::vector<ItemSpan>& items) {
  LineCounter counter(bytes);
  std::vector<int> lines;
  lines.reserve(items.size());
  for (const ItemSpan& item : items) lines.push_back(counter.lineOf(item.begin));
  return lines;
}

// A finding about a whole line; a run of lines added, dropped or holding
// other items is one report of the range.
void addLineFinding(std::vector<CheckFinding>& findings, int line, Message what) {
  if (!findings.empty() && findings.back().what == what && findings.back().item == 0 &&
      findings.back().lastLine == line - 1 &&
      (what == Message::LinesAdded || what == Message::LinesDropped || what == Message::OtherItems)) {
    findings.back().lastLine = line;
    return;
  }
  findings.push_back({line, line, 0, what, {}, true});
}

}  // namespace

std::optional<CheckFinding> findLoadFault(std::string_view bytes) {
  SettingsStore store;
  std::vector<ItemSpan> spans;
  Text fault;
  try {
    readSettings(bytes, store, &spans);
    return std::nullopt;
  } catch (const FatalError& error) {
    fault = error.message;
  }
  const std::size_t endByte = bytes.find(endOfFileByte);
  const std::size_t dataEnd = std::min(endByte, bytes.size());
  CheckFinding finding;
  auto at = [&](std::size_t offset, Message what, std::vector<std::string> arguments) {
    const auto [line, item] = locate(bytes, spans, offset);
    finding = {line, line, item, what, std::move(arguments), true};
  };

  if (fault == fatalText::subscriptOutOfRange && spans.size() >= ItemLayout::firstMain) {
    const Message messagesOfCounts[fileCountItems] = {Message::MainCountOutOfRange, Message::EnvCountOutOfRange,
                                                      Message::ComCountOutOfRange, Message::PilotCountOutOfRange};
    for (int c = 0; c < fileCountItems; ++c) {
      const ItemSpan& span = spans[static_cast<std::size_t>(ItemLayout::countItem(static_cast<FileCount>(c)))];
      const int value = countValue(bytes, span);
      const CountRange range = countRange(static_cast<FileCount>(c));
      if (value >= range.low && value <= range.high) continue;
      const int limit = range.low > 0 ? range.low : range.high;
      at(span.begin, messagesOfCounts[c], {std::to_string(value), std::to_string(limit)});
      return finding;
    }
    return std::nullopt;
  }
  if (fault != fatalText::noMoreData) return std::nullopt;
  if (!spans.empty() && spans.back().quoted && !spans.back().closed) {
    at(spans.back().begin, Message::EndsInsideQuote, {});
  } else if (spans.size() < ItemLayout::firstMain) {
    at(dataEnd, Message::EndsBeforeCounts, {});
  } else {
    const ItemLayout layout = layoutOf(bytes, spans);
    const std::string missing = std::to_string(layout.total() - static_cast<int>(spans.size()));
    at(dataEnd, endByte == std::string_view::npos ? Message::EndsEarly : Message::EndsAtEndOfFileByte, {missing});
  }
  return finding;
}

CheckResult checkSettingsBytes(std::string_view bytes, const Messages& messages) {
  CheckResult result;
  const std::vector<Line> fileLines = splitLines(bytes);
  result.fileLines = static_cast<int>(fileLines.size());

  SettingsStore store;
  std::vector<ItemSpan> spans;
  try {
    readSettings(bytes, store, &spans);
  } catch (const FatalError&) {
    if (auto fault = findLoadFault(bytes)) result.findings.push_back(*fault);
    return result;
  }
  result.loads = true;

  const std::string written = writeSettings(store);
  const std::vector<Line> writtenLines = splitLines(written);
  const std::vector<ItemSpan> out = writtenItems(written);
  const std::vector<int> outLine = linesOf(written, out);
  const std::vector<int> inLine = linesOf(bytes, spans);

  const ItemLayout read = layoutOf(bytes, spans);
  const ItemLayout saved = ItemLayout::written(store.envCount);
  // The item of the file that a written item comes from, -1 for one the file lacks.
  auto sourceOf = [&](int w) {
    if (w < saved.firstCom()) return w < read.firstCom() ? w : -1;
    if (w < saved.firstPilot()) {
      const int c = w - saved.firstCom();
      return c < read.comCount ? read.firstCom() + c : -1;
    }
    const int p = w - saved.firstPilot();
    return p < read.pilotCount ? read.firstPilot() + p : -1;
  };

  std::size_t nextOut = 0;
  std::size_t nextIn = 0;
  for (int l = 0; l < static_cast<int>(writtenLines.size()); ++l) {
    std::vector<int> outHere;  // written items beginning on this line
    while (nextOut < out.size() && outLine[nextOut] == l) outHere.push_back(static_cast<int>(nextOut++));
    std::vector<int> inHere;  // the file's items beginning on this line
    while (nextIn < spans.size() && inLine[nextIn] == l) inHere.push_back(static_cast<int>(nextIn++));

    const int lineNumber = l + 1;
    if (l >= static_cast<int>(fileLines.size())) {
      ++result.changedLines;
      addLineFinding(result.findings, lineNumber, Message::LinesAdded);
      continue;
    }
    const Line& was = fileLines[static_cast<std::size_t>(l)];
    const Line& will = writtenLines[static_cast<std::size_t>(l)];
    if (was.content == will.content && was.end == will.end) continue;
    ++result.changedLines;
    const std::size_t before = result.findings.size();

    std::vector<int> sources;
    for (int w : outHere) sources.push_back(sourceOf(w));
    if (sources != inHere) {
      addLineFinding(result.findings, lineNumber, Message::OtherItems);
    } else {
      for (std::size_t j = 0; j < outHere.size(); ++j) {
        const ItemSpan& o = out[static_cast<std::size_t>(outHere[j])];
        const std::string_view writtenItem = std::string_view(written).substr(o.begin, o.end - o.begin);
        for (Found& f : explainItem(bytes, spans[static_cast<std::size_t>(inHere[j])], inHere[j], writtenItem, read,
                                    messages))
          result.findings.push_back({lineNumber, lineNumber, static_cast<int>(j + 1), f.what, std::move(f.arguments),
                                     true});
      }
    }
    if (was.end == LineEnd::Lf && will.end == LineEnd::CrLf)
      result.findings.push_back({lineNumber, lineNumber, 0, Message::LineEndLf, {}, true});
    if (was.end == LineEnd::None && will.end != LineEnd::None)
      result.findings.push_back({lineNumber, lineNumber, 0, Message::LineEndMissing, {}, true});
    if (result.findings.size() == before)
      result.findings.push_back({lineNumber, lineNumber, 0, Message::SpacingChanges, {}, true});
  }
  for (int l = static_cast<int>(writtenLines.size()); l < static_cast<int>(fileLines.size()); ++l) {
    ++result.changedLines;
    addLineFinding(result.findings, l + 1, Message::LinesDropped);
  }

  // Values a save keeps but the page's steps and entries never give: the
  // first change brings them back into the range.
  for (int k = 1; k <= mainItemsInFile; ++k) {
    const MainItemRow* row = mainItemRow(k);
    if (row == nullptr || row->quoted || row->change == ChangeRule::None || row->change == ChangeRule::Emblem) continue;
    const int value = toInt16(parseNumber(store.MainItems[static_cast<std::size_t>(k)]));
    if (value >= row->low && value <= row->high) continue;
    const int i = ItemLayout::firstMain + k - 1;
    const int line = inLine[static_cast<std::size_t>(i)];
    int item = 1;
    while (i - item >= 0 && inLine[static_cast<std::size_t>(i - item)] == line) ++item;
    result.findings.push_back({line + 1, line + 1, item, Message::OutOfRange,
                               {std::to_string(value), std::to_string(row->low), std::to_string(row->high),
                                std::to_string(k)},
                               false});
  }
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.firstLine < b.firstLine; });
  return result;
}

std::optional<LoadFaultLine> loadFaultLine(std::string_view bytes, std::string_view hostFileName,
                                           const Messages& messages) {
  const auto fault = findLoadFault(bytes);
  if (!fault) return std::nullopt;
  auto line = [&](const Messages& in, std::string_view name) {
    std::vector<std::string_view> a(fault->arguments.begin(), fault->arguments.end());
    a.resize(4);
    return in.text(Message::FaultLocation, {name, std::to_string(fault->firstLine), std::to_string(fault->item),
                                            in.text(fault->what, {a[0], a[1], a[2], a[3]})});
  };
  const Messages screen(messages.language(), TerminalEncoding::ShiftJis);
  return LoadFaultLine{line(screen, hostTextToCp932(hostFileName, messages.encoding())),
                       line(messages, hostFileName)};
}

std::string checkReportText(const CheckResult& result, std::string_view fileName, const Messages& messages) {
  const std::string file(fileName);
  std::string text;
  for (const CheckFinding& f : result.findings) {
    std::vector<std::string_view> a(f.arguments.begin(), f.arguments.end());
    a.resize(4);
    std::string what = messages.text(f.what, {a[0], a[1], a[2], a[3]});
    if (!result.loads) {
      text += messages.text(Message::FaultLocation,
                            {file, std::to_string(f.firstLine), std::to_string(f.item), what}) + "\n";
      continue;
    }
    if (f.item > 0) what = messages.text(Message::CheckItem, {std::to_string(f.item), what});
    if (f.lastLine > f.firstLine)
      what = messages.text(Message::CheckLines, {std::to_string(f.firstLine), std::to_string(f.lastLine), what});
    text += messages.text(Message::CheckLine, {file, std::to_string(f.firstLine), what}) + "\n";
  }
  if (!result.loads) {
    text += messages.text(Message::CheckFailed, {file}) + "\n";
  } else if (result.changedLines == 0) {
    text += messages.text(Message::CheckClean, {file}) + "\n";
  } else {
    text += messages.text(Message::CheckChanges,
                          {file, std::to_string(result.changedLines), std::to_string(result.fileLines)}) + "\n";
  }
  return text;
}

CheckReport checkSettings(const SettingsPlace& place, const Messages& messages) {
  std::string bytes;
  try {
    // Read as the editor reads it: the same limits, the same reasons.
    bytes = readWholeFile(place.settingsFile);
  } catch (const FatalError& error) {
    return {1, place.settingsFile + ": " + messages.fromCp932(error.message) + "\n" +
                   messages.text(Message::CheckFailed, {place.settingsFile}) + "\n"};
  }
  const CheckResult result = checkSettingsBytes(bytes, messages);
  return {result.loads ? 0 : 1, checkReportText(result, place.settingsFile, messages)};
}

}  // namespace kx73
