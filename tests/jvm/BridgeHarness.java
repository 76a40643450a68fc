import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import java.util.stream.Stream;
import org.nursery.game.NativeBridge;
import org.nursery.game.NativeEngine;

/**
 * Drives libnursery_jni.so in a real JVM, the way the app does.
 *
 * <p>Usage: {@code BridgeHarness <library> <asset root> <temp dir> <rate url> <more apps url>}, the
 * last two being the store links the library was built with. The checks run in a second JVM
 * (started with -Xcheck:jni) so that this process can read what the native side writes to
 * standard error: the log lines, the parser's "error: on line" reports and the VM's JNI warnings.
 * Then more JVMs play the game's end while another thread calls in (GameEndRound, a JVM per
 * round: the game ends once per process; the system property harness.endRounds sets how many),
 * and are killed right after settings writes (DurableWrite). Children are started as ChildJvm
 * says (harness.launcher). Exit code 0 and "jvm harness: N checks passed" on success; otherwise
 * the failing check is printed and the exit code is 1.
 */
public final class BridgeHarness {
  private static final String WORKER = "--worker";
  private static final String END_ROUND = "--end-round";
  private static final String DURABLE = "--durable";
  private static final String MARK = "@@harness ";
  // Lines of the two-thread phase go to the log file only (there are thousands).
  private static final String QUIET_REGION = "two threads";
  private static final long WORKER_TIMEOUT_SECONDS = 240;
  private static final long CHILD_TIMEOUT_SECONDS = 180;
  // Rounds of the game's end (harness.endRounds overrides), each in a JVM of its own, a few at
  // once.
  private static final int END_ROUNDS = 20;
  private static final int END_ROUNDS_AT_ONCE = 3;

  private BridgeHarness() {}

  public static void main(String[] args) throws Exception {
    if (args.length == 6 && args[0].equals(WORKER)) {
      System.exit(new Worker(args[1], args[2], Paths.get(args[3]), args[4], args[5]).run());
    }
    if (args.length == 4 && args[0].equals(END_ROUND)) {
      GameEndRound.run(args[1], args[2], Paths.get(args[3]));
    }
    if (args.length == 5 && args[0].equals(DURABLE)) {
      DurableWrite.run(args[1], args[2], args[3], Paths.get(args[4]));
    }
    if (args.length != 5) {
      System.err.println("usage: BridgeHarness <libnursery_jni.so> <asset root> <temp dir> <rate url> <more apps url>");
      System.exit(2);
    }
    System.exit(runParent(args[0], args[1], Paths.get(args[2]), args[3], args[4]));
  }

  // --- the parent: runs the worker and checks its output ------------------------------------------

  private static int runParent(String library, String assetRoot, Path tempRoot, String rateUrl, String moreAppsUrl)
      throws Exception {
    // The directory is the harness's own: what a failed run left is dropped now.
    if (Files.exists(tempRoot)) deleteTree(tempRoot);
    Files.createDirectories(tempRoot);
    Path dataDir = Files.createTempDirectory(tempRoot, "data-");
    Path stderrLog = tempRoot.resolve(dataDir.getFileName() + "-stderr.log");
    ChildJvm worker = ChildJvm.start(BridgeHarness.class, tempRoot, true, WORKER, library, assetRoot,
        dataDir.toString(), rateUrl, moreAppsUrl);
    int exit = worker.finish(WORKER_TIMEOUT_SECONDS);
    List<String> out = worker.out();
    List<String> err = worker.err();
    Files.write(stderrLog, err, StandardCharsets.UTF_8);
    echoStderr(err, stderrLog);

    Checker c = new Checker("");
    c.equal(0, exit, "worker exit code (stderr in " + stderrLog + ")");
    String last = out.isEmpty() ? "" : out.get(out.size() - 1);
    String prefix = "jvm harness worker: ";
    c.check(last.startsWith(prefix) && last.endsWith(" checks passed"), "worker's final line: " + last);
    int workerChecks = Integer.parseInt(last.substring(prefix.length(), last.indexOf(" checks")));

    String complaint = worker.jniComplaint();
    c.check(complaint == null, "no -Xcheck:jni complaint: " + complaint);
    c.check(err.stream().anyMatch(l -> l.startsWith("[main] ")), "the load wrote a line under \"main\"");
    c.check(region(err, "non-json").stream().anyMatch(l -> l.startsWith("error: on line 1:")),
        "non-JSON text reported as \"error: on line 1: ...\"");
    // A NUL must reach the parser as one NUL byte: modified UTF-8 (C0 80) would be reported as
    // "unable to decode byte 0xc0", a text cut at the NUL as "premature end of input".
    c.check(region(err, "nul").stream().anyMatch(l -> l.startsWith("error: on line") && l.contains("control character 0x0")),
        "raw NUL reached the parser as a NUL byte");
    c.check(region(err, "store links").stream().noneMatch(l -> l.contains("xdg-open")),
        "no URL opener was started for the store links");
    List<String> throwing = region(err, "throwing listener");
    c.check(throwing.stream().anyMatch(l -> l.contains("listener failure on purpose")),
        "the listener's exception was described");
    c.check(throwing.stream().anyMatch(l -> l.startsWith("[jni] RecieveCppMessage threw")),
        "the listener's exception was logged");

    deleteTree(dataDir);
    Files.delete(stderrLog);

    gameEnd(c, library, assetRoot, tempRoot);
    durableWrites(c, library, assetRoot, tempRoot);
    System.out.println("jvm harness: " + (workerChecks + c.count) + " checks passed");
    return 0;
  }

