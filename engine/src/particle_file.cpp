/*
 * Turns the JSON text of a particle file into a checked ParticleDefinition and shares it between
 * loads. A load resolves the name to a path, looks in the cache, and on a miss reads and parses
 * the text before storing the result. Parsing hands each member of the top object to readMember,
 * which picks the Reader check for it; the first fault stops the work and leaves one message
 * naming the file. Failures are not cached, so a later load tries again. The cache is shared by
 * threads and is touched only under its mutex.
 */
#include "stage/particle_file.h"

#include <jansson.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/file_search.h"

namespace stage {
namespace {

constexpr const char* kFormatName = "nursery-particles";
constexpr long long kFormatVersion = 1;
// Magnitude bound for plain numbers: far beyond any sensible effect, and keeps every value and
// the arithmetic on it comfortably inside float range.
constexpr double kMaxMagnitude = 1.0e6;

// Owns one reference to the parsed tree. Values looked up inside it are borrowed and valid only
// while this lives. json_decref accepts null, so a failed parse needs no special case.
struct JsonRef {
  json_t* json = nullptr;
  ~JsonRef() { json_decref(json); }
};

// Typed checks for single members. Each public check writes its output only on success, and on
// failure sets the message and returns false. Both strings are held by reference and must outlive
// the reader.
class Reader {
 public:
  Reader(const std::string& fileName, std::string& error) : file_(fileName), error_(error) {}

  // Returns false so that a check can report and leave in one statement.
  bool fail(const std::string& what) {
    error_ = "particle file '" + file_ + "': " + what;
    return false;
  }
  bool failMember(const char* member, const std::string& what) {
    return fail("member '" + std::string(member) + "': " + what);
  }

  bool number(const char* member, json_t* v, float& out, double min = -kMaxMagnitude,
              double max = kMaxMagnitude) {
    if (!json_is_number(v)) return failMember(member, "expected a number");
    const double d = json_number_value(v);
    // The negated form also refuses NaN, which compares false with everything.
    if (!(d >= min && d <= max)) return failMember(member, "out of range " + range(min, max));
    out = static_cast<float>(d);
    return true;
  }

  bool nonNegative(const char* member, json_t* v, float& out) {
    return number(member, v, out, 0.0, kMaxMagnitude);
  }

  // A non-negative number, or exactly `marker` (the "not set" marker of the member).
  bool nonNegativeOr(const char* member, json_t* v, float marker, float& out) {
    // Tested before the range, because a negative marker would be refused there. The match is
    // exact: a number merely close to the marker does not count.
    if (json_is_number(v) && json_number_value(v) == static_cast<double>(marker)) {
      out = marker;
      return true;
    }
    // A negative number gets a message that names the marker; one that is too large gets the plain
    // range message below.
    if (json_is_number(v) && json_number_value(v) < 0.0) {
      return failMember(member, "expected >= 0 or " + format(marker));
    }
    return nonNegative(member, v, out);
  }

