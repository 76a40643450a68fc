// org.nursery.game.NativeSurface: draws the game with the GLES2 renderer into the GL surface the
// Java side owns.
//
// Every entry runs on the GL thread, which is also the logic thread (on Android the
// GLSurfaceView's render thread calls the launch, the frames and the touches), with the surface's
// context current. A created call always means a new context: Android's GLSurfaceView calls
// onSurfaceCreated again after it lost the old context (pause), so the renderer forgets the old
// objects first and never hands their dead names to the new context.

#include "app/app_delegate.h"
#include "gles2_renderer.h"
#include "jni_parts.h"
#include "stage/engine.h"
#include "stage/log.h"
#include "stage/scene_runner.h"

namespace {

constexpr const char* kSurfaceClass = "org/nursery/game/NativeSurface";
constexpr const char* kTag = "jni";

stage::gles2::Renderer& renderer() {
  // Never destroyed: the process may end with a context current on some other thread.
  static stage::gles2::Renderer* const instance = new stage::gles2::Renderer;
  return *instance;
}

using jni_parts::guarded;

jintArray JNICALL nativeSurfaceAttributes(JNIEnv* env, jclass) {
  const SurfaceAttributes bits = AppDelegate::surfaceAttributes();
  const jint values[6] = {bits.red, bits.green, bits.blue, bits.alpha, bits.depth, bits.stencil};
  jintArray array = env->NewIntArray(6);
  if (array != nullptr) env->SetIntArrayRegion(array, 0, 6, values);
  return array;
}

jboolean JNICALL nativeSurfaceCreated(JNIEnv* env, jclass) {
  return guarded(env, "nativeSurfaceCreated", []() -> jboolean {
    renderer().contextLost();
    const bool made = renderer().contextCreated();
    stage::logf(kTag, "surface created: %s", made ? "GL objects made" : "the shaders do not build");
    return made ? JNI_TRUE : JNI_FALSE;
  });
}

void JNICALL nativeSurfaceChanged(JNIEnv* env, jclass, jint width, jint height) {
  guarded(env, "nativeSurfaceChanged", [&] {
    if (width <= 0 || height <= 0) {
      stage::logf(kTag, "nativeSurfaceChanged: surface %d x %d ignored", static_cast<int>(width),
                  static_cast<int>(height));
      return;
    }
    renderer().setViewport(width, height);
  });
}

jboolean JNICALL nativeDrawFrame(JNIEnv* env, jclass) {
  return guarded(env, "nativeDrawFrame", []() -> jboolean {
    if (!renderer().hasContext()) return JNI_FALSE;
    renderer().draw(stage::runner());
    renderer().frameShown();  // Java swaps the buffers next
    return JNI_TRUE;
  });
}

void JNICALL nativeSurfaceLost(JNIEnv* env, jclass) {
  guarded(env, "nativeSurfaceLost", [] {
    renderer().contextLost();
    stage::log(kTag, "surface lost: GL objects forgotten");
  });
}

jintArray JNICALL nativeFrameStats(JNIEnv* env, jclass) {
  const stage::gles2::Renderer::FrameStats& last = renderer().lastFrame();
  const jint values[5] = {last.quads, last.batches, last.uploads, renderer().uploadsInContext(),
                          static_cast<jint>(renderer().decodingPending())};
  jintArray array = env->NewIntArray(5);
  if (array != nullptr) env->SetIntArrayRegion(array, 0, 5, values);
  return array;
}

template <typename Function>
JNINativeMethod nativeMethod(const char* name, const char* signature, Function* function) {
  return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

}  // namespace

namespace jni_parts {

bool bindSurfaceClass(JNIEnv* env) {
  jclass type = env->FindClass(kSurfaceClass);
  if (type == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag, "class %s not found; nothing is drawn", kSurfaceClass);
    return false;
  }
  const JNINativeMethod methods[] = {
      nativeMethod("nativeSurfaceAttributes", "()[I", &nativeSurfaceAttributes),
      nativeMethod("nativeSurfaceCreated", "()Z", &nativeSurfaceCreated),
      nativeMethod("nativeSurfaceChanged", "(II)V", &nativeSurfaceChanged),
      nativeMethod("nativeDrawFrame", "()Z", &nativeDrawFrame),
      nativeMethod("nativeSurfaceLost", "()V", &nativeSurfaceLost),
      nativeMethod("nativeFrameStats", "()[I", &nativeFrameStats),
  };
  const bool ok =
      env->RegisterNatives(type, methods, static_cast<jint>(sizeof methods / sizeof methods[0])) ==
      JNI_OK;
  if (!ok) {
    env->ExceptionClear();
    stage::logf(kTag, "could not register the native methods of %s", kSurfaceClass);
  }
  env->DeleteLocalRef(type);
  return ok;
}

}  // namespace jni_parts
