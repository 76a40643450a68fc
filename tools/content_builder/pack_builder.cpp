#include "pack_builder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "art_library.h"
#include "file_bytes.h"
#include "sound_levels.h"
#include "stage/file_search.h"
#include "stage/image.h"
#include "stage/picture_index.h"
#include "stage/scene_preloader.h"

namespace content {
namespace {

namespace fs = std::filesystem;

bool isHidden(const fs::path& p) {
  const std::string name = p.filename().string();
  return !name.empty() && name[0] == '.';
}

// Regular files under `dir`, relative to it with '/' separators, sorted; hidden files and
// folders (editor and system litter) are skipped. A missing folder has no files.
std::vector<std::string> listFiles(const fs::path& dir, std::vector<std::string>& errors) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  fs::recursive_directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (isHidden(it->path())) {
      // Skipping the entry alone would still descend into a hidden folder; this must be called
      // before the iterator is advanced.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec)) out.push_back(it->path().lexically_relative(dir).generic_string());
  }
  if (ec) errors.push_back(dir.string() + ": cannot list: " + ec.message());
  // Directory order is unspecified; sorting keeps the plan, its messages and the manifest the same
  // from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// The comparison is case-sensitive: "a.PNG" does not have the extension ".png".
bool hasExtension(const std::string& name, const char* extension) {
  return fs::path(name).extension() == extension;
}

bool copyAtomically(const fs::path& from, const fs::path& to, std::string& error) {
  std::string bytes;
  if (!readWhole(from, bytes)) {
    error = "cannot read " + from.string();
    return false;
  }
  return writeFileAtomically(to, bytes.data(), bytes.size(), error);
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char may hold for
  // non-ASCII bytes, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One output of the build and where it comes from.
struct Job {
  enum Kind { Picture, Sound, Copy } kind = Copy;
  std::string output;  // name under the asset root
  std::string origin;  // for messages
  fs::path source;     // the list that defines it, or the file that is copied
  size_t index = 0;    // into the pictures or sounds
  // Points at one of the counters in the BuildResult, so workers may change it only while they
  // hold the result's mutex.
  StepCount* count = nullptr;
  const Drawing* drawing = nullptr;  // a picture's drawing, also a source of it
  bool replaced = false;             // a copy that took a drawn picture's place
};

// Both maps hold indexes into jobs_, not pointers, because the vector moves its elements as it
// grows. Jobs are never erased, and a replacement takes over its predecessor's slot, so the
// indexes stay valid.
class Planner {
 public:
  explicit Planner(BuildResult& result) : result_(result) {}

  void add(Job job) {
    // The index stored is the one the job gets if it is appended below; for a name already
    // present, emplace changes nothing and yields the earlier entry.
    auto [it, fresh] = byName_.emplace(job.output, jobs_.size());
    if (!fresh && jobs_[it->second].kind == Job::Picture && !jobs_[it->second].replaced &&
        job.kind == Job::Copy && job.origin.compare(0, 6, "files/") == 0) {
      // An artist's PNG under files/ takes the place of the picture a list draws.
      Job& drawn = jobs_[it->second];
      // The output moves from one count to the other: ten drawn pictures and two files, one of
      // them a replacement, end as nine pictures and two files. The old job's drawing goes too, so
      // only the PNG's own time matters for freshness.
      --drawn.count->total;
      ++job.count->total;
      job.replaced = true;
      drawn = std::move(job);
      return;
    }
    if (!fresh) {
      const Job& first = jobs_[it->second];
      if (first.kind == Job::Picture && job.kind == Job::Picture) {
        fail("picture '" + job.output + "' is defined twice: " + first.origin + " and " +
             job.origin);
      } else {
        fail("'" + job.output + "' would be written twice: by " + first.origin + " and by " +
             job.origin);
      }
      return;
    }
    // The pack also goes to filesystems that ignore case, where one would overwrite the other.
    auto [folded, unique] = byFoldedName_.emplace(lower(job.output), jobs_.size());
    // An exact repeat has already returned above, so a clash here means the spellings differ, as
    // with "Spa/a.png" and "spa/a.png". The job is still appended, which keeps its byName_ index
    // right.
    if (!unique) {
      const Job& other = jobs_[folded->second];
      fail("'" + job.output + "' (" + job.origin + ") and '" + other.output + "' (" + other.origin +
           ") differ only in case");
    }
    ++job.count->total;
    jobs_.push_back(std::move(job));
  }

  void fail(std::string message) { result_.errors.push_back(std::move(message)); }

  std::vector<Job>& jobs() { return jobs_; }
  bool produces(const std::string& name) const { return byName_.count(name) != 0; }

 private:
  BuildResult& result_;
  std::vector<Job> jobs_;
  std::map<std::string, size_t> byName_;
  std::map<std::string, size_t> byFoldedName_;
};

bool isPicture(const Job& job) {
  return job.kind == Job::Picture || (job.kind == Job::Copy && hasExtension(job.output, ".png"));
}

// The picture index of the pictures the jobs left in `assetDir`, `shared` naming those stored as
// another's file: a drawn picture's size is its list's; a copied PNG's is read from its header
// (one that does not read is left out, for the game to report when it loads it).
std::string pictureIndex(const fs::path& assetDir, const std::vector<Job>& jobs,
                         const std::vector<PictureEntry>& pictures,
                         const std::unordered_map<std::string, std::string>& shared) {
  std::unordered_map<std::string, stage::PictureIndex::Size> sizes;
  for (const Job& job : jobs) {
    if (!isPicture(job) || shared.count(job.output)) continue;
    if (job.kind == Job::Picture) {
      sizes[job.output] = {pictures[job.index].art.width, pictures[job.index].art.height};
      continue;
    }
    int width = 0, height = 0;
    std::string error;
    if (stage::readPngLayout((assetDir / job.output).string(), width, height, error)) {
      sizes[job.output] = {width, height};
    }
  }
  std::unordered_map<std::string, std::string> listed;
  for (const auto& [name, file] : shared) {
    if (sizes.count(file)) listed.emplace(name, file);
  }
  return stage::PictureIndex::write(sizes, listed);
}

// Pictures the pack stores once: every picture output with a file of its own in `assetDir`, in
// name order, whose bytes are those of one before it loses its file and shares that one's
// (`shared`, which may already hold names kept sharing from the last build). Returns false with
// `error` when a file cannot be read or removed.
bool storeEachPictureOnce(const fs::path& assetDir, const std::vector<Job>& jobs,
                          std::unordered_map<std::string, std::string>& shared,
                          std::string& error) {
  std::vector<std::string> names;
  for (const Job& job : jobs) {
    if (isPicture(job) && !shared.count(job.output)) names.push_back(job.output);
  }
  std::sort(names.begin(), names.end());
  std::unordered_map<std::string, std::string> firstWithBytes;  // bytes → stored file
  std::unordered_map<std::string, std::string> sharedNow;       // this pass's new sharers
  for (const std::string& name : names) {
    std::string bytes;
    if (!readWhole(assetDir / name, bytes)) continue;  // its job failed, and says so
    auto [first, fresh] = firstWithBytes.emplace(std::move(bytes), name);
    if (fresh) continue;
    std::error_code ec;
    fs::remove(assetDir / name, ec);
    if (ec) {
      error = "cannot remove " + (assetDir / name).string() + ": " + ec.message();
      return false;
    }
    sharedNow.emplace(name, first->second);
  }
  // A name kept sharing a file that now shares another's follows it there.
  for (auto& [name, file] : shared) {
    auto moved = sharedNow.find(file);
    if (moved != sharedNow.end()) file = moved->second;
  }
  shared.insert(sharedNow.begin(), sharedNow.end());
  return true;
}

// The scene index of the scene files the jobs left in the pack, in path order.
std::string sceneIndex(const std::vector<Job>& jobs) {
  std::vector<std::string> files;
  for (const Job& job : jobs) {
    // Tests the output name, not the job's origin, so a scene that comes from files/scenes/ is
    // indexed too.
    if (job.output.rfind("scenes/", 0) == 0 && hasExtension(job.output, ".csb")) {
      files.push_back(job.output);
    }
  }
  std::sort(files.begin(), files.end());
  return stage::ScenePreloader::writeIndex(files);
}

// True when `out` is a file at least as new as its source and `notBefore`; a copy must also
// have its source's size, which catches a source restored with an old time.
bool upToDate(const Job& job, const fs::path& out, fs::file_time_type sourceTime,
              fs::file_time_type notBefore) {
  std::error_code ec;
  const auto outTime = fs::last_write_time(out, ec);
  // A missing output sets ec and counts as stale. Equal times count as fresh.
  if (ec || outTime < sourceTime || outTime < notBefore || !fs::is_regular_file(out, ec)) {
    return false;
  }
  if (job.kind != Job::Copy) return true;
  const auto outSize = fs::file_size(out, ec);
  if (ec) return false;
  const auto sourceSize = fs::file_size(job.source, ec);
  return !ec && outSize == sourceSize;
}

// A missing manifest, as on a first build, gives an empty set, and so nothing to remove.
std::set<std::string> readManifest(const fs::path& path) {
  std::set<std::string> names;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.insert(line);
  }
  return names;
}

// Removes an output an earlier build wrote, then the folders it leaves empty.
bool removeStale(const fs::path& root, const std::string& name) {
  // Only names this builder could have written: relative, inside the root.
  if (!stage::FileSearch::isSafeName(name)) return false;
  std::error_code ec;
  const fs::path path = root / name;
  // symlink_status does not follow links, so a link or folder now standing under the old name is
  // left alone.
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) || !fs::remove(path, ec)) return false;
  // Climbs the relative name, so the asset root itself is never a candidate: for "spa/Zoom1/a.png"
  // it tries "spa/Zoom1", then "spa", then stops. The first folder that is not empty ends the
  // climb.
  for (fs::path folder = fs::path(name).parent_path(); !folder.empty();
       folder = folder.parent_path()) {
    if (!fs::is_empty(root / folder, ec) || ec || !fs::remove(root / folder, ec)) break;
  }
  return true;
}

}  // namespace

