// The settings file's reading rules, the written layout byte for byte, and
// the round trip of the sample and of the other forms the reader accepts.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

using namespace std::string_literals;
using test::cp932;

// Reads the bytes into a fresh store, so no row sees what another row loaded. A FatalError from
// the reader passes straight through, which readFailure relies on.
SettingsStore load(std::string_view bytes) {
  SettingsStore store;
  readSettings(bytes, store);
  return store;
}

// Gives the written form of whatever the bytes hold. The result equals the input only when the
// input is in that form already, so tests compare other spellings with the sample, not with
// themselves.
std::string roundTrip(std::string_view bytes) {
  SettingsStore store = load(bytes);
  return writeSettings(store);
}

// The message of the FatalError that reading the bytes throws, or "" when
// it loads.
Text readFailure(std::string_view bytes) {
  // The loaded store is thrown away, so a test that also needs the contents has to load the bytes
  // a second time.
  try {
    load(bytes);
  } catch (const FatalError& error) {
    return error.message;
  }
  return "";
}

// Joins the items with commas and adds no line end, so callers put "\r\n" after it themselves. For
// "e", 1, 2 it gives "e1","e2" with the quotes; when last is below first, as for a count of 0, it
// gives an empty string.
std::string quotedItems(const std::string& stem, int first, int last) {
  std::string out;
  for (int k = first; k <= last; ++k) out += (k > first ? ",\"" : "\"") + stem + std::to_string(k) + "\"";
  return out;
}

// Main items 4 to 36 and the 38 entries, to follow three main items under test.
std::string afterThreeMainItems() { return quotedItems("x", 4, 36) + "\r\n" + quotedItems("e", 1, 38) + "\r\n"; }

// Splits at CR LF only, so a bare LF stays inside its line. After the loop, start stands just past
// the last CR LF, and that is the size of the bytes only if they end in one. The check below does
// not stop the test: an unfinished last line is reported and left out of the result.
std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "bytes after the last CR LF";
  return out;
}

std::string sampleBytes() { return test::readFileBytes(KX73_SOURCE_DIR "/examples/KX73.DTF"); }

