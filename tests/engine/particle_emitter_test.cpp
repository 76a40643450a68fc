/*
 * Runs particle emitters from small JSON files written to a temp folder and checks parsing, error
 * reports, emission, motion and life on the stage. A test calls start() first, then writes a file
 * and creates an emitter from it, often through onStage(), which needs the running scene. Time
 * passes only through the stage's step(), by a fixed frame length, so expected counts and
 * positions can be worked out by hand. Content errors are collected in a list by a handler that
 * the fixture installs and later takes out again.
 */
#include "stage/particle_emitter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "stage/backend/headless_stage.h"
#include "stage/diagnostics.h"
#include "stage/particle_file.h"
#include "stage/scene.h"

namespace fs = std::filesystem;

namespace {

// A whole particle document around `members` (a JSON object body without braces, may be "").
std::string document(const std::string& members) {
  // With "" the result holds just the format and version. Anything else is joined on with a comma,
  // and must not repeat those two members, because duplicates are refused.
  return std::string(R"({"format": "nursery-particles", "version": 1)") +
         (members.empty() ? "" : ", " + members) + "}";
}

// Every random draw of the emitter shows up in positions, sizes, colours or spins.
const char* const kVaried =
    R"("rate": 30, "maxParticles": 40, "life": 2, "lifeVariance": 0.5, "speed": 40,)"
    R"( "speedVariance": 10, "angleVariance": 180, "gravity": [0, -20],)"
    R"( "startSize": 6, "startSizeVariance": 2, "endSize": 1, "endSizeVariance": 0.5,)"
    R"( "startColorVariance": [40, 40, 40, 0], "endColorVariance": [10, 10, 10, 10],)"
    R"( "startSpin": 0, "startSpinVariance": 90, "endSpin": 360, "endSpinVariance": 45,)"
    R"( "positionVariance": [5, 3])";

// Gives each test its own asset folder, stage and list of content errors. The stage is not made in
// SetUp, so that a test can choose its frame length.
class ParticleEmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, and the folder's real name
    // is known only afterwards.
    std::string pattern = (fs::temp_directory_path() / "particles_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The handler captures this fixture, so it must not outlive it. The previous one is kept for
    // TearDown to put back.
    previousHandler_ = stage::setContentErrorHandler(
        [this](const std::string& message) { contentErrors_.push_back(message); });
  }

