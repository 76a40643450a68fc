// Menus: a node that takes taps on its items through its own touch listener.
//
// A menu covers the design area like a layer, at position (0, 0), so item positions are in
// design space when the menu is added to a full-screen layer. It registers one swallowing
// touch listener (scene-graph priority) while it is running. A touch that begins on a visible,
// enabled item claims the touch and selects the item (the item shows its pressed picture);
// moving off the item unselects it, moving back selects it again; the touch ending on the
// selected item activates it (its callback runs once). Items are tested topmost first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/events.h"
#include "stage/sprite.h"

namespace stage {

class MenuItemImage : public Node {
 public:
  using Callback = std::function<void(MenuItemImage*)>;
  // An item showing `normal`, or `pressed` while selected ("" = no pressed picture).
  static std::shared_ptr<MenuItemImage> create(const std::string& normal,
                                               const std::string& pressed, Callback callback);
  std::string typeName() const override { return "MenuItemImage"; }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  void setCallback(Callback callback) { callback_ = std::move(callback); }
  void setNormalPicture(const std::string& picture);
  void setPressedPicture(const std::string& picture);

  void selected();
  void unselected();
  bool isSelected() const { return selected_; }
  // Runs the callback (when enabled).
  void activate();

  std::string picture() const override;

 private:
  std::shared_ptr<Sprite> normal_;
  std::shared_ptr<Sprite> pressed_;
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

class Menu : public Node {
 public:
  static std::shared_ptr<Menu> create();
  static std::shared_ptr<Menu> create(std::vector<std::shared_ptr<MenuItemImage>> items);
  bool init() override;
  std::string typeName() const override { return "Menu"; }
  void onEnter() override;
  void onExit() override;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }

 private:
  MenuItemImage* itemAt(Vec2 world) const;

  ListenerId listener_ = 0;
  MenuItemImage* selected_ = nullptr;
  bool enabled_ = true;
  bool tracking_ = false;
};

}  // namespace stage
