// Scene file text → SceneFileDef. Pure: reads no file and touches no engine service, so the
// fuzz target can compile it on its own.
#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene_file_internal.h"
#include "stage/scene_file.h"

namespace stage {
namespace scene_file_detail {

// The JSON reader's errors, the parser's and the track check's all pass through here, so a message
// starts the same way whichever stage refused the file.
std::string fileError(const std::string& file, const std::string& what) {
  return "scene file '" + file + "': " + what;
}

namespace {

constexpr const char* kFormatName = "nursery-scene";
// Passed to integer() as both bounds, so exactly this version loads and a file saying 2 fails with
// "out of range [1, 1]". Raising the number alone would turn away files that load now.
constexpr long long kFormatVersion = 1;
// Bound for plain numbers: far beyond any sensible layout, and keeps the arithmetic on them
// inside float range.
constexpr double kMaxMagnitude = 1.0e6;
// Frames go up to about four and a half hours at 60 fps.
constexpr long long kMaxFrame = 1000000;
// Nodes nest at most this deep in one file (a guard for the recursive parse and build).
constexpr int kMaxNodeDepth = 100;
// Nested files chain at most this deep when tracks are checked across them.
constexpr int kMaxFileDepth = 64;

// Holds one reference to a JSON tree and drops it on scope exit, so early returns need no cleanup.
// json_decref accepts null, which covers a failed load. Two holders of the same pointer would
// release it twice, so don't copy one.
struct JsonRef {
  json_t* json = nullptr;
  ~JsonRef() { json_decref(json); }
};

// A list rather than a map: oneOf() searches it in order and lists the names in that same order in
// its error message.
template <typename E>
using Names = std::vector<std::pair<const char*, E>>;

// Used for messages only. %g keeps six significant digits and drops trailing zeros, so 255.0 reads
// "255" and the bound 1.0e6 reads "1e+06"; its longest output fits the buffer easily.
std::string formatNumber(double d) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", d);
  return buffer;
}

// Walks the JSON tree by recursive descent, filling the definition as it goes. Methods that read a
// value take `where`, its path for messages, and return false once the error is set; callers pass
// that straight up, so the first problem found is the one reported. After a failure the output may
// be half filled and must be dropped.
class Parser {
 public:
  Parser(const std::string& file, std::string& error) : file_(file), error_(error) {}

  // Returns false so that a caller can report and leave in one statement, `return fail(...)`.
  bool fail(const std::string& what) {
    error_ = fileError(file_, what);
    return false;
  }
  bool failAt(const std::string& where, const std::string& what) {
    return fail("member '" + where + "': " + what);
  }

  bool top(json_t* json, SceneFileDef& out) {
    // json_loadb without JSON_DECODE_ANY accepts an object or an array as the outermost value, so
    // what this turns away in loaded text is an array.
    if (!json_is_object(json)) return fail("expected a JSON object at the top");
    for (const char* required : {"format", "version", "root"}) {
      // Finds absent members only. A JSON null is a value with its own pointer, so "root": null
      // passes here and is refused by node() as not being an object.
      if (!json_object_get(json, required))
        return fail("missing member '" + std::string(required) + "'");
    }
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(json, key, value) {
      if (!std::strcmp(key, "format")) {
        std::string s;
        if (!string(key, value, s)) return false;
        if (s != kFormatName) return failAt(key, "expected \"" + std::string(kFormatName) + "\"");
      } else if (!std::strcmp(key, "version")) {
        // The value is dropped after the check; the call is made for its range test.
        long long v = 0;
        if (!integer(key, value, kFormatVersion, kFormatVersion, v)) return false;
      } else if (!std::strcmp(key, "root")) {
        if (!node(value, "root", 0, out.root)) return false;
      } else if (!std::strcmp(key, "timeline")) {
        // Lets a user of the definition tell an empty timeline, "timeline": {}, from a file that
        // has none.
        out.hasTimeline = true;
        if (!timeline(value, out.timeline)) return false;
      } else {
        // Unknown members are errors at each level of the format, so a misspelt name is reported
        // instead of silently leaving a default in place.
        return fail("unknown member '" + std::string(key) + "'");
      }
    }
    return true;
  }

 private:
  // --- values --------------------------------------------------------------------------------