  void TearDown() override {
    // The stage goes first, while the handler and the asset folder it may still use exist. The
    // error code overload keeps a failed removal from throwing.
    stage_.reset();
    stage::setContentErrorHandler(previousHandler_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A strict headless stage on the temp root, running an empty scene; frames of `dt` seconds
  // (binary fractions keep the emission arithmetic exact).
  stage::HeadlessStage& start(double dt = 0.25) {
    stage::HeadlessOptions options;
    options.assetRoot = root_.string();
    // Also the time that one step() advances, so a rate of 8 with dt = 0.25 means two births a
    // frame.
    options.frameInterval = dt;
    stage_ = std::make_unique<stage::HeadlessStage>(std::move(options));
    stage_->run(stage::Scene::create());
    return *stage_;
  }

  void write(const std::string& relative, const std::string& text) {
    const fs::path p = root_ / relative;
    // Names such as "particles/click.plist" need their folder made first.
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is complete before an
    // emitter reads it.
    std::ofstream(p, std::ios::binary) << text;
  }

  // Writes a particle file and returns an emitter for it, added to the running scene.
  stage::ParticleEmitter* onStage(const std::string& name, const std::string& members) {
    // Needs start() to have been called, since the running scene takes the emitter. The scene then
    // keeps it alive, so the returned pointer is good only until the emitter is removed. Null
    // means the file was refused.
    write(name, document(members));
    auto emitter = stage::ParticleEmitter::create(name);
    if (!emitter) return nullptr;
    return stage_->scene()->add(emitter);
  }

  fs::path root_;
  std::unique_ptr<stage::HeadlessStage> stage_;
  std::vector<std::string> contentErrors_;
  stage::ContentErrorHandler previousHandler_;
};

// Compares with exact equality, because two emitters given the same seed and steps must do the
// same arithmetic. The count is asserted first so that the loop cannot read past the shorter list;
// a failure there leaves only this helper, not the calling test.
void expectSameParticles(const stage::ParticleEmitter& a, const stage::ParticleEmitter& b) {
  ASSERT_EQ(a.particleCount(), b.particleCount());
  for (size_t i = 0; i < a.particleCount(); ++i) {
    const stage::Particle& p = a.particles()[i];
    const stage::Particle& q = b.particles()[i];
    EXPECT_EQ(p.position, q.position) << i;
    EXPECT_EQ(p.size, q.size) << i;
    EXPECT_TRUE(p.color == q.color) << i;
    EXPECT_EQ(p.rotation, q.rotation) << i;
  }
}

TEST_F(ParticleEmitterTest, AbsentMembersTakeTheirDefaults) {
  start();
  write("particles/click.plist", document(""));
  auto emitter = stage::ParticleEmitter::create("particles/click.plist");
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->typeName(), "ParticleEmitter");
  EXPECT_EQ(emitter->particleFile(), "particles/click.plist");
  EXPECT_TRUE(emitter->isActive());
  EXPECT_EQ(emitter->particleCount(), 0u);
  EXPECT_FALSE(emitter->autoRemoveOnFinish());
  EXPECT_EQ(emitter->texture(), nullptr);

  const stage::ParticleDefinition& d = emitter->definition();
  // A default-made definition gives the expected life, while the literals pin the other defaults,
  // so changing one of those breaks this test.
  const stage::ParticleDefinition defaults;
  EXPECT_EQ(d.picture, "");
  EXPECT_EQ(d.maxParticles, 50);
  EXPECT_EQ(d.rate, 20.0f);
  EXPECT_EQ(d.duration, stage::ParticleDefinition::kForever);
  EXPECT_EQ(d.life, defaults.life);
  EXPECT_EQ(d.angle, 90.0f);
  EXPECT_EQ(d.endSize, stage::ParticleDefinition::kKeepStartSize);
  EXPECT_TRUE(d.startColor == (stage::ParticleColor{255, 255, 255, 255}));
  EXPECT_TRUE(d.endColor == (stage::ParticleColor{255, 255, 255, 0}));
  EXPECT_EQ(d.blend, stage::ParticleBlend::Additive);

  // Parsed once per file: a second emitter shares the definition.
  auto second = stage::ParticleEmitter::create("particles/click.plist");
  ASSERT_NE(second, nullptr);
  // Compares addresses, not contents: both emitters must point at one parsed definition.
  EXPECT_EQ(&second->definition(), &d);
  EXPECT_TRUE(contentErrors_.empty());
}

// Calls the parser directly, so no stage is needed. The colour items run from 1 to 16, so a member
// read into the wrong field shows up. The fractions are binary ones such as 0.125, which lets
// floats be compared exactly.
TEST_F(ParticleEmitterTest, EveryMemberIsRead) {
  const std::string text = document(
      R"("picture": "", "maxParticles": 7, "rate": 2.5, "duration": 3, "life": 1.5,)"
      R"( "lifeVariance": 0.25, "speed": -4, "speedVariance": 1, "angle": 45,)"
      R"( "angleVariance": 10, "gravity": [1, -2], "startSize": 3, "startSizeVariance": 0.5,)"
      R"( "endSize": 0, "endSizeVariance": 0.125, "startColor": [1, 2, 3, 4],)"
      R"( "startColorVariance": [5, 6, 7, 8], "endColor": [9, 10, 11, 12],)"
      R"( "endColorVariance": [13, 14, 15, 16], "startSpin": -30, "startSpinVariance": 5,)"
      R"( "endSpin": 720, "endSpinVariance": 6, "positionVariance": [8, 9],)"
      R"( "emitterMode": "gravity", "blend": "normal")");
  stage::ParticleDefinition d;
  std::string error;
  ASSERT_TRUE(stage::parseParticleDefinition(text, "all.plist", d, error)) << error;
  EXPECT_EQ(d.maxParticles, 7);
  EXPECT_EQ(d.rate, 2.5f);
  EXPECT_EQ(d.duration, 3.0f);
  EXPECT_EQ(d.life, 1.5f);
  EXPECT_EQ(d.lifeVariance, 0.25f);
  EXPECT_EQ(d.speed, -4.0f);
  EXPECT_EQ(d.speedVariance, 1.0f);
  EXPECT_EQ(d.angle, 45.0f);
  EXPECT_EQ(d.angleVariance, 10.0f);
  EXPECT_EQ(d.gravity, stage::Vec2(1, -2));
  EXPECT_EQ(d.startSize, 3.0f);
  EXPECT_EQ(d.startSizeVariance, 0.5f);
  EXPECT_EQ(d.endSize, 0.0f);
  EXPECT_EQ(d.endSizeVariance, 0.125f);
  EXPECT_TRUE(d.startColor == (stage::ParticleColor{1, 2, 3, 4}));
  EXPECT_TRUE(d.startColorVariance == (stage::ParticleColor{5, 6, 7, 8}));
  EXPECT_TRUE(d.endColor == (stage::ParticleColor{9, 10, 11, 12}));
  EXPECT_TRUE(d.endColorVariance == (stage::ParticleColor{13, 14, 15, 16}));
  EXPECT_EQ(d.startSpin, -30.0f);
  EXPECT_EQ(d.startSpinVariance, 5.0f);
  EXPECT_EQ(d.endSpin, 720.0f);
  EXPECT_EQ(d.endSpinVariance, 6.0f);
  EXPECT_EQ(d.positionVariance, stage::Vec2(8, 9));
  EXPECT_EQ(d.blend, stage::ParticleBlend::Normal);
}

// Each bad file must give null and exactly one error, which names the file and the member or line
// at fault.
TEST_F(ParticleEmitterTest, BadFilesGiveNullAndAContentError) {
  struct Case {
    const char* label;
    const char* text;  // null: no file at all
    const char* mentions;
  };
  const Case cases[] = {
      {"missing file", nullptr, "file not found"},
      {"malformed", "{\"format\": \"nursery-particles\",\n \"version\": 1,\n \"rate\": }",
       "line 3"},
      {"not an object", "[1, 2]", "object"},
      {"empty", "", "line 1"},
      {"no format", R"({"version": 1})", "'format'"},
      {"other format", R"({"format": "plist", "version": 1})", "'format'"},
      {"no version", R"({"format": "nursery-particles"})", "'version'"},
      {"future version", R"({"format": "nursery-particles", "version": 2})", "'version'"},
      {"duplicate member", R"({"format": "nursery-particles", "version": 1, "rate": 1, "rate": 2})",
       "duplicate"},
      {"rate as string", R"({"format": "nursery-particles", "version": 1, "rate": "20"})",
       "'rate'"},
      {"maxParticles real", R"({"format": "nursery-particles", "version": 1, "maxParticles": 2.5})",
       "'maxParticles'"},
      {"maxParticles zero", R"({"format": "nursery-particles", "version": 1, "maxParticles": 0})",
       "'maxParticles'"},
      {"maxParticles huge",
       R"({"format": "nursery-particles", "version": 1, "maxParticles": 99999999999})",
       "'maxParticles'"},
      {"negative life", R"({"format": "nursery-particles", "version": 1, "life": -1})", "'life'"},
      {"duration -2", R"({"format": "nursery-particles", "version": 1, "duration": -2})",
       "'duration'"},
      {"speed too large", R"({"format": "nursery-particles", "version": 1, "speed": 1e300})",
       "'speed'"},
      {"picture number", R"({"format": "nursery-particles", "version": 1, "picture": 3})",
       "'picture'"},
      {"gravity one item", R"({"format": "nursery-particles", "version": 1, "gravity": [1]})",
       "'gravity'"},
      {"colour of three",
       R"({"format": "nursery-particles", "version": 1, "startColor": [1, 2, 3]})", "'startColor'"},
      {"colour above 255",
       R"({"format": "nursery-particles", "version": 1, "endColor": [1, 2, 3, 256]})",
       "'endColor'"},
      {"colour item text",
       R"({"format": "nursery-particles", "version": 1, "endColor": [1, "2", 3, 4]})",
       "'endColor'"},
      {"radius mode", R"({"format": "nursery-particles", "version": 1, "emitterMode": "radius"})",
       "'emitterMode'"},
      {"other blend", R"({"format": "nursery-particles", "version": 1, "blend": "multiply"})",
       "'blend'"},
      {"misspelt member",
       R"({"format": "nursery-particles", "version": 1, "startColour": [1, 2, 3, 4]})",
       "'startColour'"},
  };
  start();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A name of its own for each case, so that no result for an earlier file can answer for this
    // one, and the name can be looked for in the message.
    const std::string name = "particles/bad" + std::to_string(index++) + ".plist";
    if (c.text) write(name, c.text);
    contentErrors_.clear();
    EXPECT_EQ(stage::ParticleEmitter::create(name), nullptr);
    // Asserted, because the two checks below read the first message.
    ASSERT_EQ(contentErrors_.size(), 1u);
    EXPECT_NE(contentErrors_[0].find(name), std::string::npos) << contentErrors_[0];
    EXPECT_NE(contentErrors_[0].find(c.mentions), std::string::npos) << contentErrors_[0];
  }
}

