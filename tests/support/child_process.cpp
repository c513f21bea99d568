/*
 * Runs the body in a forked child and turns the way it ends into a ChildOutcome. The exit code
 * carries the kind of end (0 returned, 1 FatalError, 2 another exception, 3 ChildSkip) and a pipe
 * carries the message. The parent reads the pipe to its end before it waits, so a long message
 * cannot leave the child blocked on a full pipe.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/fatal.h"

namespace kx73::test {

ChildOutcome runInChild(const std::function<void()>& body, const std::function<void()>& setup) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves this block only through _exit, which skips the exit handlers and stdio
  // buffers inherited from the test process.
  if (pid == 0) {
    ::close(pipeFds[0]);
    int code = 0;
    std::string message;
    try {
      if (setup) setup();
      body();
    } catch (const FatalError& error) {
      code = 1;
      message = error.message;
    } catch (const ChildSkip&) {
      code = 3;
    } catch (const std::exception& error) {
      code = 2;
      message = error.what();
    } catch (...) {
      code = 2;
    }
    // write may take only part of the message, so the loop goes on from where it stopped.
    for (std::size_t done = 0; done < message.size();) {
      ssize_t n = ::write(pipeFds[1], message.data() + done, message.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  ChildOutcome outcome;
  char buffer[256];
  // The read ends only when no write end is open, which is why the parent closes its own first.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) outcome.message.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) outcome.completed = true;
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) outcome.fatal = true;
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 3) outcome.skipped = true;
  else outcome.crashed = true;
  return outcome;
}

}  // namespace kx73::test
