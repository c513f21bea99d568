// Asks the terminal it runs in for its kitty keyboard protocol flags, on the
// main screen and on the alternate screen, and writes them into the file
// named by its argument: "main N" and "alternate N" ("none" where nothing
// answered). A terminal keeps the alternate screen's flags from one use of
// that screen to the next, so a mode pushed there and never popped shows
// as flags other than 0. Each query is followed by the device attributes
// request, which every terminal answers, so that the wait ends at once;
// bytes of any other kind (a key typed late) are passed over.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void send(const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = ::write(1, rest.data(), rest.size());
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The flags of the answer ESC [ ? flags u within `reply`, or "none".
std::string flagsIn(const std::string& reply) {
  for (std::size_t at = reply.find("\x1b[?"); at != std::string::npos; at = reply.find("\x1b[?", at + 1)) {
    std::size_t end = reply.find_first_not_of("0123456789", at + 3);
    if (end != std::string::npos && end > at + 3 && reply[end] == 'u') return reply.substr(at + 3, end - at - 3);
  }
  return "none";
}

// The device attributes answer (ESC [ ? ... c) has come.
bool attributesIn(const std::string& reply) {
  for (std::size_t at = reply.find("\x1b[?"); at != std::string::npos; at = reply.find("\x1b[?", at + 1)) {
    std::size_t end = reply.find_first_not_of("0123456789;", at + 3);
    if (end != std::string::npos && reply[end] == 'c') return true;
  }
  return false;
}

std::string query() {
  send("\x1b[?u\x1b[c");
  std::string reply;
  char buffer[256];
  while (!attributesIn(reply)) {
    pollfd in{0, POLLIN, 0};
    if (::poll(&in, 1, 10000) <= 0) break;
    ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  return flagsIn(reply);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kitty_probe FILE\n");
    return 2;
  }
  struct termios saved {};
  if (tcgetattr(0, &saved) != 0) {
    std::fprintf(stderr, "kitty_probe: standard input is not a terminal\n");
    return 2;
  }
  struct termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  const std::string onMain = query();
  send("\x1b[?1049h");
  const std::string alternate = query();
  send("\x1b[?1049l");
  tcsetattr(0, TCSANOW, &saved);
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out, "main %s\nalternate %s\n", onMain.c_str(), alternate.c_str());
  return std::fclose(out) == 0 ? 0 : 1;
}
