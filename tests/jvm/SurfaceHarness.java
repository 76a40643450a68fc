import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.HashSet;
import java.util.Set;
import java.util.stream.Stream;
import org.nursery.game.GameRenderer;
import org.nursery.game.NativeAssets;
import org.nursery.game.NativeAudio;
import org.nursery.game.NativeEngine;
import org.nursery.game.NativeSurface;
import org.nursery.game.SurfaceRenderer;

/**
 * Drives libnursery_jni.so's GL surface the way an Android GLSurfaceView does, with an EGL
 * pbuffer made by native test code (libnursery_test_egl.so) standing in for the phone's surface:
 * created → changed → frames → lost → created again, checking the pictures drawn. The frames are
 * a play of the spa (a scenario script replayed through the touch entries, see SpaPlay), and the
 * sound calls that reach Java are checked against the runner's trace of the same play. The
 * library reads every asset through Java, from the content pack zipped as an APK holds it.
 *
 * <p>Usage: {@code SurfaceHarness <libnursery_jni.so> <libnursery_test_egl.so> <asset root> <temp dir>
 * <nursery program> <spa script>}. With the system property {@code harness.shortPlay} set to true
 * the surface is lost and re-created on the main menu, where the play's first tap waits, and the
 * play ends there; the sounds heard so far are checked as the start of the runner's. That is for
 * an emulated VM, where each frame software GL draws costs a third of a second.
 * Prints "jvm surface: N checks passed" and exits 0, or prints the failed check and exits 1.
 */
public final class SurfaceHarness {
  static final int WIDTH = 960;
  static final int HEIGHT = 640;

  private static int checks = 0;
  private static final boolean SHORT_PLAY = Boolean.getBoolean("harness.shortPlay");

  private SurfaceHarness() {}

  static void check(boolean condition, String what) {
    if (!condition) {
      System.out.println("FAILED: " + what);
      System.exit(1);
    }
    checks++;
  }

