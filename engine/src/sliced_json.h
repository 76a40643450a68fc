// A JSON text parsed into a jansson tree a slice at a time, for work spread over frames (the
// scene files parsed ahead). The text is first cut, by one quick pass over it, into values of at
// most `sliceBytes` each: an array or object longer than that is opened and its elements or
// members are cut in turn; each step() then parses values until about `sliceBytes` of text are
// parsed and joins them into the tree.
//
// It accepts what one json_loadb of the whole text with JSON_REJECT_DUPLICATES accepts (an object
// or an array at the top), or less:
// a text the quick pass cannot cut, or any piece that does not parse, gives no tree (take()
// returns null), and the caller parses the whole text instead to learn what is wrong with it.
#pragma once

#include <jansson.h>

#include <cstddef>
#include <string>
#include <vector>

namespace stage {

class SlicedJson {
 public:
  SlicedJson(std::string text, size_t sliceBytes);
  ~SlicedJson();
  SlicedJson(const SlicedJson&) = delete;
  SlicedJson& operator=(const SlicedJson&) = delete;

  // Parses the next slice. Returns false once the whole text is parsed or has failed; from then
  // on does nothing.
  bool step();
  // The tree, once step() has returned false, handed to the caller (who decrefs it); null when
  // the text did not parse this way or the tree was taken already.
  json_t* take();

 private:
  // One step of the walk through the cut text, in document order.
  struct Piece {
    enum Kind { Value, OpenArray, OpenObject, Close } kind = Value;
    size_t begin = 0, end = 0;  // a Value's text
    std::string key;            // its member name when its container is an object
  };

  // Cuts the value at [begin, end), inside `depth` opened containers, into pieces; false when
  // the text is not as expected.
  bool cut(size_t begin, size_t end, std::string key, int depth);
  // Adds `value` (a new reference) to the innermost open container, or makes it the root.
  bool attach(json_t* value, const std::string& key);
  void fail();

  std::string text_;
  size_t sliceBytes_;
  std::vector<Piece> pieces_;
  size_t next_ = 0;
  bool done_ = false;
  json_t* root_ = nullptr;
  std::vector<json_t*> open_;  // borrowed: the containers being filled, outermost first
};

}  // namespace stage
