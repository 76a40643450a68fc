/*
 * Turns the JSON text of a picture or sound list into plain entry structs, with defaults filled in
 * and problems collected as messages. Both public parsers hand a callback to readEntries, which
 * parses the text, walks the array and gives the callback one object at a time with an
 * EntryReader. The reader fetches typed members, adds messages to the caller's shared error list
 * and remembers whether this entry failed. A callback checks the whole entry first and appends to
 * the output only if the reader has not failed, so a bad entry adds messages but no output, while
 * its neighbours are still read.
 */
#include "pack_sources.h"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include "stage/file_search.h"

namespace content {
namespace {

// Owns one reference to a parsed JSON tree and drops it on scope exit, so the early returns need
// no cleanup. json_decref accepts null, which covers a failed parse. Entries and members fetched
// from the tree are borrowed and must not outlive it.
struct JsonRef {
  json_t* json = nullptr;
  ~JsonRef() { json_decref(json); }
};

// Upper limit for a "seconds" member given in a list; exactly 600 is accepted. The error message
// prints it cast to int, so a fractional limit would be shown cut short.
constexpr double kMaxSoundSeconds = 600;

// Reports problems of one list entry as "list entry N ("name"): ...".
class EntryReader {
 public:
  // The index counts from 0 but messages count from 1, so the first entry reads "entry 1". The
  // error list is held by reference and must outlive the reader.
  EntryReader(const std::string& listName, size_t index, std::vector<std::string>& errors)
      : where_(listName + " entry " + std::to_string(index + 1)), errors_(errors) {}

  // Called once the name is known; messages added before that carry only the list name and entry
  // number.
  void setTitle(const std::string& title) { title_ = " (\"" + title + "\")"; }
  const std::string& where() const { return where_; }
  bool failed() const { return failed_; }

  // Does not stop the reading: one entry can report several problems in a single run. The flag is
  // never cleared, so each entry needs a reader of its own.
  void fail(const std::string& what) {
    errors_.push_back(where_ + title_ + ": " + what);
    failed_ = true;
  }
  void failMember(const char* member, const std::string& what) {
    fail("member '" + std::string(member) + "': " + what);
  }

  // Every member must be one of `allowed`; "note" is always allowed and ignored.
  void onlyMembers(json_t* entry, const std::set<std::string>& allowed) {
    const char* key;
    json_t* value;
    json_object_foreach(entry, key, value) {
      (void)value;
      // A misspelt optional member would otherwise go unread and the default would be used without
      // a word; this turns it into an error. A new member must therefore be added to the caller's
      // allowed set as well as read.
      if (allowed.count(key) == 0 && std::string(key) != "note") {
        fail("unknown member '" + std::string(key) + "'");
      }
    }
  }

  // False means that `out` was left untouched, either because the member is absent or because it
  // has the wrong type. Only a wrong type, or absence when `required`, marks the entry as failed.
  // Callers can thus put a default in `out` beforehand and keep it when an optional member is
  // missing.
  bool string(json_t* entry, const char* member, std::string& out, bool required) {
    json_t* v = json_object_get(entry, member);
    if (!v) {
      if (required) failMember(member, "missing");
      return false;
    }
    if (!json_is_string(v)) {
      failMember(member, "expected a string");
      return false;
    }
    out.assign(json_string_value(v), json_string_length(v));
    return true;
  }

  // Unlike string(), this has no optional form: absence is an error. Both bounds are inclusive,
  // and a JSON real such as 3.0 is refused because jansson gives it a different type from 3.
  bool integer(json_t* entry, const char* member, long long min, long long max, long long& out) {
    json_t* v = json_object_get(entry, member);
    if (!v) {
      failMember(member, "missing");
      return false;
    }
    if (!json_is_integer(v) || json_integer_value(v) < min || json_integer_value(v) > max) {
      failMember(member,
                 "expected a whole number " + std::to_string(min) + ".." + std::to_string(max));
      return false;
    }
    out = json_integer_value(v);
    return true;
  }

