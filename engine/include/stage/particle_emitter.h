// ParticleEmitter: a node that emits and simulates the particles of a particle file.
//
// Particles live in the emitter's own space: a particle's position is relative to the emitter's
// origin (its content size is 0 × 0, so the origin is where the emitter's position puts it) and
// everything alive moves, turns and scales with the emitter. A renderer draws each particle at
// nodeToWorldTransform().apply(particle.position).
//
// The simulation runs from the schedule "particles" on the emitter, so it advances only while
// the emitter is on the running stage. It is deterministic: the emitter draws from its own
// generator, seeded from the particle file's name and reseeded by resetSystem(), and never
// touches the game's random stream (random.h). Emission keeps the fraction of a particle that a
// step's rate × dt leaves over for the next step; particles beyond maxParticles are dropped, not
// postponed. Particle storage is preallocated, so a step does not allocate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/geometry.h"
#include "stage/image.h"
#include "stage/node.h"
#include "stage/particle_file.h"

namespace stage {

class Texture;

struct Particle {
  // --- as drawn ------------------------------------------------------------------------------
  Vec2 position;      // emitter space, design units
  float size = 0.0f;  // diameter, design units
  Color4B color;
  float rotation = 0.0f;  // degrees, clockwise on screen like Node::rotation()

  // --- simulation state ----------------------------------------------------------------------
  Vec2 velocity;      // design units per second, emitter space
  float age = 0.0f;   // seconds since birth
  float life = 0.0f;  // seconds it lives in all
  float startSize = 0.0f, endSize = 0.0f;
  ParticleColor startColor, endColor;
  float startSpin = 0.0f, endSpin = 0.0f;
};

// The corners of `p`'s square in its emitter's space, turned clockwise by its rotation, in the
// renderers' quad order: top-left, top-right, bottom-left, bottom-right. False (corners untouched)
// for a particle of no size.
bool particleCorners(const Particle& p, Vec2 (&corners)[4]);

// What the renderers draw a particle with when its emitter has no picture: a white disc whose
// alpha falls off smoothly from the centre to the rim, 64 × 64 pixels. Made once.
const Image& particleDot();

class ParticleEmitter : public Node {
 public:
  // An emitter for `particleFile` (a content name); null, with a content error, when the file
  // is missing or invalid. A picture that cannot be loaded is reported too, and the emitter then
  // draws plain dots. The emitter is active from the start: it emits once it is on the stage.
  static std::shared_ptr<ParticleEmitter> create(const std::string& particleFile);
  std::string typeName() const override { return "ParticleEmitter"; }
  void onEnter() override;
  std::string picture() const override { return definition_->picture; }

  // Clears every particle and starts emitting again from the beginning of the duration, with the
  // generator reseeded: a reset emitter repeats what a fresh one does.
  void resetSystem();
  // Stops emitting; living particles finish their life.
  void stopSystem();
  // True while emitting: from creation or resetSystem() until stopSystem() or the end of a
  // limited duration.
  bool isActive() const { return active_; }

  // Living particles, oldest first.
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }

  // When on, the emitter removes itself from its parent once it is inactive and empty.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool autoRemoveOnFinish() const { return autoRemove_; }

  const std::string& particleFile() const { return file_; }
  const ParticleDefinition& definition() const { return *definition_; }
  // The particle picture; null for plain dots.
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  // Prefer create(): it loads the file.
  ParticleEmitter(std::string file, std::shared_ptr<const ParticleDefinition> definition);

 private:
  // xorshift64*: small, fast and ours alone.
  class Generator {
   public:
    void seed(uint64_t s);
    // Uniform in [-1, 1).
    float symmetric();

   private:
    uint64_t state_ = 1;
  };

  void update(float dt);
  void emit(int count);
  uint64_t seedValue() const;

  std::string file_;
  std::shared_ptr<const ParticleDefinition> definition_;
  std::shared_ptr<Texture> texture_;
  std::vector<Particle> particles_;
  Generator random_;
  bool active_ = true;
  bool autoRemove_ = false;
  double elapsed_ = 0.0;    // seconds of emission so far
  double emitCarry_ = 0.0;  // the fraction of a particle owed by earlier steps
};

}  // namespace stage
