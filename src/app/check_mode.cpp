// The check compares a file with what the writer makes of it. Both sides are
// cut into lines at LF (a CR before it belongs to the line end) and every
// item is placed on the line where its first byte stands: the reader tells
// where each item of the file stood, and the written file is read back by
// the same reader. A line that differs is explained by its items when both
// sides hold the same ones, else as a whole; one cause found on many lines
// is reported once, with the lines it covers.
#include "app/check_mode.h"

#include <algorithm>

#include "catalogue/main_items.h"
#include "catalogue/table_pages.h"
#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/text.h"

namespace kx73 {
namespace {

// ---- Lines and places -----------------------------------------------------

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

// The 0-based line of each item's first byte.
std::vector<int> linesOf(std::string_view bytes, const std::vector<ItemSpan>& items) {
  std::vector<int> lines;
  lines.reserve(items.size());
  std::size_t pos = 0;
  int line = 0;
  for (const ItemSpan& item : items) {
    const std::size_t to = std::min(item.begin, bytes.size());
    line += static_cast<int>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    pos = std::max(pos, to);
    lines.push_back(line);
  }
  return lines;
}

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

// The LFs in bytes. In blocks of a fixed length, which the compiler turns
// into vector compares at -O2 as well: the rest of a large file is
// counted at about the speed it is read.
std::int64_t countLineFeeds(std::string_view bytes) {
  constexpr std::size_t block = 64;
  std::int64_t count = 0;
  std::size_t i = 0;
  for (; i + block <= bytes.size(); i += block) {
    unsigned char inBlock = 0;
    for (std::size_t j = 0; j < block; ++j) inBlock += bytes[i + j] == '\n';
    count += inBlock;
  }
  for (; i < bytes.size(); ++i) count += bytes[i] == '\n';
  return count;
}

// What follows the compared lines, counted as it is read: only the start
// of its first line is kept.
class TailCount {
 public:
  void add(std::string_view piece) {
    if (piece.empty()) return;
    tail_.bytes += piece.size();
    tail_.lines += countLineFeeds(piece);
    if (!firstLineDone_) {
      const std::size_t lf = piece.find('\n');
      tail_.firstLine.append(piece.substr(0, std::min(lf, longestFirstLine - tail_.firstLine.size())));
      firstLineDone_ = lf != std::string_view::npos || tail_.firstLine.size() == longestFirstLine;
    }
    endsInLf_ = piece.back() == '\n';
  }
  // A last line without its LF counts too; a CR before the LF is the line end's.
  FileTail done() const {
    FileTail tail = tail_;
    if (tail.bytes > 0 && !endsInLf_) ++tail.lines;
    if (!tail.firstLine.empty() && tail.firstLine.back() == '\r') tail.firstLine.pop_back();
    return tail;
  }

