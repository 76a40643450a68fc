// The native entries of the library beyond the engine and the bridge classes, each in its own
// file, bound by JNI_OnLoad (jni_main.cpp).
#pragma once

#include <jni.h>

#include <exception>
#include <string>
#include <type_traits>

namespace jni_parts {

// Raises a Java IllegalStateException for a C++ exception that reached a native entry (C++
// exceptions must not unwind through the VM), logging it. A Java exception already pending is
// kept.
void throwToJava(JNIEnv* env, const char* entry, const char* message);

// Runs a native entry's body, turning a C++ exception into a Java one; the entry then returns a
// value-initialised result.
template <typename Body>
auto guarded(JNIEnv* env, const char* entry, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  try {
    return body();
  } catch (const std::exception& e) {
    throwToJava(env, entry, e.what());
  } catch (...) {
    throwToJava(env, entry, "unknown C++ exception");
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

// A new local Java string holding standard UTF-8 `utf8` (not modified UTF-8), or null with an
// exception pending.
jstring javaString(JNIEnv* env, const std::string& utf8);

// org.nursery.game.NativeSurface: the GL surface's life (created, changed, draw frame, lost) and
// the surface attributes. False (logged) when the class or its natives are missing.
bool bindSurfaceClass(JNIEnv* env);

// org.nursery.game.NativeAudio: installs an audio backend that forwards every effect, music and
// volume call to that class's static methods (and so to the Java side's player). False (logged)
// when the class or a method is missing; the game then stays silent.
bool bindAudioClass(JNIEnv* env);

// org.nursery.game.NativeAssets: registers nativeUseJavaAssets, which makes the file search
// read every asset through that class's Source (on Android the APK's assets). False (logged)
// when the class or a method is missing; assets are then read from the folder init named.
bool bindAssetsClass(JNIEnv* env);

}  // namespace jni_parts
