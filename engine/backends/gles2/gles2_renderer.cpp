/*
 * Turns a frame's quads into OpenGL ES 2.0 calls. draw() first uploads pictures decoded ahead,
 * then has the frame builder list the quads, with uploadFor() supplying their textures.
 * drawFrame() clears the output, addQuad() turns quads into vertices grouped in batches, and
 * submit() sends them. A nonzero program_ marks a usable context, and generation_ tells its
 * uploads from those of earlier ones. deleteObjects() and contextLost() both reset this state, the
 * first with GL calls and the second without.
 */
#include "gles2_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "stage/engine.h"
#include "stage/image.h"
#include "stage/log.h"
#include "stage/particle_emitter.h"
#include "stage/scene_runner.h"
#include "stage/texture_cache.h"

namespace stage::gles2 {

// What this renderer keeps in a texture's slot: the GL texture and the context it was made in.
// `texture` is 0 when there is none (a picture of one colour, or an upload that failed), so a
// broken picture is not retried every frame. Destroying one deletes its GL texture, unless the
// context was lost (forget()).
struct Renderer::Upload : RendererUpload {
  Upload(uint64_t owner, uint64_t context) : RendererUpload(owner), generation(context) {}
  ~Upload() override {
    // Needs the owning context current on this thread, unless forget() has zeroed the name.
    if (texture) glDeleteTextures(1, &texture);
  }
  // The context that made the texture is gone: its name dies with it.
  void forget() { texture = 0; }
  // upload() compares this with the renderer's generation_; a mismatch means the name belongs to
  // an earlier context.
  const uint64_t generation;
  GLuint texture = 0;
};

namespace {

// Quads per glDrawElements: their vertices stay within 16-bit indices.
constexpr int kMaxQuadsPerDraw = 16384;

// Positions arrive in clip space, worked out by addQuad(), so no matrix is needed here.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  v_texCoord = a_texCoord;
  v_color = a_color;
  gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// With the white texture the product is just the vertex colour, which lets plain fills share this
// program with pictures.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Returns 0 after logging the driver's message; a nonzero shader is the caller's to delete.
GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char text[512] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    logf("render", "shader does not compile: %s", text);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Renderer::Renderer() : id_(RendererUpload::newOwnerId()) {}

Renderer::~Renderer() {
  if (hasContext()) {
    deleteObjects();
  } else {
    contextLost();
  }
}

bool Renderer::contextCreated() {
  if (hasContext()) deleteObjects();
  // Raised even if the shaders then fail to build, so uploads of an earlier context stop matching.
  ++generation_;
  uploadsInContext_ = 0;

  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vertex || !fragment) {
    // One shader may have compiled while the other failed; it would leak if not deleted here.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);  // kept alive by the program
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char text[512] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    logf("render", "shaders do not link: %s", text);
    glDeleteProgram(program);
    return false;
  }
  // Stored only after a successful link: hasContext() tests it, so a failed build keeps drawing
  // off.
  program_ = program;
  attrPosition_ = glGetAttribLocation(program_, "a_position");
  attrTexCoord_ = glGetAttribLocation(program_, "a_texCoord");
  attrColor_ = glGetAttribLocation(program_, "a_color");
  glUseProgram(program_);
  // The sampler reads unit 0, which submit() activates. glUniform1i acts on the program in use, so
  // glUseProgram comes first.
  glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

  // Two triangles per quad over its top-left, top-right, bottom-left, bottom-right corners.
  std::vector<GLushort> indices(static_cast<size_t>(kMaxQuadsPerDraw) * 6);
  // Quad 0 gets indices 0, 1, 2 and 2, 1, 3; quad 1 gets 4, 5, 6 and 6, 5, 7. The pattern suits
  // any frame, so the buffer is filled once per context.
  for (int q = 0; q < kMaxQuadsPerDraw; ++q) {
    // The last base is 16383 × 4 = 65532, and its corner 3 is 65535, the largest value a GLushort
    // holds.
    const GLushort base = static_cast<GLushort>(q * 4);
    const GLushort corners[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) indices[static_cast<size_t>(q) * 6 + i] = base + corners[i];
  }
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
               indices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &vertexBuffer_);

  const Image& dot = particleDot();
  // If GL refuses this texture or the white one, its name stays 0: addQuad() skips the quads that
  // need it and the rest still draw.
  dot_ = makeTexture(dot.width(), dot.height(), dot.data(), GL_LINEAR);
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = makeTexture(1, 1, white, GL_NEAREST);
  return true;
}

// Returns 0 when GL reports an error. On success the new texture stays bound, so drawing code has
// to bind its own.
unsigned Renderer::makeTexture(int width, int height, const uint8_t* rgba, int filter) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Any size works in ES 2.0 with edge clamping and no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    return 0;
  }
  return texture;
}

