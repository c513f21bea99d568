// --check: a file that loads is compared with what a real save writes, and
// the lines it names must be exactly the lines that save changes; a file
// that does not load is reported at the line and item of its fault.
#include "app/check_mode.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/run_editor.h"
#include "support/screen_text.h"
#include "support/settings_fixture.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

using test::cp932;

const Messages english(Language::English, TerminalEncoding::Utf8);

std::vector<std::string> sampleLines() { return test::sampleSettingsLines(); }
std::string join(const std::vector<std::string>& lines) { return test::joinLines(lines); }

// The lines (1-based) where two files differ, cut at LF as an editor shows them.
std::set<int> differingLines(const std::string& a, const std::string& b) {
  // Each line keeps its LF and whatever stands before it, so a changed or missing line end makes
  // two lines differ just as other text does.
  auto split = [](const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < s.size()) {
      std::size_t lf = s.find('\n', start);
      // A last line without an LF ends at the last byte; start then reaches the size and the loop
      // stops.
      if (lf == std::string::npos) lf = s.size() - 1;
      lines.push_back(s.substr(start, lf + 1 - start));
      start = lf + 1;
    }
    return lines;
  };
  const auto x = split(a);
  const auto y = split(b);
  std::set<int> differ;
  // A line only one of the files has counts as different, so added and dropped lines are in the
  // set too.
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i)
    if (i >= x.size() || i >= y.size() || x[i] != y[i]) differ.insert(static_cast<int>(i + 1));
  return differ;
}

// What the editor writes for a file: loaded from a scratch directory and
// saved there, as ESC right after the start does.
std::string realSave(const std::string& bytes) {
  test::ScratchDirectory directory;
  directory.write("KX73SP.DTF", bytes);
  SettingsStore store;
  const Text home = homeDirectoryFrom(directory.path().c_str());
  // EXPECT, because ASSERT_TRUE returns without a value and cannot stand in a function that
  // returns a string.
  EXPECT_TRUE(loadSettings(store, home));
  saveSettings(store, home);
  return directory.read("KX73SP.DTF");
}

// One finding as the check should give it. Lines and items count from 1; item 0 marks a finding
// about whole lines or the spacing between items.
struct Expected {
  int firstLine;
  int lastLine;
  int item;
  Message what;
  std::vector<std::string> arguments;
  const char* setting = nullptr;  // the page-1 label named, when the case names one
};

