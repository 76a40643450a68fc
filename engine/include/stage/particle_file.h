// Particle files: the description of a particle effect, as the game's content stores it.
//
// The files are JSON documents ({"format": "nursery-particles", "version": 1, ...}) even though
// their names often end in ".plist"; content/FORMAT-particles.md lists every member. Parsing
// fills a ParticleDefinition, whose defaults are the values a member takes when it is absent.
#pragma once

#include <memory>
#include <string>

#include "stage/geometry.h"

namespace stage {

enum class ParticleBlend { Additive, Normal };

// An RGBA colour with float channels on the 0–255 scale (so variances and interpolation do not
// round on the way).
struct ParticleColor {
  float r = 255.0f;
  float g = 255.0f;
  float b = 255.0f;
  float a = 255.0f;

  constexpr bool operator==(const ParticleColor& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
};

struct ParticleDefinition {
  // Value of endSize meaning "each particle keeps its start size".
  static constexpr float kKeepStartSize = -1.0f;
  // Value of duration meaning "emit until stopped".
  static constexpr float kForever = -1.0f;
  // Upper bound of maxParticles: the emitter preallocates that many particles.
  static constexpr int kMaxParticlesLimit = 10000;

  std::string picture;             // PNG drawn per particle; "" = a plain dot
  int maxParticles = 50;           // living particles at most, 1..kMaxParticlesLimit
  float rate = 20.0f;              // particles per second, >= 0
  float duration = kForever;       // seconds of emission, >= 0, or kForever
  float life = 1.0f;               // seconds, >= 0
  float lifeVariance = 0.0f;       // ± seconds, >= 0
  float speed = 0.0f;              // design units per second
  float speedVariance = 0.0f;      // ±, >= 0
  float angle = 90.0f;             // degrees: 0 = right, counter-clockwise, 90 = up
  float angleVariance = 0.0f;      // ± degrees, >= 0
  Vec2 gravity;                    // acceleration, design units per second²
  float startSize = 8.0f;          // diameter in design units, >= 0
  float startSizeVariance = 0.0f;  // ±, >= 0
  float endSize = kKeepStartSize;  // >= 0, or kKeepStartSize
  float endSizeVariance = 0.0f;    // ±, >= 0
  ParticleColor startColor{255, 255, 255, 255};
  ParticleColor startColorVariance{0, 0, 0, 0};
  ParticleColor endColor{255, 255, 255, 0};
  ParticleColor endColorVariance{0, 0, 0, 0};
  float startSpin = 0.0f;          // degrees, clockwise on screen like Node rotation
  float startSpinVariance = 0.0f;  // ±, >= 0
  float endSpin = 0.0f;
  float endSpinVariance = 0.0f;  // ±, >= 0
  Vec2 positionVariance;         // ± design units around the emitter's origin, >= 0
  ParticleBlend blend = ParticleBlend::Additive;
};

// Parses the text of a particle file. On failure returns false and sets `error` to a message
// that names `fileName` and the offending member (or the line and column of malformed JSON);
// `out` may then be partly filled.
bool parseParticleDefinition(const std::string& text, const std::string& fileName,
                             ParticleDefinition& out, std::string& error);

// The definition in content file `fileName`, read through the engine's file search. Parsed once
// per resolved file and then shared; a missing or invalid file is reported through
// reportContentError and gives null (failures are not cached, so a fixed file is read again).
std::shared_ptr<const ParticleDefinition> loadParticleDefinition(const std::string& fileName);

// Forgets every cached definition (for tools that rewrite particle files while running).
void clearParticleDefinitionCache();

}  // namespace stage
