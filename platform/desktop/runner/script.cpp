/*
 * Turns script text into a list of commands, one line at a time, without running anything.
 * parseScript cuts and numbers the lines; parseLine takes a line's first word, picks a branch by
 * it and fills one Command, with parseTarget and the number helpers checking the arguments. A
 * mistake does not stop the work: the whole Command is replaced by one with op Invalid, the same
 * line number and a message. Helpers that make this replacement read the number from the Command,
 * so its line must be set before they run.
 */
#include "runner/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace desktop {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

enum class Number { Ok, Malformed, OutOfRange };

// A plain decimal number ("12", "-0.5", "1e3"; no hex, infinity or not-a-number) within
// [low, high]. A number too small to tell from zero is zero.
Number parseNumber(const std::string& text, double low, double high, double& out) {
  // strtod alone would also take leading blanks, "0x1F", "inf" and "nan", so the character set
  // shuts these out first. Shapes such as "1-2" or "e5" still pass here and are caught by the end
  // check below.
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
    return Number::Malformed;
  }
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // read as this call's.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return Number::Malformed;
  // ERANGE covers both extremes: "1e999" yields infinity and is refused, while "1e-400" yields
  // zero or a tiny value, which is not above 1.0 and is accepted if the bounds allow it. `out` is
  // written only when the result is Ok.
  if ((errno == ERANGE && std::fabs(value) > 1.0) || !std::isfinite(value) || value < low ||
      value > high) {
    return Number::OutOfRange;
  }
  out = value;
  return Number::Ok;
}

// An optional sign and decimal digits, within [low, high].
Number parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out) {
  // The index where digits must begin: 1 after a sign, else 0. An empty text or a lone "+" has
  // nothing there and is Malformed.
  size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos) {
    return Number::Malformed;
  }
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < low || value > high) return Number::OutOfRange;
  out = value;
  return Number::Ok;
}

// "wait: \"abc\" is not a number (seconds, 0 to 1000000)" and the like.
std::string numberError(const std::string& command, Number status, const std::string& text,
                        const char* kind, const std::string& range) {
  return command + ": \"" + text + "\" " +
         (status == Number::OutOfRange ? "is out of range" : std::string("is not ") + kind) + " (" +
         range + ")";
}

// Both sides of the comma look like numbers: the target is meant as coordinates.
bool looksLikeCoordinates(const std::string& text, size_t comma) {
  // Blanks count as numeric so that "10, 20" is taken for coordinates and gets their error message
  // from parseTarget, instead of being looked up as a node name.
  const auto numeric = [](const std::string& part) {
    return part.find_first_of("0123456789") != std::string::npos &&
           part.find_first_not_of("0123456789+-.eE \t") == std::string::npos;
  };
  return numeric(text.substr(0, comma)) && numeric(text.substr(comma + 1));
}

// Splits off the first blank-separated word of `text` (leading blanks skipped). `rest` is what
// follows the word with one separating blank removed.
void splitWord(const std::string& text, std::string& word, std::string& rest) {
  // For "  set  a" the word is "set" and `rest` is " a": one separator goes and further blanks
  // survive for values that keep them. `word` is assigned before `text` is read again, so the two
  // must be different strings.
  size_t begin = 0;
  while (begin < text.size() && isBlank(text[begin])) ++begin;
  size_t end = begin;
  while (end < text.size() && !isBlank(text[end])) ++end;
  word = text.substr(begin, end - begin);
  if (end < text.size()) ++end;  // the separator
  rest = text.substr(end);
}

Command invalid(int number, const std::string& message) {
  Command command;
  command.line = number;
  command.op = Op::Invalid;
  command.message = message;
  return command;
}

bool parseTargetInto(const std::string& text, Target& target, Command& command) {
  std::string error;
  if (parseTarget(text, target, error)) return true;
  // `target` may be a part of `command`, as it is in parseLine, and is then overwritten here too,
  // so callers must not use it after false.
  command = invalid(command.line, error);
  return false;
}

void parseSet(const std::string& rest, Command& command) {
  std::string key, type, value, afterKey;
  // For "name string  two words" the second split leaves " two words", which a string keeps with
  // its leading blank; the other types trim it. An empty value is fine for a string, while bool
  // and int refuse it.
  splitWord(rest, key, afterKey);
  splitWord(afterKey, type, value);
  if (key.empty() || type.empty()) {
    command = invalid(command.line, "set needs a key, a type (bool, int or string) and a value");
    return;
  }
  command.text = key;
  if (type == "string") {
    command.value = value;  // as it stands: spaces included
    return;
  }
  value = trim(value);
  if (type == "bool") {
    if (value == "true" || value == "false") {
      command.value = value == "true";
      return;
    }
    command = invalid(command.line, "a bool value is true or false, not \"" + value + "\"");
    return;
  }
  if (type == "int") {
    int64_t number = 0;
    const Number status = parseInteger(value, INT32_MIN, INT32_MAX, number);
    if (status == Number::Ok) {
      command.value = static_cast<int32_t>(number);
      return;
    }
    command = invalid(command.line, numberError("set", status, value, "a whole number",
                                                "an int is -2147483648 to 2147483647"));
    return;
  }
  command = invalid(command.line, "unknown value type \"" + type + "\" (bool, int or string)");
}

}  // namespace

