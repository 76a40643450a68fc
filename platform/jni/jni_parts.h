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

// Whether the game has ended: the player confirmed leaving (ApplicationService::end). From then on
// every native entry returns at once, on whatever thread it is called, without touching the
// engine; the end itself tears nothing down, so a call already inside the engine finishes safely.
bool gameEnded();

// Finds the bridge class's static finishActivity()V (a missing one is logged: the game then ends
// without telling Java). `bridgeClass` is a global reference kept until the next call; null
// forgets the class (the library is unloaded).
void bindGameEnd(JNIEnv* env, jclass bridgeClass);

// Makes ApplicationService::end (the frame loop has stopped by then) end the game in order, on the
// logic thread that asked: the flag above is set, the settings writes so far are committed, and
// the bridge class's finishActivity is called on that thread. The process is left to the Java
// side: no exit, no teardown of the engine.
void installEndHandler();

namespace detail {
template <typename Body>
auto runGuarded(JNIEnv* env, const char* entry, Body& body) -> decltype(body()) {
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
}  // namespace detail

// Runs a native entry's body, turning a C++ exception into a Java one; the entry then returns a
// value-initialised result. Once the game has ended the body is not run: the entry returns a
// value-initialised result at once.
template <typename Body>
auto guarded(JNIEnv* env, const char* entry, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  if (gameEnded()) return Result();  // void() for an entry that returns nothing
  return detail::runGuarded(env, entry, body);
}

// The same, for an entry that returns `whenEnded` once the game has ended (a read's fallback).
template <typename Body, typename Result>
Result guarded(JNIEnv* env, const char* entry, Result whenEnded, Body&& body) {
  if (gameEnded()) return whenEnded;
  return detail::runGuarded(env, entry, body);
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