// A refused file must not be remembered: the second create with the same name has to read the new
// text. A good file, by contrast, is parsed once and shared.
TEST_F(ParticleEmitterTest, AFixedFileIsReadAgain) {
  start();
  write("fix.plist", R"({"format": "nursery-particles", "version": 1, "rate": true})");
  EXPECT_EQ(stage::ParticleEmitter::create("fix.plist"), nullptr);
  write("fix.plist", document(R"("rate": 3)"));
  auto emitter = stage::ParticleEmitter::create("fix.plist");
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->definition().rate, 3.0f);
  // The one error comes from the first attempt; the second adds none.
  EXPECT_EQ(contentErrors_.size(), 1u);
}

// Unlike a bad particle file, a picture that cannot be found does not stop the emitter from being
// made. It reports one error, keeps the name it was given, has no texture and still emits.
TEST_F(ParticleEmitterTest, AMissingPictureIsReportedAndDotsAreDrawn) {
  start();
  stage::ParticleEmitter* emitter = onStage("p.plist", R"("picture": "nowhere.png")");
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->texture(), nullptr);
  EXPECT_EQ(emitter->picture(), "nowhere.png");
  ASSERT_EQ(contentErrors_.size(), 1u);
  EXPECT_NE(contentErrors_[0].find("nowhere.png"), std::string::npos);
  stage_->step(4);
  EXPECT_GT(emitter->particleCount(), 0u);
}