// Each row spells main items 1 to 3 in its own way and is followed by the same numbered items. A
// rule that takes one item too many or too few therefore shows up in x4, x36, e1 or e38, even if
// the first three happen to match.
TEST(SettingsReader, TextItemRules) {
  struct Row {
    const char* name;
    std::string items;  // main items 1 to 3
    std::array<std::string, 3> expected;
  };
  // The s suffix on the NUL row is needed: a plain literal turned into a string would stop at the
  // first NUL. In the tab row the leading tab of the second item goes but the blank behind it
  // stays, giving " b". Each row ends its third item with a line end or a comma, because x4
  // follows directly.
  const Row rows[] = {
      {"quoted", "\"a\",\"b\",\"c\"\r\n", {"a", "b", "c"}},
      {"unquoted", "a,b,c\r\n", {"a", "b", "c"}},
      {"blanks around quoted", "  \"a\"  ,  \"b\"   ,\"c\"  \r\n", {"a", "b", "c"}},
      {"blanks around unquoted", "  a  , b" + cp932("　") + " ,c \r\n", {"a", "b", "c"}},
      {"tabs: leading removed, trailing kept", "\t\ta,\t b,c\t\r\n", {"a", " b", "c\t"}},
      {"quoted spans lines and holds commas", "\"a,b\r\nc\",\"d\"\r\n\"e\"\r\n", {"a,b\r\nc", "d", "e"}},
      {"NUL dropped", "\"a\0b\",c\0d,e\r\n"s, {"ab", "cd", "e"}},
      {"a lone LF ends a line like CR LF", "\"a\"\nb\n\"c\"\n"s, {"a", "b", "c"}},
      {"LF inside a quoted text is kept", "\"a\nb\",c,d\r\n"s, {"a\nb", "c", "d"}},
      {"byte after closing quote starts the next item", "\"a\"b,\"c\"\r\n", {"a", "b", "c"}},
      {"every item on its own line", "\"a\"\r\n\"b\"\r\nc\r\n", {"a", "b", "c"}},
      {"CR alone ends a line", "a\rb\r\"c\"\r", {"a", "b", "c"}},
      {"empty items", "\"\",,\"\"\r\n", {"", "", ""}},
      {"empty unquoted items", ",,\r\n", {"", "", ""}},
      {"quoted keeps its blanks; trail byte 0x5C is no separator",
       cp932("\"  ソ\\ \",\" 表 \",ソ\\") + "\r\n",
       {cp932("  ソ\\ "), cp932(" 表 "), cp932("ソ\\")}},
      {"unquoted loses trailing full-width blanks", cp932("ア　　,イ 　 ,\"ウ　\"") + "\r\n", {cp932("ア"), cp932("イ"), cp932("ウ　")}},
      {"all on one line", "\"a\",b,\"c\",", {"a", "b", "c"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // With both field counts 0 the data ends after the 38 entries, so no COM or pilot items have
    // to be supplied.
    SettingsStore store = load("\"H\",36,38,0,0\r\n" + row.items + afterThreeMainItems());
    EXPECT_EQ(store.MainItems[1], row.expected[0]);
    EXPECT_EQ(store.MainItems[2], row.expected[1]);
    EXPECT_EQ(store.MainItems[3], row.expected[2]);
    // Nothing shifted: the items after them are where they belong.
    EXPECT_EQ(store.MainItems[4], "x4");
    EXPECT_EQ(store.MainItems[36], "x36");
    EXPECT_EQ(store.EnvEntries[1], "e1");
    EXPECT_EQ(store.EnvEntries[38], "e38");
  }
}

TEST(SettingsReader, HeaderAndCounts) {
  struct Row {
    const char* name;
    std::string firstRecord;
    Text header;
    int mainCount, envCount, comCount, pilotCount;
  };
  // The counts are rounded to the nearest integer, ties to the even one: 36.4 gives 36, 38.5 gives
  // 38, 1.5 gives 2 and 0.5 gives 0. In the radix row &H26 is 2 * 16 + 6 = 38.
  const Row rows[] = {
      {"as written", "\"H\",36,38,2,1\r\n", "H", 36, 38, 2, 1},
      {"unquoted header", "H,36,38,2,1\r\n", "H", 36, 38, 2, 1},
      {"blanks around every item", "  \"H\" ,  36 , 38 ,2  ,  1  \r\n", "H", 36, 38, 2, 1},
      {"each on its own line", "\"H\"\r\n36\r\n38\r\n2\r\n1\r\n", "H", 36, 38, 2, 1},
      {"blanks separate integers", "\"H\",36 38   2 1\r\n", "H", 36, 38, 2, 1},
      {"fractions round half to even", "\"H\",36.4,38.5,1.5,0.5\r\n", "H", 36, 38, 2, 0},
      {"tab, radix and sign", "\"H\",\t36,&H26,+2,1\r\n", "H", 36, 38, 2, 1},
      {"blanks and tabs mixed before integers", "\"H\", \t 36,\t 38,\t\t 2 , \t1\r\n", "H", 36, 38, 2, 1},
      {"full-width digits", cp932("\"H\",３６,３８,2,1") + "\r\n", "H", 36, 38, 2, 1},
      {"more main items and entries", "\"H\",40,40,0,0\r\n", "H", 40, 40, 0, 0},
      {"empty header", "\"\",36,38,2,1\r\n", "", 36, 38, 2, 1},
      {"header with commas", cp932("\"設定, 第2版\",36,38,2,1") + "\r\n", cp932("設定, 第2版"), 36, 38, 2, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The body holds 36 main items whatever the main count says, while entries and fields follow
    // their counts. With a count of 40 the reader must go on to e1 right after m36 and leave items
    // 37 to 40 empty, which the loop over them checks below.
    std::string body = row.firstRecord + quotedItems("m", 1, 36) + "\r\n" + quotedItems("e", 1, row.envCount) +
                       "\r\n" + quotedItems("c", 1, row.comCount) + "\r\n" + quotedItems("p", 1, row.pilotCount) +
                       "\r\n";
    SettingsStore store = load(body);
    EXPECT_EQ(store.MainItems[0], row.header);
    EXPECT_EQ(store.mainCount, row.mainCount);
    EXPECT_EQ(store.envCount, row.envCount);
    // Items and entries are numbered from 1, and slot 0 of the main items holds the header, hence
    // one more than the count. These two are ASSERTs because the lines after them index up to the
    // counts.
    ASSERT_EQ(store.MainItems.size(), static_cast<std::size_t>(row.mainCount) + 1);
    ASSERT_EQ(store.EnvEntries.size(), static_cast<std::size_t>(row.envCount) + 1);
    EXPECT_EQ(store.MainItems[1], "m1");
    EXPECT_EQ(store.MainItems[36], "m36");
    for (int k = 37; k <= row.mainCount; ++k) EXPECT_EQ(store.MainItems[k], "") << k;
    EXPECT_EQ(store.EnvEntries[row.envCount], "e" + std::to_string(row.envCount));
    // After loading the tables are always whole.
    EXPECT_EQ(store.ComMessageFields.count(), 270);
    EXPECT_EQ(store.PilotMessageFields.count(), 1008);
    // Fields past the count in the file must be there as blanks at full width, 30 bytes for COM
    // and 40 for pilot. ASSERT ends the test at the first wrong field instead of printing up to
    // 1008 of them.
    for (int k = 1; k <= 270; ++k) {
      Text expected = k <= row.comCount ? "c" + std::to_string(k) : "";
      ASSERT_EQ(store.ComMessageFields(k), fixedField(expected, 30)) << k;
    }
    for (int k = 1; k <= 1008; ++k) {
      Text expected = k <= row.pilotCount ? "p" + std::to_string(k) : "";
      ASSERT_EQ(store.PilotMessageFields(k), fixedField(expected, 40)) << k;
    }
  }
}

// The cut goes by bytes, not by characters: 29 bytes and a two-byte character make 31, and the
// field keeps 30, the last one being a lone lead byte. The pilot text of 38 + 4 = 42 bytes loses
// exactly its second character. Field 4 lies past the count of 3 and stays blank.
TEST(SettingsReader, FixedFieldsAreCutAndFilled) {
  std::string longCom(35, 'c');
  std::string cutLead = std::string(29, 'd') + cp932("漢");  // 31 bytes, a lead byte at byte 30
  std::string longPilot = std::string(38, 'p') + cp932("字字");
  SettingsStore store = load("\"H\",36,38,3,1\r\n" + quotedItems("m", 1, 36) + "\r\n" + quotedItems("e", 1, 38) +
                             "\r\n\"" + longCom + "\",\"" + cutLead + "\",\"   lead\"\r\n\"" + longPilot + "\"\r\n");
  EXPECT_EQ(store.ComMessageFields(1), std::string(30, 'c'));
  EXPECT_EQ(store.ComMessageFields(2), cutLead.substr(0, 30));
  EXPECT_EQ(store.ComMessageFields(3), fixedField("   lead", 30));
  EXPECT_EQ(store.PilotMessageFields(1), longPilot.substr(0, 40));
  EXPECT_EQ(store.ComMessageFields(4), std::string(30, ' '));
}

// The file's end: before an item, inside an item, 0x1A, bytes after the data.
TEST(SettingsReader, EndOfData) {
  // Complete but for pilot field 1, the last item the counts promise. Rows append to it to try the
  // ways that one item can be present, cut off or absent.
  const std::string body = "\"H\",36,38,1,1\r\n" + quotedItems("m", 1, 36) + "\r\n" + quotedItems("e", 1, 38) + "\r\n\"c1\"\r\n";
  struct Row {
    const char* name;
    std::string bytes;
    std::string_view failure;  // "" when it loads
    Text lastPilot;  // pilot field 1 when it loads
  };
  // The end of the bytes, or 0x1A in its place, is a failure only when an item is still to begin.
  // Inside an item it just ends that item, so an unterminated last quote still loads, and blanks
  // alone do not count as an item.
  const Row rows[] = {
      {"empty file", "", fatalText::noMoreData, ""},
      {"only blanks", "    ", fatalText::noMoreData, ""},
      {"header alone", "\"H\"", fatalText::noMoreData, ""},
      {"counts cut short", "\"H\",36,38,1", fatalText::noMoreData, ""},
      {"0x1A at the start", "\x1a" + body + "\"p1\"\r\n", fatalText::noMoreData, ""},
      {"0x1A before the entries", "\"H\",36,38,1,1\r\n" + quotedItems("m", 1, 36) + "\r\n\x1a" + quotedItems("e", 1, 38),
       fatalText::noMoreData, ""},
      {"last item missing", body, fatalText::noMoreData, ""},
      {"last item missing after its separator", body.substr(0, body.size() - 2) + ",", fatalText::noMoreData, ""},
      {"last item missing, blanks at the end", body + "   ", fatalText::noMoreData, ""},
      {"last item complete", body + "\"p1\"\r\n", "", "p1"},
      {"no line end after the last item", body + "\"p1\"", "", "p1"},
      {"unterminated quote ends at the file's end", body + "\"p1,\r\nx", "", "p1,\r\nx"},
      {"unquoted last item without line end", body + "p1", "", "p1"},
      {"0x1A inside the last item", body + "\"p1\x1a\"more\"\r\n", "", "p1"},
      {"0x1A right after the data", body + "\"p1\"\r\n\x1agarbage\"", "", "p1"},
      {"bytes after the data are ignored", body + "\"p1\",\"p2\",junk\r\n\"\r\n", "", "p1"},
      {"0x1A in a quoted item before the end", "\"H\",36,38,1,1\r\n\"m1\x1a\",\"m2\"", fatalText::noMoreData, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readFailure(row.bytes), row.failure);
    if (row.failure.empty()) {
      // readFailure kept no store, so the bytes are loaded again. trimRight takes off the blanks
      // that fill the field to its 40 bytes.
      EXPECT_EQ(trimRight(load(row.bytes).PilotMessageFields(1)), row.lastPilot);
    }
  }
}

TEST(SettingsReader, CountsTheTablesCannotTake) {
  // Holds 40 entries so that the row asking for 39 finds enough. Where a row asks for 38, the two
  // left over are read as fields or ignored; only the failure message is compared here, so that
  // does no harm.
  const std::string rest = quotedItems("m", 1, 36) + "\r\n" + quotedItems("e", 1, 40) + "\r\n";
  struct Row {
    const char* counts;
    bool accepted;
  };
  // The limits apply after rounding: 35.5 becomes 36 and passes, 270.4 becomes 270, 1008.5 becomes
  // 1008 and -0.5 becomes 0. The lowest counts taken are 36 and 38, the highest field counts 270
  // and 1008.
  const Row rows[] = {
      {"36,38,0,0", true},       {"35,38,0,0", false},     {"-1,38,0,0", false},    {"0,38,0,0", false},
      {"36,37,0,0", false},      {"36,0,0,0", false},      {"36,-1,0,0", false},    {"36,38,-1,0", false},
      {"36,38,271,0", false},    {"36,38,0,-1", false},    {"36,38,0,1009", false}, {"36,38,1E9,0", false},
      {"-1E9,38,0,0", false},    {"36,38,0,0.4", true},    {"35.5,38,0,0", true},   {"36,38,270.4,0", true},
      {"36,38,0,1008.5", true},  {"37,39,0,0", true},      {"36,38,0,-0.5", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.counts);
    std::string bytes = "\"H\"," + std::string(row.counts) + "\r\n" + rest;
    if (row.accepted) {
      // Enough fields for the largest count accepted here.
      bytes += quotedItems("f", 1, 1008) + "\r\n";
      EXPECT_EQ(readFailure(bytes), "");
    } else {
      EXPECT_EQ(readFailure(bytes), fatalText::subscriptOutOfRange);
      // Found at the counts, before the missing items would be noticed.
      EXPECT_EQ(readFailure("\"H\"," + std::string(row.counts)), fatalText::subscriptOutOfRange);
    }
  }
}

TEST(SettingsReader, FailedLoadLeavesTheStoreAsItWas) {
  SettingsStore store = load(sampleBytes());
  const std::string before = writeSettings(store);
  // These counts are acceptable and one item is there, so the load fails at main item 2, in the
  // middle of reading. Anything read up to then must not reach the store, which still has to write
  // the sample's contents.
  EXPECT_THROW(readSettings("\"H\",36,38,0,0\r\n\"m1\"", store), FatalError);
  EXPECT_EQ(writeSettings(store), before);
}

// A store filled by hand, and its file written out by hand from the layout.
class WrittenLayout : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so a test may change the store without
  // affecting the others. create comes first because it sizes the tables that the lines below
  // index.
  void SetUp() override {
    store.create(36, 38);
    store.MainItems[0] = cp932("見出し");
    // Index 0 is only a placeholder, as the header is set above. The texts pick out the number
    // rules: ties, blanks, a text that is no number, an exponent, a radix and values beyond 16
    // bits.
    const char* mainTexts[37] = {"",   "7",      "2.5",   "3.5",    "-2.5", " 5 ", "5.0",   "abc", "",
                                 "1E2", "40000", "A\"B",  "ｴﾝﾌﾞﾚﾑ", "-40000", "+6",  "1E300", "0.5", "1.5",
                                 "&H10", "99",   "-1",    "0",      "1",      "2",   "3",     "4",   "5",
                                 "6",   "7",     "8",     "9",      "10",     "11",  "12",    "13",  "-32768",
                                 "32767"};
    // This has to come before the two assignments below, which replace items 12 and 14 with their
    // CP932 texts. Item 14 is thus the full-width 6, not the "+6" of the array.
    for (int k = 1; k <= 36; ++k) store.MainItems[k] = mainTexts[k];
    store.MainItems[12] = cp932("ｴﾝﾌﾞﾚﾑ");
    store.MainItems[14] = cp932("６");  // full-width digits read as numbers
    for (int k = 1; k <= 38; ++k) store.EnvEntries[k] = "e" + std::to_string(k);
    store.EnvEntries[1] = cp932("C:\\KX73\\ソフト\\");
    store.EnvEntries[2] = "say \"hi\"";
    store.ComMessageFields.set(1, "ABC");
    store.ComMessageFields.set(3, cp932("名前　　"));
    store.ComMessageFields.set(4, "  lead");
    store.ComMessageFields.set(5, std::string(29, 'x') + cp932("漢"));  // lone lead byte at byte 30
    store.ComMessageFields.set(270, "last");
    store.PilotMessageFields.set(1, "P");
    store.PilotMessageFields.set(6, std::string(40, 'y'));
    store.PilotMessageFields.set(1008, cp932("終"));
  }
  SettingsStore store;
};

TEST_F(WrittenLayout, ExactBytes) {
  const std::string bytes = writeSettings(store);
  const std::vector<std::string> got = lines(bytes);
  ASSERT_EQ(got.size(), 275u);
  // Numeric items are written as rounded integers held within 16 bits: 2.5 gives 2, 3.5 gives 4,
  // "abc" and the empty text give 0, 40000 gives 32767. Texts lose their quotes, and fields lose
  // their trailing blanks and a lead byte left alone at the end.
  const std::vector<std::string> head = {
      cp932("\"見出し\",36,38,270,1008"),
      "7,2,4,-2,5",
      "5,0,0,100,32767,\"AB\",\"" + cp932("ｴﾝﾌﾞﾚﾑ") + "\"",
      "-32768,6,32767,0,2,16",
      "99,-1,0,1,2,3,4,5,6,7,8,9,10,11,12,13,-32768,32767",
      cp932("\"C:\\KX73\\ソフト\\\",\"say hi\",\"e3\",\"e4\""),
      "\"e5\",\"e6\",\"e7\"",
      "\"e8\",\"e9\",\"e10\"",
      "\"e11\",\"e12\",\"e13\"",
      "\"e14\",\"e15\",\"e16\"",
      "\"e17\",\"e18\",\"e19\"",
      "\"e20\",\"e21\",\"e22\"",
      "\"e23\",\"e24\",\"e25\"",
      "\"e26\",\"e27\",\"e28\"",
      "\"e29\",\"e30\",\"e31\"",
      "\"e32\",\"e33\",\"e34\",\"e35\",\"e36\",\"e37\"",
      "\"e38\"",
      "\"ABC\",\"\",\"" + cp932("名前") + "\"",
      "\"  lead\",\"" + std::string(29, 'x') + "\",\"\"",
  };
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(got[i], head[i]) << "line " << i + 1;
  for (int line = 20; line <= 106; ++line) EXPECT_EQ(got[line - 1], "\"\",\"\",\"\"") << "line " << line;
  EXPECT_EQ(got[106], "\"\",\"\",\"last\"");
  EXPECT_EQ(got[107], "\"P\",\"\",\"\",\"\",\"\",\"" + std::string(40, 'y') + "\"");
  for (int line = 109; line <= 274; ++line) EXPECT_EQ(got[line - 1], "\"\",\"\",\"\",\"\",\"\",\"\"") << "line " << line;
  EXPECT_EQ(got[274], "\"\",\"\",\"\",\"\",\"\",\"" + cp932("終") + "\"");
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
}

TEST_F(WrittenLayout, WritesTheIntegersOfTheNumericItemsOnly) {
  // Copied before the first write, so that the last check can tell whether writing rounds the
  // items in the store as well as in the file.
  const SettingsStore before = store;
  const std::vector<std::string> got = lines(writeSettings(store));
  // Items 1..36 from lines 2 to 5, in order; 11 and 12 are the texts.
  std::vector<std::string> items{""};
  for (int line = 1; line <= 4; ++line) {
    std::string rest = got[static_cast<std::size_t>(line)];
    // Cutting at each comma is enough here because neither text item of the fixture contains one.
    // The piece after the last comma is added below the loop. The empty first element of items
    // makes the index equal the item number.
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest = rest.substr(comma + 1))
      items.push_back(rest.substr(0, comma));
    items.push_back(rest);
  }
  ASSERT_EQ(items.size(), 37u);
  const std::int16_t expected[37] = {0, 7, 2, 4, -2, 5, 5, 0, 0, 100, 32767, 0, 0, -32768, 6, 32767, 0, 2, 16,
                                     99, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -32768, 32767};
  for (int k = 1; k <= 36; ++k) {
    if (k == 11 || k == 12) continue;
    EXPECT_EQ(items[static_cast<std::size_t>(k)], std::to_string(expected[k])) << k;
    EXPECT_EQ(fileInteger(store.MainItems[static_cast<std::size_t>(k)]), expected[k]) << k;
  }
  // Writing changes nothing in the store.
  EXPECT_EQ(store.MainItems, before.MainItems);
}

// The first save may change the contents, since it drops quotes and the lone lead byte of COM
// field 5. After that nothing may change any more: loading and saving again must give the same
// bytes.
TEST_F(WrittenLayout, ReloadsAsItWasSaved) {
  const std::string first = writeSettings(store);
  SettingsStore again = load(first);
  EXPECT_EQ(again.EnvEntries[2], "say hi");  // the quotes are gone, nothing after it shifted
  EXPECT_EQ(again.EnvEntries[3], "e3");
  EXPECT_EQ(again.MainItems[11], "AB");
  EXPECT_EQ(again.ComMessageFields(4), fixedField("  lead", 30));
  EXPECT_EQ(again.ComMessageFields(5), fixedField(std::string(29, 'x'), 30));
  EXPECT_EQ(writeSettings(again), first);
}

TEST_F(WrittenLayout, FieldsWithQuotesBehindALeadByteSaveTheSameEveryTime) {
  // In each of these a quote stands directly after a byte that may be a lead byte, so dropping it
  // changes which byte follows that one. The test asks for no particular bytes, only that the
  // second save repeats the first.
  store.PilotMessageFields.set(2, "\xf8\"\"");
  store.ComMessageFields.set(2, "ab\x82\"");
  store.ComMessageFields.set(6, "\x82\"A");
  const std::string first = writeSettings(store);
  SettingsStore again = load(first);
  EXPECT_EQ(writeSettings(again), first);
}

TEST_F(WrittenLayout, EntriesAfterTheThirtyEighthFollowItOnItsLine) {
  SettingsStore wide;
  wide.create(40, 41);
  for (int k = 1; k <= 36; ++k) wide.MainItems[k] = std::to_string(k);
  wide.MainItems[37] = "never written";
  for (int k = 1; k <= 41; ++k) wide.EnvEntries[k] = "e" + std::to_string(k);
  const std::string first = writeSettings(wide);
  const auto got = lines(first);
  ASSERT_EQ(got.size(), 275u);
  EXPECT_EQ(got[0], "\"\",40,41,270,1008");
  EXPECT_EQ(got[16], "\"e38\",\"e39\",\"e40\",\"e41\"");
  EXPECT_EQ(first.find("never written"), std::string::npos);
  SettingsStore again = load(first);
  EXPECT_EQ(again.EnvEntries[41], "e41");
  EXPECT_EQ(again.MainItems[37], "");
  EXPECT_EQ(writeSettings(again), first);
}

TEST_F(WrittenLayout, EmptyTablesWriteEmptySets) {
  SettingsStore empty = load("\"\",36,38,0,0\r\n" + std::string(36 + 38, ',') + "\r\n");
  const auto got = lines(writeSettings(empty));
  ASSERT_EQ(got.size(), 275u);
  EXPECT_EQ(got[0], "\"\",36,38,270,1008");
  EXPECT_EQ(got[1], "0,0,0,0,0");
  EXPECT_EQ(got[2], "0,0,0,0,0,\"\",\"\"");
  for (int line = 18; line <= 107; ++line) EXPECT_EQ(got[line - 1], "\"\",\"\",\"\"") << line;
  for (int line = 108; line <= 275; ++line) EXPECT_EQ(got[line - 1], "\"\",\"\",\"\",\"\",\"\",\"\"") << line;
}

// A field whose quotes are dropped must still load back as the field that
// was written, even where a lead byte or a full-width blank is left at its end.
TEST(SettingsWriter, FieldsWithoutTheirQuotesLoadBackTheSame) {
  struct Row {
    std::string field;
    std::string written;
  };
  // Dropping the quote from 0x81, quote, 0x40 joins a full-width blank, which is then trimmed away
  // and leaves "A". After 0x81 alone, one fill blank is written as its second byte. The last
  // literal is split because \x81A would read the A as another hex digit.
  const Row rows[] = {
      {"a\"b", "ab"},
      {"\x81\"", "\x81 "},
      {"A\x81\"\x40", "A"},
      {"\"\x81\x40", ""},
      {"x\x1a", "x"},
      {"\x81\"A", "\x81" "A"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    SettingsStore store = load(sampleBytes());
    store.ComMessageFields.set(1, row.field);
    store.PilotMessageFields.set(1, row.field);
    const std::string first = writeSettings(store);
    const auto got = lines(first);
    EXPECT_EQ(got[17].substr(0, got[17].find("\",") + 1), "\"" + row.written + "\"");
    EXPECT_EQ(got[107].substr(0, got[107].find("\",") + 1), "\"" + row.written + "\"");
    EXPECT_EQ(roundTrip(first), first);
  }
}

TEST(SettingsRoundTrip, SampleComesBackByteForByte) {
  const std::string sample = sampleBytes();
  ASSERT_EQ(lines(sample).size(), 275u);
  EXPECT_EQ(roundTrip(sample), sample);
}

// The items of a file in reading order, to be laid out in other forms.
struct Item {
  // False for the four counts, which layOut then never puts in quotes. Page-1 numbers are marked
  // true, so the quoted layouts also try numbers inside quotes.
  bool text;
  std::string value;
};

std::vector<Item> sampleItems(int comCount, int pilotCount) {
  SettingsStore store = load(sampleBytes());
  std::vector<Item> items{{true, store.MainItems[0]}, {false, "36"}, {false, "38"},
                          {false, std::to_string(comCount)}, {false, std::to_string(pilotCount)}};
  // Numeric items are taken as the integers a save writes, so every layout built from them must
  // come back as the sample. Items 11 and 12 are texts and are passed on as they are.
  for (int k = 1; k <= 36; ++k)
    items.push_back({true, k == 11 || k == 12 ? store.MainItems[k] : std::to_string(fileInteger(store.MainItems[k]))});
  for (int k = 1; k <= 38; ++k) items.push_back({true, store.EnvEntries[k]});
  // The fill blanks are taken off here; with them, plain would refuse every field that is not full
  // and the unquoted layouts would hardly test unquoted fields.
  for (int k = 1; k <= comCount; ++k) items.push_back({true, trimRight(store.ComMessageFields(k))});
  for (int k = 1; k <= pilotCount; ++k) items.push_back({true, trimRight(store.PilotMessageFields(k))});
  return items;
}

// A text the unquoted form can carry unchanged.
bool plain(const std::string& t) {
  // Refuses what the reader would split at or strip: separators, quotes, tabs, a leading blank and
  // trailing blanks, full-width ones included. An empty text is refused too and so is always laid
  // out in quotes.
  return !t.empty() && t.find_first_of(",\r\n\"\t") == std::string::npos && t.front() != ' ' && trimRight(t) == t;
}

std::string layOut(const std::vector<Item>& items, const std::string& separator, bool quote, const std::string& blanks) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    const Item& item = items[i];
    // Even with quote false, a text that the bare form would alter keeps its quotes, so each
    // layout carries the same values and only the form differs.
    bool quoted = item.text && (quote || !plain(item.value));
    out += blanks + (quoted ? "\"" + item.value + "\"" : item.value) + blanks;
  }
  return out + "\r\n";
}

