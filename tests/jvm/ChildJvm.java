import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * A second JVM running {@code main} of a harness class with -Xcheck:jni and this JVM's class path,
 * its standard output and error collected line by line.
 *
 * <p>The system property {@code harness.launcher} (words separated by blanks) goes before the
 * java command: where this JVM is an emulated one ({@code qemu-aarch64 -L /}) the child must be
 * started through the emulator too, since nothing runs a foreign executable by itself.
 */
final class ChildJvm {
  private final Process process;
  private final List<String> out = new ArrayList<>();
  private final List<String> err = new ArrayList<>();
  private final Thread outReader;
  private final Thread errReader;

  private ChildJvm(Process process, boolean echo) {
    this.process = process;
    outReader = reader(process.getInputStream(), out, echo);
    errReader = reader(process.getErrorStream(), err, false);
  }

  /**
   * Starts {@code mainClass} with {@code args}; a crash report of the VM goes to {@code crashDir}.
   * With {@code echo} the child's standard output is copied to this one's as it comes.
   */
  static ChildJvm start(Class<?> mainClass, Path crashDir, boolean echo, String... args) throws IOException {
    List<String> command = new ArrayList<>();
    String launcher = System.getProperty("harness.launcher", "").trim();
    if (!launcher.isEmpty()) command.addAll(Arrays.asList(launcher.split("\\s+")));
    command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
    command.add("-Xcheck:jni");
    command.add("-XX:ErrorFile=" + crashDir.resolve("hs_err_%p.log"));
    command.add("-Dharness.launcher=" + launcher);
    command.add("-cp");
    command.add(System.getProperty("java.class.path"));
    command.add(mainClass.getName());
    command.addAll(Arrays.asList(args));
    return new ChildJvm(new ProcessBuilder(command).start(), echo);
  }

  /** Waits until the child wrote {@code line} to its standard output; false when it ended first or time ran out. */
  boolean awaitLine(String line, long seconds) throws InterruptedException {
    long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(seconds);
    while (System.nanoTime() < deadline) {
      synchronized (out) {
        if (out.contains(line)) return true;
      }
      if (!process.isAlive()) {
        outReader.join();
        synchronized (out) {
          return out.contains(line);
        }
      }
      Thread.sleep(5);
    }
    return false;
  }

  /** Ends the child at once (SIGKILL: nothing of it runs any more, no exit handler either). */
  void kill() throws InterruptedException {
    process.destroyForcibly();
    finish(60);
  }

  /**
   * Waits for the child to end, killing it after {@code seconds}, and for the rest of its output.
   * Returns its exit code, or -1 when it had to be killed.
   */
  int finish(long seconds) throws InterruptedException {
    boolean ended = process.waitFor(seconds, TimeUnit.SECONDS);
    if (!ended) {
      process.destroyForcibly();
      process.waitFor();
    }
    outReader.join();
    errReader.join();
    return ended ? process.exitValue() : -1;
  }

  /** Standard output's lines so far. */
  List<String> out() {
    synchronized (out) {
      return new ArrayList<>(out);
    }
  }

  /** Standard error's lines (complete once {@link #finish} returned). */
  List<String> err() {
    synchronized (err) {
      return new ArrayList<>(err);
    }
  }

  /** The last line of standard output, or "". */
  String lastLine() {
    List<String> lines = out();
    return lines.isEmpty() ? "" : lines.get(lines.size() - 1);
  }

  /** The first line in which -Xcheck:jni complained, or null. */
  String jniComplaint() {
    List<String> all = out();
    all.addAll(err());
    return all.stream()
        .filter(l -> l.contains("WARNING in native method") || l.contains("FATAL ERROR in native method"))
        .findFirst().orElse(null);
  }

  private static Thread reader(InputStream stream, List<String> into, boolean echo) {
    Thread thread = new Thread(() -> {
      try (BufferedReader in = new BufferedReader(new InputStreamReader(stream, StandardCharsets.UTF_8))) {
        for (String line; (line = in.readLine()) != null; ) {
          synchronized (into) {
            into.add(line);
          }
          if (echo) System.out.println(line);
        }
      } catch (IOException e) {
        synchronized (into) {
          into.add("harness: reading the child's output failed: " + e);
        }
      }
    });
    thread.start();
    return thread;
  }
}
