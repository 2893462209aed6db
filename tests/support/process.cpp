#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace etudes::test {

namespace {

std::vector<std::string> wrapper_words() {
  std::vector<std::string> words;
  const char* w = std::getenv("ETUDES_RUN_WRAPPER");
  if (!w) return words;
  std::istringstream in(w);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> child_environment(const RunOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [key, value] : options.env)
      if (entry.compare(0, key.size() + 1, key + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [key, value] : options.env) env.push_back(key + "=" + value);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

double now_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> argv = wrapper_words();
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envv = child_environment(options);
  auto argp = pointers(argv);
  auto envp = pointers(envv);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The parent ignores SIGPIPE while it feeds standard input; the program
    // starts with the default disposition, as from a shell.
    signal(SIGPIPE, SIG_DFL);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.unprivileged && geteuid() == 0) {
      const gid_t nogroup = 65534;
      const uid_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0) _exit(126);
    }
    execve(argp[0], argp.data(), envp.data());
    if (argv.size() > args.size() + 1) execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  RunResult result;
  signal(SIGPIPE, SIG_IGN);
  size_t fed = 0;
  int in_fd = in_pipe[1];
  if (options.input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  const double deadline = now_seconds() + options.timeout_seconds;
  bool killed = false;
  char buf[65536];
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    int ready = poll(fds, 3, 200);
    if (!killed && now_seconds() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (ready <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      int& fd = k == 0 ? out_fd : err_fd;
      if (fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        (k == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fd);
        fd = -1;
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in_fd, options.input.data() + fed, options.input.size() - fed);
      if (n > 0) fed += static_cast<size_t>(n);
      if (n < 0 || fed == options.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.status = 128 + WTERMSIG(status);
  return result;
}

std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(d);
  }
  return names;
}

std::vector<ProcessState> running_processes() {
  std::vector<ProcessState> found;
  for (const auto& name : names_in("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in("/proc/" + name + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;  // ended meanwhile
    // pid (comm) state ppid pgrp ...: comm may hold anything, ')' too.
    const auto close_paren = stat.rfind(')');
    const auto open_paren = stat.find('(');
    if (close_paren == std::string::npos || open_paren == std::string::npos) continue;
    std::istringstream rest(stat.substr(close_paren + 1));
    char state = 0;
    ProcessState p;
    rest >> state >> p.ppid >> p.pgrp;
    if (!rest || state == 'Z' || state == 'X') continue;
    p.pid = std::stoi(name);
    p.command = stat.substr(open_paren + 1, close_paren - open_paren - 1);
    found.push_back(p);
  }
  return found;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

::testing::AssertionResult matches_golden(const RunResult& result, const std::string& golden_dir,
                                          const std::string& name) {
  const std::string base = golden_dir + "/" + name;
  const char* update = std::getenv("ETUDES_UPDATE_GOLDEN");
  if (update && std::strcmp(update, "1") == 0) {
    write_file(base + ".out", result.out);
    if (!result.err.empty())
      write_file(base + ".err", result.err);
    else
      std::filesystem::remove(base + ".err");
    if (result.status != 0)
      write_file(base + ".status", std::to_string(result.status) + "\n");
    else
      std::filesystem::remove(base + ".status");
    return ::testing::AssertionSuccess() << "golden files written for " << name;
  }
  const std::string want_out = read_file(base + ".out");
  const std::string want_err = file_exists(base + ".err") ? read_file(base + ".err") : "";
  const int want_status = file_exists(base + ".status") ? std::stoi(read_file(base + ".status")) : 0;
  auto failure = ::testing::AssertionFailure();
  bool ok = true;
  if (result.out != want_out) {
    ok = false;
    failure << "stdout differs from " << base << ".out\n--- expected (" << want_out.size() << " bytes)\n"
            << want_out.substr(0, 2000) << "\n--- actual (" << result.out.size() << " bytes)\n"
            << result.out.substr(0, 2000) << "\n";
  }
  if (result.err != want_err) {
    ok = false;
    failure << "stderr differs: expected \"" << want_err << "\", actual \"" << result.err << "\"\n";
  }
  if (result.status != want_status) {
    ok = false;
    failure << "exit status " << result.status << ", expected " << want_status << "\n";
  }
  if (ok) return ::testing::AssertionSuccess();
  return failure;
}

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/etudes-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Unprivileged as_nobody(const TempDir& dir, const std::string& program) {
  Unprivileged u{program, {}};
  if (geteuid() != 0) return u;
  namespace fs = std::filesystem;
  u.program = dir.file(fs::path(program).filename().string());
  fs::copy_file(program, u.program, fs::copy_options::overwrite_existing);
  chmod(u.program.c_str(), 0755);
  // The build puts the shared libraries a program links beside it, and the
  // program's run path names that folder, which nobody may not enter; the
  // copies go with the program and the loader is told where they are.
  for (const auto& entry : fs::directory_iterator(fs::path(program).parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lib", 0) != 0 || name.find(".so") == std::string::npos) continue;
    const std::string copy = dir.file(name);
    fs::copy_file(fs::canonical(entry.path()), copy, fs::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
  }
  u.options.env.emplace_back("LD_LIBRARY_PATH", dir.path());
  chmod(dir.path().c_str(), 0755);
  u.options.unprivileged = true;
  return u;
}

}  // namespace etudes::test
