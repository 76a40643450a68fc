/*
 * Runs the sound side of the content build end to end: a short JSON list goes into a temporary
 * content directory, build() turns it into a temporary asset directory, and the MP3s that come out
 * are measured or compared byte for byte. Tests that need real rendering get it from toolsOnPath()
 * and skip when its note is not empty; the rest pass in silence or a hand-made renderer. The
 * helpers report trouble as non-fatal failures and return what they have, so a bad file fails the
 * calling test without ending it. One test at the end drives the tool runner directly.
 */
#include "sound_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "loudness.h"
#include "mp3.h"
#include "pack_builder.h"
#include "pack_checker.h"
#include "sound_levels.h"
#include "sound_samples.h"
#include "support/test_support.h"
#include "tool_runner.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// A file that cannot be opened gives an empty vector, not an error, because its stream buffer is
// at the end from the start.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands over the style together with the renderer: a later build into the same assets goes by the
// style to tell whether the sounds there were made another way.
content::BuildResult build(const TempDir& content, const TempDir& assets,
                           const content::SoundRendering& sounds) {
  content::BuildOptions options;
  options.contentDir = content.path();
  options.assetDir = assets.path();
  options.renderSound = sounds.render;
  options.soundStyle = sounds.style;
  return content::buildContentPack(options);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Rendering with the tools on this machine's PATH; tests using it skip when one is missing.
content::SoundRendering toolsOnPath() {
  // The null second argument leaves silence unforced; a "1" in its place forces it, whatever tools
  // there are.
  return content::chooseSoundRendering(std::getenv("PATH"), nullptr);
}

// A file that does not parse fails the test but still returns `info`, so the caller's comparisons
// run on whatever was filled in.
content::Mp3Info mp3Info(const std::string& path) {
  content::Mp3Info info;
  std::string error;
  EXPECT_TRUE(content::readMp3Frames(readBytes(path), info, error)) << path << ": " << error;
  return info;
}

// The loudness of an MP3 file, as the content check measures it.
content::Loudness levelOf(const std::string& mp3) {
  // `error` is set by the decoder alone, so a failure message with nothing after the colon means
  // the file could not be read.
  std::string bytes, error;
  content::SoundSamples samples;
  EXPECT_TRUE(content::readWhole(mp3, bytes) && content::decodeMp3Samples(bytes, samples, error))
      << mp3 << ": " << error;
  return content::measureLoudness(samples.mono.data(), samples.mono.size(), samples.rate);
}

// How far the part of an MP3 file above 8 kHz lies under the whole, in dB, by sox's high pass.
double energyAbove8kHz(const std::string& mp3) {
  const TempDir dir;
  const std::string wav = dir.file("decoded.wav"), log = dir.file("log");
  // A string cannot be built from a null pointer, so PATH has to be set by the time this runs.
  const std::string path = std::getenv("PATH");
  std::string error;
  // Runs sox with `-n` for output, so no sound is written and only the report of `stats` is
  // wanted; it is read back from the log. The effects passed in go before `stats`, which therefore
  // measures the filtered sound.
  auto rmsDb = [&](std::vector<std::string> effects) {
    std::vector<std::string> argv = {content::findExecutable("sox", path.c_str()), wav, "-n"};
    argv.insert(argv.end(), effects.begin(), effects.end());
    argv.push_back("stats");
    EXPECT_TRUE(content::runTool(argv, log, std::chrono::seconds(20), error)) << error;
    std::string said;
    content::readWhole(log, said);
    const size_t at = said.find("RMS lev dB");
    // The label is 10 characters long, so atof starts right behind it, skips the blanks and stops
    // after the first number. A report without the label counts as 0 dB.
    return at == std::string::npos ? 0.0 : std::atof(said.c_str() + at + 10);
  };
  // The decoding has to come before either rmsDb call, as both read the WAV it writes.
  EXPECT_TRUE(content::runTool(
      {content::findExecutable("lame", path.c_str()), "--quiet", "--decode", mp3, wav}, log,
      std::chrono::seconds(20), error))
      << error;
  // A difference of two levels, so how loud the file is overall drops out: -75 dB above 8 kHz in a
  // file of -20 dB gives -55.
  return rmsDb({"sinc", "8000"}) - rmsDb({});
}

TEST(SoundTools, RenderVoiceEffectAndMusicAsAudibleMp3sOfTheirLength) {
  const content::SoundRendering tools = toolsOnPath();
  if (!tools.note.empty()) GTEST_SKIP() << tools.note;
  TempDir content, assets;
  content.writeText("sounds/a.json", R"([
    {"name": "sounds/expression/0.mp3", "kind": "voice", "text": "Marvellous!"},
    {"name": "sounds/completion.mp3", "kind": "effect", "effect": "chime", "seconds": 0.5},
    {"name": "sounds/bg.mp3", "kind": "music", "seconds": 5}])");
  const content::BuildResult result = build(content, assets, tools);
  // Fatal, unlike the expectations below, since without a finished build there are no files to
  // measure.
  ASSERT_TRUE(result.ok) << joined(result.errors);

  const content::Mp3Info voice = mp3Info(assets.file("sounds/expression/0.mp3"));
  EXPECT_EQ(voice.sampleRate, 44100);
  EXPECT_GT(voice.seconds, 0.5);  // "Marvellous!" takes about a second to say
  EXPECT_LT(voice.seconds, 2.5);
  // The encoder adds its delay and padding, up to three frames (26 ms each), to the length.
  const content::Mp3Info chime = mp3Info(assets.file("sounds/completion.mp3"));
  EXPECT_GE(chime.seconds, 0.5);
  // Three frames of 26 ms on top of 0.5 s make 0.578 s, just under the limit; on the 5 s of music
  // they make 5.078.
  EXPECT_LT(chime.seconds, 0.58);
  const content::Mp3Info music = mp3Info(assets.file("sounds/bg.mp3"));
  EXPECT_GE(music.seconds, 5.0);
  EXPECT_LT(music.seconds, 5.08);

  // Each at its kind's loudness, the music well under the voice, none near clipping.
  const content::Loudness said = levelOf(assets.file("sounds/expression/0.mp3"));
  const content::Loudness chimed = levelOf(assets.file("sounds/completion.mp3"));
  const content::Loudness played = levelOf(assets.file("sounds/bg.mp3"));
  // An empty string means the level is in range. Comparing with "" instead of testing for
  // emptiness makes a failure print the problem itself.
  EXPECT_EQ(content::loudnessProblem(content::SoundKind::Voice, said), "");
  EXPECT_EQ(content::loudnessProblem(content::SoundKind::Effect, chimed), "");
  EXPECT_EQ(content::loudnessProblem(content::SoundKind::Music, played), "");
  EXPECT_LT(chimed.integrated, said.integrated);
  // Compares the measured files with one another, on top of the range for their kind: with the
  // voice at -18 the music has to come out at -30 or lower.
  EXPECT_LE(played.integrated, said.integrated - 12);
  for (const content::Loudness& l : {said, chimed, played}) EXPECT_LT(l.truePeak, -1.0);
  const content::CheckResult check = content::checkContentPack(assets.path());
  EXPECT_TRUE(check.ok()) << joined(check.problems);
}