 private:
  static constexpr std::size_t longestFirstLine = 400;
  FileTail tail_;
  bool firstLineDone_ = false;
  bool endsInLf_ = true;
};

// The piece the rest of a file is counted in.
constexpr std::size_t tailPieceSize = 256 * 1024;

// ---- Items as the reader takes them ---------------------------------------

// An item's value as the reader takes it, read again from where it stood.
Text itemValue(std::string_view bytes, const ItemSpan& span, ItemForm form) {
  Text scratch;
  const auto item = readItem(fileData(bytes), span.begin, form, scratch);
  return item ? Text(item->value) : Text();
}

int countValue(std::string_view bytes, const ItemSpan& span) {
  return itemInteger(itemValue(bytes, span, ItemForm::Integer));
}

// The layout the counts of a file's first line give.
ItemLayout layoutOf(std::string_view bytes, const std::vector<ItemSpan>& spans) {
  auto count = [&](FileCount c) { return countValue(bytes, spans[static_cast<std::size_t>(ItemLayout::countItem(c))]); };
  return {count(FileCount::Env), count(FileCount::Com), count(FileCount::Pilot)};
}

// ---- Texts for the report -------------------------------------------------

// Bytes from the file for a report line, in the terminal's encoding with
// their control bytes escaped as every printed line has them: a file must
// not reach the terminal with them.
std::string shownBytes(std::string_view cp932, const Messages& messages) {
  // Escaped while still CP932: the conversion would make them "?".
  return messages.fromCp932(withControlsEscaped(cp932, TerminalEncoding::ShiftJis));
}

// An item as it stands in the file, fit for a message: long texts cut.
std::string shownItem(std::string_view raw, const Messages& messages) {
  constexpr std::size_t longest = 48;
  if (raw.size() <= longest) return shownBytes(raw, messages);
  Text cut(midChars(raw.substr(0, longest), 1, charCount(raw.substr(0, longest))));  // no lone lead byte
  return shownBytes(cut, messages) + "...";
}

// A line for the report, with its line end when the two sides' ends differ.
std::string shownLine(const Line& line, bool withEnd, const Messages& messages) {
  constexpr std::size_t longest = 400;
  std::string_view content = line.content;
  const bool cut = content.size() > longest;
  if (cut) content = content.substr(0, longest);
  Text bytes(content);
  if (withEnd && !cut) bytes += line.end == LineEnd::CrLf ? "\r\n" : line.end == LineEnd::Lf ? "\n" : "";
  return cut ? shownBytes(bytes, messages) + "..." : shownBytes(bytes, messages);
}

// The label page 1 shows for setting k (1..36).
Text settingLabel(int k) {
  const std::string_view* label = itemLabels(k).label;
  return label != nullptr ? trimRight(trimLeft(*label)) : Text();
}

// ---- Why one item changes -------------------------------------------------

bool hasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Found {
  Message what;
  std::vector<std::string> arguments;
};

// A number (a count or a page-1 number) written otherwise than the file has it.
std::vector<Found> explainNumber(std::string_view bytes, const ItemSpan& span, ItemRole role, int index,
                                 std::string_view written, const Messages& messages) {
  const std::string_view asInFile = bytes.substr(span.begin, span.end - span.begin + (span.closed ? 1 : 0));
  const Text value = itemValue(bytes, span, role == ItemRole::Count ? ItemForm::Integer : ItemForm::Text);
  // Blanks around a bare number are the line's spacing, not the item's.
  if (asInFile == written || (!span.quoted && value == written)) return {};
  const std::string shown = shownItem(asInFile, messages);
  if (role == ItemRole::Count && index >= ItemLayout::countItem(FileCount::Com) &&
      std::to_string(countValue(bytes, span)) != written)
    return {{Message::CountRewritten, {shown, std::string(written)}}};
  if (!hasDigit(value)) return {{Message::NotANumber, {shown}}};
  if (const double n = parseNumber(value); n >= 32767.5 || n < -32768.5)  // rounds beyond 16 bits
    return {{Message::NumberSaturated, {shown, std::string(written)}}};
  return {{Message::NumberForm, {shown, std::string(written)}}};
}

// A text written otherwise than the file has it.
std::vector<Found> explainText(std::string_view bytes, const ItemSpan& span, ItemRole role) {
  std::vector<Found> found;
  const std::string_view raw = bytes.substr(span.begin, span.end - span.begin);
  const Text value = itemValue(bytes, span, ItemForm::Text);
  if (span.quoted && !span.closed) found.push_back({Message::QuoteClosed, {}});
  if (!span.quoted) found.push_back({Message::Quoted, {}});
  const bool hasNul = raw.find('\0') != std::string_view::npos;
  if (hasNul) found.push_back({Message::NulDropped, {}});
  if (!span.quoted && raw.size() - (hasNul ? std::count(raw.begin(), raw.end(), '\0') : 0) != value.size())
    found.push_back({Message::BlanksDropped, {}});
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

// ---- The two sides --------------------------------------------------------

// The file and what a save writes for it, each cut into lines and items.
struct Sides {
  std::string_view file;
  std::string written;
  std::vector<Line> fileLines, writtenLines;
  std::vector<ItemSpan> in, out;
  std::vector<int> inLine, outLine;
  ItemLayout read, saved;
  SettingsStore store;

  // The item of the file that written item w comes from, -1 for one the file lacks.
  int sourceOf(int w) const {
    if (w < saved.firstCom()) return w < read.firstCom() ? w : -1;
    if (w < saved.firstPilot()) {
      const int c = w - saved.firstCom();
      return c < read.comCount ? read.firstCom() + c : -1;
    }
    const int p = w - saved.firstPilot();
    return p < read.pilotCount ? read.firstPilot() + p : -1;
  }
  // The 1-based place of file item i among the items beginning on its line.
  int itemOnLine(int i) const {
    int item = 1;
    while (i - item >= 0 && inLine[static_cast<std::size_t>(i - item)] == inLine[static_cast<std::size_t>(i)]) ++item;
    return item;
  }
};

// Reads the file as the editor does; nothing when it does not load.
std::optional<Sides> readSides(std::string_view bytes) {
  Sides s;
  s.file = bytes;
  try {
    readSettings(bytes, s.store, &s.in);
  } catch (const FatalError&) {
    return std::nullopt;
  }
  s.written = writeSettings(s.store);
  SettingsStore again;
  readSettings(s.written, again, &s.out);
  s.fileLines = splitLines(bytes);
  s.writtenLines = splitLines(s.written);
  s.inLine = linesOf(bytes, s.in);
  s.outLine = linesOf(s.written, s.out);
  s.read = layoutOf(bytes, s.in);
  s.saved = ItemLayout::written(s.store.envCount);
  return s;
}

CheckFinding lineFinding(int line, int item, Message what, std::vector<std::string> arguments = {}) {
  CheckFinding f;
  f.firstLine = f.lastLine = line;
  f.ranges = {{line, line}};
  f.item = item;
  f.what = what;
  f.arguments = std::move(arguments);
  return f;
}

// Lines the finding stands for too.
void addRanges(CheckFinding& f, std::vector<CheckFinding::LineRange> more) {
  more.insert(more.end(), f.ranges.begin(), f.ranges.end());
  std::sort(more.begin(), more.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  f.ranges.clear();
  for (const auto& r : more) {
    if (!f.ranges.empty() && r.first <= f.ranges.back().last + 1) {
      f.ranges.back().last = std::max(f.ranges.back().last, r.last);
    } else {
      f.ranges.push_back(r);
    }
  }
  f.firstLine = f.ranges.front().first;
  f.lastLine = f.ranges.back().last;
}

// The page-1 setting file item i holds, for the report; empty for others.
std::string settingOf(const Sides& s, int i, const Messages& messages) {
  const ItemRole role = s.read.roleOf(i);
  if (role != ItemRole::MainNumber && role != ItemRole::MainText) return {};
  return messages.fromCp932(settingLabel(ItemLayout::mainSetting(i)));
}

// ---- The jobs -------------------------------------------------------------

// Every line a save writes otherwise, each with why.
void compareLines(const Sides& s, const Messages& messages, CheckResult& result) {
  std::size_t nextOut = 0;
  std::size_t nextIn = 0;
  for (int l = 0; l < static_cast<int>(s.writtenLines.size()); ++l) {
    std::vector<int> outHere;  // written items beginning on this line
    while (nextOut < s.out.size() && s.outLine[nextOut] == l) outHere.push_back(static_cast<int>(nextOut++));
    std::vector<int> inHere;  // the file's items beginning on this line
    while (nextIn < s.in.size() && s.inLine[nextIn] == l) inHere.push_back(static_cast<int>(nextIn++));

    const int lineNumber = l + 1;
    const Line& will = s.writtenLines[static_cast<std::size_t>(l)];
    if (l >= static_cast<int>(s.fileLines.size())) {
      ++result.changedLines;
      CheckFinding f = lineFinding(lineNumber, 0, Message::LinesAdded);
      f.will = shownLine(will, false, messages);
      result.findings.push_back(std::move(f));
      continue;
    }
    const Line& was = s.fileLines[static_cast<std::size_t>(l)];
    if (was.content == will.content && was.end == will.end) continue;
    ++result.changedLines;
    std::vector<CheckFinding> here;

    std::vector<int> sources;
    for (int w : outHere) sources.push_back(s.sourceOf(w));
    if (sources != inHere) {
      here.push_back(lineFinding(lineNumber, 0, Message::OtherItems));
    } else {
      for (std::size_t j = 0; j < outHere.size(); ++j) {
        const ItemSpan& o = s.out[static_cast<std::size_t>(outHere[j])];
        const int i = inHere[j];
        const ItemSpan& span = s.in[static_cast<std::size_t>(i)];
        const ItemRole role = s.read.roleOf(i);
        const std::string_view writtenItem = std::string_view(s.written).substr(o.begin, o.end - o.begin + o.closed);
        std::vector<Found> found = role == ItemRole::Count || role == ItemRole::MainNumber
                                       ? explainNumber(s.file, span, role, i, writtenItem, messages)
                                       : explainText(s.file, span, role);
        for (Found& f : found) {
          here.push_back(lineFinding(lineNumber, static_cast<int>(j + 1), f.what, std::move(f.arguments)));
          here.back().setting = settingOf(s, i, messages);
        }
      }
    }
    if (was.end == LineEnd::Lf && will.end == LineEnd::CrLf)
      here.push_back(lineFinding(lineNumber, 0, Message::LineEndLf));
    if (was.end == LineEnd::None && will.end != LineEnd::None)
      here.push_back(lineFinding(lineNumber, 0, Message::LineEndMissing));
    if (here.empty()) here.push_back(lineFinding(lineNumber, 0, Message::SpacingChanges));
    const bool ends = was.end != will.end;
    for (CheckFinding& f : here) {
      f.was = shownLine(was, ends, messages);
      f.will = shownLine(will, ends, messages);
      result.findings.push_back(std::move(f));
    }
  }
}

// Lines of the compared part that the written file has no line for, and
// the rest of the file after it: a save drops them all.
void droppedLines(const Sides& s, const FileTail& tail, const Messages& messages, CheckResult& result) {
  const int written = static_cast<int>(s.writtenLines.size());
  const int compared = static_cast<int>(s.fileLines.size());
  std::uint64_t bytes = tail.bytes;
  for (int l = written; l < compared; ++l) {
    const Line& line = s.fileLines[static_cast<std::size_t>(l)];
    bytes += line.content.size() + (line.end == LineEnd::CrLf ? 2 : line.end == LineEnd::Lf ? 1 : 0);
  }
  const std::int64_t dropped = std::max(compared - written, 0) + tail.lines;
  if (dropped == 0) return;
  // The compared part reaches the written file's last line at least.
  const int first = written + 1;
  CheckFinding f = lineFinding(first, 0, Message::LinesDropped, {std::to_string(bytes)});
  f.lastLine = first + dropped - 1;
  f.ranges = {{first, f.lastLine}};
  f.was = compared > written ? shownLine(s.fileLines[static_cast<std::size_t>(written)], false, messages)
                             : shownBytes(tail.firstLine, messages);
  result.changedLines += dropped;
  result.findings.push_back(std::move(f));
}

// Values a save keeps but the page's steps and entries never give: the
// first change brings them back into the range.
void rangeRemarks(const Sides& s, const Messages& messages, CheckResult& result) {
  for (int k = 1; k <= mainItemsInFile; ++k) {
    const MainItemRow* row = mainItemRow(k);
    if (row == nullptr || row->quoted || row->change == ChangeRule::None || row->change == ChangeRule::Emblem) continue;
    const int value = itemInteger(s.store.MainItems[static_cast<std::size_t>(k)]);
    if (value >= row->low && value <= row->high) continue;
    const int i = ItemLayout::firstMain + k - 1;
    const int line = s.inLine[static_cast<std::size_t>(i)] + 1;
    CheckFinding f = lineFinding(line, s.itemOnLine(i), Message::OutOfRange,
                                 {std::to_string(value), std::to_string(row->low), std::to_string(row->high)});
    f.changes = false;
    f.setting = settingOf(s, i, messages);
    const Line& was = s.fileLines[static_cast<std::size_t>(line - 1)];
    f.was = shownLine(was, false, messages);
    result.findings.push_back(std::move(f));
  }
}

// A text with a doubled quote ("say ""hi""", as spreadsheet tools write a
// quote) is read as several items, one per quote pair, each begun right at
// the closing quote before it; every later item moves on by the extra ones.
// The first such text is the one cause of every change after it but the
// line ends'.
void doubledQuotes(const Sides& s, const Messages& messages, CheckResult& result) {
  for (std::size_t i = 1; i < s.in.size(); ++i) {
    auto joined = [&](std::size_t k) {
      return s.in[k - 1].quoted && s.in[k - 1].closed && s.in[k].begin == s.in[k - 1].end + 1;
    };
    if (!joined(i)) continue;
    std::size_t last = i;
    while (last + 1 < s.in.size() && joined(last + 1)) ++last;
    const int first = static_cast<int>(i - 1);
    const int line = s.inLine[static_cast<std::size_t>(first)] + 1;
    CheckFinding f = lineFinding(line, s.itemOnLine(first), Message::DoubledQuote,
                                 {std::to_string(last - i + 2), std::to_string(last - i + 1)});
    f.setting = settingOf(s, first, messages);
    // What it moves is its own; the lines' ends are a cause of their own.
    std::vector<CheckFinding> kept;
    std::vector<CheckFinding::LineRange> lines;
    for (CheckFinding& g : result.findings) {
      const bool ownCause =
          g.what == Message::LineEndLf || g.what == Message::LineEndMissing || g.what == Message::LinesDropped;
      if (g.firstLine < line || ownCause) {
        kept.push_back(std::move(g));
        continue;
      }
      if (g.firstLine == line && !f.was) {
        f.was = g.was;
        f.will = g.will;
      }
      if (g.changes) lines.insert(lines.end(), g.ranges.begin(), g.ranges.end());
    }
    if (lines.empty()) {
      f.changes = false;  // the pieces happen to write what the file holds
    } else {
      f.ranges.clear();
      addRanges(f, lines);
      f.firstLine = line;  // where the text stands, whether or not its own line changes
    }
    kept.push_back(std::move(f));
    result.findings = std::move(kept);
    return;
  }
}

// The same change on many lines is one finding over their range.
void foldFindings(CheckResult& result) {
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.firstLine < b.firstLine; });
  std::vector<CheckFinding> folded;
  for (CheckFinding& f : result.findings) {
    auto same = std::find_if(folded.begin(), folded.end(), [&](const CheckFinding& g) {
      return g.what == f.what && g.arguments == f.arguments && g.changes == f.changes;
    });
    if (same == folded.end()) {
      folded.push_back(std::move(f));
      continue;
    }
    addRanges(*same, f.ranges);
    if (same->item != f.item) same->item = 0;
    if (same->setting != f.setting) same->setting.clear();
  }
  result.findings = std::move(folded);
}

}  // namespace

std::int64_t CheckFinding::lineCount() const {
  std::int64_t count = 0;
  for (const LineRange& r : ranges) count += r.last - r.first + 1;
  return count;
}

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
  auto at = [&](std::size_t offset, Message what, std::vector<std::string> arguments) {
    const auto [line, item] = locate(bytes, spans, offset);
    return lineFinding(line, item, what, std::move(arguments));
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
      return at(span.begin, messagesOfCounts[c], {std::to_string(value), std::to_string(limit)});
    }
    return std::nullopt;
  }
  if (fault != fatalText::noMoreData) return std::nullopt;
  if (!spans.empty() && spans.back().quoted && !spans.back().closed) return at(spans.back().begin, Message::EndsInsideQuote, {});
  if (spans.size() < ItemLayout::firstMain) return at(dataEnd, Message::EndsBeforeCounts, {});
  const std::string missing = std::to_string(layoutOf(bytes, spans).total() - static_cast<int>(spans.size()));
  return at(dataEnd, endByte == std::string_view::npos ? Message::EndsEarly : Message::EndsAtEndOfFileByte,
            {missing});
}

