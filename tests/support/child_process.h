// Runs a piece of a test in a forked child, so that limits set there
// (RLIMIT_FSIZE, RLIMIT_NOFILE) and the way it ends do not touch the test
// process.
#pragma once

#include <functional>
#include <string>

namespace kx73::test {

struct ChildOutcome {
  bool completed = false;   // the body returned
  bool fatal = false;       // the body threw FatalError
  std::string message;      // its message (CP932)
  bool skipped = false;     // the body threw ChildSkip: the machine cannot do it
  bool crashed = false;     // anything else: another exception, a signal
};

// Thrown by a child's body when the machine does not allow what it needs
// (a mount namespace, say).
struct ChildSkip {};

// Forks; the child applies `setup`, runs `body` and reports how it ended.
ChildOutcome runInChild(const std::function<void()>& body, const std::function<void()>& setup = {});

}  // namespace kx73::test
