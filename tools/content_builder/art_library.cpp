/*
 * Finds the drawing that suits a picture entry and composes the two into one SVG. load() comes
 * first: it files the drawings by name, refuses those whose <svg> tag later code could not work
 * with, and adds the extra words of words.json. choose() then goes from the entry's explicit art
 * through folder, label and file name to a drawing or null, comparing words in the form artKey()
 * gives them. compose() takes that same choice, fills in the drawing's parameters, places it and
 * writes the label where the picture does not already say it; showsWords() answers by the same
 * tests whether words will appear.
 */
#include "art_library.h"

#include <jansson.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "file_bytes.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Two decimals with the spare zeros cut: 2.50 becomes "2.5" and 10.00 becomes "10". The format
// always writes a point, which stops the loop before it eats zeros of the whole part. A tiny
// negative such as -0.001 comes out as "-0" and is turned into "0".
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// Escapes both kinds of quote, so the result fits attribute values as well as text. Going
// character by character keeps the ampersands it writes from being escaped again.
std::string escapeXml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Moves each colour channel the share `t` of the way from `a` to `b` and keeps the alpha of `a`:
// 200 towards 0 at 0.35 gives 130. `t` has to lie between 0 and 1 for the result to fit a byte.
artwork::Rgba mix(artwork::Rgba a, artwork::Rgba b, double t) {
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return artwork::Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), a.a};
}

// The value of attribute `name` in the tag `tag` ("<svg ... >"); false when it has none.
bool attribute(const std::string& tag, const std::string& name, std::string& out) {
  for (size_t at = tag.find(name + "="); at != std::string::npos;
       at = tag.find(name + "=", at + 1)) {
    // The name has to start after white space, or "width=" would also match the end of
    // "stroke-width=".
    if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    const size_t open = at + name.size() + 1;
    // Only name="value" without blanks around the equals sign is understood; otherwise `out` stays
    // as it was.
    if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) return false;
    // Looks for the same quote that opened the value, so the other kind may appear inside it.
    const size_t close = tag.find(tag[open], open + 1);
    if (close == std::string::npos) return false;
    out = tag.substr(open + 1, close - open - 1);
    return true;
  }
  return false;
}

// Takes blanks or a comma right behind a number as separators, so "0 0 64 64" and "0,0,64,64" read
// alike. Text after the fourth number is ignored, and on failure `out` may be partly filled.
bool fourNumbers(const std::string& text, double out[4]) {
  std::istringstream in(text);
  for (int i = 0; i < 4; ++i) {
    in >> out[i];
    if (!in) return false;
    if (in.peek() == ',') in.get();
  }
  return true;
}

// The last whole number in a text, or -1.
long long lastNumber(const std::string& text) {
  long long value = -1;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    long long v = 0;
    // The limit keeps `v` from overflowing: it stops growing after ten digits at most, and further
    // digits of a longer run are read as a number of their own.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < 1000000000) {
      v = v * 10 + (text[i++] - '0');
    }
    value = v;
  }
  return value;
}

// "SodaCan/Hair/3.png" gives "SodaCan", "Hair" and "3". There is at least one part even for an
// empty name, so callers may use back() freely.
std::vector<std::string> pathParts(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1) {
    parts.push_back(name.substr(start, slash - start));
  }
  std::string file = name.substr(start);
  const size_t dot = file.rfind('.');
  // Cuts the last extension only, and leaves a name that starts with its only dot whole.
  if (dot != std::string::npos && dot > 0) file.resize(dot);
  parts.push_back(file);
  return parts;
}

struct Box {
  double x, y, w, h;
};

