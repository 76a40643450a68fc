import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A scenario script of the headless runner replayed through the Java side's entries, the way a
 * finger on the phone would play it: waits are frames of the renderer, taps, drags and moves go
 * to NativeEngine's touch entries at the places the runner found for their targets.
 *
 * <p>The places come from the runner itself: the script is rewritten with a {@code dump} of
 * every target just before the command that touches it, played by {@code nursery run}, and the
 * trace's node events give the centres in order. The same trace holds the sound requests the
 * game made in that run, which the Java side's calls are checked against.
 */
final class SpaPlay {
  /** One command of the script with what the replay needs. */
  static final class Step {
    final int line;
    final String op;
    final int frames;  // wait, frames
    final int count;   // move xN
    float x, y, toX, toY;  // design coordinates of the target(s)

    Step(int line, String op, int frames, int count) {
      this.line = line;
      this.op = op;
      this.frames = frames;
      this.count = count;
    }
  }

  /** A sound request of the runner's trace. */
  static final class Sound {
    final String file;
    final boolean loop;

    Sound(String file, boolean loop) {
      this.file = file;
      this.loop = loop;
    }

    @Override
    public String toString() {
      return file + (loop ? " (loop)" : "");
    }
  }

  final List<Step> steps = new ArrayList<>();
  final List<Sound> sounds = new ArrayList<>();
  final List<String> music = new ArrayList<>();  // "play FILE", "stop", "volume V"
  int effectsStopped = 0;
  final List<String> scenes = new ArrayList<>();

  private static final Pattern COORDINATES = Pattern.compile("^(-?[0-9.]+),(-?[0-9.]+)$");
  private static final Pattern MOVE_COUNT = Pattern.compile("^(.*) x([0-9]+)$");

  /**
   * The script's lines with each {@code include FILE} replaced by that file's lines, FILE taken
   * from the including file's folder, as the runner plays them.
   */
  static List<String> linesOf(Path script) throws IOException {
    List<String> lines = new ArrayList<>();
    for (String line : Files.readAllLines(script, StandardCharsets.UTF_8)) {
      String trimmed = line.trim();
      if (trimmed.startsWith("include ")) {
        lines.addAll(linesOf(script.resolveSibling(trimmed.substring(8).trim())));
      } else {
        lines.add(line);
      }
    }
    return lines;
  }

  /** Reads the script, lets the runner find the targets, and keeps its trace's sound requests. */
  static SpaPlay prepare(Path script, Path nursery, String assetRoot, Path temp) throws IOException, InterruptedException {
    SpaPlay play = new SpaPlay();
    List<String> rewritten = new ArrayList<>();
    Deque<Slot> needPlaces = new ArrayDeque<>();
    List<String> lines = linesOf(script);
    for (int n = 0; n < lines.size(); n++) {
      String line = lines.get(n).trim();
      if (line.isEmpty() || line.startsWith("#")) continue;
      String[] words = line.split(" ", 2);
      String op = words[0];
      String rest = words.length > 1 ? words[1].trim() : "";
      Step step;
      switch (op) {
        case "dump":
          continue;  // the replay's own dumps take their place
        case "wait":
          step = new Step(n + 1, op, (int) Math.ceil(Double.parseDouble(rest) * 30.0 - 1e-9), 0);
          break;
        case "frames":
          step = new Step(n + 1, op, Integer.parseInt(rest), 0);
          break;
        case "up":
        case "cancel":
          step = new Step(n + 1, op, 0, 0);
          break;
        case "tap":
        case "down":
          step = new Step(n + 1, op, 0, 1);
          place(rewritten, rest, step, false, needPlaces);
          break;
        case "move": {
          Matcher m = MOVE_COUNT.matcher(rest);
          int count = 1;
          if (m.matches()) {
            rest = m.group(1).trim();
            count = Integer.parseInt(m.group(2));
          }
          step = new Step(n + 1, op, 0, count);
          place(rewritten, rest, step, false, needPlaces);
          break;
        }
        case "drag": {
          int to = rest.lastIndexOf(" to ");
          step = new Step(n + 1, op, 0, 1);
          place(rewritten, rest.substring(0, to).trim(), step, false, needPlaces);
          place(rewritten, rest.substring(to + 4).trim(), step, true, needPlaces);
          break;
        }
        default:
          throw new IllegalArgumentException(script + ":" + (n + 1) + ": the replay does not know " + op);
      }
      rewritten.add(line);
      play.steps.add(step);
    }

    Path placed = temp.resolve("placed.script");
    Path trace = temp.resolve("placed.trace");
    Files.write(placed, rewritten, StandardCharsets.UTF_8);
    Process run = new ProcessBuilder(nursery.toString(), "run", placed.toString(), "--trace", trace.toString(),
        "--assets", assetRoot).redirectErrorStream(true).redirectOutput(temp.resolve("placed.out").toFile()).start();
    if (!run.waitFor(120, TimeUnit.SECONDS) || run.exitValue() != 0) {
      throw new IllegalStateException("nursery run " + placed + " failed; see " + temp.resolve("placed.out"));
    }
    for (String event : Files.readAllLines(trace, StandardCharsets.UTF_8)) {
      String ev = member(event, "ev");
      if ("node".equals(ev)) {
        Slot slot = needPlaces.removeFirst();
        if (!event.contains("\"found\":true")) {
          throw new IllegalStateException("line " + slot.step.line + ": target not found: " + event);
        }
        slot.set(Float.parseFloat(number(event, "x")), Float.parseFloat(number(event, "y")));
      } else if ("sound".equals(ev)) {
        play.sounds.add(new Sound(member(event, "file"), event.contains("\"loop\":true")));
      } else if ("effects_stopped".equals(ev)) {
        play.effectsStopped++;
      } else if ("music".equals(ev)) {
        String op = member(event, "op");
        play.music.add(op.equals("play") ? "play " + member(event, "file") : op);
      } else if ("scene".equals(ev)) {
        play.scenes.add(member(event, "name"));
      }
    }
    if (!needPlaces.isEmpty()) throw new IllegalStateException(needPlaces.size() + " targets without a place");
    return play;
  }

  /** A place a step waits for: its target, or a drag's end. */
  private static final class Slot {
    final Step step;
    final boolean end;

    Slot(Step step, boolean end) {
      this.step = step;
      this.end = end;
    }

    void set(float x, float y) {
      if (end) {
        step.toX = x;
        step.toY = y;
      } else {
        step.x = x;
        step.y = y;
      }
    }
  }

  // Coordinates are the place itself; anything else is found by a dump just before the command.
  private static void place(List<String> rewritten, String target, Step step, boolean end, Deque<Slot> needPlaces) {
    Slot slot = new Slot(step, end);
    Matcher m = COORDINATES.matcher(target);
    if (m.matches()) {
      slot.set(Float.parseFloat(m.group(1)), Float.parseFloat(m.group(2)));
      return;
    }
    rewritten.add("dump " + target);
    needPlaces.addLast(slot);
  }

  static String member(String json, String key) {
    Matcher m = Pattern.compile("\"" + key + "\":\"((?:[^\"\\\\]|\\\\.)*)\"").matcher(json);
    return m.find() ? m.group(1).replace("\\/", "/").replace("\\\"", "\"").replace("\\\\", "\\") : null;
  }

  static String number(String json, String key) {
    Matcher m = Pattern.compile("\"" + key + "\":(-?[0-9.eE+-]+)").matcher(json);
    if (!m.find()) throw new IllegalStateException("no " + key + " in " + json);
    return m.group(1);
  }
}