  // An [r, g, b] or [r, g, b, a] array of whole numbers 0..255 (alpha defaults to 255).
  bool color(json_t* entry, const char* member, artwork::Rgba& out) {
    json_t* v = json_object_get(entry, member);
    if (!v) return false;
    // A value that is not an array counts as length 0 and so fails the length test below, sharing
    // the one message with wrong lengths and bad channels.
    const size_t n = json_is_array(v) ? json_array_size(v) : 0;
    bool ok = n == 3 || n == 4;
    uint8_t channels[4] = {0, 0, 0, 255};
    // The loop stops at the first bad channel. `out` is written only after the whole array has
    // passed, so a half-read colour never reaches the caller.
    for (size_t i = 0; ok && i < n; ++i) {
      json_t* c = json_array_get(v, i);
      ok = json_is_integer(c) && json_integer_value(c) >= 0 && json_integer_value(c) <= 255;
      if (ok) channels[i] = static_cast<uint8_t>(json_integer_value(c));
    }
    if (!ok) {
      failMember(member, "expected [r, g, b] or [r, g, b, a] with whole numbers 0..255");
      return false;
    }
    out = artwork::Rgba{channels[0], channels[1], channels[2], channels[3]};
    return true;
  }

 private:
  std::string where_;
  std::string title_;
  std::vector<std::string>& errors_;
  bool failed_ = false;
};

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A name the asset root can hold on every platform the pack goes to: relative, '/'-separated,
// no empty, ".", ".." or hidden (leading '.') folder or file names, ending in `extension`.
std::string nameProblem(const std::string& name, const std::string& extension) {
  if (!stage::FileSearch::isSafeName(name)) return "must be a relative path inside the asset root";
  if (name.find('\\') != std::string::npos) return "must use '/' between folders";
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    // Without a further '/', the count is npos and substr takes the rest: "Cat/3.png" gives "Cat",
    // then "3.png".
    const std::string part = name.substr(start, slash == std::string::npos ? slash : slash - start);
    // Catches doubled and trailing slashes: "Cat//3.png" has an empty middle part and "Cat/" an
    // empty last one. It must precede the next test, which reads the first character.
    if (part.empty()) return "has an empty folder or file name";
    if (part[0] == '.') return "has a folder or file name starting with '.'";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The comparison is case-sensitive, so "3.PNG" fails for ".png". An empty extension matches any
  // ending, which is how sound names without an extension get through.
  if (!endsWith(name, extension) || name.size() == extension.size() ||
      name[name.size() - extension.size() - 1] == '/') {
    return "must end in '" + extension + "'";
  }
  return "";
}

// True when the file name (after the last '/') has no '.' at all.
bool hasNoExtension(const std::string& name) {
  // Only dots after the last '/' count: "v1.2/pop" has no extension although its folder contains a
  // dot.
  const size_t slash = name.rfind('/');
  return name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos;
}

// The file name without its folders and extension: "Selection/Cat/3.png" -> "3".
std::string baseName(const std::string& name) {
  const size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // Only the last extension goes, so "a.b.png" gives "a.b". A dot in first place is kept, because
  // cutting there would leave an empty name.
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

// The search resumes after the inserted text, so a replacement containing `from` is not expanded
// again and the loop ends. `from` must not be empty: an empty string is found at every position
// and the loop would never finish.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// A light colour of its own for each name (FNV-1a hash to a hue), so that pictures without an
// explicit fill still look different from each other, and the same in every build.
artwork::Rgba defaultFill(const std::string& name) {
  uint32_t h = 2166136261u;
  // Relies on unsigned 32-bit wrap-around. Reading the bytes as unsigned char keeps non-ASCII
  // names from hashing differently where plain char is signed.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  const float hue = static_cast<float>(h % 360u) / 60.0f;
  const float s = 0.45f, v = 0.95f;
  const float c = v * s;
  // HSV to RGB with fixed saturation and value. For h % 360 = 90, hue is 1.5, c is 0.4275 and x is
  // half of that, 0.21375. Case 1 then gives r = x and g = c, and adding m = 0.5225 yields the
  // colour (188, 242, 133).
  const float x = c * (1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f));
  float r = 0, g = 0, b = 0;
  // The hue stays below 6 because the remainder is at most 359, so the default case is the sixth
  // sector, from magenta back to red.
  switch (static_cast<int>(hue)) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  const float m = v - c;
  // f + m lies between 0.5225 and 0.95, so the rounded result runs from 133 to 242 and fits a
  // byte.
  auto byte = [m](float f) { return static_cast<uint8_t>(std::lround((f + m) * 255.0f)); };
  return artwork::Rgba{byte(r), byte(g), byte(b), 255};
}

// Scales each channel to 45 percent, rounding down: 200 becomes 90. The product is computed as
// int, so 255 * 45 does not overflow a byte. The result is opaque even when the fill has a lower
// alpha.
artwork::Rgba darker(artwork::Rgba c) {
  auto scale = [](uint8_t v) { return static_cast<uint8_t>(v * 45 / 100); };
  return artwork::Rgba{scale(c.r), scale(c.g), scale(c.b), 255};
}

// Near-black on light fills, near-white on dark ones.
artwork::Rgba readableOn(artwork::Rgba fill) {
  // Integer brightness with weights that add up to 1000, giving 0..255. Pure red gives 76 and gets
  // the light label, pure green gives 149 and gets the dark one. Alpha plays no part.
  const int luma = (fill.r * 299 + fill.g * 587 + fill.b * 114) / 1000;
  return luma >= 110 ? artwork::Rgba{20, 20, 20, 255} : artwork::Rgba{245, 245, 245, 255};
}

// Looks of a picture as the entry gives them, before per-picture defaults.
struct Looks {
  // Zero means not read yet. An entry without a valid size is rejected before makePicture runs, so
  // zero never reaches a picture.
  int width = 0;
  int height = 0;
  artwork::Shape shape = artwork::Shape::RoundRect;
  // These flags tell a value the entry gave from one left at its initial state. The matching
  // colour or text may be used only when its flag is set; otherwise makePicture or its caller
  // derives one.
  bool hasFill = false, hasOutline = false, hasLabel = false, hasLabelColor = false;
  artwork::Rgba fill, outline, labelColor;
  std::string label;
  bool hasArt = false;
  std::string art;
  std::string words;
  bool lines = false;
  // Template parameters: a value per name, or (from an array) a table indexed by the number.
  std::map<std::string, std::vector<std::string>> params;
};

// Reads the members that single pictures and families share. It returns nothing: problems are
// recorded in the reader, and the caller must test failed() before using `looks`.
void readLooks(EntryReader& reader, json_t* entry, Looks& looks) {
  json_t* size = json_object_get(entry, "size");
  if (!size) {
    reader.failMember("size", "missing");
  } else {
    // Safe to fetch before the type check: json_array_get returns null for a non-array or an index
    // past the end, and the type macros treat null as no match.
    json_t* w = json_array_get(size, 0);
    json_t* h = json_array_get(size, 1);
    auto side = [](json_t* v) {
      return json_is_integer(v) && json_integer_value(v) >= 1 &&
             json_integer_value(v) <= artwork::kMaxSide;
    };
    if (!json_is_array(size) || json_array_size(size) != 2 || !side(w) || !side(h)) {
      reader.failMember("size", "expected [width, height] with whole numbers 1.." +
                                    std::to_string(artwork::kMaxSide));
    } else {
      looks.width = static_cast<int>(json_integer_value(w));
      looks.height = static_cast<int>(json_integer_value(h));
    }
  }
  std::string shape;
  if (reader.string(entry, "shape", shape, false) && !artwork::parseShape(shape, looks.shape)) {
    reader.failMember(
        "shape", "unknown shape '" + shape + "' (rect, roundrect, ellipse, circle, star or frame)");
  }
  looks.hasFill = reader.color(entry, "fill", looks.fill);
  looks.hasOutline = reader.color(entry, "outline", looks.outline);
  looks.hasLabelColor = reader.color(entry, "labelColor", looks.labelColor);
  looks.hasLabel = reader.string(entry, "label", looks.label, false);
  looks.hasArt = reader.string(entry, "art", looks.art, false);
  if (json_t* lines = json_object_get(entry, "lines")) {
    if (!json_is_boolean(lines)) reader.failMember("lines", "expected true or false");
    looks.lines = json_is_true(lines);
  }
  if (reader.string(entry, "words", looks.words, false)) {
    const std::vector<std::string>& kinds = pictureWordKinds();
    if (std::find(kinds.begin(), kinds.end(), looks.words) == kinds.end()) {
      // The kinds are spelt out by hand here, so a change to pictureWordKinds() needs the same
      // change in this message.
      reader.failMember("words",
                        "unknown kind '" + looks.words + "' (title, speech, letter or grown-ups)");
    }
  }
  if (json_t* params = json_object_get(entry, "params")) {
    // Turns a parameter into text. Reals are printed with six significant digits and no trailing
    // zeros, so 0.50 becomes "0.5" and 2.0 becomes "2". Booleans, null and nested arrays or
    // objects are refused.
    auto scalar = [](json_t* v, std::string& out) {
      if (json_is_string(v)) {
        out = json_string_value(v);
      } else if (json_is_integer(v)) {
        out = std::to_string(json_integer_value(v));
      } else if (json_is_real(v)) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", json_real_value(v));
        out = text;
      } else {
        return false;
      }
      return true;
    };
    const char* key;
    json_t* value;
    bool ok = json_is_object(params);
    if (ok) {
      json_object_foreach(params, key, value) {
        std::vector<std::string>& values = looks.params[key];
        std::string one;
        // An empty array falls through to the scalar branch and is refused there. Each accepted
        // parameter therefore has at least one value, which makePicture needs because it takes a
        // remainder by the list's size.
        if (json_is_array(value) && json_array_size(value) > 0) {
          for (size_t i = 0; ok && i < json_array_size(value); ++i) {
            ok = scalar(json_array_get(value, i), one);
            values.push_back(one);
          }
        } else {
          ok = scalar(value, one);
          values.push_back(one);
        }
        // Stops at the first bad value. The parameters gathered so far stay in `looks`, but the
        // failure recorded below makes the caller drop the entry.
        if (!ok) break;
      }
    }
    if (!ok) {
      reader.failMember("params",
                        "expected an object of strings or numbers, or non-empty arrays of them");
    }
  }
}

PictureEntry makePicture(const std::string& name, const Looks& looks, const std::string& label,
                         std::string origin, long long number = -1, long long index = 0) {
  PictureEntry p;
  p.labelGiven = looks.hasLabel;
  p.artGiven = looks.hasArt;
  p.artName = looks.art;
  p.words = looks.words;
  p.lines = looks.lines;
  p.number = number;
  for (const auto& [key, values] : looks.params) {
    // Values are picked by position in the family, counted from 0, and start over when they run
    // out. With "from" 3 and values ["a", "b"], numbers 3, 4 and 5 get "a", "b" and "a". A single
    // value has size 1 and is used for each picture.
    p.params[key] = values[static_cast<size_t>(index) % values.size()];
  }
  p.name = name;
  p.origin = std::move(origin);
  p.art.width = looks.width;
  p.art.height = looks.height;
  p.art.shape = looks.shape;
  // The order matters: the fill is settled first because the default outline and label colour are
  // computed from it. The default fill depends on the picture's own name, so members of one family
  // get their colours separately.
  p.art.fill = looks.hasFill ? looks.fill : defaultFill(name);
  p.art.outline = looks.hasOutline ? looks.outline : darker(p.art.fill);
  p.art.label = label;
  p.art.labelColor = looks.hasLabelColor ? looks.labelColor : readableOn(p.art.fill);
  return p;
}

// Loads a list file's top-level array; false (with the problem in `errors`) otherwise.
bool loadList(const std::string& text, const std::string& listName, JsonRef& root,
              std::vector<std::string>& errors) {
  json_error_t err;
  // With JSON_REJECT_DUPLICATES, a member given twice in one object fails the parse instead of the
  // later value silently winning.
  root.json = json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &err);
  if (!root.json) {
    errors.push_back(listName + ":" + std::to_string(err.line) + ":" + std::to_string(err.column) +
                     ": " + err.text);
    return false;
  }
  if (!json_is_array(root.json)) {
    errors.push_back(listName + ": expected a list of entries ([ {...}, ... ])");
    return false;
  }
  return true;
}