TEST_F(ParticleEmitterTest, EmissionCarriesFractionsAndRespectsCapAndDuration) {
  struct Case {
    const char* label;
    const char* members;
    std::vector<size_t> countAfterEachFrame;  // frames of 0.25 s
    bool activeAtEnd;
  };
  // Births per frame are rate * 0.25, and the fraction left over is carried on. At 10 a second
  // that is 2.5: two are born and 0.5 is kept, then three, which gives 2, 5, 7, 10. At 1 a second
  // the carry reaches a whole particle on the fourth frame. With a rate of 100 each frame asks for
  // 25, but the cap holds the count at 7.
  const Case cases[] = {
      {"2.5 per frame", R"("rate": 10, "life": 100)", {2, 5, 7, 10, 12, 15}, true},
      {"one every fourth frame", R"("rate": 1, "life": 100)", {0, 0, 0, 1, 1, 1, 1, 2}, true},
      {"none at rate 0", R"("rate": 0, "life": 100)", {0, 0, 0}, true},
      {"capped", R"("rate": 100, "maxParticles": 7, "life": 100)", {7, 7, 7}, true},
      // 0.6 s at 10/s: 2.5 + 2.5 + the 0.1 s left in the third frame.
      {"limited duration", R"("rate": 10, "duration": 0.6, "life": 100)", {2, 5, 6, 6, 6}, false},
      {"zero duration", R"("rate": 10, "duration": 0, "life": 100)", {0, 0}, false},
      // Lives of 0.5 s: each frame's births die two frames later.
      {"steady state", R"("rate": 8, "life": 0.5)", {2, 4, 4, 4}, true},
  };
  start();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    stage::ParticleEmitter* emitter = onStage("e" + std::to_string(index++) + ".plist", c.members);
    ASSERT_NE(emitter, nullptr);
    // Taken before the first birth, so the check below fails if the storage is allocated or moved
    // while particles are born.
    const stage::Particle* storage = emitter->particles().data();
    std::vector<size_t> counts;
    for (size_t i = 0; i < c.countAfterEachFrame.size(); ++i) {
      stage_->step();
      counts.push_back(emitter->particleCount());
    }
    EXPECT_EQ(counts, c.countAfterEachFrame);
    EXPECT_EQ(emitter->isActive(), c.activeAtEnd);
    EXPECT_EQ(emitter->particles().data(), storage) << "storage is preallocated";
    // Done last, since the scene was what kept the emitter alive and the pointer must not be used
    // afterwards.
    emitter->removeFromParent();
  }
  EXPECT_TRUE(contentErrors_.empty());
}