bool parseTarget(const std::string& written, Target& target, std::string& error) {
  const std::string text = trim(written);
  target = Target{};
  target.text = text;
  if (text.empty()) {
    error = "missing target";
    return false;
  }
  if (text[0] == '@') {
    target.kind = Target::Kind::Picture;
    target.picture = text.substr(1);
    if (target.picture.empty()) {
      error = "missing picture name after '@'";
      return false;
    }
    return true;
  }
  const size_t comma = text.find(',');
  // This settles the kind before the values are checked. "door,2" fails the test and falls through
  // to a path, while "5000000,0" passes it and ends as a range error instead of a search for a
  // node of that name.
  if (comma != std::string::npos && looksLikeCoordinates(text, comma)) {
    double x = 0, y = 0;
    const Number xs = parseNumber(text.substr(0, comma), -kMaxCoordinate, kMaxCoordinate, x);
    const Number ys = parseNumber(text.substr(comma + 1), -kMaxCoordinate, kMaxCoordinate, y);
    if (xs == Number::Malformed || ys == Number::Malformed) {
      error = "\"" + text + "\" is not a pair of coordinates (X,Y: two plain decimal numbers)";
      return false;
    }
    if (xs == Number::OutOfRange || ys == Number::OutOfRange) {
      error = "coordinates \"" + text + "\" are out of range (-1000000 to 1000000)";
      return false;
    }
    target.kind = Target::Kind::Point;
    target.point = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }
  target.kind = Target::Kind::Path;
  size_t begin = 0;
  while (true) {
    const size_t slash = text.find('/', begin);
    // With no slash left, npos as the length takes the remainder. "a/b" gives "a" then "b";
    // "a//b", "/a" and "a/" each produce an empty name and are refused, since the last round also
    // runs on an empty tail.
    const std::string name = text.substr(begin, slash == std::string::npos ? slash : slash - begin);
    if (name.empty()) {
      error = "empty name in node path \"" + text + "\"";
      return false;
    }
    target.names.push_back(name);
    if (slash == std::string::npos) break;
    begin = slash + 1;
  }
  return true;
}

