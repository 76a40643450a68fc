// The game's end on the phone. "yes" on an exit panel ends the game (ApplicationService::end) on
// the logic thread, inside a touch entry, while other Java threads may be calling the incoming
// handler or the settings entries. Ending the process there would run the engine's teardown
// under those threads; instead the library marks the game ended, so that every entry returns at
// once from then on, commits the settings store and asks the Java side to finish its activity.
// Ending the process is left to the Java side, and nothing is torn down before it does.
#include <jni.h>

#include <atomic>

#include "jni_parts.h"
#include "stage/application_service.h"
#include "stage/engine.h"
#include "stage/log.h"
#include "stage/settings_store.h"

namespace {

constexpr const char* kTag = "jni";
constexpr const char* kFinishMethod = "finishActivity";
constexpr const char* kFinishSignature = "()V";

std::atomic<bool> g_ended{false};
JavaVM* g_vm = nullptr;
jclass g_bridgeClass = nullptr;
jmethodID g_finishMethod = nullptr;

void finishActivityInJava() {
  if (g_finishMethod == nullptr) return;  // logged at load
  JNIEnv* env = nullptr;
  if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
    stage::logf(kTag, "the game ended on a thread the VM does not know; %s is not called",
                kFinishMethod);
    return;
  }
  env->CallStaticVoidMethod(g_bridgeClass, g_finishMethod);
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    stage::logf(kTag, "%s threw; exception cleared", kFinishMethod);
  }
}

void endInOrder(int status) {
  if (g_ended.exchange(true, std::memory_order_acq_rel)) return;
  // The frame loop has stopped, which committed the frame's writes; a write that was on its way
  // on another thread when the flag went up commits by itself.
  stage::settings().commit();
  stage::logf(kTag, "the game has ended (status %d); the activity is asked to finish", status);
  finishActivityInJava();
}

}  // namespace

namespace jni_parts {

bool gameEnded() {
  return g_ended.load(std::memory_order_acquire);
}

void bindGameEnd(JNIEnv* env, jclass bridgeClass) {
  g_finishMethod = nullptr;
  g_bridgeClass = nullptr;
  if (env->GetJavaVM(&g_vm) != JNI_OK || bridgeClass == nullptr) return;
  jmethodID finish = env->GetStaticMethodID(bridgeClass, kFinishMethod, kFinishSignature);
  if (finish == nullptr) {
    env->ExceptionClear();
    stage::logf(kTag,
                "the bridge class has no static %s%s; the game ends without finishing the "
                "activity",
                kFinishMethod, kFinishSignature);
    return;
  }
  g_bridgeClass = bridgeClass;
  g_finishMethod = finish;
}

void installEndHandler() {
  stage::application().setEndHandler(endInOrder);
}

}  // namespace jni_parts
