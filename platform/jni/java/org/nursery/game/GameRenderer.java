package org.nursery.game;

/**
 * The game's {@link SurfaceRenderer}. On Android a {@code GLSurfaceView} is set up with
 * {@code setEGLContextClientVersion(2)} and
 * {@code setEGLConfigChooser(RED_BITS, GREEN_BITS, BLUE_BITS, ALPHA_BITS, DEPTH_BITS, STENCIL_BITS)},
 * and its renderer forwards to an instance of this class.
 *
 * <p>The first {@link #onSurfaceChanged} launches the game (after {@link NativeEngine#nativeInit});
 * later ones only change the size.
 *
 * <p>Pacing: the game steps by its frame interval, 1/30 s, each time it steps. A GLSurfaceView
 * calls {@link #onDrawFrame} at the display's rate (60 Hz and more on most phones), so a paced
 * renderer (the default) steps only as often as 30 per second of wall-clock time allows, at most
 * two steps in one call, and draws every call. {@link #unpaced()} steps once per call, for
 * drivers of simulated time such as tests.
 */
public final class GameRenderer implements SurfaceRenderer {
  /** The launch's frame interval, 1/30 s, in nanoseconds. */
  public static final long FRAME_NANOS = 1_000_000_000L / 30;

  private final boolean paced;
  private long lastNanos = -1;
  private long owedNanos = 0;

  /** A renderer paced by the wall clock. */
  public GameRenderer() {
    this(true);
  }

  private GameRenderer(boolean paced) {
    this.paced = paced;
  }

  /** A renderer that steps the game once for every frame drawn. */
  public static GameRenderer unpaced() {
    return new GameRenderer(false);
  }

  /** The surface attributes of the launch: 8 bits per colour channel, depth 24, stencil 8. */
  public static final int RED_BITS = 8;
  public static final int GREEN_BITS = 8;
  public static final int BLUE_BITS = 8;
  public static final int ALPHA_BITS = 8;
  public static final int DEPTH_BITS = 24;
  public static final int STENCIL_BITS = 8;

  /** The attributes above in the order of {@link NativeSurface#nativeSurfaceAttributes}. */
  public static int[] eglConfigBits() {
    return new int[] {RED_BITS, GREEN_BITS, BLUE_BITS, ALPHA_BITS, DEPTH_BITS, STENCIL_BITS};
  }

  @Override
  public void onSurfaceCreated() {
    NativeSurface.nativeSurfaceCreated();
  }

  @Override
  public void onSurfaceChanged(int width, int height) {
    NativeEngine.nativeLaunch(width, height);
    NativeSurface.nativeSurfaceChanged(width, height);
  }

  @Override
  public void onDrawFrame() {
    if (!paced) {
      NativeEngine.nativeStep();
    } else {
      long now = System.nanoTime();
      if (lastNanos < 0) {
        owedNanos = FRAME_NANOS;  // the first frame steps at once
      } else {
        owedNanos = Math.min(owedNanos + (now - lastNanos), 2 * FRAME_NANOS);
      }
      lastNanos = now;
      while (owedNanos >= FRAME_NANOS) {
        NativeEngine.nativeStep();
        owedNanos -= FRAME_NANOS;
      }
    }
    NativeSurface.nativeDrawFrame();
  }

  @Override
  public void onSurfaceLost() {
    NativeSurface.nativeSurfaceLost();
    lastNanos = -1;  // the time away is not made up for
  }
}
