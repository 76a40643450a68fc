#include "bridge/bridge_channel.h"

#include <condition_variable>
#include <map>

namespace {

// The installed channel and, per channel, how many sends are inside its sendToJava right now.
struct ChannelSlot {
  std::mutex mutex;
  std::condition_variable idle;
  BridgeChannel* current = nullptr;
  std::map<BridgeChannel*, int> inFlight;
};

ChannelSlot& slot() {
  static ChannelSlot instance;
  return instance;
}

}  // namespace

BridgeChannel* setBridgeChannel(BridgeChannel* channel) {
  ChannelSlot& s = slot();
  std::unique_lock<std::mutex> lock(s.mutex);
  BridgeChannel* previous = s.current;
  s.current = channel;
  if (previous != nullptr && previous != channel) {
    s.idle.wait(lock, [&] { return s.inFlight.count(previous) == 0; });
  }
  return previous;
}

void sendToBridgeChannel(const std::string& json) {
  ChannelSlot& s = slot();
  BridgeChannel* channel = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    channel = s.current;
    if (channel == nullptr) return;
    ++s.inFlight[channel];
  }
  // Leaves the in-flight count even if sendToJava throws, so setBridgeChannel can't hang.
  struct Leave {
    ChannelSlot& s;
    BridgeChannel* channel;
    ~Leave() {
      {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.inFlight.find(channel);
        if (--it->second == 0) s.inFlight.erase(it);
      }
      s.idle.notify_all();
    }
  } leave{s, channel};
  // Outside the lock: a channel may take its time, and Java may call back in and send again.
  channel->sendToJava(json);
}

void RecordingBridgeChannel::sendToJava(const std::string& json) {
  std::lock_guard<std::mutex> lock(mutex_);
  texts_.push_back(json);
}

std::vector<std::string> RecordingBridgeChannel::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_;
}

void RecordingBridgeChannel::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  texts_.clear();
}
