// Running a program on a pseudo-terminal.
#include "terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace etudes::test {

TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& args) {
  TerminalRun result;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return result;
  }
  const std::string terminal_name = ptsname(terminal);
  int err_pipe[2];
  if (pipe(err_pipe) != 0) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err_pipe[1], STDERR_FILENO) < 0) _exit(126);
    close(out);
    close(terminal);
    close(err_pipe[0]);
    close(err_pipe[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err_pipe[1]);
  char chunk[4096];
  bool err_open = true;
  while (err_open && result.err.find('\n') == std::string::npos && result.shown.empty()) {
    pollfd fds[2] = {{err_pipe[0], POLLIN, 0}, {terminal, POLLIN, 0}};
    if (poll(fds, 2, 60000) <= 0) break;
    if (fds[0].revents != 0) {
      const ssize_t n = read(err_pipe[0], chunk, sizeof chunk);
      if (n > 0)
        result.err.append(chunk, static_cast<std::size_t>(n));
      else
        err_open = false;  // the program has ended
    } else if (fds[1].revents & POLLIN) {
      const ssize_t n = read(terminal, chunk, sizeof chunk);
      if (n > 0) result.shown.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Anything written to stderr before the first output is in the pipe now.
  fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(err_pipe[0], chunk, sizeof chunk)) > 0;)
    result.err.append(chunk, static_cast<std::size_t>(n));
  int wait_status = 0;
  if (err_open) {
    kill(child, SIGKILL);
    waitpid(child, &wait_status, 0);
  } else {
    // The program has ended: what it wrote is still on its way to the
    // terminal's reader.
    waitpid(child, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    pollfd fd = {terminal, POLLIN, 0};
    for (ssize_t n = 1; n > 0 && poll(&fd, 1, 10000) > 0;) {
      n = read(terminal, chunk, sizeof chunk);
      if (n > 0) result.shown.append(chunk, static_cast<std::size_t>(n));
    }
  }
  close(err_pipe[0]);
  close(terminal);
  return result;
}

}  // namespace etudes::test
