// Runs the command-line programs the content builder uses, without a shell: a program is found on
// a PATH-style search path once, then started with posix_spawnp and an argument vector (so no
// argument is ever parsed, split or expanded), with its output collected in a file, and killed
// when it runs too long. Every function here may be called from several threads at once.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace content {

// The absolute path of the executable regular file `name` in one of the folders of `searchPath`
// (folders separated by ':', searched in order), or "" when none has it. Empty entries, which
// would mean the current folder, are skipped; so is everything when `searchPath` is null.
inline std::string findExecutable(const std::string& name, const char* searchPath) {
  if (!searchPath || name.empty() || name.find('/') != std::string::npos) return "";
  const std::string folders = searchPath;
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    if (end > start) {
      std::error_code ec;
      const std::filesystem::path candidate = std::filesystem::absolute(
          std::filesystem::path(folders.substr(start, end - start)) / name, ec);
      if (!ec && std::filesystem::is_regular_file(candidate, ec) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate.string();
      }
    }
    start = end + 1;
  }
  return "";
}

// A new folder (mode 0700) under the system temp folder, with a name no other thread or process
// is given; removed with everything in it on destruction.
class PrivateDir {
 public:
  explicit PrivateDir(const char* prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / prefix).string();
    pattern += "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~PrivateDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

namespace tool_detail {

// This process's environment with LC_ALL=C, so that the programs read and write numbers with '.'
// whatever the user's locale.
inline std::vector<std::string> childEnvironment() {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0) out.emplace_back(*entry);
  }
  out.emplace_back("LC_ALL=C");
  return out;
}

inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The last few hundred characters a program wrote, on one line.
inline std::string outputTail(const std::string& logPath) {
  std::ifstream in(logPath, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kKeep = 300;
  if (text.size() > kKeep) text = "..." + text.substr(text.size() - kKeep);
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace tool_detail

// Runs the program at path `argv[0]` with arguments `argv` (argv[0] included), standard input
// from /dev/null and standard output and error into the file `logPath`. Waits at most `timeout`,
// then kills it. True when it exited with status 0; otherwise false with the reason, and the end
// of what it printed, in `error`.
inline bool runTool(const std::vector<std::string>& argv, const std::string& logPath,
                    std::chrono::milliseconds timeout, std::string& error) {
  if (argv.empty()) {
    error = "no program to run";
    return false;
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> env = tool_detail::childEnvironment();
  std::vector<char*> argp = tool_detail::pointers(args);
  std::vector<char*> envp = tool_detail::pointers(env);
  const std::string program = std::filesystem::path(argv[0]).filename().string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(spawned);
    return false;
  }

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::microseconds(500);
  int status = 0;
  bool timedOut = false;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      error = std::string("cannot wait for ") + program + ": " + std::strerror(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  if (!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (timedOut) {
    error = program + " timed out after " + std::to_string(timeout.count()) + " ms and was killed";
  } else if (WIFEXITED(status)) {
    error = program + " failed with exit status " + std::to_string(WEXITSTATUS(status));
  } else {
    error = program + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  const std::string said = tool_detail::outputTail(logPath);
  if (!said.empty()) error += ": " + said;
  return false;
}

}  // namespace content
