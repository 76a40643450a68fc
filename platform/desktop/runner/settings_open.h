// Opening the user's settings store from the desktop programs.
#pragma once

#include <memory>
#include <string>

#include "stage/settings_store.h"

namespace desktop {

// SettingsStore::open, with what the open has to say (a store set aside, settings kept in memory
// for this run) reaching the user: through the log sink in place (the trace of a run with --log,
// the player's standard error with --log), or on standard error when there is none.
std::unique_ptr<stage::SettingsStore> openSettingsStore(const std::string& directory);

}  // namespace desktop