  // A child's exit code and last line as expected, no crash report of the VM (a crash while the
  // process exits leaves the exit code alone) and no -Xcheck:jni complaint; otherwise its output is
  // shown and the check fails.
  private static void checkChild(Checker c, ChildJvm child, int exit, String lastLinePrefix, String what) {
    String complaint = child.jniComplaint();
    List<String> all = child.out();
    all.addAll(child.err());
    String crash = all.stream().filter(l -> l.contains("A fatal error has been detected")).findFirst().orElse(null);
    boolean ok = exit == 0 && child.lastLine().startsWith(lastLinePrefix) && complaint == null && crash == null;
    if (!ok) {
      child.out().forEach(l -> System.out.println("| " + l));
      List<String> err = child.err();
      err.subList(Math.max(0, err.size() - 40), err.size()).forEach(l -> System.out.println("|! " + l));
    }
    c.equal(0, exit, what + ": exit code");
    c.check(child.lastLine().startsWith(lastLinePrefix), what + ": last line " + child.lastLine());
    c.check(complaint == null, what + ": no -Xcheck:jni complaint: " + complaint);
    c.check(crash == null, what + ": the VM did not crash");
  }

  // Rounds of GameEndRound, a few at once, each from a fresh store.
  private static void gameEnd(Checker c, String library, String assetRoot, Path tempRoot) throws Exception {
    int rounds = Integer.getInteger("harness.endRounds", END_ROUNDS);
    long callsAfter = 0;
    for (int first = 0; first < rounds; first += END_ROUNDS_AT_ONCE) {
      List<ChildJvm> batch = new ArrayList<>();
      for (int r = first; r < Math.min(rounds, first + END_ROUNDS_AT_ONCE); r++) {
        Path dataDir = Files.createTempDirectory(tempRoot, "end-" + r + "-");
        batch.add(ChildJvm.start(BridgeHarness.class, tempRoot, false, END_ROUND, library, assetRoot, dataDir.toString()));
      }
      for (int i = 0; i < batch.size(); i++) {
        ChildJvm child = batch.get(i);
        int exit = child.finish(CHILD_TIMEOUT_SECONDS);
        checkChild(c, child, exit, "end round: ", "end round " + (first + i));
        String last = child.lastLine();
        callsAfter += Long.parseLong(last.replaceAll(".* calls before the end, (\\d+) after it.*", "$1"));
      }
    }
    System.out.println("game end: " + rounds + " rounds, each ended in order while another thread called in ("
        + callsAfter + " calls after the end, all returned at once)");
  }

  // Writes from Java survive a kill right after the call: each child finds the previous one's
  // writes, though no frame ran after them.
  private static void durableWrites(Checker c, String library, String assetRoot, Path tempRoot) throws Exception {
    Path dataDir = Files.createTempDirectory(tempRoot, "durable-");
    String[][] steps = {
        {"setters", DurableWrite.stored(0, "", false)},
        {"incoming", DurableWrite.stored(4242, "kept", false)},
        {"none", DurableWrite.stored(4242, "kept", true)},
    };
    for (String[] step : steps) {
      String kind = step[0];
      ChildJvm child = ChildJvm.start(BridgeHarness.class, tempRoot, false, DURABLE, kind, library, assetRoot,
          dataDir.toString());
      boolean killed = false;
      if (!kind.equals("none") && child.awaitLine(DurableWrite.WRITTEN, CHILD_TIMEOUT_SECONDS)) {
        child.kill();
        killed = true;
      }
      int exit = killed ? 0 : child.finish(CHILD_TIMEOUT_SECONDS);
      checkChild(c, child, exit, kind.equals("none") ? DurableWrite.STORED : DurableWrite.WRITTEN,
          "durable " + kind);
      List<String> out = child.out();
      String stored = out.stream().filter(l -> l.startsWith(DurableWrite.STORED)).findFirst().orElse("none");
      c.equal(step[1], stored, "before the " + kind + " child: what the killed child before it wrote");
    }
    System.out.println("durable writes: the setters' and the incoming handler's writes survived a kill right after the call");
  }

