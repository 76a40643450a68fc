// libFuzzer target for the particle file parser: any bytes a content file could hold.
//
// Besides crashes and sanitizer reports it checks the parser's promises: a failure explains
// itself and names the file; a success gives a definition whose every value lies in its
// documented range; the same text always parses the same way.
//
// The input is a particle file as it lies in the content pack; the seeds are the shipped ones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stage/particle_file.h"

namespace {

// Aborting is what makes libFuzzer record the current input as a crash; unlike assert, this still
// fires in a build with NDEBUG.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "particle_fuzz: %s\n", what);
  std::abort();
}

// Both ends are inclusive, and NaN or an infinity fails whatever the bounds: within(255, 0, 255)
// holds, within(256, 0, 255) does not.
bool within(float v, float lo, float hi) {
  return std::isfinite(v) && v >= lo && v <= hi;
}

bool colorWithin(const stage::ParticleColor& c) {
  return within(c.r, 0, 255) && within(c.g, 0, 255) && within(c.b, 0, 255) && within(c.a, 0, 255);
}

// Compares floats exactly, since two parses of one text must agree to the last digit. A field
// added to the definition has to be added here too, or a difference in it goes unnoticed.
bool same(const stage::ParticleDefinition& a, const stage::ParticleDefinition& b) {
  return a.picture == b.picture && a.maxParticles == b.maxParticles && a.rate == b.rate &&
         a.duration == b.duration && a.life == b.life && a.lifeVariance == b.lifeVariance &&
         a.speed == b.speed && a.speedVariance == b.speedVariance && a.angle == b.angle &&
         a.angleVariance == b.angleVariance && a.gravity == b.gravity &&
         a.startSize == b.startSize && a.startSizeVariance == b.startSizeVariance &&
         a.endSize == b.endSize && a.endSizeVariance == b.endSizeVariance &&
         a.startColor == b.startColor && a.startColorVariance == b.startColorVariance &&
         a.endColor == b.endColor && a.endColorVariance == b.endColorVariance &&
         a.startSpin == b.startSpin && a.startSpinVariance == b.startSpinVariance &&
         a.endSpin == b.endSpin && a.endSpinVariance == b.endSpinVariance &&
         a.positionVariance == b.positionVariance && a.blend == b.blend;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string fileName = "particles/fuzz.plist";

  stage::ParticleDefinition d;
  std::string error;
  const bool ok = stage::parseParticleDefinition(text, fileName, d, error);

  // The second parse gets its own definition and error string, so nothing the first one wrote can
  // hide a difference.
  stage::ParticleDefinition again;
  std::string againError;
  check(stage::parseParticleDefinition(text, fileName, again, againError) == ok, "unstable result");

  if (!ok) {
    // With a start position of 0, rfind matches only at the very beginning, so the message must
    // open with this prefix and not merely contain it.
    check(error.rfind("particle file '" + fileName + "': ", 0) == 0,
          "error does not name the file");
    check(error == againError, "unstable error");
    return 0;
  }
  check(error.empty(), "error text on success");
  // Runs before the range checks, so a NaN in a field such as rate is reported here: NaN never
  // equals itself.
  check(same(d, again), "unstable definition");

  const float big = 1.0e6f;
  check(d.maxParticles >= 1 && d.maxParticles <= stage::ParticleDefinition::kMaxParticlesLimit,
        "maxParticles");
  check(within(d.rate, 0, big), "rate");
  // The sentinel is accepted by exact equality, apart from the range; other durations must lie in
  // 0 to 1000000.
  check(d.duration == stage::ParticleDefinition::kForever || within(d.duration, 0, big),
        "duration");
  check(within(d.life, 0, big) && within(d.lifeVariance, 0, big), "life");
  // The base value may be negative but its variance may not: speed -200 with variance 50 passes,
  // variance -50 aborts.
  check(within(d.speed, -big, big) && within(d.speedVariance, 0, big), "speed");
  check(within(d.angle, -big, big) && within(d.angleVariance, 0, big), "angle");
  check(within(d.gravity.x, -big, big) && within(d.gravity.y, -big, big), "gravity");
  check(within(d.startSize, 0, big) && within(d.startSizeVariance, 0, big), "startSize");
  check(d.endSize == stage::ParticleDefinition::kKeepStartSize || within(d.endSize, 0, big),
        "endSize");
  check(within(d.endSizeVariance, 0, big), "endSizeVariance");
  // Variances are held to the same 0 to 255 channel scale as the colours themselves.
  check(colorWithin(d.startColor) && colorWithin(d.startColorVariance) && colorWithin(d.endColor) &&
            colorWithin(d.endColorVariance),
        "colours");
  check(within(d.startSpin, -big, big) && within(d.startSpinVariance, 0, big) &&
            within(d.endSpin, -big, big) && within(d.endSpinVariance, 0, big),
        "spin");
  check(within(d.positionVariance.x, 0, big) && within(d.positionVariance.y, 0, big),
        "positionVariance");
  // A new blend mode must be listed here, or files using it abort the run.
  check(d.blend == stage::ParticleBlend::Additive || d.blend == stage::ParticleBlend::Normal,
        "blend");
  return 0;
}