  public static void main(String[] args) throws Exception {
    if (args.length != 6) {
      System.err.println("usage: SurfaceHarness <libnursery_jni.so> <libnursery_test_egl.so> <asset root> <temp dir>"
          + " <nursery program> <spa script>");
      System.exit(2);
    }
    String assetRoot = args[2];
    Path temp = Paths.get(args[3]);
    deleteTree(temp);
    Files.createDirectories(temp);
    SpaPlay play = SpaPlay.prepare(Paths.get(args[5]), Paths.get(args[4]), assetRoot, temp);
    check(play.scenes.contains("GamePlaySceneSpa"), "the runner's play reaches the spa: " + play.scenes);

    System.load(args[0]);
    System.load(args[1]);
    RecordingPlayer player = new RecordingPlayer();
    NativeAudio.setPlayer(player);
    // The pack as an APK holds it; the library is told no folder and reads through Java.
    ZipAssets apk = ZipAssets.pack(Paths.get(assetRoot), temp.resolve("game.apk"));
    check(apk.entries() > 100, "the pack is zipped: " + apk.entries() + " files");
    NativeAssets.setSource(apk);
    check(NativeEngine.nativeInit(temp.resolve("data").toString(), null), "init opens the store");
    NativeAssets.nativeUseJavaAssets();

    int[] bits = GameRenderer.eglConfigBits();
    check(Arrays.equals(bits, NativeSurface.nativeSurfaceAttributes()),
        "the EGL config choice is the launch's surface attributes: " + Arrays.toString(NativeSurface.nativeSurfaceAttributes()));
    check(Arrays.equals(bits, new int[] {8, 8, 8, 8, 24, 8}), "8/8/8/8 colour, depth 24, stencil 8");
    check(!NativeSurface.nativeDrawFrame(), "no drawing before the surface exists");

    check(TestEgl.create(WIDTH, HEIGHT, bits), "an EGL pbuffer context");
    int[] chosen = TestEgl.chosenBits();
    check(chosen[0] == 8 && chosen[1] == 8 && chosen[2] == 8 && chosen[3] == 8 && chosen[4] >= 24 && chosen[5] >= 8,
        "EGL granted the attributes: " + Arrays.toString(chosen));

    SurfaceRenderer renderer = GameRenderer.unpaced();  // one step per frame: the runner's time
    renderer.onSurfaceCreated();
    renderer.onSurfaceChanged(WIDTH, HEIGHT);  // the launch

    boolean menuChecked = false;
    boolean surfaceLost = false;
    int frames = 0;
    float lastX = 0, lastY = 0;
    for (SpaPlay.Step step : play.steps) {
      if (!menuChecked && frames >= 120) {
        menuChecked = true;
        int[] stats = NativeSurface.nativeFrameStats();
        check(stats[0] > 5, "the main menu's pictures are drawn: " + stats[0] + " quads");
        check(stats[1] <= stats[0], "no more draw calls than quads");
        byte[] menu = TestEgl.pixels();
        check(colours(menu) > 20, "the main menu is a picture, not a clear colour: " + colours(menu) + " colours");
      }
      if (SHORT_PLAY && step.op.equals("tap")) {
        surfaceLost = true;  // on the main menu, its play button about to be tapped
        loseAndRecreate(renderer, bits);
        break;
      }
      if (!surfaceLost && step.op.equals("drag")) {
        surfaceLost = true;  // in the middle of the spa, its first drag waiting
        loseAndRecreate(renderer, bits);
      }
      switch (step.op) {
        case "wait":
        case "frames":
          for (int i = 0; i < step.frames; i++) renderer.onDrawFrame();
          frames += step.frames;
          break;
        case "tap":
          NativeEngine.nativeTouchBegan(0, step.x, HEIGHT - step.y);
          renderer.onDrawFrame();
          NativeEngine.nativeTouchEnded(0, step.x, HEIGHT - step.y);
          renderer.onDrawFrame();
          frames += 2;
          break;
        case "down":
          NativeEngine.nativeTouchBegan(0, step.x, HEIGHT - step.y);
          lastX = step.x;
          lastY = step.y;
          renderer.onDrawFrame();
          frames++;
          break;
        case "move":
          for (int i = 0; i < step.count; i++) {
            float x = step.x, y = step.y;
            if (x == lastX && y == lastY) x += 1.0f;  // never two moves in a row at one point
            NativeEngine.nativeTouchMoved(0, x, HEIGHT - y);
            lastX = x;
            lastY = y;
            renderer.onDrawFrame();
            frames++;
          }
          break;
        case "up":
        case "cancel":
          if (step.op.equals("up")) {
            NativeEngine.nativeTouchEnded(0, lastX, HEIGHT - lastY);
          } else {
            NativeEngine.nativeTouchCancelled(0, lastX, HEIGHT - lastY);
          }
          renderer.onDrawFrame();
          frames++;
          break;
        case "drag":
          NativeEngine.nativeTouchBegan(0, step.x, HEIGHT - step.y);
          lastX = step.x;
          lastY = step.y;
          renderer.onDrawFrame();
          for (int k = 1; k <= 8; k++) {
            float along = k / 8.0f;
            float x = step.x + (step.toX - step.x) * along;
            float y = step.y + (step.toY - step.y) * along;
            if (x == lastX && y == lastY) x += 1.0f;
            NativeEngine.nativeTouchMoved(0, x, HEIGHT - y);
            lastX = x;
            lastY = y;
            renderer.onDrawFrame();
          }
          NativeEngine.nativeTouchEnded(0, lastX, HEIGHT - lastY);
          renderer.onDrawFrame();
          frames += 10;
          break;
        default:
          throw new IllegalStateException(step.op);
      }
    }
    check(surfaceLost, "the surface was lost and re-created " + (SHORT_PLAY ? "on the main menu" : "mid-spa"));
    check(apk.reads.get() > 50, "the assets were read from the zip through Java: " + apk.reads.get() + " reads, "
        + apk.lookUps.get() + " look-ups");
    checkSounds(play, player, assetRoot, !SHORT_PLAY);

    TestEgl.destroy();
    renderer.onSurfaceLost();
    apk.close();
    System.out.println("jvm surface: " + checks + " checks passed (" + frames + " frames, "
        + player.effects.size() + " effects, " + player.music.size() + " music calls"
        + (SHORT_PLAY ? "; the play stopped on the main menu" : "") + ")");
    deleteTree(temp);
  }