// Where a drawing of viewBox `vb` lands in `box`: its scale and offset.
struct Fit {
  double sx, sy, dx, dy;
};
// Without stretching, the smaller scale serves both directions and the spare room is split evenly,
// as SVG does by default. A viewBox of 0 0 100 100 in a 200 by 100 box at the origin gets scale 1
// and dx 50. The width and height of `vb` must not be zero, which load() sees to.
Fit fitInto(const double vb[4], const Box& box, bool stretch) {
  double sx = box.w / vb[2], sy = box.h / vb[3];
  if (!stretch) sx = sy = std::min(sx, sy);
  return Fit{sx, sy, box.x + (box.w - vb[2] * sx) / 2 - vb[0] * sx,
             box.y + (box.h - vb[3] * sy) / 2 - vb[1] * sy};
}

// The label broken into lines that fit `box` at the largest size that fits (Comic Neue Bold is
// about 0.55 em wide a letter on average), at most 60% of the box height for one line.
struct TextLayout {
  std::vector<std::string> lines;
  double size = 0;
};
// Tries sizes from large to small, 6% less each time, and stops at the first where the words fit
// the width and the lines the height. "Well done!" in a 200 by 50 box starts at size 30, which
// allows 12 columns; its 10 letters take one line of 33.6, so 30 is kept.
TextLayout layoutText(const std::string& label, const Box& box) {
  // Starts with one paragraph, so an empty label still gives one empty line. Dropping '\r' makes
  // both styles of line end count the same.
  std::vector<std::string> paragraphs(1);
  for (char c : label) {
    if (c == '\n') {
      paragraphs.emplace_back();
    } else if (c != '\r') {
      paragraphs.back() += c == '\t' ? ' ' : c;
    }
  }
  // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
  // passed over, so an "é" of two bytes is one letter.
  auto letters = [](const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xc0) != 0x80;
    return n;
  };
  constexpr double kEm = 0.55, kLine = 1.12;
  TextLayout best;
  // Starting no lower than 6 makes sure that the loop runs at least once, even for a tiny box.
  for (double size = std::max(6.0, box.h * 0.6); size >= 5.0; size *= 0.94) {
    const size_t columns = static_cast<size_t>(std::max(1.0, box.w / (kEm * size)));
    std::vector<std::string> lines;
    bool fits = true;
    for (const std::string& paragraph : paragraphs) {
      std::istringstream words(paragraph);
      std::string word, line;
      while (words >> word) {
        // A word is not broken. One that is too long rules the size out, but the lines are still
        // collected, because this may turn out to be the smallest size tried.
        if (letters(word) > columns) fits = false;
        if (line.empty()) {
          line = word;
        } else if (letters(line) + 1 + letters(word) <= columns) {
          line += ' ' + word;
        } else {
          lines.push_back(line);
          line = word;
        }
      }
      // Also adds the empty line of a blank paragraph, which keeps the gap the label asked for.
      lines.push_back(line);
    }
    // Stored before the test, so when nothing fits the smallest size tried is returned and the
    // text runs over the box.
    best = TextLayout{lines, size};
    if (fits && static_cast<double>(lines.size()) * size * kLine <= box.h) break;
  }
  return best;
}

// "A\nApple": a letter of the alphabet on a line of its own, then what it stands for.
bool startsWithLetterLine(const std::string& label) {
  // More than two characters means something follows the line break, so substr(2) is not empty for
  // callers.
  return label.size() > 2 && std::isupper(static_cast<unsigned char>(label[0])) && label[1] == '\n';
}

}  // namespace

// Brings labels, file names and listed words to one form: lower-case words joined by dashes.
// "towelBtn" gives "towel-btn", "Let's play 2" gives "lets-play". Digits and signs only separate
// words, so "3" gives an empty key; an apostrophe does not even separate. A dash is written only
// once another letter follows, so none is left at the end.
std::string artKey(const std::string& text) {
  std::string key;
  bool gap = false;
  char previous = 0;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      const bool camel = std::isupper(u) && std::islower(static_cast<unsigned char>(previous));
      if ((gap || camel) && !key.empty()) key += '-';
      key += static_cast<char>(std::tolower(u));
      gap = false;
    } else if (c != '\'') {
      gap = true;
    }
    previous = c;
  }
  return key;
}

