package org.nursery.game;

/**
 * The game's {@link SurfaceRenderer}. On Android a {@code GLSurfaceView} is set up with
 * {@code setEGLContextClientVersion(2)} and
 * {@code setEGLConfigChooser(RED_BITS, GREEN_BITS, BLUE_BITS, ALPHA_BITS, DEPTH_BITS, STENCIL_BITS)},
 * and its renderer forwards to an instance of this class.
 *
 * <p>The first {@link #onSurfaceChanged} launches the game (after {@link NativeEngine#nativeInit});
 * later ones only change the size.
 */
public final class GameRenderer implements SurfaceRenderer {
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
    NativeEngine.nativeStep();
    NativeSurface.nativeDrawFrame();
  }

  @Override
  public void onSurfaceLost() {
    NativeSurface.nativeSurfaceLost();
  }
}