std::optional<std::size_t> checkedExtent(std::string_view bytes, bool whole) {
  SettingsStore store;
  std::vector<ItemSpan> spans;
  try {
    readSettings(bytes, store, &spans);
  } catch (const FatalError&) {
    // A file that does not load is compared whole: its fault is in it.
    if (whole) return bytes.size();
    return std::nullopt;
  }
  // Through the line end after the last item, then on to the last line a
  // save writes.
  std::size_t end = bytes.find('\n', spans.back().end);
  if (end == std::string_view::npos) return whole ? std::optional(bytes.size()) : std::nullopt;
  ++end;
  int lines = static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  for (; lines < writtenLineCount; ++lines) {
    const std::size_t lf = bytes.find('\n', end);
    if (lf == std::string_view::npos) return whole ? std::optional(bytes.size()) : std::nullopt;
    end = lf + 1;
  }
  return end;
}

CheckResult checkSettingsBytes(std::string_view bytes, const Messages& messages) {
  const std::size_t extent = *checkedExtent(bytes, true);
  TailCount tail;
  tail.add(bytes.substr(extent));
  return checkSettingsBytes(bytes.substr(0, extent), tail.done(), messages);
}

CheckResult checkSettingsPieces(const MoreBytes& more, const Messages& messages) {
  FileHead head;
  // A file that cannot be read is refused as a whole, not taken for one
  // that does not load.
  bool refused = false;
  const MoreBytes reading = [&](ReadBytes& bytes, std::size_t count) {
    try {
      return more(bytes, count);
    } catch (...) {
      refused = true;
      throw;
    }
  };
  // As much again as was read, whatever the pieces: what is read again
  // each time stays in proportion to the file.
  auto readMore = [&] {
    const std::size_t until = head.bytes.size() + std::max(settingsPieceSize, head.bytes.size());
    while (!head.whole && head.bytes.size() < until) head.whole = !reading(head.bytes, until - head.bytes.size());
  };
  std::optional<std::size_t> extent;
  bool loads = true;
  try {
    // The items as the editor reads them.
    SettingsStore store;
    readSettings(reading, head, store);
  } catch (const FatalError&) {
    if (refused) throw;
    loads = false;
  }
  if (loads) {
    // On to the compared lines' end.
    while (!(extent = checkedExtent(head.bytes, head.whole))) readMore();
  } else {
    // The fault is in what was read: on to the end of its last line, and
    // the rest is only counted.
    for (std::size_t from = head.bytes.empty() ? 0 : head.bytes.size() - 1; !extent;) {
      const std::size_t lf = head.bytes.find('\n', from);
      if (lf != std::string::npos || head.whole) {
        extent = lf != std::string::npos ? lf + 1 : head.bytes.size();
      } else {
        from = head.bytes.size();
        readMore();
      }
    }
  }
  TailCount tail;
  tail.add(std::string_view(head.bytes).substr(*extent));
  head.bytes.resize(*extent);
  ReadBytes piece;
  while (!head.whole) {
    piece.clear();
    head.whole = !more(piece, tailPieceSize);
    tail.add(piece);
  }
  return checkSettingsBytes(head.bytes, tail.done(), messages);
}