bool ArtLibrary::load(const fs::path& contentDir, std::vector<std::string>& errors) {
  // `errors` may already hold messages from elsewhere, so success is judged by whether this call
  // added any. A bad drawing is reported and passed over, which lets one run show the other
  // mistakes too.
  const size_t before = errors.size();
  const fs::path artDir = contentDir / "art";
  std::error_code ec;
  if (!fs::is_directory(artDir, ec)) return true;
  for (const auto& [folder, kind] :
       {std::pair<const char*, Drawing::Kind>{"glyphs", Drawing::Glyph},
        {"objects", Drawing::Object}}) {
    std::vector<fs::path> files;
    ec.clear();
    if (!fs::is_directory(artDir / folder, ec)) continue;  // a library may have no glyphs
    // increment(ec) ends the loop when listing fails, where ++ would throw; the error is reported
    // after the loop.
    for (fs::directory_iterator it(artDir / folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (!file.empty() && file[0] != '.') files.push_back(it->path());
    }
    // Directory order differs between machines; sorting gives the same order of messages
    // everywhere.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
      Drawing d;
      d.kind = kind;
      d.path = path;
      d.name = path.stem().string();
      d.source = "art/" + std::string(folder) + "/" + path.filename().string();
      if (path.extension() != ".svg") {
        errors.push_back(d.source + ": art/" + folder + "/ holds only .svg drawings");
        continue;
      }
      if (!readWhole(path, d.text)) {
        errors.push_back(d.source + ": cannot read");
        continue;
      }
      const size_t open = d.text.find("<svg");
      // With no "<svg" there is nothing to search from, so `close` takes over npos and one test
      // covers both failures. compose() looks up the same tag again without checking and relies on
      // this one.
      const size_t close = open == std::string::npos ? open : d.text.find('>', open);
      if (close == std::string::npos) {
        errors.push_back(d.source + ": not an SVG drawing (no <svg ...> element)");
        continue;
      }
      const std::string tag = d.text.substr(open, close - open);
      std::string value;
      // The size has to be positive because fitInto() divides by it.
      if (!attribute(tag, "viewBox", value) || !fourNumbers(value, d.viewBox) ||
          d.viewBox[2] <= 0 || d.viewBox[3] <= 0) {
        errors.push_back(d.source + ": the <svg> element needs a viewBox=\"x y width height\"");
        continue;
      }
      // compose() writes its own width and height into this tag, and XML does not allow an
      // attribute twice.
      if (attribute(tag, "width", value) || attribute(tag, "height", value)) {
        errors.push_back(d.source +
                         ": the <svg> element takes its size from the picture: no width "
                         "or height");
        continue;
      }
      if (attribute(tag, "data-text", value)) {
        // A malformed text box is an error, but the drawing is still added, so words that point to
        // it do not cause further messages.
        d.hasTextBox = fourNumbers(value, d.textBox);
        if (!d.hasTextBox) errors.push_back(d.source + ": data-text must be \"x y width height\"");
      }
      // Glyphs and objects share one set of names. The glyph is read first and stays.
      if (drawings_.count(d.name)) {
        errors.push_back(d.source + ": a drawing named '" + d.name + "' is in both art folders");
        continue;
      }
      drawings_.emplace(d.name, std::move(d));
    }
    if (ec) errors.push_back((artDir / folder).string() + ": cannot list: " + ec.message());
  }
  const fs::path words = artDir / "words.json";
  if (fs::exists(words, ec)) {
    json_error_t err;
    // With this flag a word listed twice fails to load, where otherwise the later one would
    // silently win.
    json_t* root = json_load_file(words.string().c_str(), JSON_REJECT_DUPLICATES, &err);
    if (!root || !json_is_object(root)) {
      errors.push_back("art/words.json: " +
                       std::string(root ? "expected an object of words" : err.text));
    } else {
      const char* key;
      json_t* value;
      json_object_foreach(root, key, value) {
        if (std::string(key) == "note") continue;  // a comment for whoever reads the list
        // Needs the drawings of both folders, so the word list is read after them. findKey()
        // counts on this check when it looks an alias up with at().
        if (!json_is_string(value) || !drawings_.count(json_string_value(value))) {
          errors.push_back("art/words.json: '" + std::string(key) + "' names no drawing");
          continue;
        }
        // Stored in key form, so the list may spell words as people write them: "Soda can" is
        // found as "soda-can".
        aliases_[artKey(key)] = json_string_value(value);
      }
    }
    json_decref(root);
  }
  // Anything in art/ but the two folders and the word list is a mistake.
  for (fs::directory_iterator it(artDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.' || file == "glyphs" || file == "objects" ||
        file == "words.json") {
      continue;
    }
    errors.push_back("art/" + file + ": art/ holds only glyphs/, objects/ and words.json");
  }
  return errors.size() == before;
}