// A stop ends births but lets living particles run out their lives; a reset clears them at once
// and starts over.
TEST_F(ParticleEmitterTest, StopDrainsAndResetRestarts) {
  start();
  stage::ParticleEmitter* emitter = onStage("s.plist", kVaried);
  ASSERT_NE(emitter, nullptr);
  // One second at 30 a second gives 30 particles, below the cap of 40, and the shortest life of
  // 1.5 s has not yet passed.
  stage_->step(4);
  ASSERT_GT(emitter->particleCount(), 0u);

  emitter->stopSystem();
  EXPECT_FALSE(emitter->isActive());
  size_t previous = emitter->particleCount();
  // Ten frames of 0.25 s make 2.5 s, the longest life in the file: 2 plus a variance of 0.5.
  for (int frame = 0; frame < 10; ++frame) {  // lives are at most 2.5 s
    stage_->step();
    EXPECT_LE(emitter->particleCount(), previous) << "nothing new after a stop";
    previous = emitter->particleCount();
  }
  EXPECT_EQ(emitter->particleCount(), 0u);
  EXPECT_FALSE(emitter->isActive());
  EXPECT_EQ(emitter->parent(), stage_->scene()) << "auto-remove is off by default";

  // Frames spent empty and stopped must leave no trace in what the emitter does after the reset.
  stage_->step(3);
  emitter->resetSystem();
  EXPECT_TRUE(emitter->isActive());
  EXPECT_EQ(emitter->particleCount(), 0u);

  // A reset emitter repeats what a fresh one does.
  auto fresh = stage::ParticleEmitter::create("s.plist");
  ASSERT_NE(fresh, nullptr);
  stage_->scene()->addChild(fresh);
  // Both emitters now take the same three frames from an empty state. They match only if the reset
  // also put back the random sequence and the carried fraction.
  stage_->step(3);
  ASSERT_GT(emitter->particleCount(), 0u);
  expectSameParticles(*emitter, *fresh);
  EXPECT_TRUE(contentErrors_.empty());
}

