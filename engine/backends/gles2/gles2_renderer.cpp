/*
 * Turns a node tree into batched textured quads and draws them. drawTree() collects the draw
 * order, drawSprite() and drawEmitter() map corners to clip space through a Placement, addQuad()
 * culls the quads and groups them in vertices_ and batches_, and submit() sends both. Textures
 * come from textureFor(), which keeps an Upload in the Texture's handle slot and reuses it while
 * owner and generation match. A non-zero program_ marks a live context: contextCreated() must
 * succeed before anything is drawn, and deleteObjects() or contextLost() ends that state.
 */
#include "gles2_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "stage/draw_order.h"
#include "stage/engine.h"
#include "stage/image.h"
#include "stage/log.h"
#include "stage/particle_emitter.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"

namespace stage::gles2 {
namespace {

// What a renderer keeps in Texture::backendHandle(): the GL texture and the context it was
// made in. `texture` is 0 when the upload failed, so a broken picture is not retried every frame.
// Deleting one makes no GL call (a lost context's names are only forgotten); destroyUpload
// deletes the GL texture first.
struct Upload : RendererUpload {
  Upload(uint64_t owner, uint64_t context) : RendererUpload(owner), generation(context) {}
  const uint64_t generation;
  GLuint texture = 0;
};

// The slot holds a RendererUpload* turned into void*, so the way back goes through that same type
// before the downcast. Members of Upload itself may be read only once the owner has matched.
Upload* uploadOf(void* handle) {
  return static_cast<Upload*>(static_cast<RendererUpload*>(handle));
}

void destroyUpload(void* handle) {
  Upload* upload = uploadOf(handle);
  if (upload->texture) glDeleteTextures(1, &upload->texture);
  delete upload;
}

// Quads per glDrawElements: their vertices stay within 16-bit indices.
constexpr int kMaxQuadsPerDraw = 16384;

// Positions arrive already in clip space, so there is no matrix uniform to change and quads of
// different nodes can share a draw call.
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

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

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

// A node's world transform followed by design → clip space (both have y up).
struct Renderer::Placement {
  float a, b, c, d, tx, ty;

  // Scales by 2 / design size and shifts by -1: in an 800 x 600 design the point (400, 600) goes
  // to (400 / 400 - 1, 600 / 300 - 1) = (0, 1), the middle of the top edge. Both sides must be
  // above 0, which drawTree() checks before it builds one.
  Placement(const AffineTransform& world, Size design) {
    const float sx = 2.0f / design.width, sy = 2.0f / design.height;
    a = world.a * sx;
    b = world.b * sy;
    c = world.c * sx;
    d = world.d * sy;
    tx = world.tx * sx - 1.0f;
    ty = world.ty * sy - 1.0f;
  }