// Exact matches only, and a drawing's own name goes before a listed word. Drawings are filed under
// their bare file name, so one not spelled as a key is not found here, only through a word or the
// entry's `art`.
const Drawing* ArtLibrary::findKey(const std::string& key) const {
  if (key.empty()) return nullptr;
  auto it = drawings_.find(key);
  if (it != drawings_.end()) return &it->second;
  auto alias = aliases_.find(key);
  if (alias != aliases_.end()) return &drawings_.at(alias->second);
  return nullptr;
}

// Tries the whole key, then without a plural s, then a single word of it. That word has no dash
// left, so the call at the end goes one level deep at most. "new diaper" falls back to "diaper",
// "towelBtn" to "towel".
const Drawing* ArtLibrary::find(const std::string& text, bool name) const {
  const std::string key = artKey(text);
  if (const Drawing* d = findKey(key)) return d;
  // A plural: "balloons", "brushes".
  if (key.size() > 3 && key.back() == 's') {
    if (const Drawing* d = findKey(key.substr(0, key.size() - 1))) return d;
  }
  const size_t dash = name ? key.find('-') : key.rfind('-');
  if (dash == std::string::npos) return nullptr;
  // A label of more words is a sentence to show ("Pick a house!"), not a thing.
  if (!name && key.find('-') != dash) return nullptr;
  // A label's last word says what it is ("new diaper"), a name's first ("towelBtn").
  return find(name ? key.substr(0, dash) : key.substr(dash + 1), name);
}

// Null alone is no failure: it also means that no drawing fits or that the entry wants none. Only
// a name given in `art` that does not exist sets `error`.
const Drawing* ArtLibrary::choose(const PictureEntry& picture, std::string& error) const {
  if (picture.artGiven) {
    // An empty `art` switches drawings off for this picture, whatever its label or name would
    // find.
    if (picture.artName.empty()) return nullptr;
    auto it = drawings_.find(picture.artName);
    if (it == drawings_.end()) error = "member 'art': no drawing named '" + picture.artName + "'";
    return it == drawings_.end() ? nullptr : &it->second;
  }
  const std::vector<std::string> parts = pathParts(picture.name);
  const std::string base = artKey(parts.back());
  const std::string folder = parts.size() >= 2 ? artKey(parts[parts.size() - 2]) : "";
  if (!folder.empty() && !base.empty()) {
    // Folder and file name together are the most exact clue, so they go first: "Letters/A.png"
    // looks for "letters-a".
    const std::string both = folder + "-" + base;
    if (const Drawing* d = findKey(both)) return d;
    if (both.back() == 's') {
      if (const Drawing* d = findKey(both.substr(0, both.size() - 1))) return d;
    }
  }
  if (picture.labelGiven) {
    if (const Drawing* d = find(picture.art.label, false)) return d;
  }
  // Needed where more than one word follows the letter: "I\nIce cream" has the key "i-ice-cream",
  // which find() takes for a sentence, while "Ice cream" alone can match "ice-cream".
  if (picture.labelGiven && startsWithLetterLine(picture.art.label)) {
    if (const Drawing* d = find(picture.art.label.substr(2), false)) return d;
  }
  if (const Drawing* d = find(base, true)) return d;
  // The folder says what a numbered picture is ("SodaCan/Hair/3.png"), but only its own folder:
  // the ones above name scenes and activities.
  if (!folder.empty()) {
    if (const Drawing* d = findKey(folder)) return d;
    if (folder.back() == 's') return findKey(folder.substr(0, folder.size() - 1));
  }
  return nullptr;
}