  bool number(const std::string& where, json_t* v, float& out, double min = -kMaxMagnitude,
              double max = kMaxMagnitude) {
    if (!json_is_number(v)) return failAt(where, "expected a number");
    const double d = json_number_value(v);
    // Written as "not inside" so that a NaN, for which both comparisons are false, is refused too.
    // The test is on the double, before it is narrowed to float.
    if (!(d >= min && d <= max)) return failAt(where, "out of range " + range(min, max));
    out = static_cast<float>(d);
    return true;
  }

  // A JSON integer, or a real with no fraction (exporters write 12.0 for frame 12).
  bool integer(const std::string& where, json_t* v, long long min, long long max, long long& out) {
    double d = 0.0;
    // Integers are compared as integers, with no trip through double, which could not hold every
    // 64-bit value exactly.
    if (json_is_integer(v)) {
      const json_int_t i = json_integer_value(v);
      if (i < min || i > max) return failAt(where, "out of range " + intRange(min, max));
      out = static_cast<long long>(i);
      return true;
    }
    // 12.0 equals its floor and passes; 12.5 has floor 12 and does not. A value that is no number
    // at all leaves `d` at 0 and is caught by the second json_is_real test.
    if (json_is_real(v)) d = json_real_value(v);
    if (!json_is_real(v) || std::floor(d) != d) return failAt(where, "expected an integer");
    // Must come before the cast: converting a double that the integer type cannot hold is
    // undefined behaviour.
    if (d < static_cast<double>(min) || d > static_cast<double>(max)) {
      return failAt(where, "out of range " + intRange(min, max));
    }
    out = static_cast<long long>(d);
    return true;
  }

  // Overload for members with no bound of their own, such as "z" and "tag". The limits of int are
  // the range, so the narrowing below cannot change the value.
  bool integer(const std::string& where, json_t* v, int& out) {
    long long i = 0;
    if (!integer(where, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i)) {
      return false;
    }
    out = static_cast<int>(i);
    return true;
  }

  // Frames are never negative, and kMaxFrame fits an int, so the cast keeps the value. timeline()
  // relies on this when it starts its search for the last frame at 0.
  bool frame(const std::string& where, json_t* v, int& out) {
    long long i = 0;
    if (!integer(where, v, 0, kMaxFrame, i)) return false;
    out = static_cast<int>(i);
    return true;
  }

  bool string(const std::string& where, json_t* v, std::string& out) {
    if (!json_is_string(v)) return failAt(where, "expected a string");
    // Copied by length, so the result does not depend on where a NUL byte might stand in the text.
    out.assign(json_string_value(v), json_string_length(v));
    return true;
  }

  bool nonEmptyString(const std::string& where, json_t* v, std::string& out) {
    if (!string(where, v, out)) return false;
    // Callers use this where an empty string could not name anything: particle and scene files,
    // animations, and the pictures of keyframes. A sprite's own "picture" goes through string()
    // and may be empty.
    if (out.empty()) return failAt(where, "must not be empty");
    return true;
  }

  bool boolean(const std::string& where, json_t* v, bool& out) {
    if (!json_is_boolean(v)) return failAt(where, "expected true or false");
    out = json_is_true(v);
    return true;
  }

  // A string naming one of `names`.
  template <typename E>
  bool oneOf(const std::string& where, json_t* v, const Names<E>& names, const char* what, E& out) {
    // The match is exact, including case, and `out` keeps its value when nothing matches.
    std::string s;
    if (!string(where, v, s)) return false;
    std::string expected;
    for (size_t i = 0; i < names.size(); ++i) {
      if (s == names[i].first) {
        out = names[i].second;
        return true;
      }
      // Builds the list while the search fails, so a miss has it ready: for the node kinds it
      // reads "node, sprite, emitter or file".
      expected += (i == 0                  ? ""
                   : i + 1 == names.size() ? " or "
                                           : ", ") +
                  std::string(names[i].first);
    }
    return failAt(where,
                  "unknown " + std::string(what) + " \"" + s + "\" (expected " + expected + ")");
  }