// Loads a list and hands each of its entries that is an object to `read`, which reports its own
// problems and returns false when it found any. True when the list and every entry were sound.
template <typename Read>
bool readEntries(const std::string& text, const std::string& listName,
                 std::vector<std::string>& errors, Read read) {
  // Keeps the tree alive while the callbacks run; they must copy what they keep, as the string
  // reader does.
  JsonRef root;
  if (!loadList(text, listName, root, errors)) return false;
  bool ok = true;
  for (size_t i = 0; i < json_array_size(root.json); ++i) {
    json_t* entry = json_array_get(root.json, i);
    EntryReader reader(listName, i, errors);
    // A non-object is reported and skipped without calling `read`, and the entries after it keep
    // their true numbers.
    if (!json_is_object(entry)) {
      reader.fail("expected an object");
      ok = false;
      continue;
    }
    if (!read(entry, reader)) ok = false;
  }
  return ok;
}

}  // namespace

const char* soundKindName(SoundKind kind) {
  switch (kind) {
    case SoundKind::Voice:
      return "voice";
    case SoundKind::Effect:
      return "effect";
    case SoundKind::Music:
      return "music";
  }
  // Reached only for a value outside the enumeration. The switch has no default, so compilers that
  // check enum switches can point out a newly added kind.
  return "?";
}

