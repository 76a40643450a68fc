/*
 * Turns SVG text into straight-alpha RGBA bytes with librsvg and cairo, and stores such bytes as
 * PNG through libpng. renderSvg and writePng share no state: the caller carries the pixels from
 * one to the other, and both apply the same limits to the sides. Failures come back as false with
 * a text; those inside libpng first leave encodePng by longjmp, and writePng then builds the error
 * from the saved message. Small helpers beside them format colours, translate shape names and ask
 * fontconfig which family it would use.
 */
#include "picture_art.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// The font and text libraries librsvg sets text with keep caches for the life of the process
// (fontconfig's configuration, pango's font maps, glib's types): LeakSanitizer, in the
// sanitizer builds, is told not to report them. Every program that renders pictures links this
// file, so every such program carries the list.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n";
}

namespace artwork {
namespace {

// Carries libpng's message across the longjmp, so it is a fixed array with nothing to destroy; a
// longer text is cut to 199 characters.
struct PngErrorState {
  char message[200];
};

// libpng requires that an error handler does not return, so this one saves the message and then
// jumps back to the setjmp in encodePng.
void onPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Only plain C data lives in this frame: libpng leaves it by longjmp on error.
bool encodePng(std::FILE* file, int width, int height, const uint8_t* rgba, PngErrorState* state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, onPngError, onPngWarning);
  if (!png) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  // setjmp gives 0 on the first pass and nonzero when onPngError jumps here. Neither png nor info
  // is assigned between the two, so both still hold valid pointers to free.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Fast settings: flat-coloured art compresses well even at a low level with one cheap filter.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

std::string hexColor(Rgba c) {
  // Room for '#', six digits and the terminating zero: Rgba{255, 128, 0} gives "#ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string installedFont(const std::string& family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pattern) return "";
  // Both substitutions have to come before FcFontMatch, which expects a pattern with the
  // configured rules and the defaults already filled in.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string found;
  FcChar8* name = nullptr;
  // The string belongs to `match`, so it is copied into `found` before the pattern is destroyed.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name) {
    found = reinterpret_cast<const char*>(name);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

// Compares against shapeName, so each spelling exists once; a new shape has to be added to kAll as
// well as to that switch. `out` is left alone when nothing matches.
bool parseShape(const std::string& name, Shape& out) {
  static const Shape kAll[] = {Shape::Rect,   Shape::RoundRect, Shape::Ellipse,
                               Shape::Circle, Shape::Star,      Shape::Frame};
  for (Shape s : kAll) {
    if (name == shapeName(s)) {
      out = s;
      return true;
    }
  }
  return false;
}

const char* shapeName(Shape shape) {
  switch (shape) {
    case Shape::Rect:
      return "rect";
    case Shape::RoundRect:
      return "roundrect";
    case Shape::Ellipse:
      return "ellipse";
    case Shape::Circle:
      return "circle";
    case Shape::Star:
      return "star";
    case Shape::Frame:
      return "frame";
  }
  return "?";
}

bool renderSvg(const std::string& svg, int width, int height, std::vector<uint8_t>& rgba,
               std::string& error) {
  // The limit also bounds the buffer: 16384 * 16384 * 4 is 2^30 bytes, so the size computed below
  // cannot overflow size_t.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    error = "bad picture size " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  GError* gerror = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
  if (!handle) {
    error = std::string("not an SVG document: ") + (gerror ? gerror->message : "unknown error");
    if (gerror) g_error_free(gerror);
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
  // The context and the SVG handle are finished with on both outcomes; the surface outlives them
  // because its pixels are read below.
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!drawn) {
    error = std::string("cannot render the SVG: ") + (gerror ? gerror->message : "unknown error");
    if (gerror) g_error_free(gerror);
    cairo_surface_destroy(surface);
    return false;
  }
  // Cairo asks for a flush before the pixel memory is read directly, so that pending drawing has
  // reached it.
  cairo_surface_flush(surface);
  // Cairo's pixels are premultiplied native-endian 0xAARRGGBB words.
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // In bytes, and possibly more than width * 4, so each source row is located by stride while
  // `out` runs on without gaps.
  const int stride = cairo_image_surface_get_stride(surface);
  rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x, out += 4) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      // The buffer was filled with zeros, so a fully transparent pixel is already right, and
      // skipping it avoids dividing by zero.
      if (a == 0) continue;
      // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 *
      // 255 + 64) / 128 = 128. A premultiplied channel does not exceed its alpha, so the result
      // stays within 255.
      auto straight = [a](uint32_t c) { return static_cast<uint8_t>((c * 255 + a / 2) / a); };
      out[0] = straight((p >> 16) & 0xff);
      out[1] = straight((p >> 8) & 0xff);
      out[2] = straight(p & 0xff);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, size_t size,
              std::string* error) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    return fail(error, "bad picture size " + std::to_string(width) + "x" + std::to_string(height));
  }
  if (!rgba || size != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return fail(error, "pixel buffer does not hold " + std::to_string(width) + "x" +
                           std::to_string(height) + " RGBA pixels");
  }
  // The same directory as `path` keeps the rename within one file system, and the process id keeps
  // two processes from sharing a temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return fail(error, "cannot create " + temporary + ": " + std::strerror(errno));

  PngErrorState state{};
  bool ok = encodePng(file, width, height, rgba, &state);
  std::string reason = state.message;
  if (ok && std::ferror(file)) {
    ok = false;
    reason = "write error";
  }
  // Closing flushes what stdio still buffers, so a full disk may only show here. The fclose comes
  // first in the condition so that the file is closed even after an earlier failure, whose reason
  // is kept.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = std::string("write error: ") + std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = "cannot rename into place: " + std::string(std::strerror(errno));
  }
  // Whichever step failed, the temporary file is removed; a file already at `path` has not been
  // touched.
  if (!ok) {
    std::remove(temporary.c_str());
    return fail(error, "cannot write " + path + ": " + reason);
  }
  return true;
}

}  // namespace artwork
