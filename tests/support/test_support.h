// Small helpers shared by the test suites: temporary folders and tiny PNG pictures.
#pragma once

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system temp dir, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nursery-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes `text` to `relative`, creating folders as needed.
  void writeText(const std::string& relative, const std::string& text) const {
    const std::filesystem::path p = file(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  // Writes a w × h PNG filled with one colour (RGBA), creating folders as needed.
  bool writePng(const std::string& relative, int w, int h, uint32_t rgba = 0xff8040ffu) const {
    return writePng(relative, w, h, rgba, false);
  }
  // As writePng, with the top-left pixel's red flipped: a picture of more than one colour, which
  // the renderers upload and sample (one of a single colour is a fill).
  bool writeSpeckledPng(const std::string& relative, int w, int h, uint32_t rgba) const {
    return writePng(relative, w, h, rgba, true);
  }

 private:
  bool writePng(const std::string& relative, int w, int h, uint32_t rgba, bool speckled) const {
    const std::filesystem::path p = file(relative);
    std::filesystem::create_directories(p.parent_path());
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = static_cast<uint8_t>(rgba >> 24);
      pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
      pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
      pixels[i + 3] = static_cast<uint8_t>(rgba);
    }
    if (speckled && !pixels.empty()) pixels[0] = static_cast<uint8_t>(255 - pixels[0]);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, p.string().c_str(), 0, pixels.data(), 0, nullptr) != 0;
  }

  std::string path_;
};

// Calls `step` until `reached()` holds, at most `maxSteps` times, for a test that waits for a
// state: true once it holds, false (for the test to fail on) when it never came.
template <typename Step, typename Reached>
bool stepUntil(Step&& step, Reached&& reached, int maxSteps = 1000) {
  for (int i = 0; i < maxSteps && !reached(); ++i) step();
  return reached();
}

}  // namespace testing_support