  private static void echoStderr(List<String> err, Path log) {
    boolean quiet = false;
    int skipped = 0;
    for (String line : err) {
      if (line.equals(MARK + "begin " + QUIET_REGION)) quiet = true;
      if (quiet) skipped++;
      else System.err.println(line);
      if (line.equals(MARK + "end " + QUIET_REGION)) {
        quiet = false;
        System.err.println("... " + skipped + " lines of the two-thread phase (" + log + ")");
      }
    }
  }

  // The worker's stderr lines between "@@harness begin <name>" and "@@harness end <name>".
  private static List<String> region(List<String> err, String name) {
    int begin = err.indexOf(MARK + "begin " + name);
    int end = err.indexOf(MARK + "end " + name);
    if (begin < 0 || end < begin) return new ArrayList<>();
    return err.subList(begin + 1, end);
  }

  private static void deleteTree(Path root) throws IOException {
    try (Stream<Path> paths = Files.walk(root)) {
      paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
    }
  }

  // --- checks ---------------------------------------------------------------------------------------

  /** Counts checks and stops the process at the first failure. */
  static final class Checker {
    final String who;
    int count;

    Checker(String who) {
      this.who = who;
    }

    void check(boolean ok, String what) {
      count++;
      if (ok) return;
      System.out.println("jvm harness" + who + ": FAILED: " + what);
      System.out.flush();
      System.exit(1);
    }

    void equal(Object expected, Object actual, String what) {
      check(expected.equals(actual), what + ": expected <" + expected + "> but got <" + actual + ">");
    }
  }

  // --- the worker: loads the library and checks it --------------------------------------------------

  static final class Worker {
    private static final String LOAD_BANNER = "{\"calling_method_name\":\"loadAdMobBanner\"}";
    private static final String HIDE_AD = "{\"calling_method_name\":\"hideAd\"}";
    private static final int MESSAGES = 2000;

    /** One outgoing message and the thread it arrived on. */
    static final class Received {
      final String text;
      final Thread thread;

      Received(String text, Thread thread) {
        this.text = text;
        this.thread = thread;
      }

      @Override
      public String toString() {
        return text + " on " + thread.getName();
      }
    }

    private final String library;
    private final String assetRoot;
    private final Path dataDir;
    private final Checker c = new Checker(" worker");
    private final String rateUrl;
    private final String moreAppsUrl;
    private final List<Received> received = new ArrayList<>();
    private final List<Received> urls = new ArrayList<>();
    private final Thread main = Thread.currentThread();

    Worker(String library, String assetRoot, Path dataDir, String rateUrl, String moreAppsUrl) {
      this.library = library;
      this.assetRoot = assetRoot;
      this.dataDir = dataDir;
      this.rateUrl = rateUrl;
      this.moreAppsUrl = moreAppsUrl;
    }

    private void record(String json) {
      synchronized (received) {
        received.add(new Received(json, Thread.currentThread()));
      }
    }

    private List<Received> take() {
      synchronized (received) {
        List<Received> all = new ArrayList<>(received);
        received.clear();
        return all;
      }
    }

    private static List<String> texts(List<Received> messages) {
      List<String> texts = new ArrayList<>();
      for (Received r : messages) texts.add(r.text);
      return texts;
    }

    // Hands `json` to the native side on this thread; returns what was sent meanwhile.
    private List<Received> deliver(String json) {
      take();
      NativeBridge.CPPNativeCallHandler(json);
      return take();
    }

    private static void mark(String edge, String region) {
      System.err.println(MARK + edge + " " + region);
      System.err.flush();
    }

    static String message(String name, String bundleId) {
      return "{\"calling_method_name\":\"" + name + "\",\"calling_method_params\":{\"bundleid\":\"" + bundleId + "\"}}";
    }