  bool numbers(const std::string& where, json_t* v, float* out, size_t n, double min, double max,
               const char* shape) {
    // The length must match exactly; a third number in a position is an error, not ignored. `out`
    // needs room for `n` floats.
    if (!json_is_array(v) || json_array_size(v) != n)
      return failAt(where, std::string("expected ") + shape);
    for (size_t i = 0; i < n; ++i) {
      json_t* item = json_array_get(v, i);
      if (!json_is_number(item)) return failAt(where, std::string("expected ") + shape);
      const double d = json_number_value(item);
      if (!(d >= min && d <= max)) {
        return failAt(where, "item " + std::to_string(i) + " out of range " + range(min, max));
      }
      out[i] = static_cast<float>(d);
    }
    return true;
  }

  // `min` applies to both numbers while the upper bound is fixed. "size" passes 0 to refuse
  // negative extents; positions and scales keep the symmetric range.
  bool vec2(const std::string& where, json_t* v, float* out, double min = -kMaxMagnitude) {
    return numbers(where, v, out, 2, min, kMaxMagnitude, "an array of 2 numbers");
  }

  // A number for both axes, or [sx, sy].
  bool scale(const std::string& where, json_t* v, float* out) {
    // A lone 2 becomes [2, 2]. Negative factors are within range in either form.
    if (json_is_number(v)) {
      if (!number(where, v, out[0])) return false;
      out[1] = out[0];
      return true;
    }
    if (json_is_array(v)) return vec2(where, v, out);
    return failAt(where, "expected a number or an array of 2 numbers");
  }

  // Fractions are accepted here. node() rounds them to bytes, while keyframes keep them as floats.
  bool color(const std::string& where, json_t* v, float* out) {
    return numbers(where, v, out, 3, 0.0, 255.0, "an array of 3 numbers [r, g, b]");
  }

  static std::string range(double min, double max) {
    return "[" + formatNumber(min) + ", " + formatNumber(max) + "]";
  }
  // Prints whole bounds in full: a frame out of range is told [0, 1000000], where range() would
  // say [0, 1e+06].
  static std::string intRange(long long min, long long max) {
    return "[" + std::to_string(min) + ", " + std::to_string(max) + "]";
  }

  // --- nodes ---------------------------------------------------------------------------------

