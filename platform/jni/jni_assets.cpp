// The assets read through the Java side: a FileSource whose look-ups and reads are static
// methods of org.nursery.game.NativeAssets, which ask the app's Source (on Android the APK's
// assets through an AssetManager; in the desktop harness a zip file).
//
// Names are the file search's paths with an empty asset root: "sounds/selection.mp3". The file
// search may be used on any thread; a thread the VM does not know is attached for the call.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "jni_parts.h"
#include "jni_text.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/file_source.h"
#include "stage/log.h"

namespace {

constexpr const char* kAssetsClass = "org/nursery/game/NativeAssets";
constexpr const char* kTag = "jni";

JavaVM* g_vm = nullptr;
jclass g_assetsClass = nullptr;  // a global reference for the life of the process
jmethodID g_exists = nullptr;
jmethodID g_read = nullptr;

// The calling thread's JNIEnv, attaching the thread for this object's life when it is new to
// the VM.
class Attached {
 public:
  Attached() {
    void* env = nullptr;
    const jint got = g_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) {
      env_ = static_cast<JNIEnv*>(env);
    } else if (got == JNI_EDETACHED) {
      JNIEnv* attached = nullptr;
#ifdef __ANDROID__
      const jint rc = g_vm->AttachCurrentThread(&attached, nullptr);
#else
      const jint rc = g_vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr);
#endif
      if (rc == JNI_OK) {
        env_ = attached;
        detach_ = true;
      }
    }
  }
  ~Attached() {
    if (detach_) g_vm->DetachCurrentThread();
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
  JNIEnv* env() const {
    return env_;
  }

 private:
  JNIEnv* env_ = nullptr;
  bool detach_ = false;
};

// Clears an exception the app's Source threw (printed and logged); true when there was one.
bool settle(JNIEnv* env, const char* what, const std::string& path) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  stage::logf(kTag, "NativeAssets.%s(\"%s\") threw; taken as missing", what, path.c_str());
  return true;
}

class JavaFileSource final : public stage::FileSource {
 public:
  bool isFile(const std::string& path) const override {
    Attached thread;
    JNIEnv* env = thread.env();
    if (env == nullptr) return false;
    jstring name = jni_parts::javaString(env, path);
    if (name == nullptr) {
      settle(env, "exists", path);
      return false;
    }
    const jboolean found = env->CallStaticBooleanMethod(g_assetsClass, g_exists, name);
    env->DeleteLocalRef(name);
    return !settle(env, "exists", path) && found == JNI_TRUE;
  }

  bool read(const std::string& path, std::vector<uint8_t>& out) const override {
    out.clear();
    Attached thread;
    JNIEnv* env = thread.env();
    if (env == nullptr) return false;
    jstring name = jni_parts::javaString(env, path);
    if (name == nullptr) {
      settle(env, "read", path);
      return false;
    }
    auto bytes = static_cast<jbyteArray>(env->CallStaticObjectMethod(g_assetsClass, g_read, name));
    env->DeleteLocalRef(name);
    if (settle(env, "read", path) || bytes == nullptr) return false;
    const jsize size = env->GetArrayLength(bytes);
    out.resize(static_cast<size_t>(size));
    if (size > 0) env->GetByteArrayRegion(bytes, 0, size, reinterpret_cast<jbyte*>(out.data()));
    env->DeleteLocalRef(bytes);
    return true;
  }
};

void JNICALL nativeUseJavaAssets(JNIEnv* env, jclass) {
  jni_parts::guarded(env, "nativeUseJavaAssets", [] {
    stage::files().setRoot("");
    stage::files().setSource(std::make_shared<JavaFileSource>());
    stage::log(kTag, "assets are read through NativeAssets");
  });
}

}  // namespace

namespace jni_parts {

jstring javaString(JNIEnv* env, const std::string& utf8) {
  if (jni_text::isModifiedUtf8Safe(utf8)) return env->NewStringUTF(utf8.c_str());
  const std::u16string units = jni_text::utf8ToUtf16(utf8);
  return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                        static_cast<jsize>(units.size()));
}

bool bindAssetsClass(JNIEnv* env) {
  if (env->GetJavaVM(&g_vm) != JNI_OK) return false;
  jclass local = env->FindClass(kAssetsClass);
  if (local == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag, "class %s not found; assets come from the folder", kAssetsClass);
    return false;
  }
  g_exists = env->GetStaticMethodID(local, "exists", "(Ljava/lang/String;)Z");
  g_read = g_exists ? env->GetStaticMethodID(local, "read", "(Ljava/lang/String;)[B") : nullptr;
  const JNINativeMethod methods[] = {
      {const_cast<char*>("nativeUseJavaAssets"), const_cast<char*>("()V"),
       reinterpret_cast<void*>(&nativeUseJavaAssets)},
  };
  bool ok = g_read != nullptr && env->RegisterNatives(local, methods, 1) == JNI_OK;
  if (!ok) {
    env->ExceptionClear();
    stage::logf(kTag, "%s lacks exists, read or nativeUseJavaAssets; assets come from the folder",
                kAssetsClass);
  } else {
    g_assetsClass = static_cast<jclass>(env->NewGlobalRef(local));
    ok = g_assetsClass != nullptr;
  }
  env->DeleteLocalRef(local);
  return ok;
}

}  // namespace jni_parts