// A file and all its findings, in the order the check lists them; the name also becomes part of
// the test's name.
struct DifferenceCase {
  const char* name;
  std::string bytes;
  std::vector<Expected> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

// The line number is 1-based and the text comes without a line end, which join() adds as CR LF.
std::string withLine(int line, const std::string& text, std::vector<std::string> lines = sampleLines()) {
  lines[static_cast<std::size_t>(line - 1)] = text;
  return join(lines);
}

std::vector<DifferenceCase> differenceCases() {
  const auto lines = sampleLines();
  std::vector<DifferenceCase> cases;
  // A quote inside an unquoted item gives two findings for the same item: the save puts quotes
  // around the text and leaves the inner one out.
  cases.push_back({"UnquotedTextWithAQuote",
                   withLine(6, "C:\\KX73\\\"MSG\\,\"C:\\KX73\\DAT\\\",\"C:\\KX73\\DA1\\\",\"C:\\KX73\\TXT\\\""),
                   {{6, 6, 1, Message::Quoted, {}}, {6, 6, 1, Message::QuoteDropped, {}}}});
  cases.push_back({"UnquotedTextWithBlanksBehind",
                   withLine(6, "\"C:\\KX73\\MSG\\\",C:\\KX73\\DAT\\   ,\"C:\\KX73\\DA1\\\",\"C:\\KX73\\TXT\\\""),
                   {{6, 6, 2, Message::Quoted, {}}, {6, 6, 2, Message::BlanksDropped, {}}}});
  // The arguments are the length read and the length kept: 35 bytes go into a field of 30.
  cases.push_back({"ComTextLongerThanItsField",
                   withLine(18, "\"" + std::string(35, 'A') + "\",\"" + cp932("ﾄﾘｶﾞｰ1") + "\",\"C:\\COM\\1\\\""),
                   {{18, 18, 1, Message::TextCut, {"35", "30"}}}});
  cases.push_back({"PilotTextWithTrailingBlanks",
                   withLine(275, "\"" + cp932("パイロット168　") + "  \",\"" + cp932("勝1") + "\",\"" + cp932("勝2") +
                                     "\",\"" + cp932("勝3") + "\",\"" + cp932("勝4") + "\",\"C:\\PILOT\\168\\\""),
                   {{275, 275, 1, Message::TrailingBlanksDropped, {}}}});
  // The findings about how a number is written come first, in item order, then those about its
  // range. The range is checked on the value as read: 40000 becomes 32767, the largest 16-bit
  // integer, and abc becomes 0, so both also fall outside 1 to 7.
  cases.push_back({"NumbersInOtherForms", withLine(2, "40000,5.0,\"3\",abc,2.5"),
                   {{2, 2, 1, Message::NumberSaturated, {"40000", "32767"}, "アナウンサー"},
                    {2, 2, 2, Message::NumberForm, {"5.0", "5"}, "パイロット(１)"},
                    {2, 2, 3, Message::NumberForm, {"\"3\"", "3"}},
                    {2, 2, 4, Message::NotANumber, {"abc"}, "コンピュータ(１)"},
                    {2, 2, 5, Message::NumberForm, {"2.5", "2"}},
                    {2, 2, 1, Message::OutOfRange, {"32767", "1", "7"}, "アナウンサー"},
                    {2, 2, 4, Message::OutOfRange, {"0", "1", "7"}}}});
  // Values a save keeps: only remarked, on lines that may not change at all.
  cases.push_back({"ValueOutsideItsRange", withLine(2, "7,2,3,5,9"),
                   {{2, 2, 5, Message::OutOfRange, {"9", "1", "7"}, "コンピュータ(２)"}}});
  // 2.0 is rewritten as 2, which changes the line; that 2 is then outside 0 to 1, which is only a
  // remark. One item, two findings.
  cases.push_back({"ValueOutsideItsRangeWrittenOtherwise",
                   withLine(3, "1,2.0,5,50,1,\"ABC\",\"" + cp932("ＸＹ") + "\""),
                   {{3, 3, 2, Message::NumberForm, {"2.0", "2"}}, {3, 3, 2, Message::OutOfRange, {"2", "0", "1"}}}});
  // Blanks around a comma belong to no item, hence item 0.
  cases.push_back({"BlanksBetweenItems", withLine(2, "7 , 2,3,5,4"), {{2, 2, 0, Message::SpacingChanges, {}}}});
  // The zero byte is added as a char because a string made from a literal would end at it.
  cases.push_back({"NulInAQuotedText", withLine(7, std::string("\"C:\\KX73\\W") + '\0' +
                                                       "PN\\\",\"C:\\KX73\\F10\\\",\"" + cp932("マッチメーカー") + "\""),
                   {{7, 7, 1, Message::NulDropped, {}}}});
  {
    std::string unix;
    for (const std::string& l : lines) unix += l + "\n";
    // One cause on every line: one finding over them all.
    cases.push_back({"UnixLineEnds", unix, {{1, 275, 0, Message::LineEndLf, {}}}});
  }
  {
    std::string noEnd = join(lines);
    // Takes off the last CR LF, two bytes.
    noEnd.resize(noEnd.size() - 2);
    cases.push_back({"NoLineEndAtTheEnd", noEnd, {{275, 275, 0, Message::LineEndMissing, {}}}});
    // A last text without its closing quote still loads, while the same cut in an earlier item is
    // a fault, as EndsInsideAQuotedText below shows.
    std::string open = noEnd.substr(0, noEnd.size() - 1);  // the last quote gone too
    cases.push_back({"LastTextNotClosed", open,
                     {{275, 275, 6, Message::QuoteClosed, {}}, {275, 275, 0, Message::LineEndMissing, {}}}});
  }
  {
    // The first 17 lines hold everything before the message sets. With both message counts 0 the
    // file is complete there, and the save adds 270 / 3 = 90 COM lines and 1008 / 6 = 168 pilot
    // lines: 18 to 275.
    std::vector<std::string> few(lines.begin(), lines.begin() + 17);
    few[0] = "\"" + cp932("KX73設定") + "\",36,38,0,0";
    cases.push_back({"NoMessageSets", join(few),
                     {{1, 1, 4, Message::CountRewritten, {"0", "270"}},
                      {1, 1, 5, Message::CountRewritten, {"0", "1008"}},
                      {18, 275, 0, Message::LinesAdded, {}}}});
  }
  // A quote written doubled inside a text is read as three texts: one
  // finding, over every line the shift changes.
  cases.push_back({"DoubledQuote",
                   withLine(7, "\"say \"\"hi\"\"\",\"C:\\KX73\\F10\\\",\"" + cp932("マッチメーカー") + "\""),
                   {{7, 275, 1, Message::DoubledQuote, {"3", "2"}}}});
  {
    std::vector<std::string> more = lines;
    for (int i = 0; i < 5; ++i) more.push_back("\"after the last item\"");
    // Each added line is 19 characters, two quotes and CR LF, 23 bytes; five of them make the 115
    // reported.
    cases.push_back({"LinesAfterTheLastItem", join(more), {{276, 280, 0, Message::LinesDropped, {"115"}}}});
    // The 0x1A byte counts among the dropped ones: 1 + 4 for junk + 2 for the line end = 7.
    cases.push_back({"AnEndOfFileByteAndWhatFollows", join(lines) + "\x1a" + "junk\r\n",
                     {{276, 276, 0, Message::LinesDropped, {"7"}}}});
  }
  {
    // The last set spread over two lines, three items each.
    std::vector<std::string> split = lines;
    // The three nested searches find the third comma, the one between items 3 and 4 of the last
    // line.
    const std::size_t third = split[274].find(',', split[274].find(',', split[274].find(',') + 1) + 1);
    split.push_back(split[274].substr(third + 1));
    split[274].resize(third);
    cases.push_back({"ItemsOnOtherLines", join(split),
                     {{275, 275, 0, Message::OtherItems, {}}, {276, 276, 0, Message::LinesDropped, {"29"}}}});
  }
  return cases;
}

class CheckDifferences : public ::testing::TestWithParam<DifferenceCase> {};

// Compares two independent answers: the lines the check's findings name, and the lines that differ
// after the file has really been loaded and saved. Then each finding is compared with the one the
// case expects.
TEST_P(CheckDifferences, NameExactlyTheLinesARealSaveChanges) {
  const DifferenceCase& c = GetParam();
  const CheckResult result = checkSettingsBytes(c.bytes, english);
  // Stops here for a file that does not load, since loadSettings in realSave would throw on it.
  ASSERT_TRUE(result.loads);

  // Only findings that change something count, not remarks. A range includes both its ends, so 18
  // to 275 adds 258 lines, and a line named by several findings is in the set once.
  std::set<int> reported;
  for (const CheckFinding& f : result.findings)
    if (f.changes)
      for (const auto& r : f.ranges)
        for (int l = r.first; l <= r.last; ++l) reported.insert(l);
  const std::set<int> changed = differingLines(c.bytes, realSave(c.bytes));
  // Equality works both ways: it fails on a changed line nobody named and on a named line the save
  // leaves alone.
  EXPECT_EQ(reported, changed);
  EXPECT_EQ(result.changedLines, static_cast<int>(changed.size()));

  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(result.findings.size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    const CheckFinding& f = result.findings[i];
    const Expected& e = c.expected[i];
    EXPECT_EQ(f.firstLine, e.firstLine) << i;
    EXPECT_EQ(f.lastLine, e.lastLine) << i;
    EXPECT_EQ(f.item, e.item) << i;
    EXPECT_EQ(f.what, e.what) << i << ": " << english.text(f.what);
    EXPECT_EQ(f.arguments, e.arguments) << i;
    if (e.setting) {
      EXPECT_EQ(f.setting, e.setting) << i;
    }
    // Every change shows the file's line and the saved one; a remark, the file's.
    EXPECT_TRUE(f.was || f.what == Message::LinesAdded) << i;
    // Dropped lines have no saved counterpart to show, and a remark changes nothing, so neither
    // carries a saved line.
    EXPECT_EQ(f.will.has_value(), f.changes && f.what != Message::LinesDropped) << i;
  }
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// case's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Kinds, CheckDifferences, ::testing::ValuesIn(differenceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Check, TheSamplesLoadAndAreWrittenUnchanged) {
  for (const std::string& sample :
       {join(sampleLines()), test::readFileBytes(KX73_SOURCE_DIR "/examples/KX73.DTF")}) {
    const CheckResult result = checkSettingsBytes(sample, english);
    EXPECT_TRUE(result.loads);
    EXPECT_TRUE(result.findings.empty());
    EXPECT_EQ(result.changedLines, 0);
    EXPECT_EQ(result.fileLines, 275);
    EXPECT_EQ(checkReportText(result, "KX73SP.DTF", english), "KX73SP.DTF: loads; a save writes it unchanged\n");
    // The save must give back the same bytes, which confirms the empty finding list by the real
    // path.
    EXPECT_EQ(realSave(sample), sample);
  }
}

TEST(Check, ReportLinesNameFileLineAndItem) {
  std::vector<std::string> lines = sampleLines();
  lines[1] = "7,2.0,3,5,4";
  lines.resize(200);
  lines[0] = "\"" + cp932("KX73設定") + "\",36,38,270,558";  // 93 of 168 pilot sets
  const CheckResult result = checkSettingsBytes(join(lines), english);
  ASSERT_TRUE(result.loads);
  EXPECT_EQ(checkReportText(result, "/data/KX73SP.DTF", english),
            "/data/KX73SP.DTF:1: item 5: the count 558 is saved as 1008\n"
            "  - \"KX73設定\",36,38,270,558\n"
            "  + \"KX73設定\",36,38,270,1008\n"
            "/data/KX73SP.DTF:2: item 2 (パイロット(１), page 1): 2.0 is saved as 2\n"
            "  - 7,2.0,3,5,4\n"
            "  + 7,2,3,5,4\n"
            "/data/KX73SP.DTF:201: lines 201 to 275 (75 lines): a save adds these lines (the file holds fewer items "
            "than it writes)\n"
            "  + \"\",\"\",\"\",\"\",\"\",\"\"\n"
            "/data/KX73SP.DTF: loads; a save changes 77 of its 200 lines\n");
  const Messages japanese(Language::Japanese, TerminalEncoding::Utf8);
  const std::string report = checkReportText(result, "KX73SP.DTF", japanese);
  // Only the first line is compared in Japanese; the same result is used, since the language
  // matters only when the text is made.
  EXPECT_EQ(report.substr(0, report.find('\n')), "KX73SP.DTF:1: 項目 5: 件数 558 は 1008 として保存されます");
}

// Files bent at random from the sample: bytes of the format's own kinds
// put in, taken out or changed. Whatever the file, the lines the check
// names as changing are those a save changes, and a file that does not
// load has its fault placed inside it.
TEST(Check, OnBentFilesTheLinesAlwaysAgreeWithTheSave) {
  const std::string sample = join(sampleLines());
  // The format's separators, quotes, blanks and number characters, the end-of-file byte and a zero
  // byte. 0x81 begins a two-byte Shift-JIS character and 0x40 can end one, so edits can also make
  // or break such pairs.
  const std::string alphabet = std::string(",\"\r\n \t09.-a&H\x1a\x81\x40", 17) + std::string(1, '\0');
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing round
  // fails again on the next run.
  std::mt19937 random(20261221);
  int loaded = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = sample;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      // The string cannot become empty, which would make this a division by zero: six edits take
      // out at most 18 bytes.
      const std::size_t at = random() % bytes.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        // Takes out one to three bytes, fewer when the string ends first.
        case 1: bytes.erase(at, 1 + random() % 3); break;
        default: bytes[at] = c; break;
      }
    }
    const CheckResult result = checkSettingsBytes(bytes, english);
    if (!result.loads) {
      // A file that does not load gives exactly one finding, its fault.
      ASSERT_EQ(result.findings.size(), 1u) << round;
      EXPECT_GE(result.findings[0].firstLine, 1) << round;
      EXPECT_GE(result.findings[0].item, 1) << round;
      continue;
    }
    ++loaded;
    SettingsStore store;
    // Reads and writes in memory, without the scratch directory realSave makes, for each of up to
    // 400 files.
    readSettings(bytes, store);
    std::set<int> reported;
    for (const CheckFinding& f : result.findings)
      if (f.changes)
        for (const auto& r : f.ranges)
          for (int l = r.first; l <= r.last; ++l) reported.insert(l);
    ASSERT_EQ(reported, differingLines(bytes, writeSettings(store))) << "round " << round;
  }
  // Without this the test could pass while hardly a file loaded and the comparison above hardly
  // ever ran.
  EXPECT_GT(loaded, 100);
}