// The loudest and the mean absolute sample of each tenth of a second of an MP3 file.
std::vector<double> loudnessOfTenths(const std::string& mp3) {
  const TempDir dir;
  const std::string wav = dir.file("decoded.wav");
  std::string error;
  const std::vector<std::string> argv = {content::findExecutable("lame", std::getenv("PATH")),
                                         "--quiet", "--decode", mp3, wav};
  if (!content::runTool(argv, dir.file("log"), std::chrono::seconds(20), error)) {
    // ASSERT macros return without a value and cannot be used in a function that returns one, so
    // the failure is recorded here and an empty list goes back.
    ADD_FAILURE() << error;
    return {};
  }
  const std::vector<uint8_t> bytes = readBytes(wav);
  std::vector<double> tenths;
  // A tenth of a second at 44100 samples a second, for one channel.
  const size_t perTenth = 4410;
  // Starts behind the 44 bytes of a plain WAV header and takes two bytes a sample; the `i + 1`
  // test leaves out an odd byte at the end.
  for (size_t i = 44, k = 0; i + 1 < bytes.size(); i += 2, ++k) {
    if (k % perTenth == 0) tenths.push_back(0);
    // The low byte comes first. The cast brings back the sign: bytes 00 80 make 32768, which turns
    // into -32768, and as an int its absolute value still fits.
    const int sample = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
    // Adds the sample's share of the mean, as a fraction of full scale: 4410 samples of 16384 add
    // up to 0.5. A last tenth that is cut short is still divided by 4410 and so reads low.
    tenths.back() += std::abs(sample) / 32768.0 / perTenth;
  }
  return tenths;
}

