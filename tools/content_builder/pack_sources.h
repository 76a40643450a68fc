// The text sources of the content pack: picture lists and sound lists (JSON), as described in
// content/FORMAT-pack.md. Parsing only; pack_builder.h turns them into files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "picture_art.h"

namespace content {

// How a picture list entry says a picture looks, defaults applied.
struct PictureLooks {
  int width = 128;
  int height = 128;
  artwork::Shape shape = artwork::Shape::RoundRect;
  artwork::Rgba fill{200, 200, 200, 255};
  artwork::Rgba outline{40, 40, 40, 255};
  std::string label;  // '\n' starts a new line
  artwork::Rgba labelColor{20, 20, 20, 255};
};

// One picture to generate.
struct PictureEntry {
  std::string name;  // path under the asset root, e.g. "Selection/Cat/3.png"
  PictureLooks art;
  std::string origin;       // where it was defined, e.g. "pictures/shared.json entry 2"
  bool labelGiven = false;  // the entry gave a label (else it is the file name's)
  bool artGiven = false;    // the entry named its drawing (artName; "" = none)
  std::string artName;
  std::map<std::string, std::string> params;  // the entry's template parameters, for this picture
  long long number = -1;                      // a family member's number; -1 for a single picture
  // Why the label may be shown as words (one of pictureWordKinds()); "" = it may not: a picture
  // a child must understand is a drawing.
  std::string words;
  // Drawn as a page to colour in: its drawing's lines only, clear inside its outline and filled
  // outside it, so that a colour layer under the picture shows only inside the drawing.
  bool lines = false;
};

// The kinds of picture whose label may be shown as words: "title", "speech" (a bubble whose
// words a voice line says), "letter" (the alphabet quiz's letters) and "grown-ups" (what a
// grown-up reads: the exit question, the privacy notice, the grown-ups' gate).
const std::vector<std::string>& pictureWordKinds();

enum class SoundKind { Voice, Effect, Music };

// One sound to render.
struct SoundEntry {
  std::string name;  // path under the asset root, e.g. "sounds/expression/0.mp3"
  SoundKind kind = SoundKind::Effect;
  std::string text;    // what a voice line says; empty for other kinds
  std::string voice;   // who says a voice line (one of voiceNames()); empty for other kinds
  std::string effect;  // recipe of an effect (one of effectRecipes()); empty for other kinds
  double seconds = 0;  // length, > 0 (defaults already applied)
  std::string origin;
};

const char* soundKindName(SoundKind kind);
// The recipe names an effect may use, in the order the format lists them.
const std::vector<std::string>& effectRecipes();
// Who may say a voice line: "mother" (the default), "baby", "child".
const std::vector<std::string>& voiceNames();

// The largest number of pictures one numbered family may produce.
constexpr int kMaxFamilySize = 10000;

// Parses one picture list. `listName` is how messages name the file (a path relative to the
// content folder). Entries are appended to `out` in order, a family's pictures in increasing
// number; every problem is appended to `errors` as "listName entry N: ..." (or
// "listName:line:column: ..." for malformed JSON). Returns true when no problem was found.
bool parsePictureList(const std::string& text, const std::string& listName,
                      std::vector<PictureEntry>& out, std::vector<std::string>& errors);

// Parses one sound list, as parsePictureList.
bool parseSoundList(const std::string& text, const std::string& listName,
                    std::vector<SoundEntry>& out, std::vector<std::string>& errors);

// A picture's name with every "{n}" replaced by `number` in decimal.
std::string expandPattern(const std::string& pattern, int number);

}  // namespace content
