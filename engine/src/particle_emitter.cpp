/*
 * Simulates a particle effect described by a shared, read-only definition. Each update first ages,
 * moves and compacts the living particles, then turns the time passed into a number of new ones,
 * which emit builds from random draws around the definition's values. The draws come from one
 * generator seeded from the file name, so the same file and the same time steps give the same
 * effect, and a reset replays it. The free functions at the end give a renderer a particle's quad
 * and a soft round picture.
 */
#include "stage/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stage/engine.h"
#include "stage/texture_cache.h"

namespace stage {
namespace {

constexpr float kPi = 3.14159265358979f;

float lerp(float from, float to, float t) {
  return from + (to - from) * t;
}

uint8_t toChannel(float v) {
  // Clamped before the cast, since a value outside 0 to 255 does not fit the channel: 191.5
  // becomes 192 and 260 becomes 255.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

ParticleColor varied(const ParticleColor& base, const ParticleColor& variance, float r, float g,
                     float b, float a) {
  // Kept as floats so that fading rounds only once, in toChannel. Base 200 with variance 100 and a
  // draw of 0.75 gives 275, held at 255.
  return {std::clamp(base.r + variance.r * r, 0.0f, 255.0f),
          std::clamp(base.g + variance.g * g, 0.0f, 255.0f),
          std::clamp(base.b + variance.b * b, 0.0f, 255.0f),
          std::clamp(base.a + variance.a * a, 0.0f, 255.0f)};
}

// Sets what a renderer reads from the particle's state at fraction t of its life.
void applyLifeFraction(Particle& p, float t) {
  p.size = lerp(p.startSize, p.endSize, t);
  p.color = Color4B(toChannel(lerp(p.startColor.r, p.endColor.r, t)),
                    toChannel(lerp(p.startColor.g, p.endColor.g, t)),
                    toChannel(lerp(p.startColor.b, p.endColor.b, t)),
                    toChannel(lerp(p.startColor.a, p.endColor.a, t)));
  p.rotation = lerp(p.startSpin, p.endSpin, t);
}

}  // namespace

// --- generator ---------------------------------------------------------------------------------

void ParticleEmitter::Generator::seed(uint64_t s) {
  // splitmix64 spreads similar seeds apart and never leaves the all-zero state xorshift hates.
  uint64_t z = s + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // One seed still mixes to zero, and from zero the shifts and the multiply give zero again, so
  // symmetric() would return -1 for ever.
  state_ = z ? z : 0x2545f4914f6cdd1dull;
}

float ParticleEmitter::Generator::symmetric() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const uint64_t bits = (state_ * 0x2545f4914f6cdd1dull) >> 40;  // 24 bits
  // 24 bits fit a float exactly, so the result runs from -1 up to but not including 1: bits 0
  // gives -1 and 8388608 gives 0.
  return static_cast<float>(bits) * (2.0f / 16777216.0f) - 1.0f;
}

// --- emitter -----------------------------------------------------------------------------------

std::shared_ptr<ParticleEmitter> ParticleEmitter::create(const std::string& particleFile) {
  std::shared_ptr<const ParticleDefinition> definition = loadParticleDefinition(particleFile);
  if (!definition) return nullptr;
  auto emitter = make<ParticleEmitter>(particleFile, std::move(definition));
  // The local pointer has been moved from, so the definition is read through the emitter.
  if (emitter && !emitter->definition_->picture.empty()) {
    // A miss is reported by the cache; the emitter falls back to dots.
    emitter->texture_ = textures().get(emitter->definition_->picture);
  }
  return emitter;
}

ParticleEmitter::ParticleEmitter(std::string file,
                                 std::shared_ptr<const ParticleDefinition> definition)
    : file_(std::move(file)), definition_(std::move(definition)) {
  // update holds the count to maxParticles, so its births stay within this storage.
  particles_.reserve(static_cast<size_t>(definition_->maxParticles));
  random_.seed(seedValue());
}

uint64_t ParticleEmitter::seedValue() const {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a of the file name
  for (unsigned char c : file_) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

void ParticleEmitter::onEnter() {
  Node::onEnter();
  // Scheduled on every entry rather than once: an engine reset forgets registrations.
  schedule([this](float dt) { update(dt); }, 0.0f, "particles");
}

void ParticleEmitter::resetSystem() {
  particles_.clear();
  random_.seed(seedValue());
  active_ = true;
  elapsed_ = 0.0;
  emitCarry_ = 0.0;
}

void ParticleEmitter::stopSystem() {
  // Only births end here; the living particles play out in later updates.
  active_ = false;
  emitCarry_ = 0.0;
}

void ParticleEmitter::update(float dt) {
  const ParticleDefinition& d = *definition_;

  // Age and move the living, compacting in place so the oldest stay first.
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    // A particle with zero life always leaves here, so the division below never sees a zero life.
    if (p.age >= p.life) continue;
    // Velocity changes before position uses it: at speed 50, gravity -100 and a step of 0.1, speed
    // drops to 40 and the move is 4.
    p.velocity += d.gravity * dt;
    p.position += p.velocity * dt;
    applyLifeFraction(p, p.age / p.life);
    if (kept != i) particles_[kept] = p;
    ++kept;
  }
  particles_.resize(kept);

  if (active_) {
    double emitting = dt;
    bool ends = false;
    if (d.duration >= 0.0f) {
      const double left = static_cast<double>(d.duration) - elapsed_;
      // The last step counts only the time left. With duration 1, 0.95 elapsed and a step of 0.1,
      // a rate of 100 adds about 5 births, not 10.
      if (left <= emitting) {
        emitting = std::max(0.0, left);
        ends = true;
      }
    }
    elapsed_ += emitting;
    emitCarry_ += static_cast<double>(d.rate) * emitting;
    // The fraction is carried to later frames: at rate 10 and steps of 0.25, 2.5 gives two births
    // now, and the 0.5 kept makes three next time.
    const double whole = std::floor(emitCarry_);
    emitCarry_ -= whole;
    const size_t room = static_cast<size_t>(d.maxParticles) - particles_.size();
    // Births beyond the room are dropped, not owed, because the carry has already given them up; a
    // full emitter does not burst later. Taking the minimum first also bounds the value cast to
    // int.
    emit(static_cast<int>(std::min(whole, static_cast<double>(room))));
    if (ends) active_ = false;
  }

  // Kept last because removal may drop the final reference to this emitter.
  if (autoRemove_ && !active_ && particles_.empty() && parent()) removeFromParent();
}

void ParticleEmitter::emit(int count) {
  const ParticleDefinition& d = *definition_;
  for (int n = 0; n < count; ++n) {
    Particle p;
    p.life = std::max(0.0f, d.life + d.lifeVariance * random_.symmetric());
    const float speed = d.speed + d.speedVariance * random_.symmetric();
    const float radians = (d.angle + d.angleVariance * random_.symmetric()) * (kPi / 180.0f);
    p.velocity = Vec2(std::cos(radians), std::sin(radians)) * speed;
    const float px = d.positionVariance.x * random_.symmetric();
    const float py = d.positionVariance.y * random_.symmetric();
    p.position = Vec2(px, py);
    p.startSize = std::max(0.0f, d.startSize + d.startSizeVariance * random_.symmetric());
    // Drawn even when the end size follows the start size, so that choice does not shift the draws
    // after it.
    const float endVariation = d.endSizeVariance * random_.symmetric();
    p.endSize = d.endSize == ParticleDefinition::kKeepStartSize
                    ? p.startSize
                    : std::max(0.0f, d.endSize + endVariation);
    // Named draws keep the order of evaluation fixed.
    const float sr = random_.symmetric(), sg = random_.symmetric(), sb = random_.symmetric(),
                sa = random_.symmetric();
    p.startColor = varied(d.startColor, d.startColorVariance, sr, sg, sb, sa);
    const float er = random_.symmetric(), eg = random_.symmetric(), eb = random_.symmetric(),
                ea = random_.symmetric();
    p.endColor = varied(d.endColor, d.endColorVariance, er, eg, eb, ea);
    p.startSpin = d.startSpin + d.startSpinVariance * random_.symmetric();
    p.endSpin = d.endSpin + d.endSpinVariance * random_.symmetric();
    applyLifeFraction(p, 0.0f);
    particles_.push_back(p);
  }
}

bool particleCorners(const Particle& p, Vec2 (&corners)[4]) {
  const float half = p.size * 0.5f;
  // Written as a negation so that NaN is refused along with zero; the corners are then left
  // untouched.
  if (!(half > 0.0f)) return false;
  // Half-sides "right" (u) and "up" (v).
  float ux = half, uy = 0.0f, vx = 0.0f, vy = half;
  if (p.rotation != 0.0f) {
    const float radians = p.rotation * static_cast<float>(M_PI / 180.0);
    const float cs = std::cos(radians), sn = std::sin(radians);
    // Positive angles turn clockwise with y up: size 10 at 90 degrees gives u = (0, -5) and v =
    // (5, 0).
    ux = half * cs;
    uy = -half * sn;
    vx = half * sn;
    vy = half * cs;
  }
  const float x = p.position.x, y = p.position.y;
  // The order is top left, top right, bottom left, bottom right, as seen before rotation.
  corners[0] = {x - ux + vx, y - uy + vy};
  corners[1] = {x + ux + vx, y + uy + vy};
  corners[2] = {x - ux - vx, y - uy - vy};
  corners[3] = {x + ux - vx, y + uy - vy};
  return true;
}

const Image& particleDot() {
  static const Image dot = [] {
    constexpr int kSide = 64;
    Image image(kSide, kSide);
    const float half = kSide * 0.5f;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // Sampling at pixel centres keeps the dot symmetric about the middle of its even-sized
        // side.
        const float dx = (static_cast<float>(x) + 0.5f - half) / half;
        const float dy = (static_cast<float>(y) + 0.5f - half) / half;
        const float edge = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        uint8_t* p = image.data() + (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
        p[0] = p[1] = p[2] = 255;
        // With r the distance from the centre, this is 1 - r * r: half way out alpha is about 191,
        // and from the rim outwards it is 0.
        p[3] = static_cast<uint8_t>(std::lround(edge * (2.0f - edge) * 255.0f));
      }
    }
    return image;
  }();
  return dot;
}

}  // namespace stage