TEST(SoundTools, EveryRecipeAndVoiceIsAudibleAndCryingAndLaughingComeInBursts) {
  const content::SoundRendering tools = toolsOnPath();
  if (!tools.note.empty()) GTEST_SKIP() << tools.note;
  TempDir content, assets;
  // The list is put together as JSON text. Entries made in the loops end in a comma, so the plain
  // one, which closes the bracket, has to come last. Recipe and voice names double as file names,
  // which is how cry.mp3 or mother.mp3 can be looked up below.
  std::string list = "[";
  for (const std::string& recipe : content::effectRecipes()) {
    list += R"({"name": ")" + recipe + R"(.mp3", "kind": "effect", "effect": ")" + recipe +
            R"(", "seconds": 2.4}, )";
  }
  for (const std::string& voice : content::voiceNames()) {
    list += R"({"name": ")" + voice + R"(.mp3", "kind": "voice", "voice": ")" + voice +
            R"(", "text": "Well done!"}, )";
  }
  list += R"({"name": "plain.mp3", "kind": "voice", "text": "Well done!"}])";
  content.writeText("sounds/a.json", list);
  const content::BuildResult result = build(content, assets, tools);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // Effects play over the music and under the voices; every voice is at one level.
  for (const std::string& recipe : content::effectRecipes()) {
    const content::Loudness l = levelOf(assets.file(recipe + ".mp3"));
    EXPECT_EQ(content::loudnessProblem(content::SoundKind::Effect, l), "") << recipe;
  }
  for (const std::string& voice : content::voiceNames()) {
    const content::Loudness l = levelOf(assets.file(voice + ".mp3"));
    EXPECT_EQ(content::loudnessProblem(content::SoundKind::Voice, l), "") << voice;
  }
  // The cry plays for every baby: softer than the other effects, and like the baby's voice and
  // laugh, next to nothing above 8 kHz (where a high voice turns shrill); the mother's voice is
  // left its brightness.
  EXPECT_LT(levelOf(assets.file("cry.mp3")).integrated, levelOf(assets.file("pop.mp3")).integrated);
  for (const char* soft : {"baby.mp3", "cry.mp3", "laugh.mp3"}) {
    EXPECT_LT(energyAbove8kHz(assets.file(soft)), -50) << soft;
  }
  // The same limit from the other side, which shows that the measurement can tell a bright voice
  // from a soft one.
  EXPECT_GT(energyAbove8kHz(assets.file("mother.mp3")), -50);
  // The mother is who speaks when a line does not say.
  EXPECT_EQ(readBytes(assets.file("plain.mp3")), readBytes(assets.file("mother.mp3")));
  // The two lines have the same text, so equal bytes would mean that the "voice" member is
  // ignored. The equality above also needs rendering to be repeatable.
  EXPECT_NE(readBytes(assets.file("baby.mp3")), readBytes(assets.file("mother.mp3")));
  // Sobs and giggles have quiet breaths between them; a rub or a tone does not stop.
  auto quietTenths = [](const std::vector<double>& tenths) {
    double loudest = 0;
    for (double t : tenths) loudest = std::max(loudest, t);
    // With the loudest tenth at 0.2, those under 0.04 count as quiet.
    return std::count_if(tenths.begin(), tenths.end(), [&](double t) { return t < loudest / 5; });
  };
  EXPECT_GE(quietTenths(loudnessOfTenths(assets.file("cry.mp3"))), 2);
  EXPECT_GE(quietTenths(loudnessOfTenths(assets.file("laugh.mp3"))), 2);
  const std::vector<double> tone = loudnessOfTenths(assets.file("tone.mp3"));
  // Leaves out the first tenth and the last six, where the tone starts and ends and may be quiet.
  // Of the 24 or so tenths in 2.4 s, about 17 remain; the list must hold at least seven for the
  // range to be valid.
  EXPECT_EQ(quietTenths(std::vector<double>(tone.begin() + 1, tone.end() - 6)), 0);
}

