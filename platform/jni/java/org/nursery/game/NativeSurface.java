package org.nursery.game;

/**
 * The native side of the GL surface; the library registers these when it is loaded. Call them
 * through {@link GameRenderer}, on the GL thread (which is also the game's logic thread).
 */
public final class NativeSurface {
  private NativeSurface() {}

  /** Red, green, blue, alpha, depth and stencil bits the game asks of the surface. */
  public static native int[] nativeSurfaceAttributes();

  /** A context is current: makes the renderer's GL objects. False when the shaders do not build. */
  public static native boolean nativeSurfaceCreated();

  /** The viewport: the surface's size in pixels. */
  public static native void nativeSurfaceChanged(int width, int height);

  /** Draws the current frame; false when there is no context to draw with. */
  public static native boolean nativeDrawFrame();

  /** The context is gone. */
  public static native void nativeSurfaceLost();

  /**
   * The last frame's quads, draw calls and uploads, the pictures uploaded since the context was
   * created, and the pictures decoded ahead that wait to be uploaded; for tests and diagnostics.
   */
  public static native int[] nativeFrameStats();
}