  bool node(json_t* v, const std::string& where, int depth, NodeDef& out) {
    if (!json_is_object(v)) return failAt(where, "expected an object");
    // The root is depth 0, so depths 0 to 99 are allowed, 100 levels counting the root. Testing
    // before the children are visited is what bounds the recursion.
    if (depth >= kMaxNodeDepth) {
      return failAt(where, "nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
    }
    // Starts from the defaults with no `given` bits, so a member absent from the JSON counts as
    // not given.
    out = NodeDef{};
    // The kind decides which members apply, so it is read first.
    if (json_t* kind = json_object_get(v, "kind")) {
      static const Names<NodeKind> kinds = {{"node", NodeKind::Node},
                                            {"sprite", NodeKind::Sprite},
                                            {"emitter", NodeKind::Emitter},
                                            {"file", NodeKind::File}};
      if (!oneOf(where + ".kind", kind, kinds, "kind", out.kind)) return false;
    }
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(v, key, value) {
      const std::string at = where + "." + key;
      // Scratch space for one member, wide enough for a color; the shorter values use its first
      // one or two slots.
      float f[3] = {0.0f, 0.0f, 0.0f};
      if (!std::strcmp(key, "kind")) continue;
      if (!std::strcmp(key, "name")) {
        if (!string(at, value, out.name)) return false;
        // The `given` bits record that a member was written, even with its default value. A nested
        // file node and the root of its file are layers of one node, and these bits decide which
        // layer's value counts: "z": 0 on the outer node wins over "z": 5 in the file, while
        // leaving "z" out lets the 5 through. See outermostGiving().
        out.given |= NodeDef::kName;
      } else if (!std::strcmp(key, "picture")) {
        // Works whatever the order of the members, because the kind is already known: "picture"
        // may stand before "kind": "sprite" in the text.
        if (out.kind != NodeKind::Sprite) return failAt(at, "only sprites have a picture");
        if (!string(at, value, out.picture)) return false;
      } else if (!std::strcmp(key, "file")) {
        if (out.kind != NodeKind::Emitter && out.kind != NodeKind::File) {
          return failAt(at, "only emitters and nested files have a file");
        }
        if (!nonEmptyString(at, value, out.file)) return false;
      } else if (!std::strcmp(key, "position")) {
        if (!vec2(at, value, f)) return false;
        out.position = {f[0], f[1]};
        out.given |= NodeDef::kPosition;
      } else if (!std::strcmp(key, "anchor")) {
        if (!vec2(at, value, f)) return false;
        out.anchor = {f[0], f[1]};
        out.given |= NodeDef::kAnchor;
      } else if (!std::strcmp(key, "size")) {
        if (!vec2(at, value, f, 0.0)) return false;
        out.size = {f[0], f[1]};
        out.given |= NodeDef::kSize;
      } else if (!std::strcmp(key, "scale")) {
        if (!scale(at, value, f)) return false;
        out.scale = {f[0], f[1]};
        out.given |= NodeDef::kScale;
      } else if (!std::strcmp(key, "rotation")) {
        if (!number(at, value, out.rotation)) return false;
        out.given |= NodeDef::kRotation;
      } else if (!std::strcmp(key, "opacity")) {
        if (!number(at, value, f[0], 0.0, 255.0)) return false;
        // Rounds to nearest, so 127.5 becomes 128. The range check has kept the number within 0 to
        // 255, so the result fits a byte.
        out.opacity = static_cast<uint8_t>(std::lround(f[0]));
        out.given |= NodeDef::kOpacity;
      } else if (!std::strcmp(key, "visible")) {
        if (!boolean(at, value, out.visible)) return false;
        out.given |= NodeDef::kVisible;
      } else if (!std::strcmp(key, "color")) {
        if (!color(at, value, f)) return false;
        out.color = {static_cast<uint8_t>(std::lround(f[0])),
                     static_cast<uint8_t>(std::lround(f[1])),
                     static_cast<uint8_t>(std::lround(f[2]))};
        out.given |= NodeDef::kColor;
      } else if (!std::strcmp(key, "z")) {
        if (!integer(at, value, out.z)) return false;
        out.given |= NodeDef::kZ;
      } else if (!std::strcmp(key, "globalZ")) {
        if (!number(at, value, out.globalZ)) return false;
        out.given |= NodeDef::kGlobalZ;
      } else if (!std::strcmp(key, "tag")) {
        if (!integer(at, value, out.tag)) return false;
        out.given |= NodeDef::kTag;
      } else if (!std::strcmp(key, "children")) {
        if (!json_is_array(value)) return failAt(at, "expected an array of nodes");
        // Sized once before the loop, because the recursive calls write through references to the
        // elements; growing the vector during the loop could move them.
        out.children.resize(json_array_size(value));
        for (size_t i = 0; i < out.children.size(); ++i) {
          // The path grows with the depth, giving messages such as "member
          // 'root.children[0].children[2].scale': ...".
          if (!node(json_array_get(value, i), at + "[" + std::to_string(i) + "]", depth + 1,
                    out.children[i])) {
            return false;
          }
        }
      } else {
        return failAt(where, "unknown member '" + std::string(key) + "'");
      }
    }
    // Catches a "file" that was never given, which can be known only after the loop; an empty one
    // has already failed in nonEmptyString().
    if ((out.kind == NodeKind::Emitter || out.kind == NodeKind::File) && out.file.empty()) {
      return failAt(where + ".file", out.kind == NodeKind::Emitter
                                         ? "missing: an emitter needs a particle file"
                                         : "missing: a nested file node needs a scene file");
    }
    return true;
  }

  // --- timeline ------------------------------------------------------------------------------

  bool timeline(json_t* v, TimelineDef& out) {
    // Members are read first and compared with each other afterwards, since "length" may stand
    // before or after the tracks and animations it has to cover.
    const std::string where = "timeline";
    if (!json_is_object(v)) return failAt(where, "expected an object");
    // A flag is needed because 0 is a valid length: a written 0 is enforced, a missing length is
    // worked out from the contents.
    bool lengthGiven = false;
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(v, key, value) {
      const std::string at = where + "." + key;
      if (!std::strcmp(key, "frameRate")) {
        float rate = 0.0f;
        if (!number(at, value, rate)) return false;
        // The rate is checked and then dropped. Another rate is refused rather than converted, so
        // frame numbers mean the same time in each file.
        if (rate != static_cast<float>(TimelineDef::kFrameRate)) {
          return failAt(at, "every scene file runs at " + formatNumber(TimelineDef::kFrameRate) +
                                " frames per second");
        }
      } else if (!std::strcmp(key, "length")) {
        if (!frame(at, value, out.length)) return false;
        lengthGiven = true;
      } else if (!std::strcmp(key, "animations")) {
        if (!json_is_array(value)) return failAt(at, "expected an array of animations");
        out.animations.resize(json_array_size(value));
        for (size_t i = 0; i < out.animations.size(); ++i) {
          if (!animation(json_array_get(value, i), at + "[" + std::to_string(i) + "]",
                         out.animations[i])) {
            return false;
          }
        }
      } else if (!std::strcmp(key, "tracks")) {
        if (!json_is_array(value)) return failAt(at, "expected an array of tracks");
        out.tracks.resize(json_array_size(value));
        for (size_t i = 0; i < out.tracks.size(); ++i) {
          if (!track(json_array_get(value, i), at + "[" + std::to_string(i) + "]", out.tracks[i])) {
            return false;
          }
        }
      } else {
        return failAt(where, "unknown member '" + std::string(key) + "'");
      }
    }

    std::set<std::string> names;
    for (size_t i = 0; i < out.animations.size(); ++i) {
      // insert() reports false when the name is already there, so the message points at the later
      // of the two.
      if (!names.insert(out.animations[i].name).second) {
        return failAt(where + ".animations[" + std::to_string(i) + "].name",
                      "a second animation called \"" + out.animations[i].name + "\"");
      }
    }
    // Compares paths as track() left them, with "." already turned into the empty path. Two
    // rotation tracks, one for "." and one for "", therefore clash, while rotation and scale on
    // the same node do not.
    std::set<std::pair<std::string, int>> animated;
    for (size_t i = 0; i < out.tracks.size(); ++i) {
      const TrackDef& t = out.tracks[i];
      if (!animated.insert({t.node, static_cast<int>(t.property)}).second) {
        return failAt(where + ".tracks[" + std::to_string(i) + "]",
                      "a second track for the same node and property");
      }
    }

    // Every frame named must lie on the timeline.
    int last = 0;
    // Remembers where the largest frame was found, so a length error can point at it. The
    // comparisons are strict, so on a tie the first place found is named, animations before
    // tracks.
    std::string lastWhere;
    for (size_t i = 0; i < out.animations.size(); ++i) {
      // Looking at `end` is enough, as animation() has refused any that end before they start.
      if (out.animations[i].end > last) {
        last = out.animations[i].end;
        lastWhere = where + ".animations[" + std::to_string(i) + "].end";
      }
    }
    for (size_t i = 0; i < out.tracks.size(); ++i) {
      const auto& keys = out.tracks[i].keyframes;
      // The last keyframe has the highest frame because track() insists on increasing frames. A
      // track without keyframes is allowed and adds nothing.
      if (!keys.empty() && keys.back().frame > last) {
        last = keys.back().frame;
        lastWhere = where + ".tracks[" + std::to_string(i) + "].keyframes[" +
                    std::to_string(keys.size() - 1) + "].frame";
      }
    }
    // With an animation ending at 60 and a last keyframe at 75, a missing length becomes 75, and a
    // given length of 70 fails at that keyframe. A given length of 90 is kept.
    if (!lengthGiven) {
      out.length = last;
    } else if (last > out.length) {
      return failAt(lastWhere, "frame " + std::to_string(last) + " is past the timeline's length " +
                                   std::to_string(out.length));
    }
    return true;
  }

  bool animation(json_t* v, const std::string& where, AnimationDef& out) {
    if (!json_is_object(v)) return failAt(where, "expected an object");
    // With these present, the comparison of start and end after the loop works on values from the
    // file, not on defaults.
    for (const char* required : {"name", "start", "end"}) {
      if (!json_object_get(v, required)) return failAt(where + "." + required, "missing");
    }
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(v, key, value) {
      const std::string at = where + "." + key;
      if (!std::strcmp(key, "name")) {
        if (!nonEmptyString(at, value, out.name)) return false;
      } else if (!std::strcmp(key, "start")) {
        if (!frame(at, value, out.start)) return false;
      } else if (!std::strcmp(key, "end")) {
        if (!frame(at, value, out.end)) return false;
      } else {
        return failAt(where, "unknown member '" + std::string(key) + "'");
      }
    }
    // Equal frames pass, so an animation may be a single frame long.
    if (out.end < out.start) {
      return failAt(where + ".end", "ends (" + std::to_string(out.end) + ") before it starts (" +
                                        std::to_string(out.start) + ")");
    }
    return true;
  }

  bool track(json_t* v, const std::string& where, TrackDef& out) {
    if (!json_is_object(v)) return failAt(where, "expected an object");
    // Looked up before the loop because it decides what shape each keyframe's value must have, and
    // "keyframes" may come first in the text.
    json_t* property = json_object_get(v, "property");
    if (!property) return failAt(where + ".property", "missing");
    static const Names<TrackProperty> properties = {
        {"position", TrackProperty::Position}, {"scale", TrackProperty::Scale},
        {"rotation", TrackProperty::Rotation}, {"opacity", TrackProperty::Opacity},
        {"visible", TrackProperty::Visible},   {"picture", TrackProperty::Picture},
        {"color", TrackProperty::Color}};
    if (!oneOf(where + ".property", property, properties, "property", out.property)) return false;

    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(v, key, value) {
      const std::string at = where + "." + key;
      if (!std::strcmp(key, "property")) continue;
      if (!std::strcmp(key, "node")) {
        if (!string(at, value, out.node)) return false;
        // Both "." and "" mean the root of the scene. One spelling is kept, so the duplicate check
        // in timeline() and the path walk in checkTrackTargets() need to know just the empty one.
        if (out.node == ".") out.node.clear();
        if (!out.node.empty()) {
          // With a slash added at both ends, one search finds an empty component anywhere: "/a"
          // becomes "//a/", "a/" becomes "/a//", and "a//b" already has the pair.
          const std::string padded = "/" + out.node + "/";
          if (padded.find("//") != std::string::npos) {
            return failAt(at, "path \"" + out.node + "\" has an empty component");
          }
        }
      } else if (!std::strcmp(key, "keyframes")) {
        if (!json_is_array(value)) return failAt(at, "expected an array of keyframes");
        out.keyframes.resize(json_array_size(value));
        for (size_t i = 0; i < out.keyframes.size(); ++i) {
          const std::string keyAt = at + "[" + std::to_string(i) + "]";
          if (!keyframe(json_array_get(value, i), keyAt, out.property, out.keyframes[i])) {
            return false;
          }
          // Equal frames fail too, so a track has at most one value per frame. timeline() depends
          // on this order when it takes the last keyframe as the latest.
          if (i > 0 && out.keyframes[i].frame <= out.keyframes[i - 1].frame) {
            return failAt(keyAt + ".frame", "frames must increase from keyframe to keyframe");
          }
        }
      } else {
        return failAt(where, "unknown member '" + std::string(key) + "'");
      }
    }
    return true;
  }

  bool keyframe(json_t* v, const std::string& where, TrackProperty property, KeyframeDef& out) {
    if (!json_is_object(v)) return failAt(where, "expected an object");
    // "interpolation" is the one optional member; without it the keyframe keeps KeyframeDef's
    // default, unless the property forces a step below.
    for (const char* required : {"frame", "value"}) {
      if (!json_object_get(v, required)) return failAt(where + "." + required, "missing");
    }
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(v, key, value) {
      const std::string at = where + "." + key;
      if (!std::strcmp(key, "frame")) {
        if (!frame(at, value, out.frame)) return false;
      } else if (!std::strcmp(key, "value")) {
        if (!keyValue(at, value, property, out)) return false;
      } else if (!std::strcmp(key, "interpolation")) {
        static const Names<Interpolation> interpolations = {{"linear", Interpolation::Linear},
                                                            {"step", Interpolation::Step}};
        if (!oneOf(at, value, interpolations, "interpolation", out.interpolation)) return false;
      } else {
        return failAt(where, "unknown member '" + std::string(key) + "'");
      }
    }
    // A flag or a picture has no in-between values, so these tracks step even when the file says
    // "linear". Done after the loop so that a written interpolation cannot undo it; its name must
    // still be a known one.
    if (property == TrackProperty::Visible || property == TrackProperty::Picture) {
      out.interpolation = Interpolation::Step;
    }
    return true;
  }

  // Stores the value in the form the property needs: numbers fill `value` from its first slot, up
  // to three for a color, while a picture name goes into `picture` and leaves `value` alone.
  bool keyValue(const std::string& at, json_t* v, TrackProperty property, KeyframeDef& out) {
    float* f = out.value.data();
    switch (property) {
      case TrackProperty::Position:
        return vec2(at, v, f);
      case TrackProperty::Scale:
        return scale(at, v, f);
      case TrackProperty::Rotation:
        return number(at, v, f[0]);
      case TrackProperty::Opacity:
        // Stays a float, unlike the opacity of a node, which is rounded to a byte.
        return number(at, v, f[0], 0.0, 255.0);
      case TrackProperty::Visible: {
        bool on = true;
        if (!boolean(at, v, on)) return false;
        // Flags share the numeric storage: 1 for shown, 0 for hidden.
        f[0] = on ? 1.0f : 0.0f;
        return true;
      }
      case TrackProperty::Picture:
        return nonEmptyString(at, v, out.picture);
      case TrackProperty::Color:
        return color(at, v, f);
    }
    // Reached only by a value outside the enumerators above. The switch has no default label, so a
    // compiler can warn when a new property is added but not handled here.
    return failAt(at, "unexpected property");
  }

  // References to the caller's objects: both must outlive the parser, and errors land directly in
  // the caller's string.
  const std::string& file_;
  std::string& error_;
};

// --- track targets ---------------------------------------------------------------------------

const char* kindName(NodeKind kind) {
  // Wording for error messages, not the format's own names: the kind written as "file" is called a
  // "nested file" here.
  switch (kind) {
    case NodeKind::Node:
      return "node";
    case NodeKind::Sprite:
      return "sprite";
    case NodeKind::Emitter:
      return "emitter";
    case NodeKind::File:
      return "nested file";
  }
  return "node";
}

// A node as the loader builds it: its own definition and, for a nested file, the roots it
// stands on (outermost first). Unknown when a nested file along the way is not known.
struct Layered {
  // Points into definitions owned elsewhere, which must outlive this object. Has at least one
  // entry for a non-null `def`, which kind() needs.
  std::vector<const NodeDef*> layers;
  bool known = true;

