/*
 * Cuts a JSON text into a flat list of pieces when constructed, then replays that list in step()
 * to build a jansson tree. The cut only matches brackets, quotes and delimiters; values get their
 * real syntax check from json_loadb when step() reaches them. Value pieces are offsets into text_,
 * so the text must stay unchanged until the replay ends. open_ follows the nesting during the
 * replay, and a failure at either stage drops the partial tree.
 */
#include "sliced_json.h"

#include <cstring>
#include <utility>

namespace stage {
namespace {

constexpr size_t kNone = std::string::npos;
// Containers opened at most this deep (the cut recurses through them); a text nested deeper
// within long values is not cut.
constexpr int kMaxOpenDepth = 64;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpace(const std::string& text, size_t at, size_t end) {
  while (at < end && isSpace(text[at])) ++at;
  return at;
}

// Just past the string that starts (with its quote) at `at`, or kNone.
size_t stringEnd(const std::string& text, size_t at, size_t end) {
  for (size_t i = at + 1; i < end; ++i) {
    if (text[i] == '\\') {
      // The character after a backslash is skipped, so the escaped quote in "a\"b" does not end
      // the string.
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return kNone;
}

// Just past the value that starts at `at` (no space before it), or kNone. A container is matched
// to its closing bracket, a string to its quote; anything else runs to the next delimiter.
size_t valueEnd(const std::string& text, size_t at, size_t end) {
  if (at >= end) return kNone;
  const char first = text[at];
  if (first == '"') return stringEnd(text, at, end);
  if (first != '{' && first != '[') {
    // strchr also finds its own terminator, so a NUL byte in the text ends a bare value just as a
    // comma does.
    size_t i = at;
    while (i < end && !isSpace(text[i]) && !std::strchr(",]}", text[i])) ++i;
    return i > at ? i : kNone;
  }
  // Both kinds of bracket share one count, so "[}" passes as balanced here; cut() compares the
  // outer pair of each container it opens, and json_loadb refuses the rest.
  int depth = 0;
  for (size_t i = at; i < end; ++i) {
    const char c = text[i];
    if (c == '"') {
      i = stringEnd(text, i, end);
      if (i == kNone) return kNone;
      // stringEnd() gave the place after the quote, and the loop is about to add one.
      --i;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return kNone;
}

}  // namespace

SlicedJson::SlicedJson(std::string text, size_t sliceBytes)
    : text_(std::move(text)), sliceBytes_(sliceBytes ? sliceBytes : 1) {
  const size_t begin = skipSpace(text_, 0, text_.size());
  const size_t end = valueEnd(text_, begin, text_.size());
  // As json_loadb without JSON_DECODE_ANY, the text is an object or an array.
  if (end == kNone || skipSpace(text_, end, text_.size()) != text_.size() ||
      (text_[begin] != '{' && text_[begin] != '[') || !cut(begin, end, "", 0)) {
    pieces_.clear();
    fail();
  }
}

SlicedJson::~SlicedJson() {
  json_decref(root_);
}

bool SlicedJson::cut(size_t begin, size_t end, std::string key, int depth) {
  const char first = text_[begin];
  // With sliceBytes_ 10, "[1,2]" (5 bytes) stays one Value, while "[100,200,300]" (13 bytes)
  // becomes OpenArray, three Values and Close. A long string or number cannot be opened and stays
  // whole at any length.
  if (end - begin <= sliceBytes_ || (first != '{' && first != '[')) {
    pieces_.push_back({Piece::Value, begin, end, std::move(key)});
    return true;
  }
  if (depth >= kMaxOpenDepth) return false;
  const bool object = first == '{';
  pieces_.push_back({object ? Piece::OpenObject : Piece::OpenArray, 0, 0, std::move(key)});
  const size_t last = end - 1;  // the closing bracket
  if (text_[last] != (object ? '}' : ']')) return false;
  size_t at = skipSpace(text_, begin + 1, last);
  while (at < last) {
    std::string name;
    if (object) {
      const size_t nameEnd = text_[at] == '"' ? stringEnd(text_, at, last) : kNone;
      if (nameEnd == kNone) return false;
      // jansson resolves the escapes in the name; a bare string is accepted only with
      // JSON_DECODE_ANY.
      json_t* decoded = json_loadb(text_.data() + at, nameEnd - at, JSON_DECODE_ANY, nullptr);
      if (!json_is_string(decoded)) {
        json_decref(decoded);
        return false;
      }
      name.assign(json_string_value(decoded), json_string_length(decoded));
      json_decref(decoded);
      // attach() passes the name on as a C string, which would end at an embedded NUL.
      if (name.find('\0') != std::string::npos) return false;
      at = skipSpace(text_, nameEnd, last);
      if (at >= last || text_[at] != ':') return false;
      at = skipSpace(text_, at + 1, last);
    }
    const size_t valueStop = valueEnd(text_, at, last);
    if (valueStop == kNone || !cut(at, valueStop, std::move(name), depth + 1)) return false;
    at = skipSpace(text_, valueStop, last);
    if (at == last) break;
    if (text_[at] != ',') return false;
    at = skipSpace(text_, at + 1, last);
    if (at == last) return false;  // a comma before the closing bracket
  }
  pieces_.push_back({Piece::Close, 0, 0, ""});
  return true;
}

// Uses up the reference to `value` whatever the outcome: jansson's _new calls take it even when
// they fail, and the refusals here release it themselves.
bool SlicedJson::attach(json_t* value, const std::string& key) {
  if (open_.empty()) {
    if (root_) {
      json_decref(value);
      return false;
    }
    root_ = value;
    return true;
  }
  json_t* container = open_.back();
  if (json_is_array(container)) return json_array_append_new(container, value) == 0;
  if (json_object_get(container, key.c_str())) {  // as JSON_REJECT_DUPLICATES refuses it
    json_decref(value);
    return false;
  }
  return json_object_set_new(container, key.c_str(), value) == 0;
}

bool SlicedJson::step() {
  if (done_) return false;
  size_t parsed = 0;
  while (next_ < pieces_.size()) {
    const Piece& piece = pieces_[next_];
    const size_t length = piece.end - piece.begin;
    // With sliceBytes_ 100 and values of 60 and 50 bytes, the first is parsed and the second
    // waits, as 110 is over the limit. The test on `parsed` lets a value longer than a slice
    // through on its own; without it step() would never get past one.
    if (piece.kind == Piece::Value && parsed > 0 && parsed + length > sliceBytes_) break;
    ++next_;
    switch (piece.kind) {
      case Piece::Value: {
        json_t* value = json_loadb(text_.data() + piece.begin, length,
                                   JSON_REJECT_DUPLICATES | JSON_DECODE_ANY, nullptr);
        parsed += length;
        if (!value || !attach(value, piece.key)) {
          fail();
          return false;
        }
        break;
      }
      case Piece::OpenArray:
      case Piece::OpenObject: {
        json_t* container = piece.kind == Piece::OpenArray ? json_array() : json_object();
        if (!attach(container, piece.key)) {  // the tree owns it from here; open_ borrows it
          fail();
          return false;
        }
        open_.push_back(container);
        break;
      }
      case Piece::Close:
        open_.pop_back();
        break;
    }
  }
  if (next_ < pieces_.size()) return true;
  done_ = true;
  return false;
}

json_t* SlicedJson::take() {
  if (!done_) return nullptr;
  json_t* root = root_;
  root_ = nullptr;
  return root;
}

void SlicedJson::fail() {
  done_ = true;
  json_decref(root_);
  root_ = nullptr;
  // These pointers are borrowed from the tree just released, so they must not outlive it.
  open_.clear();
}

}  // namespace stage
