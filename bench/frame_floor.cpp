// The floor for the terminal benchmark: the least a full-screen program can
// do. It puts the tty in raw mode, sends a prepared frame (the editor's own
// first frame, captured by pty_bench.py) in one write, blocks until a key
// arrives, and gives the terminal back. Whatever the editor spends beyond
// this is its own start-up cost.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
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
  if (argc != 2) {
    std::fputs("usage: frame_floor FRAME-FILE\n", stderr);
    return 2;
  }
  std::string frame = readFrame(argv[1]);

  termios saved{};
  bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios mode = saved;
    cfmakeraw(&mode);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
  }
  writeAll(STDOUT_FILENO, frame);

  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (poll(&input, 1, -1) < 0) {
  }
  char key;
  (void)!read(STDIN_FILENO, &key, 1);

  // Colours, cursor and the normal screen back, whatever the frame set.
  writeAll(STDOUT_FILENO, "\x1b[0m\x1b[?25h\x1b[?1049l");
  if (raw) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
