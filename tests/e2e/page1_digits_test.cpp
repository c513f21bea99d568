// Digits typed on page 1, through the whole editor: on every number item a
// digit opens an entry that starts with it, 0 included (where adding 0 like
// a step would change nothing and hide a lost digit), and the other kinds
// add the digit like a step.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run_editor.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/key_script.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

struct DigitCase {
  const char* name;
  int item;                   // the marker is moved down to it from item 1
  std::vector<KeyText> keys;  // typed there
  std::size_t line;           // the item's place in the saved file: line and field, from 0
  std::size_t field;
  std::string before;  // the sample's value, so that a lost key shows
  std::string after;
};

void PrintTo(const DigitCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) out.push_back(field);
  return out;
}

class PageOneDigitTest : public ::testing::TestWithParam<DigitCase> {};

TEST_P(PageOneDigitTest, TypedOnTheItemAndSaved) {
  const DigitCase& c = GetParam();
  test::ScratchDirectory directory;
  std::vector<std::string> lines = test::sampleSettingsLines();
  directory.write("KX73SP.DTF", test::joinLines(lines));
  ASSERT_EQ(fields(lines[c.line]).at(c.field), c.before) << "the sample changed";

  ScriptedTerminal terminal(test::repeat(keys::down, c.item - 1) + c.keys + std::vector<KeyText>{keys::esc}, false);
  EditorSetup setup{homeDirectoryFrom(directory.path().c_str())};
  EXPECT_EQ(runEditor(terminal, setup).status, 0);
  EXPECT_EQ(terminal.keysLeft(), 0u);

  std::vector<std::string> line = fields(lines[c.line]);
  line[c.field] = c.after;
  std::string joined;
  for (const std::string& f : line) joined += (joined.empty() ? "" : ",") + f;
  lines[c.line] = joined;
  EXPECT_EQ(directory.read("KX73SP.DTF"), test::joinLines(lines));
}

INSTANTIATE_TEST_SUITE_P(
    Items, PageOneDigitTest,
    ::testing::Values(
        // Number items: the entry starts with the digit typed.
        DigitCase{"StatusEveryZero", 8, {"0", keys::enter}, 2, 2, "5", "0"},
        DigitCase{"MessageShareZero", 9, {"0", keys::enter}, 2, 3, "50", "0"},
        DigitCase{"TurnsZero", 15, {"0", keys::enter}, 3, 2, "20", "0"},
        DigitCase{"TurnsZeroThenDigits", 15, {"0", "4", "2", keys::enter}, 3, 2, "20", "42"},
        DigitCase{"WinnerMoneyZero", 17, {"0", keys::down}, 3, 4, "1000", "0"},
        DigitCase{"LoserMoneyZeroThenDigit", 18, {"0", "7", keys::up}, 3, 5, "100", "7"},
        DigitCase{"MachineValueZero", 19, {"0", keys::enter}, 4, 0, "2000", "0"},
        DigitCase{"TransferZero", 21, {"0", keys::enter}, 4, 2, "30", "0"},
        DigitCase{"CompensationZeroThenDigits", 22, {"0", "5", "5", keys::enter}, 4, 3, "0", "55"},
        // Other kinds: the digit is added like a step.
        DigitCase{"ColourPlusThree", 2, {"3"}, 1, 1, "2", "5"},
        DigitCase{"ColourPlusNineWraps", 3, {"9"}, 1, 2, "3", "1"},
        DigitCase{"SwitchOddDigitToggles", 6, {"7"}, 2, 0, "1", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx73