  void apply(float x, float y, Vertex& out) const {
    out.x = a * x + c * y + tx;
    out.y = b * x + d * y + ty;
  }
};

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
  // Raised even when the shaders fail to build below, so an Upload stamped with an earlier number
  // cannot match in textureFor().
  ++generation_;
  uploadsInContext_ = 0;

  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vertex || !fragment) {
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
  // Set only after a successful link: the early returns above leave program_ at 0, which
  // hasContext() reports as no context.
  program_ = program;
  attrPosition_ = glGetAttribLocation(program_, "a_position");
  attrTexCoord_ = glGetAttribLocation(program_, "a_texCoord");
  attrColor_ = glGetAttribLocation(program_, "a_color");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

  // Two triangles per quad over its top-left, top-right, bottom-left, bottom-right corners.
  std::vector<GLushort> indices(static_cast<size_t>(kMaxQuadsPerDraw) * 6);
  for (int q = 0; q < kMaxQuadsPerDraw; ++q) {
    // The last quad has base 16383 * 4 = 65532 and its last corner is 65535, the largest GLushort.
    // Quad 2 gives 8, 9, 10, 10, 9, 11.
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
  dot_ = makeTexture(dot.width(), dot.height(), dot.data(), GL_LINEAR);
  const uint8_t white[4] = {255, 255, 255, 255};
  // One white texel leaves the vertex colour unchanged, so the overlay needs no shader of its own.
  white_ = makeTexture(1, 1, white, GL_NEAREST);
  return true;
}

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

// Needs the context that made the objects to be current. Ends with the names at 0, so hasContext()
// turns false and a second call does not delete them again.
void Renderer::deleteObjects() {
  // Pictures first, while the context that made them is current.
  uploaded_.takeAll([this](const std::shared_ptr<Texture>& texture) {
    // Another renderer may have put its own handle in the slot since; the ownership test keeps
    // that upload from being destroyed here.
    if (ownsUpload(*texture)) texture->setBackendHandle(nullptr, nullptr);  // runs destroyUpload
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
    // Detaching hands the Upload back without running destroyUpload, so deleting it frees only the
    // C++ object.
    if (ownsUpload(*texture)) delete uploadOf(texture->detachBackendHandle());
  });
  program_ = vertexBuffer_ = indexBuffer_ = dot_ = white_ = 0;
}

bool Renderer::ownsUpload(const Texture& texture) const {
  const void* handle = texture.backendHandle();
  return handle && static_cast<const RendererUpload*>(handle)->owner == id_;
}

// Only stores the size; drawTree() passes it to glViewport. A minimum of 1 also keeps the division
// in addQuad() defined.
void Renderer::setViewport(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

unsigned Renderer::textureFor(const std::shared_ptr<Texture>& texture) {
  if (void* handle = texture->backendHandle()) {
    const Upload* upload = uploadOf(handle);
    // The owner is tested before the generation, as generation is a member of this backend's
    // Upload and not of the shared base. A match may return 0 for an upload that failed earlier,
    // so the failure is neither retried nor logged again in this context.
    if (upload->owner == id_ && upload->generation == generation_) return upload->texture;
    // Uploaded by another renderer (an SDL one in a comparison): this one needs its own.
  }
  auto* upload = new Upload(id_, generation_);
  const Image* image = texture->pixelsForUpload();  // reports a decoding failure itself
  if (image && !image->empty()) {
    upload->texture = makeTexture(image->width(), image->height(), image->data(), GL_LINEAR);
    if (upload->texture) {
      ++stats_.uploads;
      ++uploadsInContext_;
    } else {
      logf("render", "cannot upload '%s' (%d x %d)", texture->name().c_str(), image->width(),
           image->height());
    }
  }
  // Stored even when the GL name is 0, as that is the record of the failure. The cast to the base
  // must mirror uploadOf().
  texture->setBackendHandle(static_cast<RendererUpload*>(upload), destroyUpload);
  texture->releaseUploadedPixels();

  uploaded_.add(texture);
  return upload->texture;
}

void Renderer::draw(const SceneRunner& runner) {
  // A scene being built or fading in has its pictures uploaded ahead of its first frame; they
  // count with the frame's uploads.
  const int uploadsBefore = uploadsInContext_;
  if (hasContext()) {
    decoder_.prepare(textures(), kPrepareAheadSeconds,
                     [this](const std::shared_ptr<Texture>& texture, const std::shared_ptr<void>&) {
                       textureFor(texture);
                     });
  }
  // drawTree() resets stats_ and wipes the uploads counted so far, so these are measured through
  // uploadsInContext_ and added afterwards: 2 ahead and 1 while drawing give 3.
  const int uploadedAhead = uploadsInContext_ - uploadsBefore;
  drawTree(runner.sceneToDraw(), runner.designSize(), runner.fadeOpacity());
  stats_.uploads += uploadedAhead;
}

void Renderer::drawTree(Node* root, Size designSize, uint8_t fade) {
  stats_ = {};
  if (!hasContext()) return;
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Written with ! so that a not-a-number size is refused too; the output has already been cleared
  // by then.
  if (!(designSize.width > 0.0f) || !(designSize.height > 0.0f)) return;

  vertices_.clear();
  batches_.clear();
  order_.clear();
  collectDrawOrder(root, order_, true);
  // With the depth test off, the order of this list is the painting order: later quads cover
  // earlier ones, so it must be kept through to submit().
  for (Node* node : order_) {
    if (node->displayedOpacity() == 0) continue;
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
      if (!sprite->texture()) continue;
      drawSprite(*sprite, Placement(node->nodeToWorldTransform(), designSize));
    } else if (auto* emitter = dynamic_cast<ParticleEmitter*>(node)) {
      if (emitter->particleCount() == 0) continue;
      drawEmitter(*emitter, Placement(node->nodeToWorldTransform(), designSize));
    }
  }
  // The corners are given directly in clip space and cover the viewport whatever the design size.
  // Black with alpha `fade` darkens what is below it: 128 leaves about half of each colour. It is
  // queued last so that it lies over everything.
  if (fade > 0 && white_) {
    const Vertex quad[4] = {{-1, 1, 0, 0, 0, 0, 0, fade},
                            {1, 1, 1, 0, 0, 0, 0, fade},
                            {-1, -1, 0, 1, 0, 0, 0, fade},
                            {1, -1, 1, 1, 0, 0, 0, fade}};
    addQuad(white_, Blend::Normal, quad);
  }
  submit();
}

void Renderer::drawSprite(Sprite& sprite, const Placement& at) {
  const unsigned texture = textureFor(sprite.texture());
  if (!texture) return;
  const Size size = sprite.contentSize();
  float u0 = 0.0f, u1 = 1.0f;
  if (sprite.flippedX()) std::swap(u0, u1);
  const Color3B tint = sprite.color();
  const uint8_t alpha = sprite.displayedOpacity();
  // Texture v = 0 is the image's first row, its top, while design y points up, so the top corners
  // pair v = 0 with y = size.height. A flip swaps only u and leaves the geometry alone.
  Vertex quad[4] = {
      {0, 0, u0, 0.0f, tint.r, tint.g, tint.b, alpha},
      {0, 0, u1, 0.0f, tint.r, tint.g, tint.b, alpha},
      {0, 0, u0, 1.0f, tint.r, tint.g, tint.b, alpha},
      {0, 0, u1, 1.0f, tint.r, tint.g, tint.b, alpha},
  };
  at.apply(0, size.height, quad[0]);
  at.apply(size.width, size.height, quad[1]);
  at.apply(0, 0, quad[2]);
  at.apply(size.width, 0, quad[3]);
  addQuad(texture, Blend::Normal, quad);
}

void Renderer::drawEmitter(ParticleEmitter& emitter, const Placement& at) {
  unsigned texture = emitter.texture() ? textureFor(emitter.texture()) : dot_;
  // A picture that cannot be uploaded falls back to the dot, whereas drawSprite() skips its node
  // in that case.
  if (!texture) texture = dot_;
  if (!texture) return;
  const Blend blend =
      emitter.definition().blend == ParticleBlend::Additive ? Blend::Additive : Blend::Normal;
  const unsigned opacity = emitter.displayedOpacity();
  for (const Particle& p : emitter.particles()) {
    Vec2 corner[4];
    if (!particleCorners(p, corner)) continue;
    // Multiplied before dividing, then truncated: 128 * 128 / 255 gives 64, and 1 * 254 / 255
    // gives 0, which the next line drops.
    const uint8_t alpha = static_cast<uint8_t>(p.color.a * opacity / 255u);
    if (alpha == 0) continue;
    Vertex quad[4] = {
        {0, 0, 0.0f, 0.0f, p.color.r, p.color.g, p.color.b, alpha},
        {0, 0, 1.0f, 0.0f, p.color.r, p.color.g, p.color.b, alpha},
        {0, 0, 0.0f, 1.0f, p.color.r, p.color.g, p.color.b, alpha},
        {0, 0, 1.0f, 1.0f, p.color.r, p.color.g, p.color.b, alpha},
    };
    for (int i = 0; i < 4; ++i) at.apply(corner[i].x, corner[i].y, quad[i]);
    addQuad(texture, blend, quad);
  }
}

void Renderer::addQuad(unsigned texture, Blend blend, const Vertex (&quad)[4]) {
  // Quads wholly outside the viewport, or flat (a scale of 0), are not sent.
  float x0 = quad[0].x, x1 = x0, y0 = quad[0].y, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, quad[i].x);
    x1 = std::max(x1, quad[i].x);
    y0 = std::min(y0, quad[i].y);
    y1 = std::max(y1, quad[i].y);
  }
  // A pixel is 2 / side in clip units, so this is a thousandth of a pixel on the longer side:
  // 0.000002 for 1000 pixels. It is compared with the quad's bounding box, not its edges.
  const float flat = 2e-3f / static_cast<float>(std::max(width_, height_));
  if (x1 <= -1.0f || y1 <= -1.0f || x0 >= 1.0f || y0 >= 1.0f || x1 - x0 < flat || y1 - y0 < flat) {
    return;
  }
  ++stats_.quads;
  const int index = static_cast<int>(vertices_.size() / 4);
  Batch* last = batches_.empty() ? nullptr : &batches_.back();
  // Only the last batch is extended, since joining an earlier one would change the painting order.
  // Once a batch holds 16384 quads, the next quad starts another with the same state.
  if (last && last->texture == texture && last->blend == blend && last->quads < kMaxQuadsPerDraw) {
    ++last->quads;
  } else {
    batches_.push_back({texture, blend, index, 1});
  }
  vertices_.insert(vertices_.end(), quad, quad + 4);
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
  glEnable(GL_BLEND);

