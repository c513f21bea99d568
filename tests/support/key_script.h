// Building key scripts for ScriptedTerminal: a key repeated, scripts joined.
#pragma once

#include <vector>

#include "platform/terminal.h"

namespace kx73::test {

inline std::vector<KeyText> repeat(const KeyText& key, int times) {
  return std::vector<KeyText>(static_cast<std::size_t>(times), key);
}

}  // namespace kx73::test

namespace kx73 {

inline std::vector<KeyText> operator+(std::vector<KeyText> a, const std::vector<KeyText>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace kx73
