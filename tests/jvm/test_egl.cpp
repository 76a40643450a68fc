// libnursery_test_egl.so: the JVM harness's stand-in for the GLSurfaceView's EGL work. TestEgl
// makes an EGL pbuffer context current on the calling Java thread (Mesa, no display), reads its
// pixels and destroys it, so that the game's library draws into it as into a phone's surface.
#include <jni.h>

#include <memory>

#include "egl_offscreen.h"

namespace {

std::unique_ptr<stage::gles2::EglOffscreen> g_surface;

}  // namespace

extern "C" {

// Makes a width × height surface with the given red, green, blue, alpha, depth and stencil bits
// and makes its context current; a surface made before is destroyed first.
JNIEXPORT jboolean JNICALL Java_TestEgl_create(JNIEnv* env, jclass, jint width, jint height,
                                               jintArray bits) {
  g_surface.reset();
  if (bits == nullptr || env->GetArrayLength(bits) != 6) return JNI_FALSE;
  jint b[6] = {};
  env->GetIntArrayRegion(bits, 0, 6, b);
  g_surface = std::make_unique<stage::gles2::EglOffscreen>(
      width, height, stage::gles2::SurfaceBits{b[0], b[1], b[2], b[3], b[4], b[5]});
  return g_surface->ok() ? JNI_TRUE : JNI_FALSE;
}

// The bits of the configuration EGL chose, in create's order; null without a surface.
JNIEXPORT jintArray JNICALL Java_TestEgl_chosenBits(JNIEnv* env, jclass) {
  if (!g_surface || !g_surface->ok()) return nullptr;
  const stage::gles2::SurfaceBits c = g_surface->chosen();
  const jint values[6] = {c.red, c.green, c.blue, c.alpha, c.depth, c.stencil};
  jintArray array = env->NewIntArray(6);
  if (array != nullptr) env->SetIntArrayRegion(array, 0, 6, values);
  return array;
}

// The surface's pixels, RGBA, rows top to bottom; null without a surface.
JNIEXPORT jbyteArray JNICALL Java_TestEgl_pixels(JNIEnv* env, jclass) {
  if (!g_surface || !g_surface->ok()) return nullptr;
  const stage::Image image = g_surface->capture();
  const jsize size = static_cast<jsize>(image.stride() * static_cast<size_t>(image.height()));
  jbyteArray array = env->NewByteArray(size);
  if (array != nullptr)
    env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(image.data()));
  return array;
}

// Destroys the surface and its context: every GL object made in it dies.
JNIEXPORT void JNICALL Java_TestEgl_destroy(JNIEnv*, jclass) {
  g_surface.reset();
}

}  // extern "C"