TEST(SettingsRoundTrip, OtherAcceptedFormsComeOutInTheWrittenForm) {
  const std::string written = sampleBytes();
  const auto all = sampleItems(270, 1008);
  // The sample's sets after the first twelve COM and six pilot sets are
  // blank, save pilot set 100; a file that holds fewer fields must still
  // reach it.
  const auto fewer = sampleItems(12 * 3, 100 * 6);

  // The final CR LF is taken off first, or it would turn into a comma at the end. The others
  // become commas one by one, and the loop ends because the replacement brings in no new CR LF.
  std::string oneLine = written.substr(0, written.size() - 2);
  for (std::size_t at; (at = oneLine.find("\r\n")) != std::string::npos;) oneLine.replace(at, 2, ",");

  // The new texts must round to the sample's 7,2,3,5,4: 7.0 gives 7, 2.5 gives 2 and 3.5 gives 4.
  // If the sample no longer holds that run, find gives npos and replace throws, so the test fails
  // instead of passing unchanged bytes.
  std::string fractions = written;
  // Page-1 numbers written as other numeric texts of the same values.
  fractions.replace(fractions.find("7,2,3,5,4"), 9, " 7.0 ,\"2.5\",  3 ,\"+5\",3.5");
  // The 17 is the length of the run being replaced. The full-width 1.5 rounds to 2, 1.4 to 1, and
  // 1.2E3 is 1200.
  fractions.replace(fractions.find("2,5,30,1,1200,150"), 17, cp932("１.５,\"5\",30.0,1.4,1.2E3,\"１５０\""));

  struct Row {
    const char* name;
    std::string bytes;
  };
  std::string bytesWithTail = written + "\"trailing\",junk\r\n\x1a\x1a";
  std::string unixLines = written;
  for (std::size_t at; (at = unixLines.find("\r\n")) != std::string::npos;) unixLines.replace(at, 2, "\n");
  // Taking 3 bytes off the end removes the CR LF and the closing quote, so the last text runs to
  // the file's end. The row with fewer fields stops at 36 COM and 600 pilot fields, and the save
  // must fill in the remaining blank ones.
  const Row rows[] = {
      {"all on one line", oneLine + "\r\n"},
      {"every item on its own line", layOut(all, "\r\n", true, "")},
      {"unquoted texts", layOut(all, ",", false, "")},
      {"unquoted texts, one a line", layOut(all, "\r\n", false, "")},
      {"blanks around quoted items", layOut(all, ",", true, "   ")},
      {"blanks around unquoted items", layOut(all, ",", false, "  ")},
      {"fewer COM and pilot fields", layOut(fewer, ",", true, "")},
      {"numbers with fractions and signs", fractions},
      {"no line end at the end", written.substr(0, written.size() - 2)},
      {"last quote missing", written.substr(0, written.size() - 3)},
      {"bytes after the data", bytesWithTail},
      {"Unix line ends", unixLines},
      {"unquoted texts, one a line, Unix line ends", layOut(all, "\n", false, "")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(roundTrip(row.bytes), written);
  }
}

TEST(SettingsRoundTrip, PageOneNumbersSaturate) {
  std::string bytes = sampleBytes();
  bytes.replace(bytes.find("7,2,3,5,4"), 9, "40000,-40000,1E300,-1D999,99999999999999999999999");
  const auto got = lines(roundTrip(bytes));
  EXPECT_EQ(got[1], "32767,-32768,32767,-32768,32767");
}

}  // namespace
}  // namespace kx73