// A file whose every item names itself, with counts of every kind: the
// reader takes each item into its place, the writer writes the written
// layout's items, and the check finds that file clean.
TEST(Check, ReaderWriterAndCheckTakeTheSameLayout) {
  struct Counts {
    int main, env, com, pilot;
  };
  // The full counts, then larger main and entry counts with sets cut short (7 is no multiple of 3,
  // 13 none of 6), then no messages at all, then COM messages without pilot ones.
  for (const Counts c : {Counts{36, 38, 270, 1008}, Counts{40, 41, 7, 13}, Counts{36, 38, 0, 0}, Counts{37, 45, 270, 0}}) {
    SCOPED_TRACE(std::to_string(c.env) + " entries, " + std::to_string(c.com) + " COM, " + std::to_string(c.pilot));
    // Takes no main count: a header that says 40 or 37 instead of 36 moves no item.
    const ItemLayout layout{c.env, c.com, c.pilot};
    std::string bytes = "\"H\"," + std::to_string(c.main) + "," + std::to_string(c.env) + "," + std::to_string(c.com) +
                        "," + std::to_string(c.pilot);
    // The mark of item i: page-1 numbers are numbers, the rest texts.
    auto mark = [&](int i) {
      // The writer puts these out as integers, so a mark with a letter in front would not survive
      // the save; all other marks carry their kind's letter, as in e50 for an entry at item 50.
      if (layout.roleOf(i) == ItemRole::MainNumber) return std::to_string(i);
      return std::string(layout.roleOf(i) == ItemRole::Env ? "e" : layout.roleOf(i) == ItemRole::Com ? "c"
                         : layout.roleOf(i) == ItemRole::Pilot ? "p" : "m") + std::to_string(i);
    };
    // All items stand on one line and in quotes, numbers included: the reader goes by the order of
    // the items, not by the lines they are usually on.
    for (int i = ItemLayout::firstMain; i < layout.total(); ++i) bytes += ",\"" + mark(i) + "\"";
    bytes += "\r\n";

    SettingsStore store;
    std::vector<ItemSpan> spans;
    readSettings(bytes, store, &spans);
    // One span per item, the header text and the four counts included, shows that the reader
    // stopped exactly at the layout's end.
    ASSERT_EQ(spans.size(), static_cast<std::size_t>(layout.total()));
    for (int i = ItemLayout::firstMain; i < layout.total(); ++i) {
      const std::string m = mark(i);
      switch (layout.roleOf(i)) {
        case ItemRole::MainNumber:
        // Numbers and texts of page 1 share MainItems, so both roles are looked up the same way.
        case ItemRole::MainText: EXPECT_EQ(store.MainItems[ItemLayout::mainSetting(i)], m); break;
        // Items count from 0 over the whole file, the tables from 1 within their kind, hence the +
        // 1 here and below.
        case ItemRole::Env: EXPECT_EQ(store.EnvEntries[i - ItemLayout::firstEnv + 1], m); break;
        // A field reads back filled with blanks to its full width, so they are trimmed before the
        // comparison.
        case ItemRole::Com: EXPECT_EQ(trimRight(store.ComMessageFields(i - layout.firstCom() + 1)), m); break;
        case ItemRole::Pilot: EXPECT_EQ(trimRight(store.PilotMessageFields(i - layout.firstPilot() + 1)), m); break;
        // After firstMain no header or count item may turn up again.
        default: ADD_FAILURE() << i;
      }
    }

    // The written file holds the written layout's items, each where it goes.
    const std::string written = writeSettings(store);
    // The written layout keeps the number of entries but has the full message tables, whatever
    // counts were read.
    const ItemLayout saved = ItemLayout::written(c.env);
    SettingsStore again;
    std::vector<ItemSpan> writtenSpans;
    readSettings(written, again, &writtenSpans);
    ASSERT_EQ(writtenSpans.size(), static_cast<std::size_t>(saved.total()));
    auto writtenText = [&](int i) {
      const ItemSpan& span = writtenSpans[static_cast<std::size_t>(i)];
      // A span begins at the opening quote and ends before the closing one. For a quoted e50
      // beginning at 10 the end is 14, so this takes 14 - 10 - 1 = 3 bytes from 11.
      return written.substr(span.begin + span.quoted, span.end - span.begin - span.quoted);
    };
    EXPECT_EQ(writtenText(ItemLayout::countItem(FileCount::Env)), std::to_string(c.env));
    EXPECT_EQ(writtenText(ItemLayout::countItem(FileCount::Com)), "270");
    EXPECT_EQ(writtenText(saved.firstEnv + c.env - 1), mark(layout.firstEnv + c.env - 1));
    if (c.com > 0) {
      // The item before the first pilot one is the last COM item read. With 7 fields read it must
      // stand at the seventh COM place of the written file, though 263 empty ones now follow it.
      EXPECT_EQ(writtenText(saved.firstCom() + c.com - 1), mark(layout.firstPilot() - 1));
    }
    if (c.pilot > 0) {
      EXPECT_EQ(writtenText(saved.firstPilot() + c.pilot - 1), mark(layout.total() - 1));
    }
    // The last pilot field has a text only when all 1008 were read; otherwise the writer fills it
    // in as empty.
    EXPECT_EQ(writtenText(saved.total() - 1), c.pilot == 1008 ? mark(layout.total() - 1) : "");

    const CheckResult check = checkSettingsBytes(written, english);
    EXPECT_TRUE(check.loads);
    // Saving a saved file again must change nothing.
    EXPECT_EQ(check.changedLines, 0) << checkReportText(check, "KX73SP.DTF", english);
    // The file on one line only has to load; a save spreads it over 275 lines, so its lines do
    // change.
    EXPECT_TRUE(checkSettingsBytes(bytes, english).loads);
  }
}