  // Follows nested files until a node that is not one. If the node nests a.csb, whose root nests
  // b.csb, whose root is a sprite, the layers are the node, a's root and b's root.
  Layered(const NodeDef* def, const NestedLookup& lookup) {
    const NodeDef* d = def;
    while (d) {
      layers.push_back(d);
      if (d->kind != NodeKind::File) break;
      // The limit also ends the walk when files nest each other in a circle. A chain that long is
      // treated like an unknown file, so its tracks are let through instead of failing.
      const SceneFileDef* nested =
          layers.size() < static_cast<size_t>(kMaxFileDepth) ? lookup(d->file) : nullptr;
      if (!nested) {
        known = false;
        break;
      }
      d = &nested->root;
    }
  }

  // The innermost layer decides, so a nested file node whose file has a sprite as its root counts
  // as a sprite and can take a picture track.
  NodeKind kind() const { return layers.back()->kind; }

  // The child of this node that Node::getChildByName finds for `name`: the first match in draw
  // order (z, then order of addition; the innermost file's children come first, each outer
  // layer's after), so the match with the lowest z, the earliest of those on a tie.
  const NodeDef* childNamed(std::string_view name, const NestedLookup& lookup) const {
    const NodeDef* found = nullptr;
    int foundZ = 0;
    // Runs from the innermost layer outwards to follow the order in which children are added,
    // which settles ties in z.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      for (const NodeDef& c : (*it)->children) {
        // A name written on a nested file node hides the one on its file's root, so the outermost
        // name given is the one compared. The same holds for z below.
        const NodeDef* named = outermostGiving(&c, NodeDef::kName, lookup);
        // A child with no name given compares as empty and so cannot match a path component, as
        // track() refuses empty ones.
        if ((named ? std::string_view(named->name) : std::string_view()) != name) continue;
        const NodeDef* layered = outermostGiving(&c, NodeDef::kZ, lookup);
        const int z = layered ? layered->z : 0;
        // Strictly less, so the earlier child stays on a tie: of matches with z 5, 2 and 2, the
        // second is returned.
        if (!found || z < foundZ) {
          found = &c;
          foundZ = z;
        }
      }
    }
    return found;
  }

