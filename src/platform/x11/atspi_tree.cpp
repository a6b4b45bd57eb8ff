#include "platform/x11/atspi_tree.h"

#include <algorithm>
#include <map>

namespace quillock::platform::atspi {
namespace {

bool HasEditableText(AtspiAccessible* accessible) {
  GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
  return editable != nullptr;
}

struct Pending {
  AtspiAccessible* accessible;  // owned by the node (or the caller for the window)
  int node;                     // -1 for the window itself
  bool visible;
  int depth;
};

}  // namespace

std::vector<int> ReadingOrder(const std::vector<std::optional<ScreenRect>>& rects) {
  std::vector<int> placed;
  std::vector<int> unplaced;
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    (rects[static_cast<std::size_t>(i)] ? placed : unplaced).push_back(i);
  }
  auto rect = [&rects](int i) -> const ScreenRect& { return *rects[static_cast<std::size_t>(i)]; };
  std::stable_sort(placed.begin(), placed.end(),
                   [&](int a, int b) { return rect(a).top < rect(b).top; });
  std::vector<int> order;
  order.reserve(rects.size());
  for (std::size_t start = 0; start < placed.size();) {
    const ScreenRect& first = rect(placed[start]);
    std::size_t end = start + 1;
    while (end < placed.size()) {
      const ScreenRect& next = rect(placed[end]);
      const long long bottom2 = 2LL * (first.top + static_cast<long long>(first.height));
      const bool centreInside = 2LL * next.top + next.height < bottom2;  // doubled values
      const bool topInUpperHalf = 2LL * next.top < 2LL * first.top + first.height;
      if (!centreInside && !topInUpperHalf) break;
      ++end;
    }
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start),
                     placed.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](int a, int b) { return rect(a).left < rect(b).left; });
    order.insert(order.end(), placed.begin() + static_cast<std::ptrdiff_t>(start),
                 placed.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  order.insert(order.end(), unplaced.begin(), unplaced.end());
  return order;
}

AccessibleTree AccessibleTree::Read(AtspiAccessible* window, const std::string& busName,
                                    const TreeLimits& limits) {
  AccessibleTree tree;
  Session& session = Session::Get();
  // A call skipped for lack of time answers like an object without
  // children: the operation tells whether that happened.
  const Operation operation;
  const Clock::time_point deadline = Clock::now() + limits.budget;
  auto stop = [&] {
    return !session.IsAnswering(busName) || Clock::now() >= deadline ||
           tree.m_nodes.size() >= limits.maxNodes;
  };

  const bool windowShowing =
      HasState(Timed(busName, [&] { return StatesOf(window); }), ATSPI_STATE_SHOWING);
  std::vector<Pending> stack{{window, -1, true, 0}};
  while (!stack.empty()) {
    if (stop()) {
      tree.m_complete = false;
      break;
    }
    const Pending parent = stack.back();
    stack.pop_back();
    const ChildRule rule = parent.node < 0
                               ? ChildRule::kAll
                               : tree.m_nodes[static_cast<std::size_t>(parent.node)].shape.children;
    const std::string parentPath =
        parent.node < 0 ? std::string() : tree.m_nodes[static_cast<std::size_t>(parent.node)].path;
    int count = Timed(busName,
                      [&] { return atspi_accessible_get_child_count(parent.accessible, nullptr); });
    if (count > static_cast<int>(limits.maxChildren)) {
      count = static_cast<int>(limits.maxChildren);
      tree.m_complete = false;
    }
    std::vector<int> children;
    std::map<AtspiRole, int> roleCounts;
    for (int i = 0; i < count && !stop(); ++i) {
      AccessiblePtr child(Timed(busName, [&] {
        return atspi_accessible_get_child_at_index(parent.accessible, i, nullptr);
      }));
      if (!child) continue;
      AtspiAccessible* object = child.get();
      TreeNode node;
      node.role = Timed(busName, [&] { return atspi_accessible_get_role(object, nullptr); });
      if (rule == ChildRule::kEditOnly && !IsTextEntryRole(node.role)) continue;
      node.states = Timed(busName, [&] { return StatesOf(object); });
      if (HasState(node.states, ATSPI_STATE_DEFUNCT)) continue;
      const bool editableSpin = node.role == ATSPI_ROLE_SPIN_BUTTON &&
                                Timed(busName, [&] { return HasEditableText(object); });
      node.shape = ShapeOf(node.role, node.states, editableSpin);
      node.path = parentPath + '/' + std::to_string(static_cast<int>(node.role)) + '[' +
                  std::to_string(roleCounts[node.role]++) + ']';
      node.visible = parent.visible && HasState(node.states, ATSPI_STATE_VISIBLE) &&
                     (HasState(node.states, ATSPI_STATE_SHOWING) || !windowShowing);
      if (node.visible) node.rect = Timed(busName, [&] { return ExtentsOf(object); });
      node.key = ObjectKey(object);
      node.parent = parent.node;
      node.accessible = std::move(child);
      children.push_back(static_cast<int>(tree.m_nodes.size()));
      tree.m_nodes.push_back(std::move(node));
    }
    std::vector<std::optional<ScreenRect>> rects;
    rects.reserve(children.size());
    for (int child : children) rects.push_back(tree.m_nodes[static_cast<std::size_t>(child)].rect);
    std::vector<int> ordered;
    ordered.reserve(children.size());
    for (int position : ReadingOrder(rects))
      ordered.push_back(children[static_cast<std::size_t>(position)]);
    // Depth first in reading order: the stack takes the last child first.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
      const TreeNode& node = tree.m_nodes[static_cast<std::size_t>(*it)];
      if (!node.visible || node.shape.children == ChildRule::kNone ||
          HasState(node.states, ATSPI_STATE_MANAGES_DESCENDANTS)) {
        continue;
      }
      if (parent.depth + 1 >= limits.maxDepth) {
        tree.m_complete = false;
        continue;
      }
      stack.push_back({node.accessible.get(), *it, true, parent.depth + 1});
    }
    if (parent.node < 0) {
      tree.m_top = std::move(ordered);
    } else {
      tree.m_nodes[static_cast<std::size_t>(parent.node)].children = std::move(ordered);
    }
  }
  if (session.OperationCutShort()) tree.m_complete = false;
  return tree;
}

}  // namespace quillock::platform::atspi