// The random sequence is seeded from the file name, so two emitters of one file agree particle by
// particle, while the same text under another name gives different ones.
TEST_F(ParticleEmitterTest, SameFileSameStepsSameParticles) {
  start();
  write("a.plist", document(kVaried));
  write("b.plist", document(kVaried));
  auto first = stage::ParticleEmitter::create("a.plist");
  auto second = stage::ParticleEmitter::create("a.plist");
  auto otherName = stage::ParticleEmitter::create("b.plist");
  ASSERT_TRUE(first && second && otherName);
  stage_->scene()->addChild(first);
  stage_->scene()->addChild(second);
  stage_->scene()->addChild(otherName);
  second->setPosition(300, 200);  // own space: where the emitter stands does not matter
  // Three seconds is longer than any life in the file, so particles have died and been replaced by
  // now, and the comparison covers that too.
  stage_->step(12);

  ASSERT_GT(first->particleCount(), 20u);
  expectSameParticles(*first, *second);

  // The variances are in play, so the comparison above means something.
  const stage::Particle& p0 = first->particles()[0];
  const stage::Particle& p1 = first->particles()[1];
  EXPECT_NE(p0.position, p1.position);
  EXPECT_NE(p0.size, p1.size);
  EXPECT_NE(p0.rotation, p1.rotation);
  // Another file name seeds another sequence.
  EXPECT_NE(otherName->particles()[0].position, p0.position);
}

// lrand48 has one state for the whole process, so a single draw by an emitter would shift the
// numbers the game gets next. The expected numbers are drawn first, then the same seed is set
// again and the emitter runs before the second draw.
TEST_F(ParticleEmitterTest, TheGameRandomStreamIsUntouched) {
  start();
  srand48(20240611);
  std::vector<long> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(lrand48());

  srand48(20240611);
  // Created after the seed is set, so that reading the file and making the emitter are covered as
  // well as stepping and resetting.
  stage::ParticleEmitter* emitter = onStage("r.plist", kVaried);
  ASSERT_NE(emitter, nullptr);
  stage_->step(20);
  emitter->resetSystem();
  stage_->step(5);
  ASSERT_GT(emitter->particleCount(), 0u);
  std::vector<long> after;
  for (int i = 0; i < 8; ++i) after.push_back(lrand48());
  EXPECT_EQ(after, expected);
}

// Emitters move on only while they are part of the running scene. Having a parent is not enough if
// that parent is itself off the stage.
TEST_F(ParticleEmitterTest, NothingHappensOffStage) {
  start();
  write("off.plist", document(R"("rate": 10, "life": 0.5)"));
  auto detached = stage::ParticleEmitter::create("off.plist");
  ASSERT_NE(detached, nullptr);
  auto offStageParent = stage::Node::create();
  auto underDetached = stage::ParticleEmitter::create("off.plist");
  offStageParent->addChild(underDetached);
  stage_->step(8);
  EXPECT_EQ(detached->particleCount(), 0u);
  EXPECT_EQ(underDetached->particleCount(), 0u);

  // Taken off the stage mid-way, the particles freeze until it comes back.
  stage_->scene()->addChild(detached);
  stage_->step();
  // 10 a second for 0.25 s is 2.5: two are born and a half is carried.
  ASSERT_EQ(detached->particleCount(), 2u);
  // Copied by value, so that later changes to the particle cannot alter what it is compared with.
  const stage::Vec2 where = detached->particles()[0].position;
  const float age = detached->particles()[0].age;
  // The test's own shared pointer keeps the emitter alive while it is off the stage.
  detached->removeFromParent();
  stage_->step(8);
  EXPECT_EQ(detached->particleCount(), 2u);
  EXPECT_EQ(detached->particles()[0].age, age);
  EXPECT_EQ(detached->particles()[0].position, where);
  stage_->scene()->addChild(detached);
  stage_->step();
  // The carried half survives the time away: 0.5 + 2.5 gives three births beside the two living
  // ones. Those two are only 0.25 s into their life of 0.5 s, because the eight frames off the
  // stage did not count.
  EXPECT_EQ(detached->particleCount(), 5u);
}

