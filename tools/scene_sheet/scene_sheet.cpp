/*
 * Lays out one tall SVG page in memory and has it rendered to a PNG: a title, a grid of scene
 * moments, then a grid of parts with four caption lines under each. The page height is worked out
 * first from the row counts, because the SVG header needs it before any cell is written. Each
 * picture is read from disk and embedded as base64, so the finished document refers to no other
 * file. Small helpers format numbers, escape text and read PNG headers, and every caption goes
 * through the same text helper. An unreadable moment ends the work with an error, while an
 * unreadable part only leaves a red note in its box.
 */
#include "scene_sheet.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "picture_art.h"

namespace scenesheet {
namespace {

constexpr int kGap = 10;
constexpr int kMomentColumns = 5;
constexpr int kMomentW = 384, kMomentH = 256;  // each moment at 0.4 of its size
constexpr int kPartColumns = 8;
// Works out to 10 + 5 * 394 = 1980 pixels. The part columns are derived from it: 1970 / 8 = 246,
// less the gap, gives boxes 236 wide, and the division's remainder is left as spare space on the
// right.
constexpr int kSheetW = kGap + kMomentColumns * (kMomentW + kGap);
constexpr int kPartW = (kSheetW - kGap) / kPartColumns - kGap;
constexpr int kPartPictureH = 130;
constexpr int kLine = 15;
constexpr int kPartH = kPartPictureH + 4 * kLine + 8;
constexpr int kTitleH = 44, kCaptionH = 24;

// One decimal at most, with a trailing ".0" dropped: 12.0 gives "12" and 12.34 gives "12.3". A
// tiny negative such as -0.04 prints as "-0.0", is cut to "-0" and ends as "0".
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

std::string escapeXml(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// Keeps the end of a long text (a node path says most at its end).
std::string tail(const std::string& s, size_t letters) {
  return s.size() <= letters ? s : "..." + s.substr(s.size() - (letters - 3));
}

bool pngDataUri(const std::string& path, std::string& uri) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 24 bytes is what pngSize needs to reach the end of the height field, so anything shorter
  // cannot be a PNG.
  if (bytes.size() < 24) return false;
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uri = "data:image/png;base64,";
  uri.reserve(uri.size() + bytes.size() * 4 / 3 + 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Three bytes are packed into 24 bits and cut into four 6-bit digits. Bytes past the end count
    // as zero and their digits become '=', so a lone final byte 0x4D gives "TQ==".
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       (left > 1 ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                       (left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0);
    uri += kDigits[v >> 18 & 63];
    uri += kDigits[v >> 12 & 63];
    uri += left > 1 ? kDigits[v >> 6 & 63] : '=';
    uri += left > 2 ? kDigits[v & 63] : '=';
  }
  return true;
}

// A PNG's pixel size, from its header.
bool pngSize(const std::string& path, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  // PNG stores its numbers big-endian. The width starts at byte 16, after the 8-byte signature and
  // the header chunk's length and type, and the height follows it.
  auto word = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  w = word(16);
  h = word(20);
  // The caller divides by both sides, so zero must not get through.
  return w > 0 && h > 0;
}

// `y` is the baseline, not the top of the letters. Only `words` is escaped; `colour` goes into the
// attribute as it is.
std::string text(double x, double y, int size, const std::string& words, bool bold = false,
                 const char* colour = "#202020") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-family=\"" +
         artwork::kTextFont + "\" font-size=\"" + std::to_string(size) + "\"" +
         (bold ? " font-weight=\"bold\"" : "") + " fill=\"" + colour + "\">" + escapeXml(words) +
         "</text>\n";
}

}  // namespace

bool writeSceneSheet(const std::string& title, const std::vector<Moment>& moments,
                     const std::vector<Part>& parts, const std::string& pngPath,
                     std::string& error) {
  // Rounds up, so a part-filled row still gets its full height: 7 moments take 2 rows, and none
  // take 0.
  const int momentRows = static_cast<int>((moments.size() + kMomentColumns - 1) / kMomentColumns);
  const int partRows = static_cast<int>((parts.size() + kPartColumns - 1) / kPartColumns);
  const int momentsTop = kTitleH;
  const int partsTop = momentsTop + momentRows * (kMomentH + kCaptionH + kGap) + kTitleH;
  // Must stay within artwork::kMaxSide, or renderSvg refuses the page; each row of parts adds 208
  // pixels.
  const int height = partsTop + partRows * (kPartH + kGap) + kGap;

  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\""
      << kSheetW << "\" height=\"" << height << "\" viewBox=\"0 0 " << kSheetW << " " << height
      << "\">\n<defs><pattern id=\"checks\" width=\"16\" height=\"16\" "
         "patternUnits=\"userSpaceOnUse\"><rect width=\"16\" height=\"16\" fill=\"#d8d8d8\"/>"
         "<rect width=\"8\" height=\"8\" fill=\"#b8b8b8\"/><rect x=\"8\" y=\"8\" width=\"8\" "
         "height=\"8\" fill=\"#b8b8b8\"/></pattern></defs>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#f4f4f0\"/>\n";
  svg << text(kGap, 32, 26, title, true);
  for (size_t i = 0; i < moments.size(); ++i) {
    const int x = kGap + static_cast<int>(i % kMomentColumns) * (kMomentW + kGap);
    const int y = momentsTop + static_cast<int>(i / kMomentColumns) * (kMomentH + kCaptionH + kGap);
    std::string uri;
    if (!pngDataUri(moments[i].pngPath, uri)) {
      error = "cannot read " + moments[i].pngPath;
      return false;
    }
    svg << "<image x=\"" << x << "\" y=\"" << y << "\" width=\"" << kMomentW << "\" height=\""
        << kMomentH << "\" xlink:href=\"" << uri << "\"/>\n";
    svg << text(x, y + kMomentH + 18, 16, moments[i].title, true);
  }
  svg << text(kGap, partsTop - 12, 22,
              "Every picture: its name, its node, its drawn size and its centre (origin bottom "
              "left); grey names were never shown",
              true);
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const int x = kGap + static_cast<int>(i % kPartColumns) * (kPartW + kGap);
    const int y = partsTop + static_cast<int>(i / kPartColumns) * (kPartH + kGap);
    svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << kPartW << "\" height=\""
        << kPartPictureH << "\" fill=\"url(#checks)\"/>\n";
    // Both stay 0 when the part has no file, and the caption below then reads "picture 0 x 0".
    int pw = 0, ph = 0;
    std::string uri;
    if (!part.file.empty() && pngSize(part.file, pw, ph) && pngDataUri(part.file, uri)) {
      // Fitted into the box, never enlarged more than twice.
      const double scale = std::min({2.0, (kPartW - 8.0) / pw, (kPartPictureH - 8.0) / ph});
      // A 600 x 300 picture is limited by the width, 228 / 600 = 0.38, and drawn at 228 x 114; a
      // 20 x 10 one stops at double size, 40 x 20.
      const double w = pw * scale, h = ph * scale;
      svg << "<image x=\"" << number(x + (kPartW - w) / 2) << "\" y=\""
          << number(y + (kPartPictureH - h) / 2) << "\" width=\"" << number(w) << "\" height=\""
          << number(h) << "\" preserveAspectRatio=\"none\" xlink:href=\"" << uri << "\"/>\n";
    } else {
      svg << text(x + 8, y + kPartPictureH / 2.0, 16, "(not in the pack)", true, "#b00000");
    }
    const char* colour = part.shown ? "#202020" : "#909090";
    // Baseline of the first caption line. The fourth falls 60 below the box, which leaves the last
    // 8 pixels of kPartH for letters that hang below it.
    const double t = y + kPartPictureH + kLine;
    svg << text(x, t, 13, tail(part.picture, 32), true, colour);
    svg << text(x, t + kLine, 12, tail(part.node, 38), false, colour);
    svg << text(x, t + 2 * kLine, 12,
                "picture " + std::to_string(pw) + " x " + std::to_string(ph) + ", drawn " +
                    number(part.w) + " x " + number(part.h),
                false, colour);
    svg << text(x, t + 3 * kLine, 12, "at " + number(part.x) + ", " + number(part.y), false,
                colour);
  }
  svg << "</svg>\n";

  std::vector<uint8_t> rgba;
  if (!artwork::renderSvg(svg.str(), kSheetW, height, rgba, error)) return false;
  return artwork::writePng(pngPath, kSheetW, height, rgba, &error);
}

}  // namespace scenesheet