void Renderer::deleteObjects() {
  // Pictures first, while the context that made them is current.
  uploaded_.takeAll([this](const std::shared_ptr<Texture>& texture) {
    // A slot that now holds another renderer's upload is left alone. Dropping ours runs its
    // destructor, which deletes the GL texture.
    if (texture->uploadSlot().of<Upload>(id_)) texture->uploadSlot().hold(nullptr);
  });
  if (program_) glDeleteProgram(program_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (dot_) glDeleteTextures(1, &dot_);
  if (white_) glDeleteTextures(1, &white_);
  program_ = vertexBuffer_ = indexBuffer_ = dot_ = white_ = 0;
}

void Renderer::contextLost() {
  // The names died with the context (and may be handed out again by the next one): forget
  // them without a GL call.
  uploaded_.takeAll([this](const std::shared_ptr<Texture>& texture) {
    if (Upload* upload = texture->uploadSlot().of<Upload>(id_)) {
      // Must come before the slot lets go: with the name zeroed, the destructor makes no GL call.
      upload->forget();
      texture->uploadSlot().hold(nullptr);
    }
  });
  program_ = vertexBuffer_ = indexBuffer_ = dot_ = white_ = 0;
}

void Renderer::setViewport(int width, int height) {
  // addQuad() divides by both sides, so neither may be 0.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

const RendererUpload* Renderer::uploadFor(const std::shared_ptr<Texture>& texture) {
  const Upload& held = upload(texture);
  return held.texture ? &held : nullptr;
}

// Finds or makes this context's record for the picture. The slot owns the record, so the reference
// is good only while the slot keeps it.
const Renderer::Upload& Renderer::upload(const std::shared_ptr<Texture>& texture) {
  UploadSlot& slot = texture->uploadSlot();
  // One of another renderer's (the software one's, in a comparison) is replaced: this one
  // needs its own.
  if (const Upload* mine = slot.of<Upload>(id_); mine && mine->generation == generation_) {
    return *mine;
  }
  auto made = std::make_unique<Upload>(id_, generation_);
  if (const Image* image = pixelsToUpload(*texture)) {
    made->texture = makeTexture(image->width(), image->height(), image->data(), GL_LINEAR);
    if (made->texture) {
      // stats_ restarts with each frame, while uploadsInContext_ runs on until the next
      // contextCreated().
      ++stats_.uploads;
      ++uploadsInContext_;
    } else {
      logf("render", "cannot upload '%s' (%d x %d)", texture->name().c_str(), image->width(),
           image->height());
    }
  }
  // Taken before the move, which empties made but leaves the object itself where it is.
  const Upload& held = *made;
  slot.hold(std::move(made));
  // glTexImage2D has copied the pixels by now, so the decoded ones are no longer needed for
  // drawing.
  texture->releaseUploadedPixels();
  // deleteObjects() and contextLost() find the pictures to release through this list.
  uploaded_.add(texture);
  return held;
}

void Renderer::draw(const SceneRunner& runner) {
  // A scene being built or fading in has its pictures uploaded ahead of its first frame; they
  // count with the frame's uploads.
  stats_ = {};
  if (!hasContext()) return;
  // Runs before the build, so pictures uploaded here are found in their slots rather than uploaded
  // during it.
  decoder_.prepare(textures(), kPrepareAheadSeconds,
                   [this](const std::shared_ptr<Texture>& texture, const std::shared_ptr<void>&) {
                     upload(texture);
                   });
  drawFrame(builder_.build(runner, width_, height_, *this));
}

// Does no preparing ahead, unlike draw(): a picture without an upload gets one when the build asks
// for it.
void Renderer::drawTree(Node* root, Size designSize, uint8_t fade) {
  stats_ = {};
  if (!hasContext()) return;
  drawFrame(builder_.build(root, designSize, fade, width_, height_, *this));
}

void Renderer::drawFrame(const Frame& frame) {
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  // The scissor test also clips glClear, so it must be off before the clear.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Clearing a vector keeps its capacity, so later frames reuse the storage.
  vertices_.clear();
  batches_.clear();
  for (const FrameQuad& quad : frame.quads) addQuad(quad);
  submit();
}

namespace {

// a × b / 255, rounded to the nearest.
uint8_t times(uint8_t a, uint8_t b) {
  // Adding 127 before dividing does the rounding: 128 × 128 gives (16384 + 127) / 255 = 64. A
  // factor of 255 leaves the other unchanged.
  return static_cast<uint8_t>((unsigned{a} * b + 127u) / 255u);
}

}  // namespace

void Renderer::addQuad(const FrameQuad& quad) {
  unsigned texture = white_;
  Color4B color = quad.color;
  switch (quad.source) {
    case FrameQuad::Source::Picture:
      // The cast relies on quad.picture having come from this renderer's uploadFor().
      texture = static_cast<const Upload*>(quad.picture)->texture;
      break;
    case FrameQuad::Source::Dot:
      texture = dot_;
      break;
    case FrameQuad::Source::Fill:
      // The white texture adds no colour of its own, so the fill is multiplied by the quad's
      // colour here.
      color = {times(quad.fill.r, color.r), times(quad.fill.g, color.g),
               times(quad.fill.b, color.b), times(quad.fill.a, color.a)};
      break;
  }
  // A quad with no texture is dropped before it is counted.
  if (!texture) return;
  // Output pixels (y down) → clip space (y up).
  const float sx = 2.0f / static_cast<float>(width_), sy = 2.0f / static_cast<float>(height_);
  // Same corner order as the index pattern: top-left, top-right, bottom-left, bottom-right.
  const float u[4] = {quad.u0, quad.u1, quad.u0, quad.u1};
  const float v[4] = {quad.v0, quad.v0, quad.v1, quad.v1};
  Vertex corners[4];
  for (int i = 0; i < 4; ++i) {
    // On a 960 × 640 output, the pixel (240, 160) becomes (240 × 2/960 - 1, 1 - 160 × 2/640) =
    // (-0.5, 0.5).
    corners[i] = {quad.corners[i].x * sx - 1.0f,
                  1.0f - quad.corners[i].y * sy,
                  u[i],
                  v[i],
                  color.r,
                  color.g,
                  color.b,
                  color.a};
  }
  ++stats_.quads;
  // The number of quads queued so far, read before this one's vertices are appended.
  const int index = static_cast<int>(vertices_.size() / 4);
  // Only the latest batch may grow. Joining an earlier one would draw this quad beneath those
  // queued in between.
  Batch* last = batches_.empty() ? nullptr : &batches_.back();
  if (last && last->texture == texture && last->blend == quad.blend &&
      last->quads < kMaxQuadsPerDraw) {
    ++last->quads;
  } else {
    batches_.push_back({texture, quad.blend, index, 1});
  }
  vertices_.insert(vertices_.end(), corners, corners + 4);
}

void Renderer::submit() {
  if (batches_.empty()) return;
  glUseProgram(program_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // Orphans last frame's storage, so the driver need not wait for it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glEnableVertexAttribArray(static_cast<GLuint>(attrPosition_));
  glEnableVertexAttribArray(static_cast<GLuint>(attrTexCoord_));
  glEnableVertexAttribArray(static_cast<GLuint>(attrColor_));
  glActiveTexture(GL_TEXTURE0);

  // GL's blend state is unknown at this point, so the first batch sets it even when its mode
  // equals current.
  bool first = true;
  QuadBlend current = QuadBlend::Normal;
  for (const Batch& batch : batches_) {
    if (first || batch.blend != current) {
      switch (batch.blend) {
        case QuadBlend::Copy:
          glDisable(GL_BLEND);
          break;
        case QuadBlend::Add:
          // Colour added by its alpha; the output's alpha stays.
          glEnable(GL_BLEND);
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
          break;
        case QuadBlend::Normal:
          glEnable(GL_BLEND);
          // Alpha uses GL_ONE for the source so that coverage builds up: 0.5 over 0.5 gives 0.5 +
          // 0.5 × 0.5 = 0.75.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          break;
      }
      current = batch.blend;
      first = false;
    }
    // Indices start from 0 in each batch, so the attribute pointers move instead. A Vertex takes
    // 20 bytes, so a batch starting at quad 10 begins at byte 10 × 4 × 20 = 800. This also lets a
    // frame exceed the 65536 vertices that 16-bit indices reach.
    const size_t offset = static_cast<size_t>(batch.firstQuad) * 4 * sizeof(Vertex);
    // With a vertex buffer bound, GL reads the pointer argument as a byte offset into it.
    const auto at = [offset](size_t member) {
      return reinterpret_cast<const void*>(offset + member);
    };
    glVertexAttribPointer(static_cast<GLuint>(attrPosition_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, x)));
    glVertexAttribPointer(static_cast<GLuint>(attrTexCoord_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, u)));
    // GL_TRUE normalizes the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(static_cast<GLuint>(attrColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE,
                          sizeof(Vertex), at(offsetof(Vertex, r)));
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawElements(GL_TRIANGLES, batch.quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.batches;
  }
  glDisableVertexAttribArray(static_cast<GLuint>(attrPosition_));
  glDisableVertexAttribArray(static_cast<GLuint>(attrTexCoord_));
  glDisableVertexAttribArray(static_cast<GLuint>(attrColor_));
  // Left bound, it would make GL take later client-memory vertex pointers for offsets into this
  // buffer.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Image readFramebuffer(int width, int height) {
  Image image(width, height);
  // A separate buffer, because the rows change order on their way into the image.
  std::vector<uint8_t> rows(image.stride() * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows run bottom to top.
  for (int y = 0; y < height; ++y) {
    // With a height of 4, output row 0 comes from GL row 3 and output row 3 from GL row 0.
    const uint8_t* from = rows.data() + image.stride() * static_cast<size_t>(height - 1 - y);
    uint8_t* to = image.data() + image.stride() * static_cast<size_t>(y);
    std::memcpy(to, from, image.stride());
    // Byte 3 of each pixel is its alpha, set to opaque whatever blending left there.
    for (size_t x = 3; x < image.stride(); x += 4) to[x] = 255;
  }
  return image;
}

}  // namespace stage::gles2
