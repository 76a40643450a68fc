// The library a Java VM loads: JNI_OnLoad, the native methods of the Java classes and the
// outgoing bridge channel.
//
// Java classes (natives registered with RegisterNatives in JNI_OnLoad, so nothing depends on
// Java_... symbol names):
//   - the bridge class, build_settings::kBridgeClass (default org.nursery.game.NativeBridge):
//       static void RecieveCppMessage(String json)   called by us with every outgoing message
//       static native void CPPNativeCallHandler(String json)   every incoming message
//       static void openUrl(String url)   called by us with every page the game opens (the main
//                                         menu's store links); the library never starts a process
//                                         of its own, and without this method the URL is dropped
//       static void finishActivity()   called by us once, on the logic thread, when the player has
//                                      confirmed leaving (jni_game_end.cpp)
//   - org.nursery.game.NativeEngine: the engine entries (init, launch, frame, input, pause,
//     resume) and the settings store.
//
// Threads. init, launch, step, the touch and key entries, pause and resume run on one logic
// thread (the GL thread on Android), one at a time. The incoming handler and the settings
// entries may run on any Java thread at the same time as frames: they touch only the settings
// store, which is thread-safe, and the outgoing channel. The outgoing channel may be called on
// any thread, Java or native.
//
// The settings store is replaced once, by init, before anything else uses it. Until it is in
// place (init succeeded or launch ran), incoming messages are dropped and settings reads return
// their fallback, so no other thread can ever hold the store that init replaces.
//
// A settings write made by a setter or by an incoming message is durable when the entry returns:
// the entry commits it (and with it whatever the frame thread wrote so far) instead of leaving it
// to the end of the next frame, so a process killed right after the call keeps it.
//
// Once the game has ended every entry returns at once: reads give their fallback, writes and
// messages are dropped, frames do not run (jni_parts::gameEnded).
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "app/app_delegate.h"
#include "bridge/bridge_channel.h"
#include "bridge/bridge_messages.h"
#include "build_settings.h"
#include "jni_parts.h"
#include "jni_text.h"
#include "stage/application_service.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/log.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

namespace {

constexpr const char* kEngineClass = "org/nursery/game/NativeEngine";
constexpr const char* kTag = "jni";
// The name a native thread gets while it is attached to send a message.
constexpr const char* kAttachedThreadName = "nursery-native";

JavaVM* g_vm = nullptr;

// The bridge class and its RecieveCppMessage, found once at load. A null method means the class
// or the method is missing: outgoing messages are then dropped.
jclass g_bridgeClass = nullptr;
jmethodID g_receiveMethod = nullptr;
// The bridge class's openUrl, found once at load; null: URLs are dropped (logged).
jmethodID g_openUrlMethod = nullptr;
constexpr const char* kOpenUrlMethod = "openUrl";
constexpr const char* kOpenUrlSignature = "(Ljava/lang/String;)V";

std::unique_ptr<AppDelegate> g_app;
// The store will not be replaced any more: other threads may use it.
std::atomic<bool> g_storeFixed{false};
// The store is the one init opened on disk.
std::atomic<bool> g_storeOnDisk{false};
// applicationDidFinishLaunching has run.
std::atomic<bool> g_launched{false};

// --- JNI helpers ---------------------------------------------------------------------------------

// Clears a pending exception after a call into Java, printing it and logging `what`. Returns
// whether there was one.
bool takeException(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  stage::logf(kTag, "%s threw; exception cleared", what);
  return true;
}

using jni_parts::guarded;

// The text of a Java string as standard UTF-8 (never modified UTF-8). False when the characters
// can't be had; an OutOfMemoryError is then pending.
bool fromJava(JNIEnv* env, jstring text, std::string& out) {
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (chars == nullptr) return false;
  static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 code unit");
  out =
      jni_text::utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
  env->ReleaseStringChars(text, chars);
  return true;
}

// A new local Java string holding `utf8`, or null with an exception pending.
jstring toJava(JNIEnv* env, const std::string& utf8) {
  // NewStringUTF reads modified UTF-8; plain ASCII without NUL reads the same in both.
  if (jni_text::isModifiedUtf8Safe(utf8)) return env->NewStringUTF(utf8.c_str());
  const std::u16string units = jni_text::utf8ToUtf16(utf8);
  if (units.size() > static_cast<size_t>(INT32_MAX))
    throw std::length_error("text too long for a Java string");
  return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                        static_cast<jsize>(units.size()));
}