TEST(SoundTools, TextIsSpokenAsItIsNeverRunOrReadAsOptions) {
  const content::SoundRendering tools = toolsOnPath();
  if (!tools.note.empty()) GTEST_SKIP() << tools.note;
  TempDir content, assets, trap;
  // Were the text given to a shell, or read by the speech tool as options, these would appear.
  const std::string shelly = "Let's play; $(touch " + trap.file("a") + ") `touch " +
                             trap.file("b") + "` > " + trap.file("c") + " | id";
  const std::string optiony = "-w " + trap.file("d") + " hello";
  // Pastes the text into the JSON unescaped, so it must hold no double quotes or backslashes.
  auto voice = [](const char* name, const std::string& text) {
    return std::string(R"({"kind": "voice", "name": ")") + name + R"(", "text": ")" + text + "\"}";
  };
  content.writeText("sounds/a.json", "[" + voice("short.mp3", "Let's play") + ", " +
                                         voice("long.mp3", shelly) + ", " +
                                         voice("dash.mp3", optiony) + "]");
  const content::BuildResult result = build(content, assets, tools);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // Every way out leaves a file of its own, so the one that turns up tells how the text got
  // through: `a` by $(...), `b` by backticks, `c` by the redirection, `d` by the option.
  for (const char* side : {"a", "b", "c", "d"}) EXPECT_FALSE(fs::exists(trap.file(side))) << side;
  // Every word is said: far longer than "Let's play" alone.
  EXPECT_GT(mp3Info(assets.file("long.mp3")).seconds,
            mp3Info(assets.file("short.mp3")).seconds + 3.0);
  EXPECT_GT(mp3Info(assets.file("dash.mp3")).seconds, 1.0);
}

TEST(SoundTools, WithoutTheToolsTheBuildSaysSoAndWritesSilence) {
  // An empty directory as the whole search path hides the tools even on a machine that has them.
  const TempDir emptyPath, content, assets;
  const content::SoundRendering silent =
      content::chooseSoundRendering(emptyPath.path().c_str(), nullptr);
  for (const char* part : {"festival", "sox", "lame", "silent"}) {
    EXPECT_NE(silent.note.find(part), std::string::npos) << silent.note;
  }
  content.writeText("sounds/a.json", R"([
    {"name": "pop.mp3", "kind": "effect", "effect": "pop", "seconds": 0.3},
    {"name": "hi.mp3", "kind": "voice", "text": "Hi!"}])");
  const content::BuildResult result = build(content, assets, silent);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // Silent files count as written like rendered ones.
  EXPECT_EQ(result.sounds.written, 2);
  // The silence is as long as the entry asks, here 0.3 s.
  EXPECT_EQ(readBytes(assets.file("pop.mp3")), content::silentMp3(0.3));

  // Forced silence, tools or not.
  const content::SoundRendering forced = content::chooseSoundRendering(std::getenv("PATH"), "1");
  // Here PATH may well hold the tools, and "1" still wins. The note has to name the variable, so
  // that whoever reads it knows why the sounds are silent.
  EXPECT_EQ(forced.style, content::kSilentSoundStyle);
  EXPECT_NE(forced.note.find(content::kSilentSoundsVariable), std::string::npos) << forced.note;
}

TEST(SoundTools, SoundsAreMadeAgainWhenTheyWereMadeAnotherWay) {
  TempDir content, assets;
  content.writeText("sounds/a.json", R"([
    {"name": "a.mp3", "kind": "effect", "effect": "pop"},
    {"name": "b.mp3", "kind": "effect", "effect": "tone"}])");
  // The picture is there to show that a change of sound style leaves pictures alone: the second
  // build must write none.
  content.writeText("pictures/a.json", R"([{"name": "a.png", "size": [4, 4], "label": ""}])");
  content::SoundRendering silent;
  ASSERT_TRUE(build(content, assets, silent).ok);

  content::SoundRendering other;
  other.style = "other";
  other.render = [](const content::SoundEntry&, const std::string& path, std::string& error) {
    // sizeof counts the closing zero as well, so the file has five letters and one more byte, the
    // 6 expected below.
    const char bytes[] = "other";
    return content::writeFileAtomically(path, bytes, sizeof bytes, error);
  };
  content::BuildResult result = build(content, assets, other);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  EXPECT_EQ(result.sounds.written, 2);
  EXPECT_EQ(result.pictures.written, 0);
  EXPECT_EQ(readBytes(assets.file("b.mp3")).size(), 6u);
  // The same style again finds the files up to date.
  result = build(content, assets, other);
  EXPECT_EQ(result.sounds.written, 0);
  // Going back to the first style makes the sounds once more: what counts is how the files there
  // now were made, not whether a style was used before.
  result = build(content, assets, silent);
  EXPECT_EQ(result.sounds.written, 2);
}

