/*
 * Passes effect and music calls on to the engine's audio and keeps the player's music choice in
 * the settings store. The constructor loads the choice and sets the volume from it; toggleSound
 * flips it, saves it and applies it as a volume, so a running track is muted rather than stopped.
 * addSoundButton makes the button whose taps arrive through menuSoundCallback.
 */
#include "shared/music.h"

#include "settings/settings_keys.h"
#include "stage/actions.h"
#include "stage/audio.h"
#include "stage/engine.h"
#include "stage/menu.h"
#include "stage/settings_store.h"

namespace {
constexpr const char* kSoundOn = "soundOn.png";
constexpr const char* kSoundOff = "soundOff.png";
}  // namespace

Music::Music() : store_(&stage::settings()) {
  musicOn_ = keys::read(*store_, keys::soundState);
  effectsOn_ = keys::read(*store_, keys::effectState);
  setbackGroundMusicVolume(musicOn_ ? 1.0f : 0.0f);
}

int Music::playEffect(const std::string& file, bool loop) {
  return stage::audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void Music::playEffectWithDelay(const std::string& file, float delay, stage::Node* layer) {
  // The action runs on layer but calls back into this object, so this object must still exist when
  // the delay ends.
  layer->runAction(
      stage::seq(stage::delayTime(delay), stage::callFunc([this, file] { playEffect(file); })));
}

void Music::stopAllEffect() {
  stage::audio().stopAllEffects();
}
void Music::pauseEffect(int id) {
  stage::audio().pauseEffect(id);
}
void Music::resumeEffect(int id) {
  stage::audio().resumeEffect(id);
}
void Music::stopEffect(int id) {
  stage::audio().stopEffect(id);
}

void Music::playbackGroundMusic(const std::string& file) {
  if (musicOn_) stage::audio().playMusic(file, true);
}

void Music::stopbackGroundMusic() {
  if (musicOn_) stage::audio().stopMusic();
}

void Music::setbackGroundMusicVolume(float volume) {
  stage::audio().setMusicVolume(volume);
}

bool Music::isBackGroundMusicPlaying() const {
  return stage::audio().isMusicPlaying();
}

void Music::addSoundButton(stage::Vec2 position, stage::Node* layer) {
  const char* picture = musicOn_ ? kSoundOn : kSoundOff;
  // One picture serves both the normal and the pressed state; a press shows as the scaling in
  // toggleSound.
  auto item = stage::MenuItemImage::create(
      picture, picture, [this](stage::MenuItemImage* sender) { menuSoundCallback(sender); });
  item->setPosition(position);
  soundItem_ = item.get();
  auto menu = stage::Menu::create({item});
  menu->setPosition(0, 0);
  soundMenu_ = menu.get();
  layer->addChild(menu, 2);
}

void Music::addSoundButton(float x, float y, stage::Node* layer) {
  addSoundButton({x, y}, layer);
}

void Music::showSoundBtn() {
  if (!soundMenu_) return;
  soundMenu_->setVisible(true);
  soundMenu_->setEnabled(true);
}

void Music::hideSoundBtn() {
  if (!soundMenu_) return;
  soundMenu_->setVisible(false);
  soundMenu_->setEnabled(false);
}

void Music::toggleSound() {
  const bool gateOpen = keys::read(*store_, keys::touchState);
  using stage::Ease;
  // soundItem_ is used unchecked, so addSoundButton must have run first. The item shrinks to 0.8
  // and returns to 1.0, 0.4 s in all.
  soundItem_->runAction(stage::seq(stage::ease(Ease::CubicInOut, stage::scaleTo(0.2, 0.8f)),
                                   stage::ease(Ease::CubicInOut, stage::scaleTo(0.2, 1.0f))));
  if (!gateOpen) return;
  musicOn_ = !musicOn_;
  // Stored at the moment of the flip, so the next Music constructed starts with the same choice.
  keys::write(*store_, keys::soundState, musicOn_);
  setbackGroundMusicVolume(musicOn_ ? 1.0f : 0.0f);
  const char* picture = musicOn_ ? kSoundOn : kSoundOff;
  soundItem_->setNormalPicture(picture);
  soundItem_->setPressedPicture(picture);
}

void Music::menuSoundCallback(stage::MenuItemImage* sender) {
  // Until a button exists soundItem_ is null; testing sender first keeps two nulls from matching.
  if (sender && sender == soundItem_) toggleSound();
}
