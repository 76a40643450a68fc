/** The harness's EGL surface, made by libnursery_test_egl.so (see test_egl.cpp). */
final class TestEgl {
  private TestEgl() {}

  /** A width × height pbuffer with those red, green, blue, alpha, depth, stencil bits, current. */
  static native boolean create(int width, int height, int[] bits);

  static native int[] chosenBits();

  /** RGBA, rows top to bottom. */
  static native byte[] pixels();

  static native void destroy();
}