    static String unity(String bundleId) {
      return message("returnFromUnity", bundleId);
    }

    static String banner(int height) {
      return message("returnFromBanner", Integer.toString(height));
    }

    private String adState() {
      return "interstitialCanShow=" + NativeEngine.nativeSettingInt("interstitialCanShow", -1)
          + " unityAdLoaded=" + NativeEngine.nativeSettingBool("unityAdLoaded", false)
          + " adData=" + NativeEngine.nativeSettingInt("adData", -1)
          + " scaleY=" + NativeEngine.nativeSettingBool("scaleY", false);
    }

    private void checkUnityState(boolean loaded, String what) {
      c.equal(loaded ? 0 : 1, NativeEngine.nativeSettingInt("interstitialCanShow", -1), what + ": interstitialCanShow");
      c.equal(loaded, NativeEngine.nativeSettingBool("unityAdLoaded", !loaded), what + ": unityAdLoaded");
    }

    private void checkNothingSent(List<Received> sent, String what) {
      c.equal(new ArrayList<String>(), texts(sent), what + ": messages sent");
    }

    private void checkHideAdOn(List<Received> sent, Thread thread, String what) {
      c.equal(Arrays.asList(HIDE_AD), texts(sent), what + ": messages sent");
      c.check(sent.get(0).thread == thread, what + ": hideAd arrived on " + sent.get(0).thread.getName());
    }

    int run() throws Exception {
      NativeBridge.setListener(this::record);
      NativeBridge.setUrlOpener(url -> {
        synchronized (urls) {
          urls.add(new Received(url, Thread.currentThread()));
        }
      });
      System.load(library);
      checkNothingSent(take(), "load");

      beforeLaunch();
      launch();
      frames();
      storeLinks();
      incoming();
      text();
      throwingListener();
      nativeThreads();
      twoThreads();

      System.out.println("jvm harness worker: " + c.count + " checks passed");
      return 0;
    }

    private void beforeLaunch() {
      c.check(!NativeEngine.nativeStep(), "no frame before the launch");
      NativeEngine.nativeTouchBegan(0, 100, 100);
      NativeEngine.nativeTouchEnded(0, 100, 100);
      NativeEngine.nativeKeyReleased(NativeEngine.KEY_BACK);
      NativeEngine.nativePause();
      NativeEngine.nativeResume();
      c.check(!NativeEngine.nativeStep(), "still no frame before the launch");

      mark("begin", "before init");
      checkNothingSent(deliver(banner(50)), "returnFromBanner before init");
      mark("end", "before init");
      c.equal(-7, NativeEngine.nativeSettingInt("adData", -7), "settings read before init");

      c.check(NativeEngine.nativeInit(dataDir.toString(), assetRoot), "init opens the store");
      c.check(Files.isRegularFile(dataDir.resolve("settings.db")), "the store lives in the data directory");
      c.check(NativeEngine.nativeInit(null, null), "a second init keeps the store");

      // Null strings from Java are refused without an exception.
      NativeBridge.CPPNativeCallHandler(null);
      c.equal(3, NativeEngine.nativeSettingInt(null, 3), "null key reads the fallback");
      c.equal("fb", NativeEngine.nativeSettingString(null, "fb"), "null key reads the string fallback");
      c.equal("", NativeEngine.nativeSettingString("harness.absent", null), "null fallback reads as empty");
      NativeEngine.nativeSetSettingInt(null, 1);
      NativeEngine.nativeSetSettingString("harness.text", "kept");
      NativeEngine.nativeSetSettingString("harness.text", null);
      c.equal("kept", NativeEngine.nativeSettingString("harness.text", ""), "null value is not written");
      NativeEngine.nativeSendFromNewThread(null);
      checkNothingSent(take(), "null arguments");
    }

    private void launch() {
      NativeEngine.nativeLaunch(960, 640);
      List<Received> sent = take();
      c.equal(Arrays.asList(LOAD_BANNER), texts(sent), "the launch's messages");
      c.check(sent.get(0).thread == main, "loadAdMobBanner arrived on the launching thread");
      c.equal(false, NativeEngine.nativeSettingBool("unityAdLoaded", true), "the launch resets unityAdLoaded");
    }

