// The text of the fatal report a call ends in, for tests of the file layer.
#pragma once

#include "platform/fatal.h"
#include "platform/text.h"

namespace kx73::test {

// The message of the FatalError that f throws, or "" when it returns.
template <class F>
Text fatalMessage(F f) {
  try {
    f();
  } catch (const FatalError& error) {
    return error.message;
  }
  return "";
}

}  // namespace kx73::test
