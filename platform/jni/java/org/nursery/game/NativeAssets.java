package org.nursery.game;

/**
 * The game's assets read through the app: after {@link #nativeUseJavaAssets} the native library
 * looks up and reads every scene file, picture, particle file and sound through the installed
 * {@link Source}, by its path inside the assets ("sounds/selection.mp3", "scenes/spa.csb").
 * Sound paths handed to {@link NativeAudio.Player} are the same names.
 *
 * <p>On Android the source wraps the {@code AssetManager}: {@code exists} lists the folder (or
 * tries {@code open}), {@code read} reads {@code open(path)} whole.
 */
public final class NativeAssets {
  /** Where the assets are. Called on any of the game's threads; must be thread-safe. */
  public interface Source {
    /** Whether {@code path} is a file (not a folder) of the assets. */
    boolean exists(String path);

    /** The whole file, or null when it cannot be read. */
    byte[] read(String path);
  }

  private static volatile Source source;

  private NativeAssets() {}

  /** Installs the app's source; until then (or with null) every asset is missing. */
  public static void setSource(Source newSource) {
    source = newSource;
  }

  /**
   * From now on the game reads its assets through the source (the folder given to
   * {@link NativeEngine#nativeInit} is no longer used). Call before the launch.
   */
  public static native void nativeUseJavaAssets();

  static boolean exists(String path) {
    Source s = source;
    return s != null && s.exists(path);
  }

  static byte[] read(String path) {
    Source s = source;
    return s == null ? null : s.read(path);
  }
}
