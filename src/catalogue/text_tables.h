// The built-in texts of the screens: match-format names, the page-1 list,
// the page-2 labels, the labels of the message sets and the help texts. All CP932.
#pragma once

#include <array>
#include <string_view>

#include "platform/text.h"

namespace kx73 {

// Help groups, named by the position of their first text.
enum class HelpGroup {
  Main = 1,
  EnvironmentFields = 38,
  EnvironmentTables = 45,
  ComMessages = 50,
  PilotMessages = 53,
};

// Views of literals, so that none of them is built or copied at start.
struct TextTables {
  static const std::array<std::string_view, 6> MatchFormatNames;  // formats 1..6
  static const std::array<std::string_view, 48> MainList;         // "e", "O", "E" are markers
  static const std::array<std::string_view, 17> EnvLabels;
  static const std::string_view ComSetLabel;    // before the number of a COM message set
  static const std::string_view PilotSetLabel;  // before the number of a pilot message set
  static const std::array<std::string_view, 55> HelpTexts;        // positions 1..55
};

// The text at position (first position of group) + n - 1, n below 1 counting
// as 1; the empty text beyond position 55.
std::string_view helpText(HelpGroup group, int n);

}  // namespace kx73
