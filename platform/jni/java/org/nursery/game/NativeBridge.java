package org.nursery.game;

/**
 * The Java end of the message bridge between the game's native library and the app (ads, store).
 *
 * <p>Messages are compact JSON objects, {@code {"calling_method_name":NAME,"calling_method_params":PARAMS}},
 * with every non-ASCII character escaped. The native library finds this class by name when it is
 * loaded (the build setting NURSERY_BRIDGE_CLASS names it), so the class must be on the class path
 * of the code that loads the library; loading the library is left to the app.
 */
public final class NativeBridge {
  /** Receives the game's outgoing messages. */
  public interface Listener {
    /**
     * One message text. Called on the thread that sent it: the game's logic thread, the thread
     * that called {@link #CPPNativeCallHandler} (its replies), or a native thread attached for
     * the call. An exception thrown here is printed and dropped by the native side.
     */
    void onCppMessage(String json);
  }

  /** Opens the pages the game asks for: the app's own store page and the maker's list of apps. */
  public interface UrlOpener {
    /** One URL, on the thread the game asked on (its logic thread). */
    void openUrl(String url);
  }

  /** Finishes the app's activity once the game has ended. */
  public interface ActivityFinisher {
    /**
     * The player confirmed leaving (the exit panel's "yes"): the game has ended for good. Called
     * once, on the game's logic thread (on Android the GL thread: post the activity's
     * {@code finish()} to the UI thread). From this call on every native entry returns at once
     * without doing anything, on whatever thread it is called, and the settings are on disk; the
     * library does not end the process, and an ended game does not start again in it.
     */
    void finishActivity();
  }

  private static volatile Listener listener;
  private static volatile UrlOpener urlOpener;
  private static volatile ActivityFinisher finisher;

  private NativeBridge() {}

  /** Installs the receiver of outgoing messages; null drops them. */
  public static void setListener(Listener newListener) {
    listener = newListener;
  }

  /** Installs the opener of the game's URLs; null drops them. */
  public static void setUrlOpener(UrlOpener newOpener) {
    urlOpener = newOpener;
  }

  /** Installs what finishes the activity when the game ends; null: nothing is done then. */
  public static void setActivityFinisher(ActivityFinisher newFinisher) {
    finisher = newFinisher;
  }

  /** Called by the native library once, when the game has ended (see {@link ActivityFinisher}). */
  public static void finishActivity() {
    ActivityFinisher current = finisher;
    if (current != null) current.finishActivity();
  }

  /**
   * Called by the native library with every URL the game opens (the main menu's rate and
   * more-apps buttons). The library starts nothing itself: opening the page is the app's.
   */
  public static void openUrl(String url) {
    UrlOpener current = urlOpener;
    if (current != null) current.openUrl(url);
  }

  /** Called by the native library with every outgoing message. */
  public static void RecieveCppMessage(String json) {
    Listener current = listener;
    if (current != null) current.onCppMessage(json);
  }

  /**
   * Hands one incoming message to the game. May be called on any thread, also while the game
   * runs frames; replies (such as "hideAd") arrive on the calling thread before it returns.
   * Texts that are not JSON are reported on standard error and otherwise ignored.
   */
  public static native void CPPNativeCallHandler(String json);
}