BuildResult buildContentPack(const BuildOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  BuildResult result;
  const fs::path contentDir = options.contentDir;
  const fs::path assetDir = options.assetDir;
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) {
    result.errors.push_back(options.contentDir + ": no such content folder");
    return result;
  }

  // Read every source and plan every output before writing anything.
  Planner plan(result);
  std::vector<PictureEntry> pictures;
  std::vector<SoundEntry> sounds;
  ArtLibrary art;
  art.load(contentDir, result.errors);
  for (const std::string& list : listFiles(contentDir / "pictures", result.errors)) {
    const std::string listName = "pictures/" + list;
    if (!hasExtension(list, ".json")) {
      plan.fail(listName + ": not a picture list (pictures/ holds only .json lists)");
      continue;
    }
    std::string text;
    if (!readWhole(contentDir / listName, text)) {
      plan.fail(listName + ": cannot read");
      continue;
    }
    const size_t first = pictures.size();
    parsePictureList(text, listName, pictures, result.errors);
    for (size_t i = first; i < pictures.size(); ++i) {
      std::string problem;
      const Drawing* drawing = art.choose(pictures[i], problem);
      if (!problem.empty())
        plan.fail(pictures[i].origin + " (\"" + pictures[i].name + "\"): " + problem);
      plan.add({Job::Picture, pictures[i].name, pictures[i].origin, contentDir / listName, i,
                &result.pictures, drawing});
    }
  }
  for (const std::string& list : listFiles(contentDir / "sounds", result.errors)) {
    const std::string listName = "sounds/" + list;
    if (!hasExtension(list, ".json")) {
      plan.fail(listName + ": not a sound list (sounds/ holds only .json lists)");
      continue;
    }
    std::string text;
    if (!readWhole(contentDir / listName, text)) {
      plan.fail(listName + ": cannot read");
      continue;
    }
    const size_t first = sounds.size();
    parseSoundList(text, listName, sounds, result.errors);
    for (size_t i = first; i < sounds.size(); ++i) {
      plan.add(
          {Job::Sound, sounds[i].name, sounds[i].origin, contentDir / listName, i, &result.sounds});
    }
  }
  struct CopiedFolder {
    const char* folder;
    const char* extension;  // nullptr = any file
    const char* outputFolder;
    StepCount* count;
  };
  const CopiedFolder copied[] = {{"scenes", ".csb", "scenes/", &result.scenes},
                                 {"particles", ".plist", "particles/", &result.particles},
                                 {"files", nullptr, "", &result.files}};
  for (const CopiedFolder& folder : copied) {
    for (const std::string& file : listFiles(contentDir / folder.folder, result.errors)) {
      const std::string origin = std::string(folder.folder) + "/" + file;
      if (folder.extension && !hasExtension(file, folder.extension)) {
        plan.fail(origin + ": " + folder.folder + "/ holds only " + folder.extension + " files");
        continue;
      }
      plan.add(
          {Job::Copy, folder.outputFolder + file, origin, contentDir / origin, 0, folder.count});
    }
  }
  for (const char* reserved : {kManifestName, kSoundStyleName, stage::kPictureIndexName,
                               stage::kSceneIndexName, kSoundIndexName}) {
    if (plan.produces(reserved))
      plan.fail(std::string("'") + reserved + "': the builder's own file");
  }
  // No picture shows words a child would have to read, unless its entry says what kind of words
  // they are. (A picture an artist's PNG replaced is not drawn.)
  for (const Job& job : plan.jobs()) {
    if (job.kind != Job::Picture) continue;
    const PictureEntry& picture = pictures[job.index];
    if (picture.words.empty() && art.showsWords(picture, job.drawing)) {
      plan.fail(picture.origin + " (\"" + picture.name + "\"): its label \"" + picture.art.label +
                "\" would be shown as words, which a child cannot read: give it a drawing "
                "('art'), or say what kind of words they are ('words': a title, speech a voice "
                "says, a quiz letter, or what grown-ups read)");
    }
  }
  if (!result.errors.empty()) return result;

  // Folders first, on one thread; then the outputs, on many.
  std::vector<Job>& jobs = plan.jobs();
  std::set<fs::path> folders{assetDir};
  for (const Job& job : jobs) folders.insert((assetDir / job.output).parent_path());
  for (const fs::path& folder : folders) {
    fs::create_directories(folder, ec);
    if (ec) {
      result.errors.push_back(folder.string() + ": cannot create folder: " + ec.message());
      return result;
    }
  }
  std::map<fs::path, fs::file_time_type> times;
  for (const Job& job : jobs) {
    for (const fs::path* source : {&job.source, job.drawing ? &job.drawing->path : nullptr}) {
      if (!source || times.count(*source)) continue;
      const auto t = fs::last_write_time(*source, ec);
      times[*source] = ec ? fs::file_time_type::max() : t;
    }
  }
  const std::map<fs::path, fs::file_time_type>& sourceTimes = times;  // read-only from here
  const fs::path soundStyleFile = assetDir / kSoundStyleName;
  std::string lastSoundStyle;
  const bool restyled =
      !readWhole(soundStyleFile, lastSoundStyle) || lastSoundStyle != options.soundStyle;

  // The pictures the last build stored as another's file, by the index it wrote last.
  std::string lastIndexText, ignored;
  readWhole(assetDir / stage::kPictureIndexName, lastIndexText);
  const stage::PictureIndex lastIndex = stage::PictureIndex::parse(lastIndexText, ignored);
  const auto lastIndexTime = lastIndex.sharing() == 0
                                 ? fs::file_time_type::min()
                                 : fs::last_write_time(assetDir / stage::kPictureIndexName, ec);

  std::mutex mutex;  // guards result, deferred and written
  std::vector<size_t> todo(jobs.size());
  for (size_t i = 0; i < todo.size(); ++i) todo[i] = i;
  // Pictures that shared a file in the last build and whose sources have not changed since: they
  // keep sharing it unless it is made again (then they are made again, after it).
  std::vector<size_t> deferred;
  std::set<std::string> written;  // outputs this build wrote
  bool firstPass = true;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next++; k < todo.size(); k = next++) {
      const Job& job = jobs[todo[k]];
      const fs::path out = assetDir / job.output;
      auto sourceTime = sourceTimes.at(job.source);
      if (job.drawing) sourceTime = std::max(sourceTime, sourceTimes.at(job.drawing->path));
      if (!(restyled && job.kind == Job::Sound) &&
          upToDate(job, out, sourceTime, options.notBefore)) {
        continue;
      }
      if (firstPass && isPicture(job) && lastIndex.sharedFile(job.output) &&
          sourceTime <= lastIndexTime && options.notBefore <= lastIndexTime) {
        std::lock_guard<std::mutex> lock(mutex);
        deferred.push_back(todo[k]);
        continue;
      }
      std::string error;
      bool ok = false;
      switch (job.kind) {
        case Job::Picture: {
          const PictureEntry& picture = pictures[job.index];
          std::string svg;
          std::vector<uint8_t> pixels;
          ok = art.compose(picture, job.drawing, svg, error) &&
               artwork::renderSvg(svg, picture.art.width, picture.art.height, pixels, error) &&
               artwork::writePng(out.string(), picture.art.width, picture.art.height, pixels,
                                 &error);
          break;
        }
        case Job::Sound:
          ok = options.renderSound(sounds[job.index], out.string(), error);
          break;
        case Job::Copy:
          ok = copyAtomically(job.source, out, error);
          break;
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (ok) {
        ++job.count->written;
        written.insert(job.output);
      } else {
        result.errors.push_back(job.origin + ": '" + job.output + "': " + error);
      }
    }
  };
  auto runTodo = [&] {
    next = 0;
    unsigned threads = options.threads ? options.threads : std::thread::hardware_concurrency();
    threads = static_cast<unsigned>(
        std::max<size_t>(1, std::min<size_t>(threads ? threads : 1, todo.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
  };
  runTodo();

  std::unordered_map<std::string, std::string> shared;  // picture → the stored file it shares
  todo.clear();
  for (size_t i : deferred) {
    const std::string& file = *lastIndex.sharedFile(jobs[i].output);
    if (plan.produces(file) && !written.count(file) && fs::is_regular_file(assetDir / file, ec)) {
      shared.emplace(jobs[i].output, file);
    } else {
      todo.push_back(i);
    }
  }
  firstPass = false;
  runTodo();
  std::string shareError;
  if (!storeEachPictureOnce(assetDir, jobs, shared, shareError)) {
    result.errors.push_back(shareError);
  }
  result.sharedPictures = static_cast<int>(shared.size());

  const fs::path manifest = assetDir / kManifestName;
  for (const std::string& name : readManifest(manifest)) {
    if (!plan.produces(name) && removeStale(assetDir, name)) ++result.removed;
  }
  // The builder's own files, each written whole; one that cannot be is the build's error.
  auto writeOwn = [&result](const fs::path& path, const std::string& text) {
    std::string error;
    if (!writeFileAtomically(path, text.data(), text.size(), error)) result.errors.push_back(error);
  };
  std::string list;
  for (const Job& job : jobs) list += job.output + "\n";
  writeOwn(manifest, list);
  writeOwn(assetDir / stage::kPictureIndexName, pictureIndex(assetDir, jobs, pictures, shared));
  writeOwn(assetDir / stage::kSceneIndexName, sceneIndex(jobs));
  std::vector<const SoundEntry*> listed;
  for (const Job& job : jobs) {
    if (job.kind == Job::Sound) listed.push_back(&sounds[job.index]);
  }
  writeOwn(assetDir / kSoundIndexName, writeSoundIndex(listed));
  // Only once every sound is made the new way; until then the next build makes them all again.
  if (restyled && result.errors.empty()) writeOwn(soundStyleFile, options.soundStyle);

  result.ok = result.errors.empty();
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

std::string describe(const BuildResult& result) {
  auto part = [](const StepCount& count, const char* what, const char* verb) {
    return std::to_string(count.total) + " " + what + " (" + std::to_string(count.written) + " " +
           verb + ")";
  };
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", result.seconds);
  return "content build: " + part(result.pictures, "pictures", "written") + ", " +
         part(result.sounds, "sounds", "written") + ", " +
         part(result.scenes, "scene files", "copied") + ", " +
         part(result.particles, "particle files", "copied") + ", " +
         part(result.files, "other files", "copied") + ", " +
         (result.sharedPictures > 0
              ? std::to_string(result.sharedPictures) + " pictures sharing another's file, "
              : "") +
         std::to_string(result.removed) + " removed, in " + time;
}

}  // namespace content
