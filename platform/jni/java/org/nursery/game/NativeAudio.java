package org.nursery.game;

/**
 * The game's sound, played by the app: the native library calls these static methods on the
 * game's logic thread, and they hand each call to the installed {@link Player}. Without a player
 * the game is silent (effects get id 0, music never plays).
 *
 * <p>Sounds are named by their path inside the assets ("sounds/selection.mp3"). On Android a
 * player opens them with {@code AssetManager.openFd}: effects in a {@code SoundPool}, music in a
 * {@code MediaPlayer}.
 */
public final class NativeAudio {
  /** What the app's sound does; every method is called on the game's logic thread. */
  public interface Player {
    /**
     * Starts an effect: pitch is a rate factor (1 = unchanged), pan runs -1 (left) to 1 (right),
     * gain 0 to 1. Returns an id above 0, or 0 when it did not start.
     */
    int playEffect(String asset, boolean loop, float pitch, float pan, float gain);

    /** Ids the player does not know (finished, stopped, never issued) are ignored. */
    void pauseEffect(int id);

    void resumeEffect(int id);

    void stopEffect(int id);

    void stopAllEffects();

    /** Plays {@code asset} as the music, replacing what plays. */
    void playMusic(String asset, boolean loop);

    void stopMusic();

    /** 0 to 1, for the current and later music. */
    void setMusicVolume(float volume);

    /** Started and neither stopped, paused nor (when not looping) finished. */
    boolean isMusicPlaying();

    /** The app went to the background: pause the music and every effect playing. */
    void pauseAll();

    /** Resume exactly what {@link #pauseAll} paused. */
    void resumeAll();
  }

  private static volatile Player player;

  private NativeAudio() {}

  /** Installs the app's player; null silences the game. */
  public static void setPlayer(Player newPlayer) {
    player = newPlayer;
  }

  static int playEffect(String asset, boolean loop, float pitch, float pan, float gain) {
    Player p = player;
    return p == null ? 0 : p.playEffect(asset, loop, pitch, pan, gain);
  }

  static void pauseEffect(int id) {
    Player p = player;
    if (p != null) p.pauseEffect(id);
  }

  static void resumeEffect(int id) {
    Player p = player;
    if (p != null) p.resumeEffect(id);
  }

  static void stopEffect(int id) {
    Player p = player;
    if (p != null) p.stopEffect(id);
  }

  static void stopAllEffects() {
    Player p = player;
    if (p != null) p.stopAllEffects();
  }

  static void playMusic(String asset, boolean loop) {
    Player p = player;
    if (p != null) p.playMusic(asset, loop);
  }

  static void stopMusic() {
    Player p = player;
    if (p != null) p.stopMusic();
  }

  static void setMusicVolume(float volume) {
    Player p = player;
    if (p != null) p.setMusicVolume(volume);
  }

  static boolean isMusicPlaying() {
    Player p = player;
    return p != null && p.isMusicPlaying();
  }

  static void pauseAll() {
    Player p = player;
    if (p != null) p.pauseAll();
  }

  static void resumeAll() {
    Player p = player;
    if (p != null) p.resumeAll();
  }
}