CheckResult checkSettingsBytes(std::string_view head, const FileTail& tail, const Messages& messages) {
  CheckResult result;
  std::optional<Sides> sides = readSides(head);
  if (!sides) {
    result.fileLines = static_cast<int>(splitLines(head).size()) + tail.lines;
    if (auto fault = findLoadFault(head)) result.findings.push_back(*fault);
    return result;
  }
  result.loads = true;
  result.fileLines = static_cast<int>(sides->fileLines.size()) + tail.lines;
  compareLines(*sides, messages, result);
  droppedLines(*sides, tail, messages, result);
  rangeRemarks(*sides, messages, result);
  doubledQuotes(*sides, messages, result);
  foldFindings(result);
  return result;
}

std::optional<LoadFaultLine> loadFaultLine(std::string_view bytes, std::string_view hostFile,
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
  // The screen's row has room for the name alone; stderr names the file in
  // full, as the program's other lines do.
  return LoadFaultLine{line(screen, hostTextToCp932(splitHostPath(hostFile).name, messages.encoding())),
                       "kx73cfg: " + line(messages, hostFile)};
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
    if (f.item > 0 && !f.setting.empty()) {
      what = messages.text(Message::CheckSetting, {std::to_string(f.item), f.setting, what});
    } else if (f.item > 0) {
      what = messages.text(Message::CheckItem, {std::to_string(f.item), what});
    }
    if (f.lastLine > f.firstLine)
      what = messages.text(Message::CheckLines, {std::to_string(f.firstLine), std::to_string(f.lastLine),
                                                 std::to_string(f.lineCount()), what});
    text += messages.text(Message::CheckLine, {file, std::to_string(f.firstLine), what}) + "\n";
    if (f.was) text += "  - " + *f.was + "\n";
    if (f.will) text += "  + " + *f.will + "\n";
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

CheckReport checkRefused(std::string_view path, const FatalError& error, const Messages& messages) {
  const std::string file(path);
  return {checkDoesNotLoad, file + ": " + messages.fromCp932(error.message) + "\n" +
                                messages.text(Message::CheckFailed, {file}) + "\n"};
}

CheckReport checkSettings(const SettingsPlace& place, const Messages& messages) {
  CheckResult result;
  try {
    // Read as the editor reads it: the same limits, the same reasons.
    const bool found = readFileInPieces(place.settingsFile,
                                        [&](const MoreBytes& more) { result = checkSettingsPieces(more, messages); });
    if (!found) fail(fatalText::cannotRead);
  } catch (const FatalError& error) {
    return checkRefused(place.settingsFile, error, messages);
  }
  const int status = !result.loads ? checkDoesNotLoad : result.changedLines > 0 ? checkSaveChanges : checkClean;
  return {status, checkReportText(result, place.settingsFile, messages)};
}

}  // namespace kx73
