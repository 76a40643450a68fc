// The drawings pictures are made of (content/FORMAT-pack.md, "Drawings"): SVG files under
// CONTENT/art, found by the words of a picture's label and name, filled in with the picture's
// colours and parameters, and composed with the picture's shape and text into one SVG document
// that the builder renders at the picture's size.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pack_sources.h"

namespace content {

struct Drawing {
  enum Kind {
    Glyph,   // drawn on the picture's shape (a button's icon); text only in its text box
    Object,  // drawn instead of the shape (a sponge, a baby's head)
  } kind = Object;
  std::string name;            // "duck", "sound-on"
  std::string source;          // "art/objects/duck.svg", for messages
  std::filesystem::path path;  // the file, for its time
  std::string text;            // the SVG document, with {{parameters}}
  bool hasTextBox = false;     // data-text="x y w h" on the root: where a label goes
  double textBox[4] = {0, 0, 0, 0};
  double viewBox[4] = {0, 0, 100, 100};
};

class ArtLibrary {
 public:
  // Reads every drawing under CONTENT/art/glyphs and CONTENT/art/objects and the other names
  // CONTENT/art/words.json gives them. A folder without art is an empty library.
  bool load(const std::filesystem::path& contentDir, std::vector<std::string>& errors);

  // The drawing a picture shows: the one its `art` member names (nullptr for ""), else the first
  // found for, in turn: its folder and file name together ("mother/head" -> "mother-head"), its
  // label, its file name, its folder ("SodaCan/Hair/3.png" -> "hair"). A label or file name is
  // looked for as it is, through words.json, without a plural's "s", and then by its last word
  // (a label: "new diaper") or its first (a file name: "towelBtn"). Null when none is found; an
  // `art` member naming no drawing is an error.
  const Drawing* choose(const PictureEntry& picture, std::string& error) const;

  // Whether the picture, drawn with `drawing` (choose's), shows any of its label as words: when no
  // drawing was found, in a drawing's text box when the label did not find that drawing, or the
  // letter of an alphabet label ("A\nApple") kept in its corner.
  bool showsWords(const PictureEntry& picture, const Drawing* drawing) const;

  // The picture as one SVG document of its pixel size.
  bool compose(const PictureEntry& picture, const Drawing* drawing, std::string& svg,
               std::string& error) const;

  size_t size() const { return drawings_.size(); }

 private:
  const Drawing* find(const std::string& text, bool name) const;
  const Drawing* findKey(const std::string& key) const;
  // The entry's label itself names `drawing` (an alphabet label by what follows its letter).
  bool labelFound(const PictureEntry& picture, const Drawing* drawing) const;
  // The label is set in the drawing's text box: the drawing has one and the label did not find it.
  bool labelInTextBox(const PictureEntry& picture, const Drawing* drawing) const;

  std::map<std::string, Drawing> drawings_;
  std::map<std::string, std::string> aliases_;
};

// Lower-case words of a label or name, joined by '-', digits and punctuation dropped, camelCase
// split: "iceCream" -> "ice-cream", "Sound\non" -> "sound-on", "baby 1" -> "baby".
std::string artKey(const std::string& text);

}  // namespace content
