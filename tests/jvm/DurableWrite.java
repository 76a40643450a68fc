import java.nio.file.Path;
import org.nursery.game.NativeBridge;
import org.nursery.game.NativeEngine;

/**
 * A child JVM of the durability check: opens the store in a data directory, prints what it holds
 * under the check's keys, and then (unless told "none") launches the game, runs frames, makes one
 * kind of write from Java, prints {@link #WRITTEN} and waits to be killed. No frame runs after the
 * write, so what the next child finds was durable when the call returned.
 *
 * <p>Kinds: "setters" (NativeEngine's setters, on the logic thread between frames and on another
 * thread), "incoming" (a message to the incoming handler on another thread).
 */
final class DurableWrite {
  static final String WRITTEN = "@@written";
  static final String STORED = "@@stored ";
  private static final int FRAMES = 30;

  private DurableWrite() {}

  /** What the store holds under the check's keys, as {@link #run} prints it. */
  static String stored(int number, String text, boolean videoViewed) {
    return STORED + "harness.durable.int=" + number + " harness.durable.text=" + text
        + " video10Viewed=" + videoViewed;
  }

  static void run(String kind, String library, String assetRoot, Path dataDir) throws InterruptedException {
    BridgeHarness.Checker c = new BridgeHarness.Checker(" durable " + kind);
    System.load(library);
    c.check(NativeEngine.nativeInit(dataDir.toString(), assetRoot), "init opens the store");
    System.out.println(stored(NativeEngine.nativeSettingInt("harness.durable.int", 0),
        NativeEngine.nativeSettingString("harness.durable.text", ""),
        NativeEngine.nativeSettingBool("video10Viewed", false)));
    System.out.flush();
    if (kind.equals("none")) System.exit(0);

    NativeEngine.nativeLaunch(960, 640);
    for (int i = 0; i < FRAMES; i++) c.check(NativeEngine.nativeStep(), "frame " + i + " ran");
    Thread other;
    if (kind.equals("setters")) {
      NativeEngine.nativeSetSettingInt("harness.durable.int", 4242);
      other = new Thread(() -> NativeEngine.nativeSetSettingString("harness.durable.text", "kept"));
    } else {
      c.check(kind.equals("incoming"), "a kind of write: " + kind);
      other = new Thread(() -> NativeBridge.CPPNativeCallHandler(BridgeHarness.Worker.unity("10")));
    }
    other.start();
    other.join();
    System.out.println(WRITTEN);
    System.out.flush();
    Thread.sleep(Long.MAX_VALUE);
  }
}
