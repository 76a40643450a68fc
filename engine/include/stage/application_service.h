// What the game asks of the application around it: open a web or store page, and quit.
//
// Both requests go through replaceable handlers so that the platform layer (Android installs its
// own), tests and the headless runner can intercept them. Used from the logic thread; handlers and
// the hook are set during start-up.
#pragma once

#include <functional>
#include <string>

namespace stage {

class ApplicationService {
 public:
  using UrlHandler = std::function<void(const std::string& url)>;
  using EndHandler = std::function<void(int status)>;

  // Starts with the desktop defaults: openDesktopUrl and std::exit.
  ApplicationService();

  // Hands `url` to the URL handler. An empty URL or one holding a control character (bytes below
  // 0x20, and 0x7f) is refused: logged under the tag "app" and not handed on.
  void openUrl(const std::string& url);

  // Quits the game; call on the logic thread. Runs the stop-loop hook (if set), then the end
  // handler with status 0. The default end handler calls std::exit(status) and does not return.
  void end();

  // Replaces the handler; an empty function restores the default.
  void setUrlHandler(UrlHandler handler);
  void setEndHandler(EndHandler handler);
  // Stops the frame loop; end() runs it before the end handler. Empty means none (the default).
  void setStopLoopHook(std::function<void()> hook);

  // The default URL handler: launches `xdg-open url` found on PATH, directly (no shell), without
  // waiting for it; the child is reaped in the background. Refuses what openUrl refuses, and URLs
  // starting with '-', which xdg-open would read as options. Returns whether the opener was
  // started; failures are logged under "app", and their reason is put in `error` when given.
  static bool openDesktopUrl(const std::string& url, std::string* error = nullptr);

 private:
  UrlHandler urlHandler_;
  EndHandler endHandler_;
  std::function<void()> stopLoopHook_;
};

}  // namespace stage
