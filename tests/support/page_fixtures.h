// The settings the page fixtures (tests/screens/fixtures) show, and the
// fixtures themselves: per page the UTF-8 text of each row without its
// trailing blanks (pageNN.txt) and one colour digit per visible cell, "."
// for a blank one (pageNN.colours.txt).
#pragma once

#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace kx73::test {

// Every page-1 display form, cut and exact-width fields on every kind of page.
SettingsStore pageSampleStore();
// The 24 lines of a fixture file, e.g. "page01.txt"; throws when it is missing.
std::vector<std::string> pageFixture(const std::string& name);
// The text without its trailing half-width blanks.
std::string trimBlanks(std::string text);

}  // namespace kx73::test
