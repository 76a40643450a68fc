// Strict mode: how the engine reacts to missing or bad content.
//
// Outside strict mode a failed file or node look-up is logged under the tag "content" and the
// caller carries on with an inert stand-in, so a player's game never crashes on bad content.
// In strict mode (tests, the headless runner, the content check) the same failure is also handed
// to the content error handler, which by default prints the message and aborts the process.
#pragma once

#include <functional>
#include <string>

namespace stage {

using ContentErrorHandler = std::function<void(const std::string& message)>;

void setStrictMode(bool on);
bool strictMode();

// Replaces the strict-mode handler; an empty function restores the default (print and abort).
// Returns the previous handler.
ContentErrorHandler setContentErrorHandler(ContentErrorHandler handler);

// Reports missing or bad content: always logged; in strict mode the handler is called too.
void reportContentError(const std::string& message);

}  // namespace stage