// The JNIEnv of the calling thread, attaching the thread for the object's lifetime when it is not
// attached yet (and only then detaching it again).
class ThreadEnv {
 public:
  ThreadEnv() {
    if (g_vm == nullptr) return;
    void* env = nullptr;
    const jint got = g_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) {
      env_ = static_cast<JNIEnv*>(env);
    } else if (got == JNI_EDETACHED) {
      JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>(kAttachedThreadName), nullptr};
      JNIEnv* attached = nullptr;
#ifdef __ANDROID__
      const jint rc = g_vm->AttachCurrentThread(&attached, &args);
#else
      const jint rc = g_vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), &args);
#endif
      if (rc == JNI_OK) {
        env_ = attached;
        attachedHere_ = true;
      } else {
        stage::logf(kTag, "AttachCurrentThread failed (%d)", static_cast<int>(rc));
      }
    }
  }
  ~ThreadEnv() {
    if (attachedHere_) g_vm->DetachCurrentThread();
  }
  ThreadEnv(const ThreadEnv&) = delete;
  ThreadEnv& operator=(const ThreadEnv&) = delete;

  JNIEnv* get() const {
    return env_;
  }

 private:
  JNIEnv* env_ = nullptr;
  bool attachedHere_ = false;
};

// --- the outgoing channel ------------------------------------------------------------------------

// Calls the bridge class's static RecieveCppMessage on the sending thread. Uses the class
// reference cached at load: FindClass on a thread attached from native code would only see the
// system class loader.
class JavaBridgeChannel final : public BridgeChannel {
 public:
  void sendToJava(const std::string& json) override {
    if (g_receiveMethod == nullptr) return;  // no RecieveCppMessage: dropped silently
    ThreadEnv thread;
    JNIEnv* env = thread.get();
    if (env == nullptr) {
      stage::log(kTag, "no JNIEnv on this thread; message dropped");
      return;
    }
    jstring text = toJava(env, json);
    if (text == nullptr) {
      takeException(env, "creating the message string");
      return;
    }
    env->CallStaticVoidMethod(g_bridgeClass, g_receiveMethod, text);
    takeException(env, java_bridge::kReceiveMethod);
    env->DeleteLocalRef(text);
  }
};

// Installed for the life of the process (a message may be in flight while statics are destroyed).
JavaBridgeChannel* const g_channel = new JavaBridgeChannel;

// --- URLs ----------------------------------------------------------------------------------------

// The game's URL handler: hands the URL to the bridge class's openUrl on the calling thread. The
// engine's default (a desktop opener started as a process) must never run on a phone.
void openUrlInJava(const std::string& url) {
  if (g_openUrlMethod == nullptr) {
    stage::logf(kTag, "no %s.%s: URL dropped", build_settings::kBridgeClass, kOpenUrlMethod);
    return;
  }
  ThreadEnv thread;
  JNIEnv* env = thread.get();
  if (env == nullptr) {
    stage::log(kTag, "no JNIEnv on this thread; URL dropped");
    return;
  }
  jstring text = toJava(env, url);
  if (text == nullptr) {
    takeException(env, "creating the URL string");
    return;
  }
  env->CallStaticVoidMethod(g_bridgeClass, g_openUrlMethod, text);
  takeException(env, kOpenUrlMethod);
  env->DeleteLocalRef(text);
}

// The game's URL and end handlers, installed on the engine's application service.
void installAppHandlers() {
  stage::application().setUrlHandler(openUrlInJava);
  jni_parts::installEndHandler();
}

// --- the bridge class ----------------------------------------------------------------------------

void JNICALL nativeCallHandler(JNIEnv* env, jclass, jstring text) {
  guarded(env, java_bridge::kNativeHandler, [&] {
    if (text == nullptr) {
      stage::logf(kTag, "%s: null text ignored", java_bridge::kNativeHandler);
      return;
    }
    std::string utf8;
    if (!fromJava(env, text, utf8)) return;
    if (!g_storeFixed.load(std::memory_order_acquire)) {
      stage::logf(kTag, "%s before init: message dropped", java_bridge::kNativeHandler);
      return;
    }
    handleIncomingBridgeText(utf8);
    stage::settings().commit();  // what the message wrote is durable when the call returns
  });
}

// --- NativeEngine: logic thread ------------------------------------------------------------------

