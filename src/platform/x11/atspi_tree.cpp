/*
 * Reads the accessible tree below one window into a flat vector of nodes, in as many calls as the
 * bus allows. TreeReader keeps a stack of parents still to read. Continue hands the top parent to
 * ReadChildren, which reads its children one at a time, sorts them with ReadingOrder and stores
 * them on the parent. Continue then pushes the children that may have children of their own in
 * reverse, so the next parent read is the first child in reading order. m_progress belongs to the
 * parent on top of the stack, so a stopped ReadChildren resumes at the child it was reading.
 */
#include "platform/x11/atspi_tree.h"

#include <algorithm>
#include <map>

namespace quillock::platform::atspi {
namespace {

// True when the object offers the editable-text interface; the interface reference is released
// when the holder goes out of scope.
bool HasEditableText(AtspiAccessible* accessible) {
  GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
  return editable != nullptr;
}

}  // namespace

// Example: A (top 0, height 20, left 50), B (top 5, height 10, left 10), C (top 30, height 10).
// A's row ends at bottom 20, and B's centre is at 10, so B joins it. C's centre is 35 and its top
// is 30, neither inside A, so C starts a row. The result is B, A, C.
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
      // Positions are doubled so that halves need no division, and widened to long long so the
      // sums cannot overflow int.
      const long long bottom2 = 2LL * (first.top + static_cast<long long>(first.height));
      const bool centreInside = 2LL * next.top + next.height < bottom2;  // doubled values
      const bool topInUpperHalf = 2LL * next.top < 2LL * first.top + first.height;
      // The row ends at the first rectangle that fails both tests; that rectangle and everything
      // after it form later rows.
      if (!centreInside && !topInUpperHalf) break;
      ++end;
    }
    // The sort is stable, so rectangles with equal left edges keep their top-to-bottom order.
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

// The window is the root of the walk: node -1 (its children become the top list) at depth 0.
TreeReader::TreeReader(AtspiAccessible* window, std::string busName, TreeLimits limits)
    : m_window(window), m_busName(std::move(busName)), m_limits(limits) {
  m_stack.push_back({window, -1, 0});
}

bool TreeReader::Continue() {
  // Once the walk has finished, later calls make no bus calls.
  if (m_done) return true;
  Session& session = Session::Get();
  if (!m_windowShowing) {
    const StateBits states = Timed(m_busName, [&] { return StatesOf(m_window); });
    // If the application stopped answering, m_windowShowing stays empty and the next call asks
    // again. ReadChildren needs it set before it can judge visibility.
    if (!session.IsAnswering(m_busName)) return false;
    m_windowShowing = HasState(states, ATSPI_STATE_SHOWING);
  }
  while (!m_stack.empty()) {
    // The node limit ends the whole walk: m_done is still set, with the unread parents left on the
    // stack.
    if (m_tree.m_nodes.size() >= m_limits.maxNodes) {
      m_tree.m_complete = false;
      break;
    }
    // The parent is popped only after its children are all read. On a false return it stays on
    // top, and m_progress carries on from it.
    const Pending parent = m_stack.back();
    if (!ReadChildren(parent)) return false;
    m_stack.pop_back();
    // Depth first in reading order: the stack takes the last child first.
    const std::vector<int>& ordered = m_tree.ChildrenOf(parent.node);
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
      const TreeNode& node = m_tree.m_nodes[static_cast<std::size_t>(*it)];
      // These nodes stay in the tree, but their own children are never read.
      if (!node.visible || node.shape.children == ChildRule::kNone ||
          HasState(node.states, ATSPI_STATE_MANAGES_DESCENDANTS)) {
        continue;
      }
      // Example: with maxDepth 64, a parent at depth 63 reads its children, but none of them are
      // pushed.
      if (parent.depth + 1 >= m_limits.maxDepth) {
        m_tree.m_complete = false;
        continue;
      }
      // The raw pointer stays valid when nodes grows, because the node owns the reference and a
      // move transfers the pointer, not the object.
      m_stack.push_back({node.accessible.get(), *it, parent.depth + 1});
    }
  }
  m_done = true;
  return true;
}

