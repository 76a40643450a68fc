import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import org.nursery.game.NativeBridge;
import org.nursery.game.NativeEngine;

/**
 * One round of leaving the game while another Java thread calls in, in a JVM of its own: the main
 * menu's exit panel is opened with the back key, a second thread starts calling the incoming
 * handler and the settings entries in a loop, and this (logic) thread taps "yes". The game must
 * end in order: NativeBridge.finishActivity is called once, on the logic thread, during the tap;
 * from then on every entry (the other thread's, and the logic thread's entries called from it
 * too) returns at once, sending nothing and reading only fallbacks; and the process goes on until
 * the app ends it, which it does here with System.exit while the other thread still calls.
 *
 * <p>Exit code 0 after the line "end round: ..."; a failed check prints it and exits 1.
 */
final class GameEndRound {
  // 960 x 640 view pixels, origin top left: the exit panel's "yes" at (365, 250) in design units.
  private static final float YES_X = 365;
  private static final float YES_Y = 640 - 250;
  private static final int MENU_FRAMES = 170;   // the main menu is up and listening after 5.5 s
  private static final int PANEL_FRAMES = 20;   // the panel is in 0.5 s after the back key
  private static final int CALLS_BEFORE_THE_END = 200;
  private static final int CALLS_AFTER_THE_END = 2000;
  private static final long WAIT_NANOS = 120_000_000_000L;

  private final BridgeHarness.Checker c = new BridgeHarness.Checker(" end round");
  private final List<Thread> finishedOn = new ArrayList<>();
  private volatile boolean ended;
  private final AtomicInteger before = new AtomicInteger();
  private final AtomicInteger after = new AtomicInteger();
  private final AtomicInteger sentOnCaller = new AtomicInteger();
  private final AtomicInteger sentFromNative = new AtomicInteger();
  private final AtomicReference<String> misbehaved = new AtomicReference<>();
  private volatile Thread caller;

  private GameEndRound() {}

  static void run(String library, String assetRoot, Path dataDir) throws InterruptedException {
    new GameEndRound().play(library, assetRoot, dataDir);
  }

  private void play(String library, String assetRoot, Path dataDir) throws InterruptedException {
    NativeBridge.setListener(json -> {
      if (Thread.currentThread() == caller) sentOnCaller.incrementAndGet();
      if (Thread.currentThread().getName().equals("nursery-native")) sentFromNative.incrementAndGet();
    });
    NativeBridge.setActivityFinisher(() -> {
      synchronized (finishedOn) {
        finishedOn.add(Thread.currentThread());
      }
      ended = true;
    });
    System.load(library);
    c.check(NativeEngine.nativeInit(dataDir.toString(), assetRoot), "init opens the store");
    NativeEngine.nativeLaunch(960, 640);
    for (int i = 0; i < MENU_FRAMES; i++) NativeEngine.nativeStep();
    NativeEngine.nativeKeyReleased(NativeEngine.KEY_BACK);
    for (int i = 0; i < PANEL_FRAMES; i++) NativeEngine.nativeStep();
    c.check(NativeEngine.nativeSettingBool("soundState", false), "the boot scene turned the sound on");

    Thread busy = new Thread(this::callInALoop, "harness-caller");
    busy.setDaemon(true);
    caller = busy;
    busy.start();
    awaitCalls(before, CALLS_BEFORE_THE_END, "calls before the end");

    NativeEngine.nativeTouchBegan(0, YES_X, YES_Y);
    List<Thread> finished;
    synchronized (finishedOn) {
      finished = new ArrayList<>(finishedOn);
    }
    c.check(finished.size() == 1 && finished.get(0) == Thread.currentThread(),
        "\"yes\" asked for the activity to finish, once, on the logic thread: " + finished);
    NativeEngine.nativeTouchEnded(0, YES_X, YES_Y);
    c.check(!NativeEngine.nativeStep(), "no frame after the end");
    c.check(!NativeEngine.nativeSettingBool("soundState", false), "settings read their fallback after the end");
    c.check(!NativeEngine.nativeInit(dataDir.toString(), assetRoot), "init does nothing after the end");

    awaitCalls(after, CALLS_AFTER_THE_END, "calls after the end");
    c.check(misbehaved.get() == null, "every entry returned at once after the end: " + misbehaved.get());
    c.equal(0, sentFromNative.get(), "messages sent from a native thread after the end");
    synchronized (finishedOn) {
      c.equal(1, finishedOn.size(), "finishActivity calls");
    }
    System.out.println("end round: " + before.get() + " calls before the end, " + after.get()
        + " after it, all returned at once");
    System.out.flush();
    System.exit(0);  // the app ends the process; the other thread is still calling in
  }

  private void awaitCalls(AtomicInteger count, int atLeast, String what) throws InterruptedException {
    long deadline = System.nanoTime() + WAIT_NANOS;
    while (count.get() < atLeast && misbehaved.get() == null) {
      c.check(System.nanoTime() < deadline, what + ": " + count.get() + " of " + atLeast + " in time");
      Thread.sleep(1);
    }
  }

  // The other Java thread: the incoming handler and the settings entries, which may be called on
  // any thread at any time, and once the game has ended the logic thread's entries too.
  private void callInALoop() {
    for (int n = 0; ; n++) {
      boolean endedBefore = ended;
      int sentBefore = sentOnCaller.get();
      NativeBridge.CPPNativeCallHandler(BridgeHarness.Worker.banner(100 + n % 500));
      NativeEngine.nativeSetSettingInt("harness.busy", n);
      int read = NativeEngine.nativeSettingInt("harness.busy", -1);
      String text = NativeEngine.nativeSettingString("scaleY", "fallback");
      if (!endedBefore) {
        before.incrementAndGet();
        continue;
      }
      boolean stepped = NativeEngine.nativeStep();
      NativeEngine.nativeTouchBegan(1, YES_X, YES_Y);
      NativeEngine.nativeTouchCancelled(1, YES_X, YES_Y);
      NativeEngine.nativeKeyReleased(NativeEngine.KEY_BACK);
      NativeEngine.nativePause();
      NativeEngine.nativeResume();
      NativeEngine.nativeLaunch(960, 640);
      NativeEngine.nativeSendFromNewThread("harnessPing");
      if (read != -1 || !text.equals("fallback") || stepped || sentOnCaller.get() != sentBefore) {
        misbehaved.compareAndSet(null, "call " + n + " after the end: read " + read + ", text " + text
            + ", stepped " + stepped + ", messages sent " + (sentOnCaller.get() - sentBefore));
      }
      after.incrementAndGet();
    }
  }
}
