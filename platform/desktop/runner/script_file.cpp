#include "runner/script_file.h"

#include <filesystem>

#include "runner/text_file.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// A file being read: the script, or a file it includes (maybe through others).
struct File {
  fs::path path;      // where it is read from
  std::string shown;  // how messages name it: from the script's folder
  int line = 0;       // the script's line that brought it in; 0 for the script itself
  std::string identity;
};

// What tells two names of one file apart from two files: its canonical path where it has one.
std::string identityOf(const fs::path& path) {
  std::error_code failed;
  fs::path canonical = fs::weakly_canonical(path, failed);
  if (failed) canonical = fs::absolute(path, failed).lexically_normal();
  return canonical.string();
}

// The lines of `text`, a "\r" before a line end dropped.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    start = end + 1;
  }
  return lines;
}

class Loader {
 public:
  // With `keepWritten`, each command's line is also kept as its file writes it.
  explicit Loader(bool keepWritten) : keepWritten_(keepWritten) {}

  std::vector<Command> commands;
  std::vector<std::string> written;  // each command's line as its file writes it (keepWritten)

  // Appends the commands of `text`, the contents of `file`, its includes in place.
  void add(const std::string& text, const File& file) {
    reading_.push_back(file);
    const std::vector<std::string> lines =
        keepWritten_ ? linesOf(text) : std::vector<std::string>();
    for (Command& command : parseScript(text, commands.empty())) {
      const size_t at = static_cast<size_t>(command.line) - 1;
      const std::string line = at < lines.size() ? lines[at] : std::string();
      if (file.line != 0) {
        command.source = file.shown + ":" + std::to_string(command.line);
        command.line = file.line;
      }
      if (command.op == Op::Include) {
        include(command, file, line);
      } else {
        commands.push_back(std::move(command));
        if (keepWritten_) written.push_back(line);
      }
    }
    reading_.pop_back();
  }

 private:
  void include(const Command& command, const File& from, const std::string& line) {
    const fs::path written(command.text);
    File file;
    file.line = command.line;
    file.path = written.is_absolute() ? written : from.path.parent_path() / written;
    file.shown = (written.is_absolute() ? written : fs::path(from.shown).parent_path() / written)
                     .lexically_normal()
                     .generic_string();
    file.identity = identityOf(file.path);
    for (const File& open : reading_) {
      if (open.identity != file.identity) continue;
      std::string chain;
      for (const File& each : reading_) chain += each.shown + " -> ";
      return fail(command, line, "include loop: " + chain + file.shown);
    }
    std::string error;
    const std::optional<std::string> text =
        readWholeFile(file.path.string(), kMaxScriptBytes, error);
    if (!text) return fail(command, line, "cannot include \"" + file.shown + "\": " + error);
    add(*text, file);
  }

  void fail(const Command& include, const std::string& line, const std::string& message) {
    Command command;
    command.line = include.line;
    command.source = include.source;
    command.op = Op::Invalid;
    command.message = message;
    commands.push_back(std::move(command));
    if (keepWritten_) written.push_back(line);
  }

  const bool keepWritten_;
  std::vector<File> reading_;  // the script, then each file included from the one before
};

}  // namespace

namespace {

// The script file at `path` loaded into `loader`; false with `error` set when it cannot be read.
bool load(const std::string& path, Loader& loader, std::string& error) {
  const std::optional<std::string> text = readWholeFile(path, kMaxScriptBytes, error);
  if (!text) return false;
  File script;
  script.path = path;
  script.shown = script.path.filename().generic_string();
  script.identity = identityOf(script.path);
  loader.add(*text, script);
  return true;
}

}  // namespace

std::optional<std::vector<Command>> loadScript(const std::string& path, std::string& error) {
  Loader loader(/*keepWritten=*/false);
  if (!load(path, loader, error)) return std::nullopt;
  return std::move(loader.commands);
}

std::optional<std::vector<std::string>> loadScriptLines(const std::string& path,
                                                        std::string& error) {
  Loader loader(/*keepWritten=*/true);
  if (!load(path, loader, error)) return std::nullopt;
  return std::move(loader.written);
}

}  // namespace desktop