// Built on the first call and kept until the program ends, so callers may hold the reference. An
// unknown recipe's error message is made from this list and follows a change by itself.
const std::vector<std::string>& effectRecipes() {
  static const std::vector<std::string> recipes = {"pop",  "chime", "whoosh", "sparkle", "click",
                                                   "tone", "cry",   "laugh",  "rub",     "splash",
                                                   "pour", "blend", "munch",  "gulp"};
  return recipes;
}

// The default voice and the error message in parseSoundList spell these names out separately and
// must be kept in step.
const std::vector<std::string>& voiceNames() {
  static const std::vector<std::string> names = {"mother", "baby", "child"};
  return names;
}

std::string expandPattern(const std::string& pattern, int number) {
  return replaceAll(pattern, "{n}", std::to_string(number));
}

const std::vector<std::string>& pictureWordKinds() {
  static const std::vector<std::string> kinds = {"title", "speech", "letter", "grown-ups"};
  return kinds;
}

bool parsePictureList(const std::string& text, const std::string& listName,
                      std::vector<PictureEntry>& out, std::vector<std::string>& errors) {
  return readEntries(text, listName, errors, [&](json_t* entry, EntryReader& reader) {
    // The presence of "pattern" alone decides between a numbered family and a single picture,
    // whatever the member's type.
    const bool family = json_object_get(entry, "pattern") != nullptr;
    std::string name;
    if (family) {
      if (json_object_get(entry, "name")) reader.fail("has both 'name' and 'pattern'");
      reader.string(entry, "pattern", name, true);
      reader.setTitle(name);
      reader.onlyMembers(entry, {"pattern", "from", "to", "size", "shape", "fill", "outline",
                                 "label", "labelColor", "art", "words", "lines", "params"});
      if (name.find("{n}") == std::string::npos) {
        reader.failMember("pattern", "has no {n}");
      } else {
        // One trial number is enough: digits cannot add a slash, a dot or an empty part, so if
        // "Cat/0.png" is acceptable, the names with other numbers are too.
        const std::string problem = nameProblem(expandPattern(name, 0), ".png");
        if (!problem.empty()) reader.failMember("pattern", problem);
      }
    } else {
      if (reader.string(entry, "name", name, true)) {
        reader.setTitle(name);
        const std::string problem = nameProblem(name, ".png");
        if (!problem.empty()) reader.failMember("name", problem);
        if (name.find("{n}") != std::string::npos) {
          reader.failMember("name", "has {n}: a numbered family is given by 'pattern'");
        }
      }
      reader.onlyMembers(entry, {"name", "size", "shape", "fill", "outline", "label", "labelColor",
                                 "art", "words", "lines", "params"});
    }
    long long from = 0, to = 0;
    // The limit of 1000000000 fits an int, which the casts below rely on. If "from" is bad, "to"
    // is not looked at, and the range checks run only when both were read.
    if (family && reader.integer(entry, "from", 0, 1000000000, from) &&
        reader.integer(entry, "to", 0, 1000000000, to)) {
      if (to < from) reader.failMember("to", "is below 'from'");
      // The range includes both ends, so it makes to - from + 1 pictures: 0..9999 is exactly 10000
      // and passes, 0..10000 fails.
      if (to - from >= kMaxFamilySize) {
        reader.fail("a family makes at most " + std::to_string(kMaxFamilySize) + " pictures");
      }
    }
    Looks looks;
    readLooks(reader, entry, looks);
    // Checked before the first append, so a family is added whole or not at all.
    if (reader.failed()) return false;
    if (!family) {
      // A label given as "" counts as given and stays empty; the file name is used only when the
      // member is absent.
      out.push_back(
          makePicture(name, looks, looks.hasLabel ? looks.label : baseName(name), reader.where()));
      return true;
    }
    // "{n}" is expanded in the label as well as in the name: with label "No {n}", number 7 shows
    // "No 7". Without a label, "Cat/7.png" shows "7".
    for (long long n = from; n <= to; ++n) {
      const std::string member = expandPattern(name, static_cast<int>(n));
      const std::string label =
          looks.hasLabel ? expandPattern(looks.label, static_cast<int>(n)) : baseName(member);
      out.push_back(makePicture(member, looks, label,
                                reader.where() + " (n = " + std::to_string(n) + ")", n, n - from));
    }
    return true;
  });
}

