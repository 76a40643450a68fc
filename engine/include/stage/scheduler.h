// The scheduler steps the actions and schedules of every node that has any, once per frame.
#pragma once

#include <memory>
#include <vector>

namespace stage {

class Node;

class Scheduler {
 public:
  // Registers a node that has actions or schedules (nodes do this themselves).
  void add(const std::shared_ptr<Node>& node);
  // Steps, in registration order, first the actions and then the schedules of every registered
  // node that is running. Nodes registered during the step are stepped from the next step on.
  // Destroyed nodes and nodes left without work are dropped.
  void step(double dt);
  size_t registeredCount() const { return nodes_.size(); }
  // Forgets every node (they register again when given new work).
  void clear();

 private:
  std::vector<std::weak_ptr<Node>> nodes_;
  bool stepping_ = false;
};

}  // namespace stage