  // The app is paused: the frame loop stops, the surface and its context go away; on return a
  // new context is created and the same frame is drawn again.
  static void loseAndRecreate(SurfaceRenderer renderer, int[] bits) {
    NativeEngine.nativePause();
    renderer.onDrawFrame();
    // Pictures decoded ahead of the frames that draw them (the level end's) are uploaded first,
    // so that every picture the second context uploads is one the first context had.
    for (int i = 0; i < 500 && NativeSurface.nativeFrameStats()[4] > 0; i++) {
      try {
        Thread.sleep(2);
      } catch (InterruptedException e) {
        throw new IllegalStateException(e);
      }
      renderer.onDrawFrame();
    }
    check(NativeSurface.nativeFrameStats()[4] == 0, "the pictures decoded ahead are uploaded");
    byte[] before = TestEgl.pixels();
    check(colours(before) > 20, "the scene is a picture: " + colours(before) + " colours");
    int uploads = NativeSurface.nativeFrameStats()[3];
    check(uploads > 0, "pictures were uploaded in the first context");
    renderer.onSurfaceLost();
    TestEgl.destroy();
    check(!NativeSurface.nativeDrawFrame(), "nothing is drawn without a context");
    check(TestEgl.create(WIDTH, HEIGHT, bits), "a second EGL context");
    renderer.onSurfaceCreated();
    renderer.onSurfaceChanged(WIDTH, HEIGHT);
    renderer.onDrawFrame();
    check(Arrays.equals(before, TestEgl.pixels()), "the re-created surface draws the same picture");
    int again = NativeSurface.nativeFrameStats()[3];
    check(again > 0 && again <= uploads, "the scene's pictures uploaded again: " + again + " (" + uploads + " before)");
    renderer.onDrawFrame();
    check(NativeSurface.nativeFrameStats()[2] == 0 && NativeSurface.nativeFrameStats()[3] == again,
        "each picture is uploaded once per context");

    // A created call without a lost one: Android's GLSurfaceView reports only the new context.
    check(TestEgl.create(WIDTH, HEIGHT, bits), "a third EGL context");
    renderer.onSurfaceCreated();
    renderer.onSurfaceChanged(WIDTH, HEIGHT);
    renderer.onDrawFrame();
    check(Arrays.equals(before, TestEgl.pixels()), "a new context reported by created alone draws the same picture");
    NativeEngine.nativeResume();
  }

  static final String[] SEARCH_PATHS = {"Armature", "misc", "scenes", "sounds", "adLoading"};

  // The asset a sound name resolves to, as the game's file search finds it; null when missing.
  static String asset(String root, String name) {
    if (Files.isRegularFile(Paths.get(root, name))) return name;
    for (String folder : SEARCH_PATHS) {
      if (Files.isRegularFile(Paths.get(root, folder, name))) return folder + "/" + name;
    }
    return null;
  }

  // Java heard every sound request of the runner's play of the same script, in order, by asset
  // (unless `whole`: the start of them).
  static void checkSounds(SpaPlay play, RecordingPlayer player, String root, boolean whole) {
    List<String> effects = new ArrayList<>();
    for (SpaPlay.Sound sound : play.sounds) {
      String asset = asset(root, sound.file);
      if (asset != null) effects.add(asset + (sound.loop ? " (loop)" : ""));
    }
    check(effects.size() > 50, "the spa asks for its sounds: " + effects.size());
    if (!whole) {
      check(!player.effects.isEmpty() && player.effects.size() <= effects.size(), "Java played effects: " + player.effects);
      effects = effects.subList(0, player.effects.size());
    }
    check(effects.equals(player.effects), "Java played the effects the runner traced:\n  runner " + effects
        + "\n  java   " + player.effects);
    check(!whole || play.effectsStopped == player.stopAll,
        "stop all effects: runner " + play.effectsStopped + ", java " + player.stopAll);
    List<String> music = new ArrayList<>();
    for (String call : play.music) {
      if (call.startsWith("play ")) {
        String asset = asset(root, call.substring(5));
        music.add(asset == null ? "stop" : "play " + asset);
      } else if (call.equals("volume")) {
        music.add("volume");
      } else {
        music.add(call);
      }
    }
    List<String> heard = new ArrayList<>();
    for (String call : player.music) heard.add(call.startsWith("volume") ? "volume" : call);
    if (!whole) {
      check(!heard.isEmpty() && heard.size() <= music.size(), "Java heard music calls: " + heard);
      music = music.subList(0, heard.size());
    }
    check(music.equals(heard), "Java heard the music calls the runner traced:\n  runner " + music + "\n  java   " + heard);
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
