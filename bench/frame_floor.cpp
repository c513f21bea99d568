// The floor for the terminal benchmark: the least a full-screen program can
// do. It puts the tty in raw mode, sends a prepared frame (the editor's own
// first frame, captured by pty_bench.py) in one write, blocks until a key
// arrives, and gives the terminal back. Whatever the editor spends beyond
// this is its own start-up cost.
//
// With a second file it is also the floor for keys: every read of input
// (up to 64 KB, so a paste takes one or two) is answered by one write of that
// file (the editor's own answer to a cursor key), until a read brings
// Ctrl-X.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The whole of a small file, or an empty string.
std::string readFrame(const char* path) {
  std::string bytes;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

// Writes everything, retrying short writes.
void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: frame_floor FRAME-FILE [ANSWER-FILE]\n", stderr);
    return 2;
  }
  std::string frame = readFrame(argv[1]);
  bool answering = argc == 3;
  std::string answer = answering ? readFrame(argv[2]) : std::string();

  termios saved{};
  bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios mode = saved;
    cfmakeraw(&mode);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
  }
  writeAll(STDOUT_FILENO, frame);

  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, -1) < 0) continue;
    static char keys[65536];
    ssize_t n = read(STDIN_FILENO, keys, answering ? sizeof keys : 1);
    if (n <= 0 || !answering || std::memchr(keys, 0x18, static_cast<size_t>(n)) != nullptr) break;
    writeAll(STDOUT_FILENO, answer);
  }

  // Colours, cursor and the normal screen back, whatever the frame set.
  writeAll(STDOUT_FILENO, "\x1b[0m\x1b[?25h\x1b[?1049l");
  if (raw) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