bool TreeReader::ReadChildren(const Pending& parent) {
  Session& session = Session::Get();
  const std::string& busName = m_busName;
  std::vector<TreeNode>& nodes = m_tree.m_nodes;
  Progress& progress = m_progress;
  // A call that could not be made answers like an object without children,
  // and one cut short by the operation's time fails: the child being read
  // goes again in the next operation, which goes on from there. A child that
  // fails again and again (gone meanwhile) is left out.
  ErrorHolder error;
  std::size_t before = nodes.size();
  // Returns true when reading must stop. A failed call costs one of kMaxFailures and ends the
  // operation's time; past that cap, a failure is ignored. Reading stops only when the application
  // no longer answers, and any node added since before is dropped.
  auto stopped = [&] {
    if (error.Failed() && m_failures < kMaxFailures) {
      ++m_failures;
      session.EndOperationTime();
    }
    error.Clear();
    if (session.IsAnswering(busName)) return false;
    nodes.resize(before);
    return true;
  };
  // The window itself takes all its children; any other parent follows its shape's rule.
  const ChildRule rule = parent.node < 0
                             ? ChildRule::kAll
                             : nodes[static_cast<std::size_t>(parent.node)].shape.children;
  const std::string parentPath =
      parent.node < 0 ? std::string() : nodes[static_cast<std::size_t>(parent.node)].path;
  // The count is asked once per parent. A resumed call keeps it.
  if (progress.count < 0) {
    int count = Timed(
        busName, [&] { return atspi_accessible_get_child_count(parent.accessible, error.Out()); });
    if (stopped()) return false;
    if (count > static_cast<int>(m_limits.maxChildren)) {
      count = static_cast<int>(m_limits.maxChildren);
      m_tree.m_complete = false;
    }
    progress.count = count;
  }
  // progress.next is not advanced on a stop, so the interrupted child is read again from its first
  // call.
  for (; progress.next < progress.count && nodes.size() < m_limits.maxNodes; ++progress.next) {
    const int i = progress.next;
    before = nodes.size();
    AccessiblePtr child(Timed(busName, [&] {
      return atspi_accessible_get_child_at_index(parent.accessible, i, error.Out());
    }));
    if (stopped()) return false;
    if (!child) continue;
    AtspiAccessible* object = child.get();
    TreeNode node;
    node.role = Timed(busName, [&] { return atspi_accessible_get_role(object, error.Out()); });
    if (stopped()) return false;
    if (rule == ChildRule::kEditOnly && !IsTextEntryRole(node.role)) continue;
    node.states = Timed(busName, [&] { return StatesOf(object); });
    if (stopped()) return false;
    // The child was torn down between calls, so it is skipped.
    if (HasState(node.states, ATSPI_STATE_DEFUNCT)) continue;
    const bool editableSpin = node.role == ATSPI_ROLE_SPIN_BUTTON &&
                              Timed(busName, [&] { return HasEditableText(object); });
    // m_windowShowing is set by Continue before any ReadChildren call.
    node.visible = HasState(node.states, ATSPI_STATE_VISIBLE) &&
                   (HasState(node.states, ATSPI_STATE_SHOWING) || !*m_windowShowing);
    // Hidden children get no rectangle, so ReadingOrder places them last.
    if (node.visible) node.rect = Timed(busName, [&] { return ExtentsOf(object); });
    if (stopped()) return false;
    node.shape = ShapeOf(node.role, node.states, editableSpin);
    // Example: below a parent path P, the third kept child whose role has value R gets P/R[2]. The
    // counter counts kept children only, because it is increased after every skip test.
    node.path = parentPath + '/' + std::to_string(static_cast<int>(node.role)) + '[' +
                std::to_string(progress.roleCounts[node.role]++) + ']';
    node.key = ObjectKey(object);
    node.parent = parent.node;
    node.accessible = std::move(child);
    progress.children.push_back(static_cast<int>(nodes.size()));
    nodes.push_back(std::move(node));
  }
  if (nodes.size() >= m_limits.maxNodes) m_tree.m_complete = false;
  std::vector<std::optional<ScreenRect>> rects;
  rects.reserve(progress.children.size());
  for (int child : progress.children) rects.push_back(nodes[static_cast<std::size_t>(child)].rect);
  std::vector<int> ordered;
  ordered.reserve(progress.children.size());
  for (int position : ReadingOrder(rects))
    ordered.push_back(progress.children[static_cast<std::size_t>(position)]);
  if (parent.node < 0) {
    m_tree.m_top = std::move(ordered);
  } else {
    nodes[static_cast<std::size_t>(parent.node)].children = std::move(ordered);
  }
  // Fresh progress for the next parent, which takes the top of the stack.
  progress = Progress();
  return true;
}

}  // namespace quillock::platform::atspi
