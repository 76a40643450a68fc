/*
 * Turns touches into presses on picture buttons. From onEnter to onExit the menu keeps a touch
 * listener, which follows one touch at a time: the item under the finger shows its pressed
 * picture, and the one still selected at release runs its callback. Items only hold the pictures
 * and the callback; the menu decides which is selected.
 */
#include "stage/menu.h"

#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/scene_runner.h"

namespace stage {

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal,
                                                     const std::string& pressed,
                                                     Callback callback) {
  auto item = make<MenuItemImage>();
  if (!item) return nullptr;
  item->callback_ = std::move(callback);
  item->setNormalPicture(normal);
  item->setPressedPicture(pressed);
  return item;
}

void MenuItemImage::setNormalPicture(const std::string& picture) {
  if (normal_) normal_->removeFromParent();
  normal_ = Sprite::create(picture);
  normal_->setAnchorPoint({0, 0});
  addChild(normal_, 0, "normal");
  // The normal picture alone sets the content size, which is the area itemAt tests, so the pressed
  // picture's size has no effect on touches.
  setContentSize(normal_->contentSize());
  // A picture swapped during a press must not appear over the pressed one.
  if (selected_ && pressed_) normal_->setVisible(false);
}

void MenuItemImage::setPressedPicture(const std::string& picture) {
  if (pressed_) pressed_->removeFromParent();
  pressed_.reset();
  // Without a pressed picture, selected() leaves the normal one showing.
  if (picture.empty()) return;
  pressed_ = Sprite::create(picture);
  pressed_->setAnchorPoint({0, 0});
  pressed_->setVisible(selected_);
  addChild(pressed_, 0, "pressed");
}

void MenuItemImage::selected() {
  selected_ = true;
  if (pressed_) {
    pressed_->setVisible(true);
    if (normal_) normal_->setVisible(false);
  }
}

void MenuItemImage::unselected() {
  selected_ = false;
  if (pressed_) pressed_->setVisible(false);
  if (normal_) normal_->setVisible(true);
}

void MenuItemImage::activate() {
  if (enabled_ && callback_) callback_(this);
}

std::string MenuItemImage::picture() const {
  if (selected_ && pressed_) return pressed_->picture();
  return normal_ ? normal_->picture() : std::string();
}

std::shared_ptr<Menu> Menu::create() {
  return make<Menu>();
}

std::shared_ptr<Menu> Menu::create(std::vector<std::shared_ptr<MenuItemImage>> items) {
  auto menu = make<Menu>();
  if (!menu) return nullptr;
  for (auto& item : items) {
    if (item) menu->addChild(item);
  }
  return menu;
}

bool Menu::init() {
  setAnchorPoint({0.5f, 0.5f});
  setIgnoreAnchorPointForPosition(true);
  setContentSize(runner().designSize());
  return true;
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
  const auto& items = children();
  // children() is sorted by ascending z, so walking it backwards tests the topmost item first.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* item = dynamic_cast<MenuItemImage*>(it->get());
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    const Vec2 local = item->convertToNodeSpace(world);
    const Size size = item->contentSize();
    if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
  }
  return nullptr;
}

void Menu::onEnter() {
  Node::onEnter();
  TouchListener listener;
  listener.swallowTouches = true;
  listener.onTouchBegan = [this](const Touch& touch) {
    // Refusing while tracking_ is set keeps a second finger from taking over the selection.
    if (!enabled_ || !isVisible() || tracking_) return false;
    for (const Node* p = parent(); p; p = p->parent()) {
      if (!p->isVisible()) return false;
    }
    selected_ = itemAt(touch.location);
    if (!selected_) return false;
    tracking_ = true;
    selected_->selected();
    return true;
  };
  listener.onTouchMoved = [this](const Touch& touch) {
    // Off every item this is null: the selection is dropped but the touch stays tracked, so
    // sliding back selects again.
    MenuItemImage* now = itemAt(touch.location);
    if (now == selected_) return;
    if (selected_) selected_->unselected();
    selected_ = now;
    if (selected_) selected_->selected();
  };
  listener.onTouchEnded = [this](const Touch&) {
    // The state is cleared before activate, whose callback may remove this menu or start something
    // new.
    tracking_ = false;
    MenuItemImage* item = selected_;
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    item->activate();
  };
  listener.onTouchCancelled = [this](const Touch&) {
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
  };
  listener_ = events().addTouchListener(std::move(listener), this);
}

void Menu::onExit() {
  events().removeListener(listener_);
  listener_ = 0;
  // A touch cut short by the exit must not block new ones after the menu enters again.
  tracking_ = false;
  selected_ = nullptr;
  Node::onExit();
}

}  // namespace stage