// A file that must not load, with the place where reading broke off, counted from 1, and the
// arguments of its message.
struct FaultCase {
  const char* name;
  std::string bytes;
  int line;
  int item;
  Message what;
  std::vector<std::string> arguments;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::vector<FaultCase> faultCases() {
  const auto lines = sampleLines();
  std::vector<FaultCase> cases;
  std::vector<std::string> head(lines.begin(), lines.begin() + 11);
  cases.push_back({"EndsInsideAQuotedText", join(head) + "\"ANN1.MSG\",\"" + cp932("実況") + "\",\"C:\\KX73\\ANN",
                   12, 3, Message::EndsInsideQuote, {}});
  cases.push_back({"QuoteOpenedLinesBefore",
                   join(head) + "\"ANN1.MSG\",\"" + cp932("実況") + "\r\nmore\r\nand more\r\n", 12, 2,
                   Message::EndsInsideQuote, {}});
  std::vector<std::string> first200(lines.begin(), lines.begin() + 200);
  cases.push_back({"EndsAfterALine", join(first200), 201, 1, Message::EndsEarly, {"450"}});
  // Two items more than the case before: 448 are missing and the next would be item 3 of the same
  // line.
  std::string cutInLine = join(first200) + "\"a\",\"b\"";
  cases.push_back({"EndsInsideALine", cutInLine, 201, 3, Message::EndsEarly, {"448"}});
  // The end-of-file byte ends the data although 176 more lines follow it. Missing are the last 8
  // COM lines with 24 items and all 1008 pilot items, 1032 together.
  cases.push_back({"EndOfFileByte", join(std::vector<std::string>(lines.begin(), lines.begin() + 99)) + "\x1a" +
                                        join(std::vector<std::string>(lines.begin() + 99, lines.end())),
                   100, 1, Message::EndsAtEndOfFileByte, {"1032"}});
  cases.push_back({"EmptyFile", "", 1, 1, Message::EndsBeforeCounts, {}});
  cases.push_back({"OnlyTwoCounts", "\"H\",36,38\r\n", 2, 1, Message::EndsBeforeCounts, {}});
  // The arguments are the count read and the limit it breaks, here the smallest main count, 36.
  cases.push_back({"TooFewPageOneSettings", withLine(1, "\"H\",20,38,270,1008"), 1, 2, Message::MainCountOutOfRange,
                   {"20", "36"}});
  // Blanks around a count do not matter: 36 is accepted and 37 is reported without them.
  cases.push_back({"TooFewPageTwoEntries", withLine(1, "\"H\", 36 , 37,270,1008"), 1, 3,
                   Message::EnvCountOutOfRange, {"37", "38"}});
  cases.push_back({"TooManyComFields", withLine(1, "\"H\",36,38,271,1008"), 1, 4, Message::ComCountOutOfRange,
                   {"271", "270"}});
  // A negative count is reported with the upper limit, 1008, like one that is too large.
  cases.push_back({"NegativePilotFields", withLine(1, "\"H\",36,38,270,-1"), 1, 5, Message::PilotCountOutOfRange,
                   {"-1", "1008"}});
  return cases;
}

class CheckFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CheckFaults, NameTheLineAndItemWhereTheFileBroke) {
  const FaultCase& c = GetParam();
  const CheckResult result = checkSettingsBytes(c.bytes, english);
  EXPECT_FALSE(result.loads);
  // Must hold before the first finding is taken below.
  ASSERT_EQ(result.findings.size(), 1u);
  const CheckFinding& f = result.findings[0];
  EXPECT_EQ(f.firstLine, c.line);
  EXPECT_EQ(f.item, c.item);
  EXPECT_EQ(f.what, c.what) << english.text(f.what);
  EXPECT_EQ(f.arguments, c.arguments);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckFaults, ::testing::ValuesIn(faultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Check, AFaultReportsItsPlaceThenTheVerdict) {
  const std::vector<std::string> lines = sampleLines();
  const std::vector<std::string> head(lines.begin(), lines.begin() + 11);
  const std::string bytes = join(head) + "\"ANN1.MSG\",\"" + cp932("実況") + "\",\"C:\\KX73\\ANN";
  const CheckResult result = checkSettingsBytes(bytes, english);
  // A fault is reported by place and message only, with no file and saved lines under it, since
  // nothing would be saved.
  EXPECT_EQ(checkReportText(result, "KX73SP.DTF", english),
            "KX73SP.DTF:12: item 3: the file ends inside a quoted text\n"
            "KX73SP.DTF: does not load; the editor would end with the fatal report\n");
  // Asked directly, a file that loads has no fault at all.
  EXPECT_FALSE(findLoadFault(join(sampleLines())).has_value());
}

}  // namespace
}  // namespace kx73

