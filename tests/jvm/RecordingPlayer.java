import java.util.ArrayList;
import java.util.List;
import org.nursery.game.NativeAudio;

/** The desktop harness's sound: records every call the game makes, plays nothing. */
final class RecordingPlayer implements NativeAudio.Player {
  final List<String> effects = new ArrayList<>();  // "ASSET" or "ASSET (loop)"
  final List<String> music = new ArrayList<>();    // "play ASSET", "stop", "volume V"
  final List<String> other = new ArrayList<>();    // pause, resume, stop of single effects; pauseAll...
  int stopAll = 0;
  boolean musicPlaying = false;
  private int nextId = 0;

  @Override
  public synchronized int playEffect(String asset, boolean loop, float pitch, float pan, float gain) {
    effects.add(asset + (loop ? " (loop)" : ""));
    return ++nextId;
  }

  @Override
  public synchronized void pauseEffect(int id) {
    other.add("pause " + id);
  }

  @Override
  public synchronized void resumeEffect(int id) {
    other.add("resume " + id);
  }

  @Override
  public synchronized void stopEffect(int id) {
    other.add("stop " + id);
  }

  @Override
  public synchronized void stopAllEffects() {
    stopAll++;
  }

  @Override
  public synchronized void playMusic(String asset, boolean loop) {
    music.add("play " + asset);
    musicPlaying = true;
  }

  @Override
  public synchronized void stopMusic() {
    music.add("stop");
    musicPlaying = false;
  }

  @Override
  public synchronized void setMusicVolume(float volume) {
    music.add("volume " + volume);
  }

  @Override
  public synchronized boolean isMusicPlaying() {
    return musicPlaying;
  }

  @Override
  public synchronized void pauseAll() {
    other.add("pauseAll");
  }

  @Override
  public synchronized void resumeAll() {
    other.add("resumeAll");
  }
}