    private void frames() {
      int stepped = 0;
      for (int i = 0; i < 100; i++) {
        if (NativeEngine.nativeStep()) stepped++;
      }
      c.equal(100, stepped, "frames stepped after the launch");
      NativeEngine.nativePause();
      c.check(!NativeEngine.nativeStep(), "no frame in the background");
      NativeEngine.nativeResume();
      c.check(NativeEngine.nativeStep(), "frames again in the foreground");
      // The scenes' own messages are theirs to check; here they are only shown.
      for (Received r : take()) System.out.println("scene message: " + r);
      NativeEngine.nativeLaunch(1920, 1280);  // a new surface: resized, not launched again
      checkNothingSent(take(), "second surface");
    }

    // Taps at the centre of a main-menu node given in design units, on the 1920 x 1280 surface
    // (view pixels, origin top left).
    private void tapDesign(float x, float y) {
      NativeEngine.nativeTouchBegan(0, x * 2, 1280 - y * 2);
      NativeEngine.nativeStep();
      NativeEngine.nativeTouchEnded(0, x * 2, 1280 - y * 2);
      NativeEngine.nativeStep();
    }

    // The main menu's rate-us and more-apps buttons: both store links arrive in Java, on the
    // logic thread, and no process is started for them.
    private void storeLinks() {
      for (int i = 0; i < 49; i++) NativeEngine.nativeStep();  // 5 s in: the main menu is up
      mark("begin", "store links");
      tapDesign(370, 110);
      tapDesign(590, 110);
      mark("end", "store links");
      List<Received> opened;
      synchronized (urls) {
        opened = new ArrayList<>(urls);
      }
      c.equal(Arrays.asList(rateUrl, moreAppsUrl), texts(opened), "store links opened through NativeBridge.openUrl");
      for (Received r : opened) c.check(r.thread == main, "the URL arrived on the logic thread: " + r);
      for (Received r : take()) System.out.println("scene message: " + r);
    }

    private void incoming() {
      checkNothingSent(deliver(unity("5")), "returnFromUnity 5");
      checkUnityState(false, "returnFromUnity 5");
      checkNothingSent(deliver(unity("0")), "returnFromUnity 0");
      checkUnityState(true, "returnFromUnity 0");

      NativeEngine.nativeSetSettingInt("adData", 0);
      NativeEngine.nativeSetSettingBool("scaleY", false);
      checkHideAdOn(deliver(banner(50)), main, "returnFromBanner 50");
      c.equal(50, NativeEngine.nativeSettingInt("adData", -1), "returnFromBanner 50: adData");
      c.equal(true, NativeEngine.nativeSettingBool("scaleY", false), "returnFromBanner 50: scaleY");

      String before = adState();
      mark("begin", "non-json");
      checkNothingSent(deliver("not json {"), "non-JSON text");
      mark("end", "non-json");
      c.equal(before, adState(), "non-JSON text changes no setting");
    }

    private void text() {
      // GetStringUTFChars would hand the parser modified UTF-8 and the message would be refused.
      deliver(unity("5"));
      String nonBmp = "{\"calling_method_name\":\"returnFromUnity\",\"calling_method_params\":"
          + "{\"bundleid\":\"0\",\"note\":\"\u00e9\ud83d\ude00\"},\"\u00e9\ud83d\ude00\":\"\u00e9\"}";
      checkNothingSent(deliver(nonBmp), "non-ASCII message");
      checkUnityState(true, "returnFromUnity 0 with non-ASCII and a surrogate pair");

      String lone = "{\"calling_method_name\":\"returnFromUnity\",\"calling_method_params\":"
          + "{\"bundleid\":\"5\",\"note\":\"x\ud83dy\ude00\"}}";
      deliver(lone);
      checkUnityState(false, "returnFromUnity 5 with unpaired surrogates (read as U+FFFD)");

      // The parser refuses a raw NUL inside a string (the parent checks how it was reported).
      mark("begin", "nul");
      String nul = "{\"calling_method_name\":\"returnFromUnity\",\"calling_method_params\":"
          + "{\"bundleid\":\"0\",\"note\":\"\u00e9\ud83d\ude00\u0000\"}}";
      checkNothingSent(deliver(nul), "message with a raw NUL");
      mark("end", "nul");
      checkUnityState(false, "a message with a raw NUL changes nothing");

      // Both directions through the settings store: NUL, non-BMP, an unpaired surrogate.
      NativeEngine.nativeSetSettingString("harness.text", "\u00e9\ud83d\ude00\u0000x\ud800y");
      c.equal("\u00e9\ud83d\ude00\u0000x\ufffdy", NativeEngine.nativeSettingString("harness.text", ""),
          "string setting round trip");
      NativeEngine.nativeSetSettingInt("cl\u00e9\ud83d\ude00", 7);
      c.equal(7, NativeEngine.nativeSettingInt("cl\u00e9\ud83d\ude00", 0), "non-ASCII key round trip");
      c.equal(0, NativeEngine.nativeSettingInt("cl\u00e9", 0), "non-ASCII keys stay distinct");
    }

