package org.nursery.game;

/**
 * The life of the GL surface the game draws into, in the shape of Android's
 * {@code GLSurfaceView.Renderer}: an app's renderer forwards {@code onSurfaceCreated},
 * {@code onSurfaceChanged} and {@code onDrawFrame} to these methods, and calls
 * {@link #onSurfaceLost} when its context goes away (the activity's {@code onPause}, queued to the
 * GL thread). Every method runs on the GL thread with the surface's context current.
 */
public interface SurfaceRenderer {
  /** A new context exists (first start, or after the old one was lost): GL objects are made. */
  void onSurfaceCreated();

  /** The surface is {@code width} × {@code height} pixels: the window size and the viewport. */
  void onSurfaceChanged(int width, int height);

  /** One frame: the game steps by its frame interval and draws. */
  void onDrawFrame();

  /** The context is gone; its GL objects are forgotten without a GL call. */
  void onSurfaceLost();
}
