/*
 * Checks how the application opens URLs and how it ends, first through installed handlers and then
 * through the defaults. With a handler in place, a test records what reaches it, and a log capture
 * shows what was refused. The default opener runs for real against a fake xdg-open placed alone on
 * PATH, which writes its arguments to a file that the test waits for. The default end runs in a
 * child process, since it exits. The log sink and PATH belong to the whole process, so the helpers
 * put the previous ones back when a test is done.
 */
#include "stage/application_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "stage/log.h"

namespace stage {
namespace {

namespace fs = std::filesystem;

// Collects log lines as "tag: text" for as long as it lives. The sink it installs holds a pointer
// to this object, so the object must stay where it was created.
class LogCapture {
 public:
  LogCapture() {
    // setLogSink hands back the sink it replaces, which is kept for the destructor.
    previous_ = setLogSink([this](const std::string& tag, const std::string& text) {
      lines_.push_back(tag + ": " + text);
    });
  }
  // Runs before the members are destroyed, so no later log call can reach lines_ after it is gone.
  ~LogCapture() { setLogSink(std::move(previous_)); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

TEST(ApplicationService, OpenUrlHandsTheUrlToTheInstalledHandlerVerbatim) {
  ApplicationService app;
  std::vector<std::string> opened;
  app.setUrlHandler([&](const std::string& url) { opened.push_back(url); });

  // Spaces, quotes and shell characters must arrive unchanged. The last entry has bytes above
  // 0x7f, which are negative where char is signed, so a plain "less than 0x20" test on char would
  // wrongly refuse it.
  const std::vector<std::string> urls = {
      "market://details?id=org.nursery.game", "https://example.org/a b?q=$(id)&r=`id`;x|y",
      "\xc3\xa9t\xc3\xa9",  // UTF-8 is not a control character
  };
  for (const auto& url : urls) app.openUrl(url);
  EXPECT_EQ(opened, urls);
}

TEST(ApplicationService, RefusesEmptyUrlsAndControlCharacters) {
  ApplicationService app;
  int opened = 0;
  app.setUrlHandler([&](const std::string&) { ++opened; });
  LogCapture logs;

  const std::string refused[] = {
      "",     "http://x/\n",      "http://x/\r\nHost: y", std::string("http://x/\0y", 11),
      "a\tb", "http://x/\x1b[2J", "http://x/\x7f",
  };
  for (const auto& url : refused) app.openUrl(url);
  EXPECT_EQ(opened, 0);
  // One log line for each refusal, so none is dropped silently. The rfind call with position 0
  // below is a starts-with test for the tag.
  ASSERT_EQ(logs.lines().size(), std::size(refused));
  for (const auto& line : logs.lines()) EXPECT_EQ(line.rfind("app: ", 0), 0u) << line;
}

TEST(ApplicationService, EndStopsTheLoopFirstThenEndsWithStatusZero) {
  ApplicationService app;
  std::vector<std::string> order;
  app.setStopLoopHook([&] { order.push_back("stop loop"); });
  app.setEndHandler([&](int status) { order.push_back("end " + std::to_string(status)); });

  app.end();
  EXPECT_EQ(order, (std::vector<std::string>{"stop loop", "end 0"}));

  // Without a hook the end handler still runs.
  app.setStopLoopHook({});
  // Empties the record of the first run, so the comparison shows only what the second end() did.
  order.clear();
  app.end();
  EXPECT_EQ(order, std::vector<std::string>{"end 0"});
}

TEST(ApplicationServiceDeathTest, DefaultEndExitsTheProcessWithStatusZero) {
  // The threadsafe style starts the test program anew for the child instead of carrying on from a
  // bare fork, which matters once other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ApplicationService app;
  EXPECT_EXIT(app.end(), ::testing::ExitedWithCode(0), "");
}

// Puts a fake `xdg-open` alone on PATH; it writes its argument count and arguments to a file.
class ApplicationServiceDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "app-service-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs a modifiable
    // string, and dir_ is taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer from getenv. hadPath_ separately
    // records whether PATH existed, so that TearDown can tell an unset variable from an empty one.
    if (path) savedPath_ = path;
    hadPath_ = path != nullptr;
    setenv("PATH", dir_.c_str(), 1);
  }

  void TearDown() override {
    if (hadPath_) {
      setenv("PATH", savedPath_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void installFakeOpener() {
    const fs::path script = dir_ / "xdg-open";
    std::ofstream out(script);
    // The script writes its argument count and then each argument in brackets, so split or joined
    // arguments would show. It creates "done" only after "argv" is complete, so a reader that
    // waits for "done" does not see half a record. PATH holds nothing but this script, so it
    // relies on the shell's own printf.
    out << "#!/bin/sh\n"
        << "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '"
        << (dir_ / "argv").string() << "'\n"
        << ": > '" << (dir_ / "done").string() << "'\n";
    // Closed before anything runs it: the text has to be flushed, and Linux refuses to execute a
    // file that is still open for writing.
    out.close();
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  }

  // What the fake opener recorded, or "" if it did not finish within a few seconds.
  std::string waitForRecordedArguments() {
    // The opener is a separate process, so its result is polled for every 10 ms, up to 10 s. The
    // steady clock keeps the limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(dir_ / "done")) {
      if (std::chrono::steady_clock::now() > deadline) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(dir_ / "argv");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string savedPath_;
  bool hadPath_ = false;
};

TEST_F(ApplicationServiceDesktopTest, DefaultOpenerPassesTheUrlAsOneArgumentWithoutAShell) {
  installFakeOpener();
  // This file would appear if a shell ever interpreted the URL. The touch is given by its full
  // path because PATH has no such program, and the ":>" redirection needs no program at all.
  const std::string pwned = (dir_ / "pwned").string();
  const std::string url =
      "http://x/?a=1;/bin/touch " + pwned + ";:>" + pwned + "&b=$(id)`id`|cat 'q' \"d\" *";

  ApplicationService app;
  // Installing and then clearing a handler brings the desktop opener back.
  app.setUrlHandler([](const std::string&) { FAIL() << "handler should have been replaced"; });
  app.setUrlHandler({});
  app.openUrl(url);

  EXPECT_EQ(waitForRecordedArguments(), "1\n[" + url + "]\n");
  // Checked after the opener has finished, since before that the file's absence would prove
  // nothing.
  EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(ApplicationServiceDesktopTest, DesktopOpenerReportsWhatItCouldNotStart) {
  LogCapture logs;
  // Nothing named xdg-open on PATH: the reason is logged and handed to a caller who asks.
  std::string error;
  EXPECT_FALSE(ApplicationService::openDesktopUrl("https://example.org/", &error));
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_EQ(logs.lines()[0].rfind("app: ", 0), 0u);
  EXPECT_EQ(error, "cannot start xdg-open: No such file or directory");

  // Option-looking, empty and control-character URLs are never handed over.
  installFakeOpener();
  // The first two start with a dash, so xdg-open could take them for options instead of a URL. The
  // call leaves out the error argument, which is optional.
  for (const std::string url : {"--help", "-", "", "http://x/\n"}) {
    EXPECT_FALSE(ApplicationService::openDesktopUrl(url)) << url;
  }
  EXPECT_TRUE(ApplicationService::openDesktopUrl("https://example.org/"));
  // The record must hold the accepted URL as the sole argument, which shows that the opener works
  // and that the refusals above were not due to a missing program.
  EXPECT_EQ(waitForRecordedArguments(), "1\n[https://example.org/]\n");
}

}  // namespace
}  // namespace stage