    private void throwingListener() {
      NativeBridge.setListener(json -> {
        record(json);
        throw new IllegalStateException("listener failure on purpose");
      });
      mark("begin", "throwing listener");
      Throwable escaped = null;
      List<Received> sent = null;
      try {
        sent = deliver(banner(60));
      } catch (Throwable t) {
        escaped = t;
      }
      mark("end", "throwing listener");
      NativeBridge.setListener(this::record);
      c.check(escaped == null, "the listener's exception stays on the native side: " + escaped);
      checkHideAdOn(sent, main, "returnFromBanner 60 with a throwing listener");
      c.equal(60, NativeEngine.nativeSettingInt("adData", -1), "returnFromBanner 60: adData");
      checkHideAdOn(deliver(banner(61)), main, "returnFromBanner 61 after the throwing listener");
    }

    private void nativeThreads() {
      Thread first = null;
      for (int round = 0; round < 2; round++) {
        NativeEngine.nativeSendFromNewThread("harnessPing");
        List<Received> sent = take();
        c.equal(Arrays.asList("{\"calling_method_name\":\"harnessPing\"}"), texts(sent), "message from a native thread");
        Thread thread = sent.get(0).thread;
        c.equal("nursery-native", thread.getName(), "the native thread is attached under its name");
        c.check(!thread.isAlive(), "the native thread was detached after the call");
        c.check(thread != first, "each native send attaches afresh");
        first = thread;
      }
      NativeEngine.nativeSendFromNewThread("ping \u00e9");
      List<String> escaped = texts(take());
      c.check(escaped.size() == 1 && escaped.get(0).equalsIgnoreCase("{\"calling_method_name\":\"ping \\u00e9\"}"),
          "non-ASCII name arrives escaped: " + escaped);
    }

    // One Java thread delivers messages while this one runs frames and touches.
    private void twoThreads() throws InterruptedException {
      final List<String> messages = new ArrayList<>();
      for (int i = 0; i < MESSAGES; i++) {
        int n = i / 2;
        messages.add(i % 2 == 0 ? unity(n % 2 == 0 ? "5" : "0") : banner(100 + n));
      }
      final AtomicReference<Throwable> failure = new AtomicReference<>();
      Thread sender = new Thread(() -> {
        try {
          for (String m : messages) NativeBridge.CPPNativeCallHandler(m);
        } catch (Throwable t) {
          failure.set(t);
        }
      }, "harness-sender");

      take();
      mark("begin", QUIET_REGION);
      sender.start();
      int frames = 0;
      int stepped = 0;
      while (sender.isAlive() || frames < 30) {
        if (NativeEngine.nativeStep()) stepped++;
        // Began, moved and cancelled: exercises input without pressing whatever is under it.
        float x = 20 + frames % 40;
        NativeEngine.nativeTouchBegan(1, x, 600);
        NativeEngine.nativeTouchMoved(1, x + 3, 598);
        NativeEngine.nativeTouchCancelled(1, x + 3, 598);
        frames++;
      }
      sender.join();
      mark("end", QUIET_REGION);

      c.check(failure.get() == null, "the sending thread ran without an exception: " + failure.get());
      c.equal(frames, stepped, "every frame stepped while the other thread delivered");
      int hideAds = 0;
      int others = 0;
      for (Received r : take()) {
        if (r.thread != sender) continue;
        if (r.text.equals(HIDE_AD)) hideAds++;
        else others++;
      }
      c.equal(MESSAGES / 2, hideAds, "hideAd replies on the sending thread");
      c.equal(0, others, "other messages on the sending thread");
      // The last returnFromUnity was "0" (n = 999), the last returnFromBanner 100 + 999.
      checkUnityState(true, "after the two-thread phase");
      c.equal(1099, NativeEngine.nativeSettingInt("adData", -1), "after the two-thread phase: adData");
      c.equal(true, NativeEngine.nativeSettingBool("scaleY", false), "after the two-thread phase: scaleY");
      System.out.println("two threads: " + MESSAGES + " messages during " + frames + " frames");
    }
  }
}
