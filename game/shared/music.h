// Music: the game's thin sound layer. Every scene and overlay is a Music: it plays effects and the
// background music and keeps the player's music on/off choice in "soundState".
#pragma once

#include <string>

#include "stage/geometry.h"

namespace stage {
class MenuItemImage;
class Menu;
class Node;
class SettingsStore;
}  // namespace stage

class Music {
 public:
  // Reads "soundState" and "effectState" and sets the music volume to 1 (music on) or 0.
  Music();
  virtual ~Music() = default;

  // Plays `file` at pitch 1, pan 0, gain 1, whatever the flags; returns the effect id.
  int playEffect(const std::string& file, bool loop = false);
  // Runs on `layer`: wait `delay` seconds, then plays `file` once.
  void playEffectWithDelay(const std::string& file, float delay, stage::Node* layer);
  void stopAllEffect();
  void pauseEffect(int id);
  void resumeEffect(int id);
  void stopEffect(int id);

  // Only while music is on: plays `file` as looping background music.
  void playbackGroundMusic(const std::string& file);
  // Only while music is on: stops the background music.
  void stopbackGroundMusic();
  void setbackGroundMusicVolume(float volume);
  bool isBackGroundMusicPlaying() const;

  // Creates the sound toggle at `position` (in `layer`'s space) in a one-item menu added to
  // `layer` at z-order 2.
  void addSoundButton(stage::Vec2 position, stage::Node* layer);
  void addSoundButton(float x, float y, stage::Node* layer);
  void showSoundBtn();
  void hideSoundBtn();
  // The press animation always runs; the music flips only while the touch gate is open.
  void toggleSound();
  void menuSoundCallback(stage::MenuItemImage* sender);

  bool musicOn() const { return musicOn_; }
  stage::MenuItemImage* soundItem() const { return soundItem_; }

 private:
  bool musicOn_ = false;
  bool effectsOn_ = false;
  stage::MenuItemImage* soundItem_ = nullptr;
  stage::Menu* soundMenu_ = nullptr;
  stage::SettingsStore* store_ = nullptr;
};
