#include "stage/scheduler.h"

#include <algorithm>

#include "stage/node.h"

namespace stage {

void Scheduler::add(const std::shared_ptr<Node>& node) {
  nodes_.push_back(node);
}

void Scheduler::clear() {
  for (const std::weak_ptr<Node>& w : nodes_) {
    if (std::shared_ptr<Node> n = w.lock()) n->markUnregistered();
  }
  nodes_.clear();
}

void Scheduler::step(double dt) {
  if (stepping_) return;  // a nested step would walk the list twice
  stepping_ = true;
  const size_t count = nodes_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<Node> node = nodes_[i].lock();  // keeps the node alive while it runs
    if (node && node->isRunning()) node->stepActions(dt);
  }
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<Node> node = nodes_[i].lock();
    if (node && node->isRunning()) node->stepSchedules(dt);
  }
  stepping_ = false;
  // Drop what died or has nothing left to do; a node registers again when it gets new work.
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [](const std::weak_ptr<Node>& w) {
                                std::shared_ptr<Node> n = w.lock();
                                if (!n) return true;
                                if (n->hasScheduledWork()) return false;
                                n->markUnregistered();
                                return true;
                              }),
               nodes_.end());
}

}  // namespace stage