namespace kx73 {
namespace {

// Read in pieces, as a file is, the check gives what it gives on the whole
// bytes, wherever the pieces split them: in the last item, its line end,
// the lines a save drops, the tail's first line.
TEST(Check, ReadInPiecesItFindsWhatTheWholeFileGives) {
  const std::string sample = join(sampleLines());
  std::vector<std::string> bent = sampleLines();
  bent[1] = " " + bent[1];
  bent[20] += "\n";
  // The items ending ten bytes short of the first piece, so that the
  // rest's first line starts in it and ends in later pieces.
  std::vector<std::string> padded = sampleLines();
  // The filler goes inside the header's quotes, where it changes no item count. It brings the file
  // to 65536 - 10 = 65526 bytes, so the sample must stay smaller than that or the subtraction
  // wraps.
  padded[0].insert(1, std::string(settingsPieceSize - 10 - sample.size(), 'h'));
  // Half the lines, each two of the sample's: the lines a save writes end
  // beyond the first piece, past a long line.
  std::string halved = sampleLines()[0] + "\r\n";
  for (std::size_t i = 1; i < sampleLines().size(); i += 2)
    halved += sampleLines()[i] + (i + 1 < sampleLines().size() ? "," + sampleLines()[i + 1] : "") + "\r\n";
  // This one line is longer than a piece, 131072 bytes, so the short lines after it, which still
  // fall within the 275 a save writes, are reached only in later pieces.
  halved += std::string(2 * settingsPieceSize, 'w') + "\r\n";
  for (int i = 0; i < 200; ++i) halved += "after\r\n";
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {
      {"the sample", sample},
      {"the rest's first line over pieces", join(padded) + std::string(1000, 'r') + "\r\nend\r\n"},
      {"the compared lines past the first piece", halved},
      {"lines after it", sample + "\"x\",\"y\"\r\nmore\nlast line without its end"},
      {"a long line after it", sample + std::string(1000, 'z') + "\r\nend\r\n"},
      {"its last line end cut", sample.substr(0, sample.size() - 1)},
      {"lines that change, then lines after", join(bent) + "after\r\n"},
      {"0x1A, then lines", sample + "\x1a\r\nafter\r\n"},
      {"counts it cannot take, then lines", "\"H\",36,38,271,1008\r\n" + sample},
      {"cut before its end", sample.substr(0, 3000)},
  };
  for (const Row& row : rows) {
    const CheckResult expected = checkSettingsBytes(row.bytes, english);
    const std::string expectedText = checkReportText(expected, "F", english);
    // Pieces of 1 byte split every CR LF and every two-byte character; the odd sizes move the
    // splits through the file, and with 100000 it is mostly the count asked for that limits a
    // piece.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 64u, 333u, 4096u, 100000u}) {
      SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(piece));
      std::size_t given = 0;
      // Stands in for the file: gives at most a piece, never more than asked for or left, and
      // already returns false together with the last bytes, not on an empty call after them.
      const MoreBytes more = [&](ReadBytes& bytes, std::size_t count) {
        const std::size_t n = std::min({count, piece, row.bytes.size() - given});
        bytes.append(std::string_view(row.bytes).substr(given, n));
        given += n;
        return given < row.bytes.size();
      };
      const CheckResult got = checkSettingsPieces(more, english);
      EXPECT_EQ(got.loads, expected.loads);
      EXPECT_EQ(got.changedLines, expected.changedLines);
      EXPECT_EQ(got.fileLines, expected.fileLines);
      // The report text takes in the findings, their lines and the verdict, so it also compares
      // the rows that do not load.
      EXPECT_EQ(checkReportText(got, "F", english), expectedText);
      // The input is read to its end in every row, even after a fault or past the last item.
      EXPECT_EQ(given, row.bytes.size());
    }
  }
}

}  // namespace
}  // namespace kx73

namespace kx73 {
namespace {

// What follows the last item is counted whatever its size: more lines than
// an int holds are named as they are.
TEST(Check, TheRestIsCountedPastWhatAnIntHolds) {
  // The tail is described by its numbers instead of by six billion real bytes; the settings before
  // it are the plain sample.
  FileTail tail;
  tail.bytes = 6'000'000'000;
  // More than 2147483647, the largest 32-bit int. The lines run from 276 to 275 + 3000000000 =
  // 3000000275, so the sums must be made in a wider type as well.
  tail.lines = 3'000'000'000;
  tail.firstLine = "x";
  const CheckResult result = checkSettingsBytes(join(sampleLines()), tail, english);
  EXPECT_EQ(checkReportText(result, "F", english),
            "F:276: lines 276 to 3000000275 (3000000000 lines): these lines (6000000000 bytes) come after the last "
            "item; a save drops them\n  - x\nF: loads; a save changes 3000000000 of its 3000000275 lines\n");
}

}  // namespace
}  // namespace kx73
