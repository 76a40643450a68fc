// Makes the settings writes made during a scope one transaction, acknowledged when the scope ends.
//
// Outside the frame loop every write commits by itself (settings_store.h), a transaction each: a
// run of writes there (the launch resets several keys before the first frame) costs one commit per
// key. Inside a batch they wait and commit together when the batch ends, so a caller that returns
// after its batch has ended has made them all durable, as if each had committed on its own. Where
// commits are deferred already (the frame loop runs), a batch changes nothing: the frame's commit
// takes the writes. Not for nesting across threads: the store's deferral is one switch.
#pragma once

#include "stage/settings_store.h"

namespace stage {

class SettingsBatch {
 public:
  explicit SettingsBatch(SettingsStore& store)
      : store_(store), alreadyDeferred_(store.deferredCommits()) {
    if (!alreadyDeferred_) store_.setDeferredCommits(true);
  }
  ~SettingsBatch() {
    if (!alreadyDeferred_) store_.setDeferredCommits(false);  // commits what waits
  }

  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

 private:
  SettingsStore& store_;
  const bool alreadyDeferred_;
};

}  // namespace stage