bool parseSoundList(const std::string& text, const std::string& listName,
                    std::vector<SoundEntry>& out, std::vector<std::string>& errors) {
  return readEntries(text, listName, errors, [&](json_t* entry, EntryReader& reader) {
    SoundEntry sound;
    sound.origin = reader.where();
    if (reader.string(entry, "name", sound.name, true)) {
      reader.setTitle(sound.name);
      // A game may ask for a sound by a bare name ("pop_up_close"): the file is an MP3 all
      // the same, named without an extension.
      const std::string problem = nameProblem(sound.name, hasNoExtension(sound.name) ? "" : ".mp3");
      if (!problem.empty()) reader.failMember("name", problem);
    }
    reader.onlyMembers(entry, {"name", "kind", "text", "voice", "effect", "seconds"});
    std::string kind;
    // With a missing or unknown kind the entry keeps the default, Effect. The checks below then
    // treat it as an effect and may add messages about "effect", "text" or "voice"; the entry is
    // rejected either way.
    if (reader.string(entry, "kind", kind, true)) {
      if (kind == "voice") {
        sound.kind = SoundKind::Voice;
      } else if (kind == "effect") {
        sound.kind = SoundKind::Effect;
      } else if (kind == "music") {
        sound.kind = SoundKind::Music;
      } else {
        reader.failMember("kind", "expected \"voice\", \"effect\" or \"music\"");
      }
    }
    const bool voice = sound.kind == SoundKind::Voice;
    const bool effect = sound.kind == SoundKind::Effect;
    if (voice) {
      if (reader.string(entry, "text", sound.text, true) && sound.text.empty()) {
        reader.failMember("text", "is empty");
      }
      // Set before the read, which leaves it alone when "voice" is absent.
      sound.voice = "mother";
      const auto& voices = voiceNames();
      if (reader.string(entry, "voice", sound.voice, false) &&
          std::find(voices.begin(), voices.end(), sound.voice) == voices.end()) {
        reader.failMember("voice", "unknown voice '" + sound.voice + "' (mother, baby or child)");
      }
    } else if (json_object_get(entry, "text")) {
      reader.failMember("text", "only a voice line has a text");
    }
    if (!voice && json_object_get(entry, "voice")) {
      reader.failMember("voice", "only a voice line has a voice");
    }
    if (effect) {
      const auto& recipes = effectRecipes();
      if (reader.string(entry, "effect", sound.effect, true) &&
          std::find(recipes.begin(), recipes.end(), sound.effect) == recipes.end()) {
        std::string known;
        for (const auto& r : recipes) known += (known.empty() ? "" : ", ") + r;
        reader.failMember("effect", "unknown recipe '" + sound.effect + "' (" + known + ")");
      }
    } else if (json_object_get(entry, "effect")) {
      reader.failMember("effect", "only an effect has a recipe");
    }
    if (json_t* seconds = json_object_get(entry, "seconds")) {
      // A value that is not a number becomes -1, so it fails the same range test and shares its
      // message. Zero is refused as well.
      const double s = json_is_number(seconds) ? json_number_value(seconds) : -1;
      if (!(s > 0 && s <= kMaxSoundSeconds)) {
        reader.failMember("seconds", "expected a number above 0 and at most " +
                                         std::to_string(static_cast<int>(kMaxSoundSeconds)));
      }
      sound.seconds = s;
    } else if (voice) {
      // About how long the line takes to say, at a calm pace for small children.
      sound.seconds = 0.5 + 0.07 * static_cast<double>(sound.text.size());
    } else {
      // Fixed defaults for kinds without a text: half a second for an effect, eight seconds for
      // music.
      sound.seconds = effect ? 0.5 : 8.0;
    }
    if (reader.failed()) return false;
    out.push_back(std::move(sound));
    return true;
  });
}

}  // namespace content
