/*
 * Opens the store while making sure a log sink is in place, then restores the earlier state, even
 * when that was none.
 */
#include "runner/settings_open.h"

#include <utility>

#include "stage/log.h"

namespace desktop {

std::unique_ptr<stage::SettingsStore> openSettingsStore(const std::string& directory) {
  stage::LogSink previous = stage::setLogSink({});
  stage::setLogSink(previous ? previous : stage::stderrLogSink());
  std::unique_ptr<stage::SettingsStore> store = stage::SettingsStore::open(directory);
  stage::setLogSink(std::move(previous));
  return store;
}

}  // namespace desktop