  bool first = true;
  Blend current = Blend::Normal;
  for (const Batch& batch : batches_) {
    // `first` forces the blend function to be set for the first batch, because the starting value
    // of `current` says nothing about GL's actual state.
    if (first || batch.blend != current) {
      if (batch.blend == Blend::Additive) {
        // Colour added by its alpha; the output's alpha stays.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      } else {
        // Alpha has its own factors to keep the output opaque: over a cleared alpha of 1, a source
        // alpha of 0.25 gives 0.25 + 1 * 0.75 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
      current = batch.blend;
      first = false;
    }
    // The indices start at 0 for each draw and ES 2.0 has no base vertex, so the attribute
    // pointers move instead: with firstQuad 3 and 20-byte vertices the batch starts at 3 * 4 * 20
    // = 240 bytes.
    const size_t offset = static_cast<size_t>(batch.firstQuad) * 4 * sizeof(Vertex);
    const auto at = [offset](size_t member) {
      return reinterpret_cast<const void*>(offset + member);
    };
    glVertexAttribPointer(static_cast<GLuint>(attrPosition_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, x)));
    glVertexAttribPointer(static_cast<GLuint>(attrTexCoord_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, u)));
    glVertexAttribPointer(static_cast<GLuint>(attrColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE,
                          sizeof(Vertex), at(offsetof(Vertex, r)));
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawElements(GL_TRIANGLES, batch.quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.batches;
  }
  glDisableVertexAttribArray(static_cast<GLuint>(attrPosition_));
  glDisableVertexAttribArray(static_cast<GLuint>(attrTexCoord_));
  glDisableVertexAttribArray(static_cast<GLuint>(attrColor_));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace stage::gles2