bool parseLine(const std::string& raw, int number, bool first, Command& command) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxLineLength) {
    command = invalid(number,
                      "the line is longer than " + std::to_string(kMaxLineLength) + " characters");
    return true;
  }
  const std::string trimmed = trim(line);
  if (trimmed.empty() || trimmed[0] == '#') return false;

  std::string word, exact;
  splitWord(line, word, exact);
  // `exact` keeps its blanks for bridge and set; the other commands work on the trimmed `rest`.
  const std::string rest = trim(exact);
  command = Command{};
  command.line = number;

  const auto noArguments = [&](Op op) {
    if (rest.empty()) {
      command.op = op;
    } else {
      command = invalid(number, word + " takes no arguments");
    }
  };
  const auto fileName = [&](Op op) {
    if (rest.empty()) {
      command = invalid(number, word + " needs a file name");
    } else {
      command.op = op;
      command.text = rest;
    }
  };

  if (word == "window") {
    if (!first) {
      command = invalid(number, "window must be the first command");
      return true;
    }
    std::string w, h;
    splitWord(rest, w, h);
    h = trim(h);
    if (w.empty() || h.empty() || h.find_first_of(" \t") != std::string::npos) {
      command = invalid(number, "window needs a width and a height in pixels (1 to 16384)");
      return true;
    }
    int64_t width = 0, height = 0;
    const auto pixels = [&](const std::string& text, int64_t& out) {
      const Number status = parseInteger(text, 1, kMaxWindowPixels, out);
      if (status == Number::Ok) return true;
      command = invalid(
          number, numberError("window", status, text, "a whole number", "pixels, 1 to 16384"));
      return false;
    };
    // The || stops at the first bad number, so a message about the width is not replaced by one
    // about the height.
    if (!pixels(w, width) || !pixels(h, height)) return true;
    command.op = Op::Window;
    command.window = {static_cast<float>(width), static_cast<float>(height)};
  } else if (word == "wait") {
    double seconds = 0;
    if (rest.empty()) {
      command = invalid(number, "wait needs a number of seconds (0 to 1000000)");
      return true;
    }
    const Number status = parseNumber(rest, 0.0, kMaxWaitSeconds, seconds);
    if (status != Number::Ok) {
      command =
          invalid(number, numberError("wait", status, rest, "a number", "seconds, 0 to 1000000"));
      return true;
    }
    command.op = Op::Wait;
    command.seconds = seconds;
  } else if (word == "frames") {
    if (rest.empty()) {
      command = invalid(number, "frames needs a whole number of frames (0 to 100000000)");
      return true;
    }
    const Number status = parseInteger(rest, 0, kMaxCount, command.count);
    if (status != Number::Ok) {
      command = invalid(
          number, numberError("frames", status, rest, "a whole number", "frames, 0 to 100000000"));
      return true;
    }
    command.op = Op::Frames;
  } else if (word == "tap" || word == "down") {
    // The op goes in before the target is parsed: on failure parseTargetInto replaces the whole
    // command, and setting the op afterwards would turn Invalid back into a touch.
    command.op = word == "tap" ? Op::Tap : Op::Down;
    parseTargetInto(rest, command.target, command);
  } else if (word == "move") {
    command.op = Op::Move;
    command.count = 1;
    std::string targetText = rest;
    // A last word made of "x" and digits is a repeat count. In "10,20 x5" the last blank is at
    // index 5 and the digits start at 7, giving count 5 and target "10,20". `rest` is trimmed, so
    // a blank is not its last character and both offsets stay inside the string. With "door xa"
    // the whole text remains the target.
    const size_t blank = rest.find_last_of(" \t");
    const std::string digits = blank == std::string::npos ? "" : rest.substr(blank + 2);
    if (blank != std::string::npos && rest[blank + 1] == 'x' && !digits.empty() &&
        digits.find_first_not_of("0123456789") == std::string::npos) {
      if (parseInteger(digits, 1, kMaxCount, command.count) != Number::Ok) {
        command = invalid(number, "move: \"x" + digits + "\" is out of range (x1 to x100000000)");
        return true;
      }
      targetText = rest.substr(0, blank);
    }
    parseTargetInto(targetText, command.target, command);
  } else if (word == "up") {
    noArguments(Op::Up);
  } else if (word == "cancel") {
    noArguments(Op::Cancel);
  } else if (word == "drag") {
    const size_t to = rest.find(" to ");
    if (to == std::string::npos) {
      command = invalid(number, "drag needs two targets: drag TARGET to TARGET");
      return true;
    }
    command.op = Op::Drag;
    // The second target is parsed only after the first succeeds, so the first error is the one
    // reported.
    if (parseTargetInto(rest.substr(0, to), command.target, command)) {
      parseTargetInto(rest.substr(to + 4), command.to, command);
    }
  } else if (word == "key") {
    for (const auto& key : kKeys) {
      if (rest == key.name) {
        command.op = Op::Key;
        command.keyCode = key.code;
      }
    }
    if (command.op != Op::Key) {
      command = invalid(number, "unknown key \"" + rest + "\" (back or backspace)");
    }
  } else if (word == "bridge") {
    command.op = Op::Bridge;
    command.text = exact;
  } else if (word == "set") {
    command.op = Op::Set;
    parseSet(exact, command);
  } else if (word == "dump") {
    command.op = Op::Dump;
    // The kind is read only after a successful parse: a failed one leaves a fresh command whose
    // target has the default kind, Point, and its message would be overwritten here.
    if (parseTargetInto(rest, command.target, command) &&
        command.target.kind == Target::Kind::Point) {
      command = invalid(number, "dump needs a node path or an @picture, not coordinates");
    }
  } else if (word == "background") {
    noArguments(Op::Background);
  } else if (word == "foreground") {
    noArguments(Op::Foreground);
  } else if (word == "settings") {
    noArguments(Op::Settings);
  } else if (word == "include") {
    fileName(Op::Include);
  } else if (word == "shot") {
    fileName(Op::Shot);
  } else {
    command = invalid(number, "unknown command \"" + word + "\"");
  }
  return true;
}

std::vector<Command> parseScript(const std::string& text, bool first) {
  std::vector<Command> commands;
  size_t begin = 0;
  int number = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    ++number;
    Command command;
    // An Invalid command counts as a command too, so a window after a bad line is refused.
    if (parseLine(text.substr(begin, end - begin), number, first && commands.empty(), command)) {
      commands.push_back(std::move(command));
    }
    begin = end + 1;
  }
  return commands;
}

}  // namespace desktop