jboolean JNICALL nativeInit(JNIEnv* env, jclass, jstring dataDir, jstring assetRoot) {
  return guarded(env, "nativeInit", [&]() -> jboolean {
    if (g_storeFixed.load(std::memory_order_acquire)) {
      stage::log(kTag, "nativeInit: the settings store is in use already; ignored");
      return g_storeOnDisk ? JNI_TRUE : JNI_FALSE;
    }
    if (assetRoot == nullptr) {
      stage::log(kTag, "nativeInit: no asset root; it stays as it is");
    } else {
      std::string root;
      if (!fromJava(env, assetRoot, root)) return JNI_FALSE;
      stage::files().setRoot(root);
      stage::runner().preloadSceneFiles();
    }
    if (dataDir == nullptr) {
      stage::log(kTag, "nativeInit: no data directory; settings stay in memory");
      return JNI_FALSE;
    }
    std::string directory;
    if (!fromJava(env, dataDir, directory)) return JNI_FALSE;
    if (directory.empty()) {
      stage::log(kTag, "nativeInit: empty data directory; settings stay in memory");
      return JNI_FALSE;
    }
    std::unique_ptr<stage::SettingsStore> store = stage::SettingsStore::open(directory);
    if (store == nullptr) {
      stage::logf(kTag, "nativeInit: no settings store in %s; settings stay in memory",
                  directory.c_str());
      return JNI_FALSE;
    }
    // A store file that cannot be opened now is left alone: the store opened is then in memory.
    const bool onDisk = !store->path().empty();
    stage::Engine::instance().setSettingsStore(std::move(store));
    g_storeOnDisk = onDisk;
    g_storeFixed.store(true, std::memory_order_release);
    return onDisk ? JNI_TRUE : JNI_FALSE;
  });
}

void JNICALL nativeLaunch(JNIEnv* env, jclass, jint width, jint height) {
  guarded(env, "nativeLaunch", [&] {
    if (width <= 0 || height <= 0) {
      stage::logf(kTag, "nativeLaunch: surface %d x %d ignored", static_cast<int>(width),
                  static_cast<int>(height));
      return;
    }
    setWindowSizeInPixels({static_cast<float>(width), static_cast<float>(height)});
    if (g_launched) return;  // a new surface for the running game: only its size changes
    // From here on the store stays; the Java side may answer the launch's messages at once.
    g_storeFixed.store(true, std::memory_order_release);
    installAppHandlers();  // again, in case the engine's services were made anew since the load
    g_app->applicationDidFinishLaunching();
    g_launched = true;
  });
}

jboolean JNICALL nativeStep(JNIEnv* env, jclass) {
  return guarded(env, "nativeStep", [&]() -> jboolean {
    if (!g_launched) return JNI_FALSE;
    stage::SceneRunner& runner = stage::runner();
    return runner.step(runner.animationInterval()) ? JNI_TRUE : JNI_FALSE;
  });
}

template <void (stage::SceneRunner::*Deliver)(int, stage::Vec2)>
void JNICALL nativeTouch(JNIEnv* env, jclass, jint id, jfloat x, jfloat y) {
  guarded(env, "nativeTouch", [&] {
    if (g_launched) (stage::runner().*Deliver)(static_cast<int>(id), {x, y});
  });
}

void JNICALL nativeKeyReleased(JNIEnv* env, jclass, jint code) {
  guarded(env, "nativeKeyReleased", [&] {
    if (g_launched) stage::runner().keyReleased(static_cast<int>(code));
  });
}

void JNICALL nativePause(JNIEnv* env, jclass) {
  guarded(env, "nativePause", [&] {
    if (g_launched) g_app->applicationDidEnterBackground();
  });
}

void JNICALL nativeResume(JNIEnv* env, jclass) {
  guarded(env, "nativeResume", [&] {
    if (g_launched) g_app->applicationWillEnterForeground();
  });
}

// --- NativeEngine: any thread --------------------------------------------------------------------

// The store for a settings entry, or null (logged for writes) while init may still replace it.
stage::SettingsStore* usableStore() {
  return g_storeFixed.load(std::memory_order_acquire) ? &stage::settings() : nullptr;
}

jboolean JNICALL nativeSettingBool(JNIEnv* env, jclass, jstring key, jboolean fallback) {
  return guarded(env, "nativeSettingBool", fallback, [&]() -> jboolean {
    std::string name;
    stage::SettingsStore* store = usableStore();
    if (key == nullptr || store == nullptr || !fromJava(env, key, name)) return fallback;
    return store->getBool(name, fallback == JNI_TRUE) ? JNI_TRUE : JNI_FALSE;
  });
}

jint JNICALL nativeSettingInt(JNIEnv* env, jclass, jstring key, jint fallback) {
  return guarded(env, "nativeSettingInt", fallback, [&]() -> jint {
    std::string name;
    stage::SettingsStore* store = usableStore();
    if (key == nullptr || store == nullptr || !fromJava(env, key, name)) return fallback;
    return store->getInt(name, fallback);
  });
}

