// The engine's draw order: within a parent, children with local z < 0, then the parent, then
// the other children (each group by local z, equal z in insertion order); the whole list is
// then stably sorted by global z-order. Touch priority is the reverse of this order.
#pragma once

#include <vector>

namespace stage {

class Node;

// Appends `root` and its subtree in draw order. With `visibleOnly`, invisible nodes and their
// subtrees are skipped.
void collectDrawOrder(Node* root, std::vector<Node*>& out, bool visibleOnly);

}  // namespace stage
