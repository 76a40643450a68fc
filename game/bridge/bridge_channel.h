// Where outgoing bridge messages go: the JNI layer installs a channel that calls the Java bridge
// class's static "RecieveCppMessage"; tests and the headless runner install a recorder.
//
// One channel serves the whole process. With none installed, or when the channel itself cannot
// reach Java (the method is not found), a message is dropped silently.
#pragma once

#include <mutex>
#include <string>
#include <vector>

// The Java side's names, for the JNI layer.
namespace java_bridge {
// Static method of the bridge class that receives every outgoing message text.
inline constexpr const char* kReceiveMethod = "RecieveCppMessage";
inline constexpr const char* kReceiveSignature = "(Ljava/lang/String;)V";
// Native method of the bridge class through which the Java side calls in.
inline constexpr const char* kNativeHandler = "CPPNativeCallHandler";
}  // namespace java_bridge

class BridgeChannel {
 public:
  virtual ~BridgeChannel() = default;
  // One compact JSON text. Called on whichever thread sends, possibly on several at once.
  virtual void sendToJava(const std::string& json) = 0;
};

// Installs `channel` (null: drop every message) and returns the previous one. Thread-safe. When it
// returns, no thread is still inside the previous channel's sendToJava, so the caller may destroy
// it; therefore it must not be called from inside a sendToJava.
BridgeChannel* setBridgeChannel(BridgeChannel* channel);

// Hands `json` to the installed channel, or drops it when there is none.
void sendToBridgeChannel(const std::string& json);

// Keeps every text it is sent, in order. Thread-safe.
class RecordingBridgeChannel : public BridgeChannel {
 public:
  void sendToJava(const std::string& json) override;

  std::vector<std::string> texts() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};