  // The outermost layer of `def` (itself, then the roots of the files it nests) that gives
  // `bit`, without building the layers; null when none does.
  static const NodeDef* outermostGiving(const NodeDef* def, NodeDef::Member bit,
                                        const NestedLookup& lookup) {
    // Counts the layer being looked at, starting with `def` itself, so it sees at most
    // kMaxFileDepth layers, the same limit as the constructor, and also ends on circular nesting.
    for (int depth = 1; def; ++depth) {
      if (def->has(bit)) return def;
      if (def->kind != NodeKind::File || depth >= kMaxFileDepth) return nullptr;
      const SceneFileDef* nested = lookup(def->file);
      def = nested ? &nested->root : nullptr;
    }
    return nullptr;
  }
};

}  // namespace

// Walks each track's path from the root, one name at a time, taking the layers of the node found
// as the start of the next step. Stops at the first bad track, leaving `error` untouched when
// there is none.
bool checkTrackTargets(const SceneFileDef& scene, const std::string& file,
                       const NestedLookup& lookup, std::string& error) {
  for (size_t i = 0; i < scene.timeline.tracks.size(); ++i) {
    const TrackDef& track = scene.timeline.tracks[i];
    auto where = [i] { return "timeline.tracks[" + std::to_string(i) + "]"; };
    Layered node(&scene.root, lookup);
    bool known = node.known;
    size_t begin = 0;
    // An empty path skips the loop and leaves the root as the target. For "arm/hand", of length 8,
    // the first pass takes "arm" and sets begin to 4; the second takes "hand" and sets it to 9,
    // which ends the loop.
    while (known && !track.node.empty() && begin <= track.node.size()) {
      // find() gives npos for the last component; min() turns that into the end of the string.
      const size_t end = std::min(track.node.find('/', begin), track.node.size());
      const std::string_view part = std::string_view(track.node).substr(begin, end - begin);
      const NodeDef* found = node.childNamed(part, lookup);
      if (!found) {
        error = fileError(file, "member '" + where() + ".node': no node \"" + track.node +
                                    "\" in the tree (\"" + std::string(part) + "\" is missing)");
        return false;
      }
      // Replaces the current node with the child, including the files it nests, so the next name
      // is searched among the children of all those layers.
      node = Layered(found, lookup);
      known = node.known;
      begin = end + 1;
    }
    // Skipped when the target is not fully known: its innermost known layer is then still a nested
    // file node, though the file's root may well be a sprite.
    if (known && track.property == TrackProperty::Picture && node.kind() != NodeKind::Sprite) {
      error =
          fileError(file, "member '" + where() + ".property': picture tracks need a sprite, \"" +
                              track.node + "\" is a " + kindName(node.kind()));
      return false;
    }
  }
  return true;
}

