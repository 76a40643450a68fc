// The audio backend of the phone: every call goes to a static method of
// org.nursery.game.NativeAudio, which hands it to the player the app installed (on Android its
// SoundPool and MediaPlayer; in the desktop harness a recorder).
//
// Sounds are named to Java by their path relative to the asset root ("sounds/selection.mp3"):
// what an Android AssetManager opens. Calls come from the logic thread, which the Java side
// started (the GL thread), so it has a JNIEnv; a call from a thread the VM does not know is
// dropped and logged.
#include <jni.h>

#include <memory>
#include <string>

#include "jni_parts.h"
#include "stage/audio.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/log.h"

namespace {

constexpr const char* kAudioClass = "org/nursery/game/NativeAudio";
constexpr const char* kTag = "jni";

struct Methods {
  jmethodID playEffect, pauseEffect, resumeEffect, stopEffect, stopAllEffects;
  jmethodID playMusic, stopMusic, setMusicVolume, isMusicPlaying, pauseAll, resumeAll;
};

class JavaAudioBackend final : public stage::AudioBackend {
 public:
  JavaAudioBackend(JavaVM* vm, jclass type, const Methods& methods)
      : vm_(vm), class_(type), m_(methods) {}

  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    JNIEnv* env = envHere();
    if (env == nullptr) return 0;
    jstring name = jni_parts::javaString(env, relative(path));
    if (name == nullptr) {
      settle(env, "playEffect");
      return 0;
    }
    const jint id = env->CallStaticIntMethod(class_, m_.playEffect, name,
                                             loop ? JNI_TRUE : JNI_FALSE, pitch, pan, gain);
    env->DeleteLocalRef(name);
    return settle(env, "playEffect") ? 0 : static_cast<int>(id);
  }
  void pauseEffect(int id) override { callWithId(m_.pauseEffect, id, "pauseEffect"); }
  void resumeEffect(int id) override { callWithId(m_.resumeEffect, id, "resumeEffect"); }
  void stopEffect(int id) override { callWithId(m_.stopEffect, id, "stopEffect"); }
  void stopAllEffects() override { call(m_.stopAllEffects, "stopAllEffects"); }

  void playMusic(const std::string& path, bool loop) override {
    JNIEnv* env = envHere();
    if (env == nullptr) return;
    jstring name = jni_parts::javaString(env, relative(path));
    if (name == nullptr) {
      settle(env, "playMusic");
      return;
    }
    env->CallStaticVoidMethod(class_, m_.playMusic, name, loop ? JNI_TRUE : JNI_FALSE);
    env->DeleteLocalRef(name);
    settle(env, "playMusic");
  }
  void stopMusic() override { call(m_.stopMusic, "stopMusic"); }
  void setMusicVolume(float volume) override {
    if (JNIEnv* env = envHere()) {
      env->CallStaticVoidMethod(class_, m_.setMusicVolume, static_cast<jfloat>(volume));
      settle(env, "setMusicVolume");
    }
  }
  bool isMusicPlaying() const override {
    JNIEnv* env = envHere();
    if (env == nullptr) return false;
    const jboolean playing = env->CallStaticBooleanMethod(class_, m_.isMusicPlaying);
    return !settle(env, "isMusicPlaying") && playing == JNI_TRUE;
  }
  void pauseAll() override { call(m_.pauseAll, "pauseAll"); }
  void resumeAll() override { call(m_.resumeAll, "resumeAll"); }

 private:
  JNIEnv* envHere() const {
    void* env = nullptr;
    if (vm_->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
      stage::log(kTag, "a sound call from a thread the VM does not know; dropped");
      return nullptr;
    }
    return static_cast<JNIEnv*>(env);
  }
  // Clears an exception the Java player threw (printed and logged); true when there was one.
  static bool settle(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    stage::logf(kTag, "NativeAudio.%s threw; exception cleared", what);
    return true;
  }
  void call(jmethodID method, const char* what) const {
    if (JNIEnv* env = envHere()) {
      env->CallStaticVoidMethod(class_, method);
      settle(env, what);
    }
  }
  void callWithId(jmethodID method, int id, const char* what) const {
    if (JNIEnv* env = envHere()) {
      env->CallStaticVoidMethod(class_, method, static_cast<jint>(id));
      settle(env, what);
    }
  }
  // The resolver hands over a path under the asset root; Java is given the part inside it.
  static std::string relative(const std::string& path) {
    const std::string root = stage::files().root();
    if (!root.empty() && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
        path[root.size()] == '/') {
      return path.substr(root.size() + 1);
    }
    return path;
  }

  JavaVM* const vm_;
  const jclass class_;  // a global reference, kept for the life of the process
  const Methods m_;
};

}  // namespace

namespace jni_parts {

bool bindAudioClass(JNIEnv* env) {
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) return false;
  jclass local = env->FindClass(kAudioClass);
  if (local == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag, "class %s not found; the game is silent", kAudioClass);
    return false;
  }
  Methods m{};
  struct Want {
    jmethodID* into;
    const char* name;
    const char* signature;
  };
  const Want wanted[] = {
      {&m.playEffect, "playEffect", "(Ljava/lang/String;ZFFF)I"},
      {&m.pauseEffect, "pauseEffect", "(I)V"},
      {&m.resumeEffect, "resumeEffect", "(I)V"},
      {&m.stopEffect, "stopEffect", "(I)V"},
      {&m.stopAllEffects, "stopAllEffects", "()V"},
      {&m.playMusic, "playMusic", "(Ljava/lang/String;Z)V"},
      {&m.stopMusic, "stopMusic", "()V"},
      {&m.setMusicVolume, "setMusicVolume", "(F)V"},
      {&m.isMusicPlaying, "isMusicPlaying", "()Z"},
      {&m.pauseAll, "pauseAll", "()V"},
      {&m.resumeAll, "resumeAll", "()V"},
  };
  for (const Want& w : wanted) {
    *w.into = env->GetStaticMethodID(local, w.name, w.signature);
    if (*w.into == nullptr) {
      env->ExceptionClear();
      stage::logf(kTag, "%s.%s%s not found; the game is silent", kAudioClass, w.name, w.signature);
      env->DeleteLocalRef(local);
      return false;
    }
  }
  auto type = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (type == nullptr) return false;
  stage::audio().setBackend(std::make_unique<JavaAudioBackend>(vm, type, m));
  return true;
}

}  // namespace jni_parts