TEST_F(ParticleEmitterTest, MotionSizeColourAndSpinFollowTheFile) {
  struct Case {
    float angle;
    stage::Vec2 direction;
  };
  // Angles are in degrees, counter-clockwise from the right with y up, so 90 sends a particle
  // upwards.
  const Case cases[] = {
      {0, {1, 0}}, {90, {0, 1}}, {180, {-1, 0}}, {270, {0, -1}}, {45, {0.70710678f, 0.70710678f}}};
  // At 8 births a second, frames of 1/8 s give exactly one birth in the first frame, and the cap
  // of 1 keeps others out while it lives.
  start(0.125);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // One particle, born at the end of the first frame; then 4 frames = half its life.
    stage::ParticleEmitter* emitter =
        onStage("m" + std::to_string(index++) + ".plist",
                R"("rate": 8, "maxParticles": 1, "life": 1, "speed": 16, "gravity": [0, -8],)"
                R"( "angle": )" +
                    std::to_string(c.angle) +
                    R"(, "startSize": 10, "endSize": 20, "startColor": [200, 100, 0, 255],)"
                    R"( "endColor": [0, 100, 200, 0], "startSpin": 0, "endSpin": 90)");
    ASSERT_NE(emitter, nullptr);
    stage_->step();
    ASSERT_EQ(emitter->particleCount(), 1u);
    const stage::Particle& born = emitter->particles()[0];
    // A particle born at the end of a frame has not moved or aged yet, so it shows the exact start
    // values.
    EXPECT_EQ(born.position, stage::Vec2(0, 0));
    EXPECT_EQ(born.size, 10.0f);
    EXPECT_TRUE(born.color == stage::Color4B(200, 100, 0, 255));
    EXPECT_EQ(born.rotation, 0.0f);

    stage_->step(4);
    ASSERT_EQ(emitter->particleCount(), 1u);
    const stage::Particle& p = emitter->particles()[0];
    // Velocity gains gravity, then moves the particle, each frame: 4 frames of 1/8 s.
    const float dt = 0.125f;
    // Repeats the emitter's steps rather than using the closed formula, because the order matters.
    // At angle 0 the vertical speeds are -1, -2, -3 and -4, which adds up to y = -1.25; moving
    // before adding gravity would give -0.75. Horizontally it covers 16 * 0.5 = 8.
    stage::Vec2 velocity = c.direction * 16.0f;
    stage::Vec2 position;
    for (int i = 0; i < 4; ++i) {
      velocity += stage::Vec2(0, -8) * dt;
      position += velocity * dt;
    }
    EXPECT_NEAR(p.position.x, position.x, 1e-4);
    EXPECT_NEAR(p.position.y, position.y, 1e-4);
    // Half way through life every value is midway between start and end: size 15, spin 45 and
    // colour channels 100. Alpha falls from 255 to 0, and its midpoint of 127.5 is rounded up to
    // 128.
    EXPECT_FLOAT_EQ(p.size, 15.0f);
    EXPECT_TRUE(p.color == stage::Color4B(100, 100, 100, 128));
    EXPECT_FLOAT_EQ(p.rotation, 45.0f);
    emitter->removeFromParent();
  }
}

// Removal needs both conditions: emission over and no particle left alive. The two emitters differ
// only in the flag, so `kept` shows that finishing alone does not take an emitter off the stage.
TEST_F(ParticleEmitterTest, AutoRemoveOnceFinished) {
  start();
  write("burst.plist", document(R"("rate": 8, "duration": 0.25, "life": 0.5)"));
  auto kept = stage::ParticleEmitter::create("burst.plist");
  auto removed = stage::ParticleEmitter::create("burst.plist");
  ASSERT_TRUE(kept && removed);
  // Set before the emitter goes on stage, so it already holds in the frame where emission ends.
  removed->setAutoRemoveOnFinish(true);
  stage_->scene()->addChild(kept);
  stage_->scene()->addChild(removed);

  stage_->step();  // 2 born, emission over
  EXPECT_FALSE(removed->isActive());
  EXPECT_EQ(removed->particleCount(), 2u);
  EXPECT_EQ(removed->parent(), stage_->scene()) << "still has living particles";
  // Lives of 0.5 s are two frames, so both particles are gone now.
  stage_->step(2);
  EXPECT_EQ(removed->particleCount(), 0u);
  // The emitter can still be examined after the scene let it go, because the test holds a shared
  // pointer to it.
  EXPECT_EQ(removed->parent(), nullptr);
  EXPECT_FALSE(removed->isRunning());
  EXPECT_EQ(kept->parent(), stage_->scene());
  EXPECT_EQ(kept->particleCount(), 0u);
}

}  // namespace
