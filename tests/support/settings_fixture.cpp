/*
 * Builds one sample of settings and gives it in two forms: a filled store and the text lines that
 * stand for it. Both start from the same private tables, so a test can compare loading or writing
 * against them without the two drifting apart. The texts are written here in UTF-8 and turned into
 * CP932 before they enter the tables. The line form carries no line ends until joinLines adds
 * them.
 */
#include "support/settings_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/screen_text.h"

namespace kx73::test {

namespace {

// The page-1 values 1..36 as the file holds them (11 and 12 are texts).
const char* const mainValues[36] = {
    "7", "2", "3", "5", "4",                        // colours
    "1", "0", "5", "50", "1", "ABC", "ＸＹ",        // display
    "3", "6", "20", "1", "1000", "100",             // rules
    "2000", "0", "30", "0", "1", "0", "1", "0", "2", "1", "0",  // extensions
    "1", "0", "1", "0", "1", "0", "1"};             // other

// In env, com and pilot slot 0 is an empty filler, so an index equals the item's number. In main,
// slot 0 holds the title.
struct Sample {
  std::vector<std::string> main;   // 0..36
  std::vector<std::string> env;    // 1..38
  std::vector<std::string> com;    // 1..270, unpadded
  std::vector<std::string> pilot;  // 1..1008, unpadded
};

Sample makeSample() {
  Sample s;
  s.main.push_back(cp932("KX73設定"));
  for (const char* v : mainValues) s.main.push_back(cp932(v));
  s.env.push_back("");
  // These seven are entries 1 to 7; the order of the pushes alone decides each number.
  for (const char* v : {"C:\\KX73\\MSG\\", "C:\\KX73\\DAT\\", "C:\\KX73\\DA1\\", "C:\\KX73\\TXT\\",
                        "C:\\KX73\\WPN\\", "C:\\KX73\\F10\\", "マッチメーカー"}) {
    s.env.push_back(cp932(v));
  }
  const char* announcers[8] = {"実況", "解説", "司会", "ｱﾅｳﾝｻｰ", "記者", "監督", "審判", "観客"};
  // Three entries per announcer from 8 on: a = 0 fills 8 to 10 and a = 7 fills 29 to 31.
  for (int a = 0; a < 8; ++a) {
    s.env.push_back(cp932("ANN" + std::to_string(a + 1) + ".MSG"));
    s.env.push_back(cp932(announcers[a]));
    s.env.push_back(cp932("C:\\KX73\\ANN" + std::to_string(a + 1) + "\\"));
  }
  // Entries 32 to 37, the last two empty; the push after them is entry 38.
  for (const char* v : {"女", "嬢", "姫", "ﾚﾃﾞｨ", "", ""}) s.env.push_back(cp932(v));
  s.env.push_back(cp932("(A+B)*100"));

  s.com.push_back("");
  for (int set = 1; set <= 90; ++set) {
    // Unfilled sets still push three empty texts. That keeps set n at 3n-2 to 3n, so the filled
    // set 90 lands on 268 to 270.
    bool filled = set <= 3 || set == 90;
    s.com.push_back(filled ? cp932("COM組" + std::to_string(set)) : "");
    s.com.push_back(filled ? cp932("ﾄﾘｶﾞｰ" + std::to_string(set)) : "");
    s.com.push_back(filled ? cp932("C:\\COM\\" + std::to_string(set) + "\\") : "");
  }
  s.pilot.push_back("");
  for (int set = 1; set <= 168; ++set) {
    // Six fields per set, filled or not: set 168 takes 1003 to 1008, the end of the table.
    bool filled = set <= 2 || set == 168;
    s.pilot.push_back(filled ? cp932("パイロット" + std::to_string(set)) : "");
    for (int t = 1; t <= 4; ++t) s.pilot.push_back(filled ? cp932("勝" + std::to_string(t)) : "");
    s.pilot.push_back(filled ? cp932("C:\\PILOT\\" + std::to_string(set) + "\\") : "");
  }
  return s;
}

// Nothing is escaped, so a text must not contain a quote itself; none in the sample does.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

SettingsStore sampleStore() {
  const Sample s = makeSample();
  SettingsStore store;
  store.create(36, 38);
  // The title in slot 0 goes along with the 36 values, so 37 strings are assigned.
  store.MainItems = s.main;
  for (int k = 1; k <= 38; ++k) store.EnvEntries[static_cast<std::size_t>(k)] = s.env[static_cast<std::size_t>(k)];
  for (int k = 1; k <= 270; ++k) store.ComMessageFields.set(k, s.com[static_cast<std::size_t>(k)]);
  for (int k = 1; k <= 1008; ++k) store.PilotMessageFields.set(k, s.pilot[static_cast<std::size_t>(k)]);
  return store;
}

std::vector<std::string> sampleSettingsLines() {
  const Sample s = makeSample();
  auto join = [](const std::vector<std::string>& items) {
    std::string line;
    // An empty item still gets its comma, which keeps the later items in their places.
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? "," : "") + items[i];
    return line;
  };
  // Numbers go out bare, while `texts` below wraps each item in quotes.
  auto mainRange = [&](int from, int to) {
    std::vector<std::string> items;
    for (int k = from; k <= to; ++k) items.push_back(s.main[static_cast<std::size_t>(k)]);
    return items;
  };
  auto texts = [](const std::vector<std::string>& table, int from, int to) {
    std::vector<std::string> items;
    for (int k = from; k <= to; ++k) items.push_back(quoted(table[static_cast<std::size_t>(k)]));
    return items;
  };
  std::vector<std::string> lines;
  // The counts must agree with the tables: 36 values, 38 entries, 270 = 90 * 3 and 1008 = 168 * 6.
  lines.push_back(quoted(s.main[0]) + ",36,38,270,1008");
  lines.push_back(join(mainRange(1, 5)));
  // Items 11 and 12 are texts in the middle of the numbers, so they are quoted one by one.
  auto line3 = mainRange(6, 10);
  line3.push_back(quoted(s.main[11]));
  line3.push_back(quoted(s.main[12]));
  lines.push_back(join(line3));
  lines.push_back(join(mainRange(13, 18)));
  lines.push_back(join(mainRange(19, 36)));
  lines.push_back(join(texts(s.env, 1, 4)));
  lines.push_back(join(texts(s.env, 5, 7)));
  // With a counted from 1, a = 1 gives entries 8 to 10 and a = 8 gives 29 to 31.
  for (int a = 1; a <= 8; ++a) lines.push_back(join(texts(s.env, 3 * a + 5, 3 * a + 7)));
  lines.push_back(join(texts(s.env, 32, 37)));
  lines.push_back(join(texts(s.env, 38, 38)));
  for (int set = 1; set <= 90; ++set) lines.push_back(join(texts(s.com, 3 * set - 2, 3 * set)));
  // 17 lines stand before the sets; 90 and 168 more make 275.
  for (int set = 1; set <= 168; ++set) lines.push_back(join(texts(s.pilot, 6 * set - 5, 6 * set)));
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line is ended too, and an empty list gives no bytes.
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

bool ScratchDirectory::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

}  // namespace kx73::test