jstring JNICALL nativeSettingString(JNIEnv* env, jclass, jstring key, jstring fallback) {
  return guarded(env, "nativeSettingString", fallback, [&]() -> jstring {
    std::string name, fallbackText;
    stage::SettingsStore* store = usableStore();
    if (key == nullptr || store == nullptr) return fallback;
    if (!fromJava(env, key, name)) return nullptr;
    if (fallback != nullptr && !fromJava(env, fallback, fallbackText)) return nullptr;
    return toJava(env, store->getString(name, fallbackText));
  });
}

// Common part of the setters: finds the key and the store (a write that can't be made is logged
// and dropped), lets `write` make the write, and commits it before the entry returns (see the top
// of the file). `write(store, key)` returns false when it made none.
template <typename Write>
void setSetting(JNIEnv* env, const char* entry, jstring key, Write&& write) {
  guarded(env, entry, [&] {
    stage::SettingsStore* store = usableStore();
    if (key == nullptr || store == nullptr) {
      stage::logf(kTag, "%s: %s; write dropped", entry,
                  key == nullptr ? "null key" : "before init");
      return;
    }
    std::string name;
    if (fromJava(env, key, name) && write(*store, name)) store->commit();
  });
}

void JNICALL nativeSetSettingBool(JNIEnv* env, jclass, jstring key, jboolean value) {
  setSetting(env, "nativeSetSettingBool", key,
             [&](stage::SettingsStore& store, const std::string& name) {
               store.setBool(name, value == JNI_TRUE);
               return true;
             });
}

void JNICALL nativeSetSettingInt(JNIEnv* env, jclass, jstring key, jint value) {
  setSetting(env, "nativeSetSettingInt", key,
             [&](stage::SettingsStore& store, const std::string& name) {
               store.setInt(name, value);
               return true;
             });
}

void JNICALL nativeSetSettingString(JNIEnv* env, jclass, jstring key, jstring value) {
  setSetting(env, "nativeSetSettingString", key,
             [&](stage::SettingsStore& store, const std::string& name) {
               std::string text;
               if (value == nullptr) {
                 stage::log(kTag, "nativeSetSettingString: null value; write dropped");
                 return false;
               }
               if (!fromJava(env, value, text)) return false;
               store.setString(name, text);
               return true;
             });
}

// Sends message `name` (no parameters) from a new native thread and waits for that thread: lets
// a harness see the channel attach and detach a thread the VM has never seen.
void JNICALL nativeSendFromNewThread(JNIEnv* env, jclass, jstring name) {
  guarded(env, "nativeSendFromNewThread", [&] {
    if (name == nullptr) {
      stage::log(kTag, "nativeSendFromNewThread: null name ignored");
      return;
    }
    std::string text;
    if (!fromJava(env, name, text)) return;
    std::thread sender([text] { SendMessageWithParams(text); });
    sender.join();
  });
}

// --- registration --------------------------------------------------------------------------------

template <typename Function>
JNINativeMethod nativeMethod(const char* name, const char* signature, Function* function) {
  return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

bool registerNatives(JNIEnv* env, jclass type, const JNINativeMethod* methods, jint count,
                     const char* className) {
  if (env->RegisterNatives(type, methods, count) == JNI_OK) return true;
  takeException(env, "RegisterNatives");
  stage::logf(kTag, "could not register the native methods of %s", className);
  return false;
}

// Finds the bridge class and its RecieveCppMessage and registers CPPNativeCallHandler. Whatever
// is missing is logged and cleared: the game then runs without that half of the bridge.
void bindBridgeClass(JNIEnv* env) {
  jclass local = env->FindClass(build_settings::kBridgeClass);
  if (local == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag, "bridge class %s not found; messages to Java are dropped",
                build_settings::kBridgeClass);
    return;
  }
  g_bridgeClass = static_cast<jclass>(env->NewGlobalRef(local));
  jni_parts::bindGameEnd(env, g_bridgeClass);
  jmethodID receive =
      env->GetStaticMethodID(local, java_bridge::kReceiveMethod, java_bridge::kReceiveSignature);
  if (receive == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag, "%s.%s%s not found; messages to Java are dropped",
                build_settings::kBridgeClass, java_bridge::kReceiveMethod,
                java_bridge::kReceiveSignature);
  }
  const JNINativeMethod methods[] = {
      nativeMethod(java_bridge::kNativeHandler, "(Ljava/lang/String;)V", &nativeCallHandler),
  };
  jmethodID openUrl = env->GetStaticMethodID(local, kOpenUrlMethod, kOpenUrlSignature);
  if (openUrl == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag, "%s.%s%s not found; URLs the game opens are dropped",
                build_settings::kBridgeClass, kOpenUrlMethod, kOpenUrlSignature);
  }
  registerNatives(env, local, methods, 1, build_settings::kBridgeClass);
  env->DeleteLocalRef(local);
  if (g_bridgeClass != nullptr) {
    g_receiveMethod = receive;
    g_openUrlMethod = openUrl;
  }
}