// A made pack passes; each broken copy of it is refused, naming the sound and what is wrong.
TEST(SoundTools, TheCheckRefusesASoundOutsideItsKindsLoudness) {
  const content::SoundRendering tools = toolsOnPath();
  if (!tools.note.empty()) GTEST_SKIP() << tools.note;
  TempDir content, assets;
  content.writeText("sounds/a.json", R"([
    {"name": "sounds/hello.mp3", "kind": "voice", "text": "Hello!"},
    {"name": "sounds/pop.mp3", "kind": "effect", "effect": "pop", "seconds": 0.5},
    {"name": "sounds/bg.mp3", "kind": "music", "seconds": 3}])");
  ASSERT_TRUE(build(content, assets, tools).ok);
  // The unbroken pack has to pass first, or a problem found in a copy below could not be put down
  // to what was done to it.
  ASSERT_TRUE(content::checkContentPack(assets.path()).ok());
  const std::string path = std::getenv("PATH");
  auto tool = [&path](const char* name) { return content::findExecutable(name, path.c_str()); };
  // A square wave at full scale, encoded as `name` in `pack`.
  auto square = [&tool](const TempDir& pack, const char* name) {
    // A failed ASSERT in here leaves the lambda only; the test goes on and checks the pack as it
    // is.
    std::string error;
    const std::string wav = pack.file("square.wav"), log = pack.file("log");
    ASSERT_TRUE(content::runTool({tool("sox"), "-R", "-n", "-r", "44100", "-c", "1", "-b", "16",
                                  wav, "synth", "0.5", "square", "440"},
                                 log, std::chrono::seconds(20), error))
        << error;
    ASSERT_TRUE(
        content::runTool({tool("lame"), "--quiet", "-b", "64", "-m", "m", wav, pack.file(name)},
                         log, std::chrono::seconds(20), error))
        << error;
    // Takes away the working files, so the pack differs from a good one by the encoded sound
    // alone.
    fs::remove(wav);
    fs::remove(log);
  };

  // One way to break a pack: `what` labels failures, while `sound` and `problem` are pieces of
  // text that the check's report must contain.
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> breakIt;
    const char* sound;
    const char* problem;
  };
  const Case cases[] = {
      {"the music as loud as the voice",
       [](const TempDir& pack) {
         // Both files are sound MP3s made by the build, so only the loudness for the kind can be
         // wrong.
         fs::copy_file(pack.file("sounds/hello.mp3"), pack.file("sounds/bg.mp3"),
                       fs::copy_options::overwrite_existing);
       },
       "sounds/bg.mp3", "louder than the music may be"},
      {"a voice line as quiet as the music",
       [](const TempDir& pack) {
         fs::copy_file(pack.file("sounds/bg.mp3"), pack.file("sounds/hello.mp3"),
                       fs::copy_options::overwrite_existing);
       },
       "sounds/hello.mp3", "quieter than a voice line may be"},
      {"an effect at full scale", [&](const TempDir& pack) { square(pack, "sounds/pop.mp3"); },
       "sounds/pop.mp3", "true peak"},
      {"a sound of no list at full scale",
       [&](const TempDir& pack) { square(pack, "sounds/extra.mp3"); }, "sounds/extra.mp3",
       "a sound of no list"},
      {"a sound index that does not read",
       [](const TempDir& pack) { pack.writeText("sounds.index", "loud sounds/pop.mp3\n"); },
       "sounds.index", "not a kind and a name"},
  };
  for (const Case& c : cases) {
    const TempDir pack;
    // A fresh copy for each case keeps one case's damage out of the next.
    fs::copy(assets.path(), pack.path(), fs::copy_options::recursive);
    c.breakIt(pack);
    const content::CheckResult check = content::checkContentPack(pack.path());
    const std::string problems = joined(check.problems);
    // Exactly one problem: the check must catch the broken sound and not complain about the
    // untouched ones.
    EXPECT_EQ(check.problems.size(), 1u) << c.what << ":\n" << problems;
    EXPECT_NE(problems.find(c.sound), std::string::npos) << c.what << ":\n" << problems;
    EXPECT_NE(problems.find(c.problem), std::string::npos) << c.what << ":\n" << problems;
  }
}

TEST(ToolRunner, KillsAProgramThatRunsTooLong) {
  const std::string sleep = content::findExecutable("sleep", std::getenv("PATH"));
  if (sleep.empty()) GTEST_SKIP() << "no sleep on PATH";
  const TempDir dir;
  std::string error;
  // The steady clock does not jump when the system time is set.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(
      content::runTool({sleep, "30"}, dir.file("log"), std::chrono::milliseconds(200), error));
  // Five seconds leave room for a slow machine after the 200 ms limit, yet are far below the 30
  // that waiting for the program would take.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_NE(error.find("timed out"), std::string::npos) << error;
}

}  // namespace
