// What a call writes to stderr, caught through a temporary file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace kx73::test {

// Switches the descriptor itself, so writes that bypass stdio are caught too.
template <class F>
std::string stderrOf(F f) {
  // Earlier buffered output must go out before the switch, or it would land in the capture.
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(capture), STDERR_FILENO);
  try {
    f();
  } catch (...) {
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(capture);
    throw;
  }
  // What f left buffered must reach the file before stderr is restored.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string out;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) out += static_cast<char>(c);
  std::fclose(capture);
  return out;
}

}  // namespace kx73::test
