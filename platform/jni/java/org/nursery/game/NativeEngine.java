package org.nursery.game;

/**
 * The game engine's entries in the native library; the library registers them when it is loaded.
 *
 * <p>{@link #nativeInit}, {@link #nativeLaunch}, {@link #nativeStep}, the touch and key entries,
 * {@link #nativePause} and {@link #nativeResume} belong to one logic thread (the GL thread on
 * Android) and are called one at a time. Frame, touch, key, pause and resume entries called before
 * {@link #nativeLaunch} do nothing. The settings entries may be called on any thread; until the
 * settings store is in place (init succeeded, or the launch) reads give their fallback and writes
 * are dropped. A write is on disk when its call returns: a process killed right after it keeps
 * it.
 *
 * <p>Once the game has ended ({@link NativeBridge#finishActivity}) every entry, here and in the
 * other classes, returns at once on any thread: frames do not run, reads give their fallback,
 * writes and messages are dropped.
 */
public final class NativeEngine {
  /** Key codes for {@link #nativeKeyReleased}. */
  public static final int KEY_BACK = 6;
  public static final int KEY_BACKSPACE = 7;

  private NativeEngine() {}

  /**
   * Opens the settings store in {@code dataDir} (created if needed) and sets the folder content
   * files are read from. Call once, before the launch; later calls change nothing. Returns whether
   * the settings are kept on disk (false: they live in memory for this run).
   */
  public static native boolean nativeInit(String dataDir, String assetRoot);

  /**
   * The render surface exists, {@code width} × {@code height} pixels. The first call launches the
   * game; later calls (a new surface, a resize) only set the window size.
   */
  public static native void nativeLaunch(int width, int height);

  /** Runs one frame (the game's own frame interval); returns whether it ran. */
  public static native boolean nativeStep();

  /** Touches: pointer id and position in view pixels, origin top left. */
  public static native void nativeTouchBegan(int id, float x, float y);
  public static native void nativeTouchMoved(int id, float x, float y);
  public static native void nativeTouchEnded(int id, float x, float y);
  public static native void nativeTouchCancelled(int id, float x, float y);

  /** A key went up: {@link #KEY_BACK} or {@link #KEY_BACKSPACE}. */
  public static native void nativeKeyReleased(int code);

  /** The app went to the background (frames stop) or came back (frames run again). */
  public static native void nativePause();
  public static native void nativeResume();

  /** The settings store, for the app's own keys. Absent keys and keys of another type read as the fallback. */
  public static native boolean nativeSettingBool(String key, boolean fallback);
  public static native int nativeSettingInt(String key, int fallback);
  /** A null fallback reads as "". */
  public static native String nativeSettingString(String key, String fallback);
  public static native void nativeSetSettingBool(String key, boolean value);
  public static native void nativeSetSettingInt(String key, int value);
  public static native void nativeSetSettingString(String key, String value);

  /**
   * Sends the parameterless message {@code name} from a new native thread and waits for it; for
   * checking delivery to threads the VM did not start.
   */
  public static native void nativeSendFromNewThread(String name);
}
