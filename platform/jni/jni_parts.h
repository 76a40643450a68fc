// The native entries of the library beyond the engine and the bridge classes, each in its own
// file, bound by JNI_OnLoad (jni_main.cpp).
#pragma once

#include <jni.h>

namespace jni_parts {

// org.nursery.game.NativeSurface: the GL surface's life (created, changed, draw frame, lost) and
// the surface attributes. False (logged) when the class or its natives are missing.
bool bindSurfaceClass(JNIEnv* env);

}  // namespace jni_parts