  bool integer(const char* member, json_t* v, long long min, long long max, long long& out) {
    // A number written with a fraction is a real to jansson, so 100.0 is refused where 100 passes.
    if (!json_is_integer(v)) return failMember(member, "expected an integer");
    const json_int_t i = json_integer_value(v);
    if (i < min || i > max) {
      return failMember(member,
                        "out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    }
    out = static_cast<long long>(i);
    return true;
  }

  bool string(const char* member, json_t* v, std::string& out) {
    if (!json_is_string(v)) return failMember(member, "expected a string");
    out.assign(json_string_value(v), json_string_length(v));
    return true;
  }

  // The lower bound applies to both components; the upper one is fixed.
  bool vec2(const char* member, json_t* v, Vec2& out, double min = -kMaxMagnitude) {
    float xy[2];
    if (!numberArray(member, v, xy, 2, min, kMaxMagnitude)) return false;
    out = {xy[0], xy[1]};
    return true;
  }

  // Alpha must be given too: three numbers are refused. Variances use the same 0 to 255 range.
  bool color(const char* member, json_t* v, ParticleColor& out) {
    float rgba[4];
    if (!numberArray(member, v, rgba, 4, 0.0, 255.0)) return false;
    out = {rgba[0], rgba[1], rgba[2], rgba[3]};
    return true;
  }

 private:
  // May have filled part of `out` when a later item fails, which is why callers pass a local array
  // and copy it only on success.
  bool numberArray(const char* member, json_t* v, float* out, size_t n, double min, double max) {
    if (!json_is_array(v) || json_array_size(v) != n) {
      return failMember(member, "expected an array of " + std::to_string(n) + " numbers");
    }
    for (size_t i = 0; i < n; ++i) {
      json_t* item = json_array_get(v, i);
      if (!json_is_number(item)) {
        return failMember(member, "expected an array of " + std::to_string(n) + " numbers");
      }
      const double d = json_number_value(item);
      if (!(d >= min && d <= max)) {
        return failMember(member, "item " + std::to_string(i) + " out of range " + range(min, max));
      }
      out[i] = static_cast<float>(d);
    }
    return true;
  }

  static std::string format(double d) {
    char buffer[32];
    // Six significant digits at most, so the magnitude bound shows as 1e+06 in messages.
    std::snprintf(buffer, sizeof buffer, "%g", d);
    return buffer;
  }
  static std::string range(double min, double max) {
    return "[" + format(min) + ", " + format(max) + "]";
  }

  const std::string& file_;
  std::string& error_;
};

// Checks one member and stores it in `d`. Members the file leaves out never get here and keep the
// defaults of a fresh ParticleDefinition.
bool readMember(Reader& r, const char* key, json_t* v, ParticleDefinition& d) {
  long long i = 0;
  std::string s;
  if (!std::strcmp(key, "format")) {
    if (!r.string(key, v, s)) return false;
    if (s != kFormatName) return r.failMember(key, "expected \"" + std::string(kFormatName) + "\"");
    return true;
  }
  if (!std::strcmp(key, "version")) {
    // Equal bounds accept exactly one version.
    if (!r.integer(key, v, kFormatVersion, kFormatVersion, i)) return false;
    return true;
  }
  if (!std::strcmp(key, "picture")) return r.string(key, v, d.picture);
  if (!std::strcmp(key, "maxParticles")) {
    // The emitter reserves storage for this many particles when it is made, so the limit also
    // bounds that allocation.
    if (!r.integer(key, v, 1, ParticleDefinition::kMaxParticlesLimit, i)) return false;
    d.maxParticles = static_cast<int>(i);
    return true;
  }
  if (!std::strcmp(key, "rate")) return r.nonNegative(key, v, d.rate);
  if (!std::strcmp(key, "duration")) {
    return r.nonNegativeOr(key, v, ParticleDefinition::kForever, d.duration);
  }
  if (!std::strcmp(key, "life")) return r.nonNegative(key, v, d.life);
  // Variances are half-widths, scaled by draws from -1 to 1, hence never negative: life 2 with
  // variance 0.5 gives 1.5 to 2.5.
  if (!std::strcmp(key, "lifeVariance")) return r.nonNegative(key, v, d.lifeVariance);
  if (!std::strcmp(key, "speed")) return r.number(key, v, d.speed);
  if (!std::strcmp(key, "speedVariance")) return r.nonNegative(key, v, d.speedVariance);
  if (!std::strcmp(key, "angle")) return r.number(key, v, d.angle);
  if (!std::strcmp(key, "angleVariance")) return r.nonNegative(key, v, d.angleVariance);
  if (!std::strcmp(key, "gravity")) return r.vec2(key, v, d.gravity);
  if (!std::strcmp(key, "startSize")) return r.nonNegative(key, v, d.startSize);
  if (!std::strcmp(key, "startSizeVariance")) return r.nonNegative(key, v, d.startSizeVariance);
  if (!std::strcmp(key, "endSize")) {
    return r.nonNegativeOr(key, v, ParticleDefinition::kKeepStartSize, d.endSize);
  }
  if (!std::strcmp(key, "endSizeVariance")) return r.nonNegative(key, v, d.endSizeVariance);
  if (!std::strcmp(key, "startColor")) return r.color(key, v, d.startColor);
  if (!std::strcmp(key, "startColorVariance")) return r.color(key, v, d.startColorVariance);
  if (!std::strcmp(key, "endColor")) return r.color(key, v, d.endColor);
  if (!std::strcmp(key, "endColorVariance")) return r.color(key, v, d.endColorVariance);
  if (!std::strcmp(key, "startSpin")) return r.number(key, v, d.startSpin);
  if (!std::strcmp(key, "startSpinVariance")) return r.nonNegative(key, v, d.startSpinVariance);
  if (!std::strcmp(key, "endSpin")) return r.number(key, v, d.endSpin);
  if (!std::strcmp(key, "endSpinVariance")) return r.nonNegative(key, v, d.endSpinVariance);
  // Zero is the lower bound for x and y, unlike gravity, which may point either way.
  if (!std::strcmp(key, "positionVariance")) return r.vec2(key, v, d.positionVariance, 0.0);
  if (!std::strcmp(key, "emitterMode")) {
    if (!r.string(key, v, s)) return false;
    // Checked but not stored, since only one value is possible.
    if (s != "gravity") return r.failMember(key, "only \"gravity\" is supported");
    return true;
  }
  if (!std::strcmp(key, "blend")) {
    if (!r.string(key, v, s)) return false;
    if (s == "additive")
      d.blend = ParticleBlend::Additive;
    else if (s == "normal")
      d.blend = ParticleBlend::Normal;
    else
      return r.failMember(key, "expected \"additive\" or \"normal\"");
    return true;
  }
  // Refusing unknown names makes a misspelt member an error instead of a silent default.
  return r.fail("unknown member '" + std::string(key) + "'");
}

// Function-local statics are built on first use, so loading does not depend on the order in which
// globals are initialised. Hold this mutex for every use of cache().
std::mutex& cacheMutex() {
  static std::mutex m;
  return m;
}

// Keyed by resolved path, so the same name under two asset roots never shares a definition.
std::unordered_map<std::string, std::shared_ptr<const ParticleDefinition>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<const ParticleDefinition>> c;
  return c;
}

}  // namespace

// On failure `out` may be partly filled, so use it only when this returns true; `error` is written
// only on failure.
bool parseParticleDefinition(const std::string& text, const std::string& fileName,
                             ParticleDefinition& out, std::string& error) {
  Reader reader(fileName, error);
  json_error_t jsonError;
  // Without the flag, the last of two members with the same name would win silently.
  JsonRef root{json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &jsonError)};
  if (!root.json) {
    return reader.fail("line " + std::to_string(jsonError.line) + ", column " +
                       std::to_string(jsonError.column) + ": " + jsonError.text);
  }
  if (!json_is_object(root.json)) return reader.fail("expected a JSON object at the top");
  // Required members are looked up here because the loop below sees only those that are present.
  if (!json_object_get(root.json, "format")) return reader.fail("missing member 'format'");
  if (!json_object_get(root.json, "version")) return reader.fail("missing member 'version'");