SceneFileResult parseSceneJson(json_t* json, const std::string& fileName) {
  SceneFileResult result;
  // The parser writes into result.error, so a failed parse can return `result` as it stands.
  Parser parser(fileName, result.error);
  auto scene = std::make_shared<SceneFileDef>();
  if (!parser.top(json, *scene)) return result;
  // Knows no nested file, so paths are checked within this file's own nodes and accepted from the
  // first nested file on. A caller with a lookup that knows the files can run checkTrackTargets()
  // again to check further.
  const NestedLookup unknown = [](const std::string&) {
    return static_cast<const SceneFileDef*>(nullptr);
  };
  if (!checkTrackTargets(*scene, fileName, unknown, result.error)) return result;
  result.ok = true;
  // Handed over only after both checks pass, so a failed result never carries a half-filled scene.
  result.scene = std::move(scene);
  return result;
}

}  // namespace scene_file_detail

SceneFileResult parseSceneFile(const std::string& text, const std::string& fileName) {
  json_error_t jsonError;
  // Takes the length, so the text needs no terminating NUL. JSON_REJECT_DUPLICATES makes a
  // repeated member an error; without it the later value would silently replace the earlier one.
  scene_file_detail::JsonRef json{
      json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &jsonError)};
  if (!json.json) {
    SceneFileResult result;
    result.error = scene_file_detail::fileError(
        fileName, "line " + std::to_string(jsonError.line) + ", column " +
                      std::to_string(jsonError.column) + ": " + jsonError.text);
    return result;
  }
  // The definition holds copies of its strings and no pointers into the JSON tree, so the tree can
  // be released on return.
  return scene_file_detail::parseSceneJson(json.json, fileName);
}

}  // namespace stage
