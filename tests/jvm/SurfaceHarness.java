import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;
import java.util.stream.Stream;
import org.nursery.game.GameRenderer;
import org.nursery.game.NativeEngine;
import org.nursery.game.NativeSurface;
import org.nursery.game.SurfaceRenderer;

/**
 * Drives libnursery_jni.so's GL surface the way an Android GLSurfaceView does, with an EGL
 * pbuffer made by native test code (libnursery_test_egl.so) standing in for the phone's surface:
 * created → changed → frames → lost → created again, checking the pictures drawn.
 *
 * <p>Usage: {@code SurfaceHarness <libnursery_jni.so> <libnursery_test_egl.so> <asset root> <temp dir>}.
 * Prints "jvm surface: N checks passed" and exits 0, or prints the failed check and exits 1.
 */
public final class SurfaceHarness {
  static final int WIDTH = 960;
  static final int HEIGHT = 640;

  private static int checks = 0;

  private SurfaceHarness() {}

  static void check(boolean condition, String what) {
    if (!condition) {
      System.out.println("FAILED: " + what);
      System.exit(1);
    }
    checks++;
  }

  public static void main(String[] args) throws Exception {
    if (args.length != 4) {
      System.err.println("usage: SurfaceHarness <libnursery_jni.so> <libnursery_test_egl.so> <asset root> <temp dir>");
      System.exit(2);
    }
    Path temp = Paths.get(args[3]);
    deleteTree(temp);
    Files.createDirectories(temp);
    System.load(args[0]);
    System.load(args[1]);
    check(NativeEngine.nativeInit(temp.resolve("data").toString(), args[2]), "init opens the store");

    int[] bits = GameRenderer.eglConfigBits();
    check(Arrays.equals(bits, NativeSurface.nativeSurfaceAttributes()),
        "the EGL config choice is the launch's surface attributes: " + Arrays.toString(NativeSurface.nativeSurfaceAttributes()));
    check(Arrays.equals(bits, new int[] {8, 8, 8, 8, 24, 8}), "8/8/8/8 colour, depth 24, stencil 8");
    check(!NativeSurface.nativeDrawFrame(), "no drawing before the surface exists");

    check(TestEgl.create(WIDTH, HEIGHT, bits), "an EGL pbuffer context");
    int[] chosen = TestEgl.chosenBits();
    check(chosen[0] == 8 && chosen[1] == 8 && chosen[2] == 8 && chosen[3] == 8 && chosen[4] >= 24 && chosen[5] >= 8,
        "EGL granted the attributes: " + Arrays.toString(chosen));

    SurfaceRenderer renderer = new GameRenderer();
    renderer.onSurfaceCreated();
    renderer.onSurfaceChanged(WIDTH, HEIGHT);
    for (int i = 0; i < 150; i++) renderer.onDrawFrame();  // the main menu is up after 3.4 s
    int[] stats = NativeSurface.nativeFrameStats();
    check(stats[0] > 5, "the main menu's pictures are drawn: " + stats[0] + " quads");
    check(stats[1] <= stats[0], "no more draw calls than quads");
    byte[] menu = TestEgl.pixels();
    check(colours(menu) > 20, "the main menu is a picture, not a clear colour: " + colours(menu) + " colours");

    // The app is paused: the frame loop stops, the surface and its context go away; on return
    // a new context is created and the same frame is drawn again.
    NativeEngine.nativePause();
    renderer.onDrawFrame();
    byte[] before = TestEgl.pixels();
    int uploads = NativeSurface.nativeFrameStats()[3];
    check(uploads > 0, "pictures were uploaded in the first context");
    renderer.onSurfaceLost();
    TestEgl.destroy();
    check(!NativeSurface.nativeDrawFrame(), "nothing is drawn without a context");
    check(TestEgl.create(WIDTH, HEIGHT, bits), "a second EGL context");
    renderer.onSurfaceCreated();
    renderer.onSurfaceChanged(WIDTH, HEIGHT);
    renderer.onDrawFrame();
    byte[] after = TestEgl.pixels();
    check(Arrays.equals(before, after), "the re-created surface draws the same picture");
    int again = NativeSurface.nativeFrameStats()[3];
    check(again > 0 && again <= uploads, "the scene's pictures uploaded again: " + again + " (" + uploads + " before)");
    renderer.onDrawFrame();
    check(NativeSurface.nativeFrameStats()[2] == 0 && NativeSurface.nativeFrameStats()[3] == again,
        "each picture is uploaded once per context");

    // A created call without a lost one (Android's GLSurfaceView reports only the new context).
    TestEgl.create(WIDTH, HEIGHT, bits);
    renderer.onSurfaceCreated();
    renderer.onSurfaceChanged(WIDTH, HEIGHT);
    renderer.onDrawFrame();
    check(Arrays.equals(before, TestEgl.pixels()), "a new context reported by created alone draws the same picture");
    NativeEngine.nativeResume();
    for (int i = 0; i < 30; i++) renderer.onDrawFrame();
    check(NativeSurface.nativeFrameStats()[0] > 5, "frames go on after the resume");

    TestEgl.destroy();
    renderer.onSurfaceLost();
    System.out.println("jvm surface: " + checks + " checks passed");
    deleteTree(temp);
  }

  static int colours(byte[] rgba) {
    Set<Integer> seen = new HashSet<>();
    for (int i = 0; i + 3 < rgba.length && seen.size() < 1000; i += 4 * 7) {
      seen.add(((rgba[i] & 0xff) << 16) | ((rgba[i + 1] & 0xff) << 8) | (rgba[i + 2] & 0xff));
    }
    return seen.size();
  }

  static void deleteTree(Path root) throws IOException {
    if (!Files.exists(root)) return;
    try (Stream<Path> walk = Files.walk(root)) {
      for (Path p : (Iterable<Path>) walk.sorted((a, b) -> b.getNameCount() - a.getNameCount())::iterator) {
        Files.delete(p);
      }
    }
  }
}
