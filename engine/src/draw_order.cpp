/*
 * Lists a node tree in the order it is drawn: visit takes the children with negative local z, the
 * node itself, then the other children, and a stable sort by global z follows, so equal global z
 * keeps tree order.
 */
#include "stage/backend/draw_order.h"

#include <algorithm>

#include "stage/node.h"

namespace stage {
namespace {

void visit(Node* node, std::vector<Node*>& out, bool visibleOnly) {
  // An invisible node leaves out its whole subtree.
  if (visibleOnly && !node->isVisible()) return;
  const auto& children = node->children();  // sorted by local z, then arrival
  size_t i = 0;
  for (; i < children.size() && children[i]->localZOrder() < 0; ++i) {
    visit(children[i].get(), out, visibleOnly);
  }
  out.push_back(node);
  for (; i < children.size(); ++i) visit(children[i].get(), out, visibleOnly);
}

}  // namespace

void collectDrawOrder(Node* root, std::vector<Node*>& out, bool visibleOnly) {
  if (!root) return;
  // Nodes already in `out` keep their places; only the new part is sorted.
  const size_t first = out.size();
  visit(root, out, visibleOnly);
  std::stable_sort(
      out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
      [](const Node* a, const Node* b) { return a->globalZOrder() < b->globalZOrder(); });
}

}  // namespace stage