bool bindEngineClass(JNIEnv* env) {
  jclass local = env->FindClass(kEngineClass);
  if (local == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag, "class %s not found", kEngineClass);
    return false;
  }
  using stage::SceneRunner;
  const JNINativeMethod methods[] = {
      nativeMethod("nativeInit", "(Ljava/lang/String;Ljava/lang/String;)Z", &nativeInit),
      nativeMethod("nativeLaunch", "(II)V", &nativeLaunch),
      nativeMethod("nativeStep", "()Z", &nativeStep),
      nativeMethod("nativeTouchBegan", "(IFF)V", &nativeTouch<&SceneRunner::touchBegan>),
      nativeMethod("nativeTouchMoved", "(IFF)V", &nativeTouch<&SceneRunner::touchMoved>),
      nativeMethod("nativeTouchEnded", "(IFF)V", &nativeTouch<&SceneRunner::touchEnded>),
      nativeMethod("nativeTouchCancelled", "(IFF)V", &nativeTouch<&SceneRunner::touchCancelled>),
      nativeMethod("nativeKeyReleased", "(I)V", &nativeKeyReleased),
      nativeMethod("nativePause", "()V", &nativePause),
      nativeMethod("nativeResume", "()V", &nativeResume),
      nativeMethod("nativeSettingBool", "(Ljava/lang/String;Z)Z", &nativeSettingBool),
      nativeMethod("nativeSettingInt", "(Ljava/lang/String;I)I", &nativeSettingInt),
      nativeMethod("nativeSettingString",
                   "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                   &nativeSettingString),
      nativeMethod("nativeSetSettingBool", "(Ljava/lang/String;Z)V", &nativeSetSettingBool),
      nativeMethod("nativeSetSettingInt", "(Ljava/lang/String;I)V", &nativeSetSettingInt),
      nativeMethod("nativeSetSettingString", "(Ljava/lang/String;Ljava/lang/String;)V",
                   &nativeSetSettingString),
      nativeMethod("nativeSendFromNewThread", "(Ljava/lang/String;)V", &nativeSendFromNewThread),
  };
  const bool ok =
      registerNatives(env, local, methods, static_cast<jint>(std::size(methods)), kEngineClass);
  env->DeleteLocalRef(local);
  return ok;
}

stage::LogSink platformLogSink() {
#ifdef __ANDROID__
  return [](const std::string& tag, const std::string& text) {
    __android_log_write(ANDROID_LOG_DEBUG, tag.c_str(), text.c_str());
  };
#else
  return stage::stderrLogSink();
#endif
}

}  // namespace

void jni_parts::throwToJava(JNIEnv* env, const char* entry, const char* message) {
  stage::logf(kTag, "%s: %s", entry, message);
  if (env->ExceptionCheck()) return;
  jclass type = env->FindClass("java/lang/IllegalStateException");
  if (type == nullptr) return;  // NoClassDefFoundError is pending instead
  env->ThrowNew(type, message);
  env->DeleteLocalRef(type);
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  g_vm = vm;
  stage::setLogSink(platformLogSink());
  stage::logf("main", "JNI_OnLoad: bridge class %s", build_settings::kBridgeClass);

  try {
    bindBridgeClass(env);
    if (!bindEngineClass(env)) return JNI_ERR;
    installAppHandlers();
    jni_parts::bindSurfaceClass(env);
    jni_parts::bindAudioClass(env);
    jni_parts::bindAssetsClass(env);
    g_app = std::make_unique<AppDelegate>();
  } catch (const std::exception& e) {
    stage::logf(kTag, "JNI_OnLoad: %s", e.what());
    return JNI_ERR;
  }
  setBridgeChannel(g_channel);
  return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
  // Waits for messages in flight; later ones are dropped.
  setBridgeChannel(nullptr);
  g_receiveMethod = nullptr;
  g_openUrlMethod = nullptr;
  JNIEnv* env = nullptr;
  if (g_bridgeClass != nullptr &&
      vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
    jni_parts::bindGameEnd(env, nullptr);
    env->DeleteGlobalRef(g_bridgeClass);
  }
  g_bridgeClass = nullptr;
}