// True when the label by itself leads to this very drawing, no matter by which route choose() got
// there. The picture then already says what the label says, and the words need not be written.
bool ArtLibrary::labelFound(const PictureEntry& picture, const Drawing* drawing) const {
  const std::string& label = picture.art.label;
  return drawing && picture.labelGiven &&
         (find(label, false) == drawing ||
          (startsWithLetterLine(label) && find(label.substr(2), false) == drawing));
}

// The words go into the drawing's text box only when the picture does not show them itself: a
// label "Apple" stays out of the apple but is written on a sign.
bool ArtLibrary::labelInTextBox(const PictureEntry& picture, const Drawing* drawing) const {
  return drawing && drawing->hasTextBox && picture.labelGiven && !picture.art.label.empty() &&
         !labelFound(picture, drawing);
}

// Has to agree with what compose() writes: the label when there is no drawing, the label in a text
// box, or the letter in the corner. A change to one needs the same change in the other.
bool ArtLibrary::showsWords(const PictureEntry& picture, const Drawing* drawing) const {
  if (!drawing) return !picture.art.label.empty();
  return labelInTextBox(picture, drawing) ||
         (labelFound(picture, drawing) && startsWithLetterLine(picture.art.label));
}

// Fails only on a parameter it does not know; `svg` then holds an unfinished document and must not
// be used.
bool ArtLibrary::compose(const PictureEntry& picture, const Drawing* drawing, std::string& svg,
                         std::string& error) const {
  const PictureLooks& looks = picture.art;
  const double w = looks.width, h = looks.height;
  const double shortSide = std::min(w, h);
  // The outline is 3.5% of the short side, held between 1.5 and 10: 3.5 for a side of 100, and 10
  // for one of 400, where 14 would be too heavy.
  const double line = std::min(10.0, std::max(1.5, shortSide * 0.035));
  const double pad = std::max(2.0, shortSide * 0.06);
  const std::string fill = artwork::hexColor(looks.fill);
  const std::string fillOpacity = number(looks.fill.a / 255.0);
  const std::string outline = artwork::hexColor(looks.outline);
  const std::string outlineOpacity = number(looks.outline.a / 255.0);

  svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"" +
      number(w) + "\" height=\"" + number(h) + "\" viewBox=\"0 0 " + number(w) + " " + number(h) +
      "\">\n";
  const std::string paint = " fill=\"" + fill + "\" fill-opacity=\"" + fillOpacity +
                            "\" stroke=\"" + outline + "\" stroke-opacity=\"" + outlineOpacity +
                            "\" stroke-width=\"" + number(line) + "\"";
  // A stroke lies half on either side of its path, so shapes are drawn this much further in to
  // keep the outline inside the picture.
  const double half = line / 2;
  // The room left for a glyph or text. For 100 by 100 the margin is 3.5 + 6, which leaves a square
  // of 81.
  Box inner{line + pad, line + pad, w - 2 * (line + pad), h - 2 * (line + pad)};
  const bool object = drawing && drawing->kind == Drawing::Object;
  // An object is a whole picture and gets no shape behind it. Glyphs, and entries without a
  // drawing, do.
  if (!object) {
    switch (looks.shape) {
      case artwork::Shape::Rect:
      case artwork::Shape::RoundRect:
      case artwork::Shape::Frame: {
        // The radius is meant for the outer edge of the outline, so the path inside it gets half a
        // line less: 20 becomes 18.25 for a side of 100.
        const double r = looks.shape == artwork::Shape::RoundRect ? shortSide * 0.2 : 0;
        svg += "<rect x=\"" + number(half) + "\" y=\"" + number(half) + "\" width=\"" +
               number(w - line) + "\" height=\"" + number(h - line) + "\" rx=\"" +
               number(std::max(0.0, r - half)) + "\"" +
               (looks.shape == artwork::Shape::Frame
                    ? " fill=\"none\" stroke=\"" + outline + "\" stroke-opacity=\"" +
                          outlineOpacity + "\" stroke-width=\"" + number(std::max(2.0, line)) + "\""
                    : paint) +
               "/>\n";
        break;
      }
      case artwork::Shape::Ellipse:
        svg += "<ellipse cx=\"" + number(w / 2) + "\" cy=\"" + number(h / 2) + "\" rx=\"" +
               number(w / 2 - half) + "\" ry=\"" + number(h / 2 - half) + "\"" + paint + "/>\n";
        // About the largest rectangle that fits in an ellipse, 1/1.4 of each side, less the
        // padding. For 100 by 100 it is 65.4 wide and starts at 17.3.
        inner =
            Box{w / 2 - w / 2.8 + pad / 2, h / 2 - h / 2.8 + pad / 2, w / 1.4 - pad, h / 1.4 - pad};
        break;
      case artwork::Shape::Circle: {
        const double r = shortSide / 2 - half;
        svg += "<circle cx=\"" + number(w / 2) + "\" cy=\"" + number(h / 2) + "\" r=\"" +
               number(r) + "\"" + paint + "/>\n";
        const double side = shortSide * 0.72;
        inner = Box{(w - side) / 2, (h - side) / 2, side, side};
        break;
      }
      case artwork::Shape::Star: {
        const double kPi = 3.14159265358979;
        // Width and height of a five-pointed star of radius 1, about 1.90 and 1.81: its top point
        // is 1 above the centre, its lowest points only 0.81 below.
        const double across = 2 * std::sin(72 * kPi / 180), down = 1 + std::cos(36 * kPi / 180);
        const double outer = std::max(1.0, std::min((w - line) / across, (h - line) / down));
        // The star reaches further up than down, so its centre moves down to even out the space:
        // by about 4.8 for a radius of 50.
        const double cy = h / 2 + outer * (2 - down) / 2;
        std::string points;
        for (int k = 0; k < 10; ++k) {
          // Starts at the top, as y grows downwards, and goes round in steps of 36 degrees. Even
          // steps are points, odd ones the notches at half the radius.
          const double a = (-90 + 36 * k) * kPi / 180, r = k % 2 == 0 ? outer : outer * 0.5;
          points += number(w / 2 + r * std::cos(a)) + "," + number(cy + r * std::sin(a)) + " ";
        }
        svg += "<polygon stroke-linejoin=\"round\" points=\"" + points + "\"" + paint + "/>\n";
        inner = Box{w / 2 - 0.45 * outer, cy - 0.35 * outer, 0.9 * outer, 0.7 * outer};
        break;
      }
    }
  }
  // In a tiny picture the margins can use up more than there is; a size of at least 1 keeps the
  // scales and the text layout from going negative.
  inner.w = std::max(inner.w, 1.0);
  inner.h = std::max(inner.h, 1.0);

  // Text stays only where no drawing says it: with no drawing, or in a drawing's text box when
  // the entry gave a label and the label did not find the drawing itself.
  bool text = !looks.label.empty() && !drawing;
  Box textBox = inner;
  const bool byLabel = labelFound(picture, drawing);
  if (drawing) {
    const Box box = object ? Box{0, 0, w, h} : inner;
    const size_t open = drawing->text.find("<svg");
    const std::string tag = drawing->text.substr(open, drawing->text.find('>', open) - open);
    std::string aspect;
    // The nested <svg> obeys this attribute when it is drawn, so fitInto() has to be told as well,
    // or the text would miss its box.
    const bool stretch = attribute(tag, "preserveAspectRatio", aspect) && aspect == "none";
    // Parameters: the entry's own, then the picture's colours, size and number.
    long long n = picture.number;
    // A negative number means the entry gave none. Then the label is asked, then the file name, so
    // "Hair/3.png" counts as 3.
    if (n < 0) n = lastNumber(looks.label);
    if (n < 0) n = lastNumber(pathParts(picture.name).back());
    if (n < 0) n = 1;
    std::string body;
    const std::string& source = drawing->text;
    size_t at = 0;
    for (size_t open2; (open2 = source.find("{{", at)) != std::string::npos;) {
      const size_t close = source.find("}}", open2);
      // An opening without its end is no parameter; the rest of the drawing is copied unchanged.
      if (close == std::string::npos) break;
      body.append(source, at, open2 - at);
      std::string key = source.substr(open2 + 2, close - open2 - 2);
      // "{{emblem=duck}}": a parameter with the value it has when the entry gives none.
      std::string fallback;
      const size_t equals = key.find('=');
      const bool hasFallback = equals != std::string::npos;
      if (hasFallback) {
        fallback = key.substr(equals + 1);
        key.resize(equals);
      }
      std::string value;
      // The order matters: the entry's value goes before the drawing's own default, and that
      // before the built-in names. "{{fill=#fff}}" therefore stays white unless the entry itself
      // gives a `fill`.
      if (picture.params.count(key)) {
        value = escapeXml(picture.params.at(key));
      } else if (hasFallback) {
        // Already part of the SVG text and so in its escaped form; only values from the entry go
        // through escapeXml().
        value = fallback;
      } else if (key == "fill") {
        value = fill;
      } else if (key == "opacity") {
        value = fillOpacity;
      } else if (key == "outline") {
        value = outline;
      } else if (key == "dark") {
        value = artwork::hexColor(mix(looks.fill, artwork::Rgba{0, 0, 0, 255}, 0.35));
      } else if (key == "light") {
        value = artwork::hexColor(mix(looks.fill, artwork::Rgba{255, 255, 255, 255}, 0.5));
      } else if (key == "n") {
        value = std::to_string(n);
      } else if (key.compare(0, 2, "n%") == 0 && std::atoi(key.c_str() + 2) > 0) {
        // Cycles 1..K: "{{n%4}}" is 1, 2, 3, 4, 1, ... for n = 1, 2, 3, 4, 5.
        const long long k = std::atoi(key.c_str() + 2);
        // Adding `k` before the second remainder covers a picture numbered 0: for k = 4, -1 % 4 is
        // -1, which becomes 3 and then 4.
        value = std::to_string(((n - 1) % k + k) % k + 1);
      } else if (key == "label") {
        value = escapeXml(looks.label);
      } else {
        error = drawing->source + ": unknown parameter {{" + key + "}}";
        return false;
      }
      body += value;
      // Goes on behind the parameter, so a "{{" inside an inserted value is not looked at again.
      at = close + 2;
    }
    body.append(source, at, std::string::npos);
    // What stands before the root element, such as an XML declaration, is dropped, since it may
    // not appear inside another document. The four characters skipped below are the "<svg" that
    // `place` writes anew with its position and size.
    const size_t root = body.find("<svg");
    const std::string place = "<svg x=\"" + number(box.x) + "\" y=\"" + number(box.y) +
                              "\" width=\"" + number(box.w) + "\" height=\"" + number(box.h) +
                              "\" ";
    const std::string drawn = place + body.substr(root + 4) + "\n";
    // The drawing goes in twice. Black parts of a mask hide what is masked, so the silhouette
    // keeps the fill out of the drawing's shape, and the second copy adds the lines on top.
    if (picture.lines && object) {
      // A page to colour in: the fill everywhere but inside the drawing's outline, then the
      // drawing's lines alone. The style sheet outranks the drawing's own paint.
      svg +=
          "<style>.silhouette * { fill: #000 !important; stroke: #000 !important; }\n"
          ".lines * { fill: none !important; stroke: " +
          outline + " !important; }</style>\n<mask id=\"outside\"><rect width=\"" + number(w) +
          "\" height=\"" + number(h) + "\" fill=\"#fff\"/><g class=\"silhouette\">" + drawn +
          "</g></mask>\n<rect width=\"" + number(w) + "\" height=\"" + number(h) + "\" fill=\"" +
          fill + "\" fill-opacity=\"" + fillOpacity +
          "\" mask=\"url(#outside)\"/>\n<g class=\"lines\">" + drawn + "</g>\n";
    } else {
      svg += drawn;
    }
    if (labelInTextBox(picture, drawing)) {
      const Fit fit = fitInto(drawing->viewBox, box, stretch);
      // The text box is given in the drawing's own units. With scale 1 and dx 50, a box at x 10
      // and 80 wide lands at x 60, still 80 wide.
      textBox = Box{fit.dx + drawing->textBox[0] * fit.sx, fit.dy + drawing->textBox[1] * fit.sy,
                    drawing->textBox[2] * fit.sx, drawing->textBox[3] * fit.sy};
      text = true;
    }
  }
  // A letter of the alphabet with its picture ("A\nApple") keeps the letter, in a corner.
  if (byLabel && startsWithLetterLine(looks.label)) {
    // The letter is one of A to Z, as startsWithLetterLine() has tested, so it needs no escaping.
    const double side = shortSide * 0.3;
    svg += "<text x=\"" + number(side * 0.55) + "\" y=\"" + number(side * 0.95) +
           "\" font-family=\"" + std::string(artwork::kTextFont) +
           "\" font-weight=\"bold\" font-size=\"" + number(side) +
           "\" text-anchor=\"middle\" fill=\"" + artwork::hexColor(looks.outline) +
           "\" stroke=\"#ffffff\" stroke-width=\"" + number(side * 0.12) +
           "\" stroke-linejoin=\"round\" paint-order=\"stroke\">" + looks.label.substr(0, 1) +
           "</text>\n";
  }
  if (text) {
    const TextLayout layout = layoutText(looks.label, textBox);
    const double lineStep = layout.size * 1.12;
    // Centres the block of lines; one too tall even at the smallest size sticks out equally at top
    // and bottom.
    const double top =
        textBox.y + (textBox.h - lineStep * static_cast<double>(layout.lines.size())) / 2;
    const artwork::Rgba c = looks.labelColor;
    // Weighs the channels by how bright they look to the eye: yellow comes to about 226 and gets a
    // black edge, dark blue stays under 128 and gets a white one. The edge is painted before the
    // letters and so does not thin them.
    const bool darkText = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 128;
    svg += "<text font-family=\"" + std::string(artwork::kTextFont) +
           "\" font-weight=\"bold\" font-size=\"" + number(layout.size) +
           "\" text-anchor=\"middle\" fill=\"" + artwork::hexColor(c) + "\" fill-opacity=\"" +
           number(c.a / 255.0) + "\" stroke=\"" + (darkText ? "#ffffff" : "#000000") +
           "\" stroke-opacity=\"0.6\" stroke-width=\"" + number(std::max(1.0, layout.size * 0.1)) +
           "\" stroke-linejoin=\"round\" paint-order=\"stroke\">";
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      // The baseline sits about 0.8 em below the top of a line.
      svg += "<tspan x=\"" + number(textBox.x + textBox.w / 2) + "\" y=\"" +
             number(top + lineStep * static_cast<double>(i) + layout.size * 0.86) + "\">" +
             escapeXml(layout.lines[i]) + "</tspan>";
    }
    svg += "</text>\n";
  }
  svg += "</svg>\n";
  return true;
}

}  // namespace content