  // Clears whatever the caller's object held, so that omitted members get defaults.
  out = ParticleDefinition{};
  const char* key = nullptr;
  json_t* value = nullptr;
  json_object_foreach(root.json, key, value) {
    if (!readMember(reader, key, value, out)) return false;
  }
  return true;
}

std::shared_ptr<const ParticleDefinition> loadParticleDefinition(const std::string& fileName) {
  const std::string path = files().resolve(fileName);
  if (path.empty()) {
    reportContentError("particle file '" + fileName + "': file not found");
    return nullptr;
  }
  {
    // The lock ends with this block, so reading and parsing one file does not hold up other
    // threads.
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto it = cache().find(path);
    if (it != cache().end()) return it->second;
  }
  std::string text;
  if (!files().readText(fileName, text)) {
    reportContentError("particle file '" + fileName + "' (" + path + "): cannot be read");
    return nullptr;
  }
  // Filled while still private to this call, then shared as const.
  auto definition = std::make_shared<ParticleDefinition>();
  std::string error;
  if (!parseParticleDefinition(text, fileName, *definition, error)) {
    reportContentError(error);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(cacheMutex());
  // Another thread may have parsed the same file meanwhile; keep the first.
  return cache().emplace(path, std::move(definition)).first->second;
}

// Emitters that hold a definition keep it alive; the next load of the same file reads it again.
void clearParticleDefinitionCache() {
  std::lock_guard<std::mutex> lock(cacheMutex());
  cache().clear();
}

}  // namespace stage
