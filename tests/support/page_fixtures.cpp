/*
 * Supplies the data for tests of the settings pages: a store filled with texts that strain the
 * column widths, and the screens read from fixture files. The store is sized first and then filled
 * by number, with values at page borders, cuts in the middle of double-byte characters and
 * trailing blanks. Fixtures come back as exactly 24 lines.
 */
#include "support/page_fixtures.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include "catalogue/text_tables.h"
#include "support/screen_text.h"

namespace kx73::test {

SettingsStore pageSampleStore() {
  SettingsStore store;
  // Must come before the indexed writes below, which go up to MainItems[36] and EnvEntries[40].
  store.create(36, 40);
  const char* const main[] = {"1", "2",  "4",   "5", "6", "1",     "0",   "5",    "50", "0", "ABC", "007",
                              "3", "6",  "30",  "1", "10000", "500", "2000", "0",  "5",  "0", "1",   "0",
                              "1", "0",  "2",   "1", "0",     "1",   "1",    "2",  "0",  "1", "0",   "1"};
  // The items count from 1 and the array from 0, so main[0] goes to MainItems[1]; the table needs
  // all 36 values.
  for (int i = 1; i <= 36; ++i) store.MainItems[static_cast<std::size_t>(i)] = main[i - 1];

  // Numbers left out, such as 5, 11 to 13 and 17 to 28, keep what create gave them. The single "A"
  // in entry 6 shifts the two-byte characters so that their lead bytes fall on even positions,
  // among them the 40th.
  const std::pair<int, std::string> env[] = {
      {1, "C:\\KX73\\MSG\\"},
      {2, "C:\\KX73\\AK\\"},
      {3, "C:\\KX73\\RET\\"},
      {4, std::string(45, 'X')},                               // cut at 40
      {6, "A" + cp932("ああああああああああああああああああああ")},  // 41 bytes: the 40th is a lead byte
      {7, cp932("闘技場ＫＸ")},
      {8, "KAISETSU"},
      {9, cp932("実況アナ")},
      {10, "C:\\KX73\\ANA1\\"},
      {14, cp932("ﾃﾞｨｰｼﾞｪｲ")},
      {15, cp932("ＤＪ")},
      {16, "ANA3.MSP"},
      {29, "ABCDEFGHIJKLMNOPQRST"},                            // cut at 18
      {30, cp932("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆ")},                   // exactly 22
      {31, std::string(31, 'Z')},                              // cut at 30
      {32, cp932("女")},
      {33, cp932("ｵﾝﾅ")},
      {37, "FEMALE123"},                                       // cut at 8
      {38, cp932("(試合数*10+勝数*10+破壊数)*勝率+機体価値-2000")},
      {39, "ENTRY39"},                                         // beyond the page
      {40, "ENTRY40"},
  };
  for (const auto& [k, text] : env) store.EnvEntries[static_cast<std::size_t>(k)] = text;

  const std::string alpha = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 bytes
  store.ComMessageFields.set(1, alpha);
  store.ComMessageFields.set(2, alpha);
  store.ComMessageFields.set(3, alpha);
  store.ComMessageFields.set(4, cp932("挨拶セット"));
  store.ComMessageFields.set(5, cp932("こんにちは"));
  store.ComMessageFields.set(6, "C:\\KX73\\COM\\GREET\\");
  // Blanks only, as distinct from a field that is never set.
  store.ComMessageFields.set(25, "   ");
  store.ComMessageFields.set(28, cp932("A全角で十六バイト"));  // the 16th byte is a lead byte
  store.ComMessageFields.set(30, cp932("END 　"));            // trailing blanks of both widths
  store.ComMessageFields.set(31, "NEXT PAGE");
  // At 30 fields a page, 241 is 8*30+1, the first field of the ninth page, and 270 is its last.
  store.ComMessageFields.set(241, "LAST");
  store.ComMessageFields.set(242, "BYE");
  store.ComMessageFields.set(243, "Z:\\");
  store.ComMessageFields.set(268, "END90");
  store.ComMessageFields.set(270, "C:\\END\\");

  store.PilotMessageFields.set(1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");  // 40: cut at 18
  store.PilotMessageFields.set(2, cp932("男"));
  store.PilotMessageFields.set(3, cp932("女性"));
  store.PilotMessageFields.set(4, "MALE");
  store.PilotMessageFields.set(5, "123456789");                                // cut at 8
  store.PilotMessageFields.set(6, "C:\\KX73\\PILOT\\ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // all 40
  store.PilotMessageFields.set(31, cp932("Aあいうえおかきくけ"));  // the 18th byte is a lead byte
  // These pages hold 36 fields each: 37 opens the second, 972 is 27*36 and closes page 38, and 973
  // to 1008 make up the page after it.
  store.PilotMessageFields.set(37, "PAGE 13");
  store.PilotMessageFields.set(972, "PAGE 38");
  store.PilotMessageFields.set(973, cp932("最終セット"));
  store.PilotMessageFields.set(1008, "C:\\LAST\\");
  return store;
}

std::vector<std::string> pageFixture(const std::string& name) {
  // The fixtures sit beside this file's folder, in tests/screens/fixtures.
  std::string here = __FILE__;
  // Keeps the slash. A path without one gives npos, and npos + 1 is 0, so the whole name goes and
  // the path becomes relative to the working directory.
  here.erase(here.find_last_of('/') + 1);
  std::ifstream in(here + "../screens/fixtures/" + name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A shorter fixture is filled up with empty lines, so blank rows at the bottom may be left out
  // of the file; lines past the 24th are dropped.
  lines.resize(24);
  return lines;
}

// Strips the one-byte space only, so a double-width blank at the end stays; a text of nothing but
// spaces becomes empty.
std::string trimBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace kx73::test
