#pragma once
// A snapshot of the accessible tree below one top-level window: what every
// object is in the control model (atspi_roles.h), whether it is shown, where
// it is, and how the objects nest. Names and labels are read when first asked
// for and kept with the snapshot; what a field holds is read from the bus each
// time, so it is never stale.
//
// Only what AutoFill can use is read: the children of hidden objects, of
// objects that manage their descendants (long lists and tables create their
// rows on demand) and of edits, buttons and labels are left out, and a combo
// box keeps only its text field. Children come in reading order: rows from
// top to bottom, left to right within a row (so that the label of a field in
// a grid comes before the field, whatever order the toolkit keeps them in);
// children without a place on the screen follow in the toolkit's order.
//
// Visibility: an object counts as shown when it and all its ancestors are
// visible and showing; in a window that is not showing itself (minimised)
// "visible" is enough.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/x11/atspi_roles.h"
#include "platform/x11/atspi_session.h"
#include "platform/x11/atspi_util.h"

namespace quillock::platform::atspi {

struct TreeNode {
  AccessiblePtr accessible;
  std::string key;  // ObjectKey
  AtspiRole role = ATSPI_ROLE_INVALID;
  StateBits states = 0;
  ControlShape shape;
  std::string path;  // role and same-role index per level, from the window down
  bool visible = false;
  std::optional<ScreenRect> rect;
  int parent = -1;            // index of the parent node; -1 below the window itself
  std::vector<int> children;  // in reading order
  // Read on first use, kept with this reading of the tree.
  std::optional<int> controlId;
  std::optional<std::u16string> name;
  std::optional<std::u16string> label;
};

// A window's tree is read up to these limits, so that a huge one (a
// spreadsheet, a long web page) does not hold the program up.
struct TreeLimits {
  std::size_t maxNodes = 3000;
  std::size_t maxChildren = 1000;  // per object
  int maxDepth = 64;
};

class TreeReader;

class AccessibleTree {
 public:
  AccessibleTree() = default;

  std::vector<TreeNode>& Nodes() { return m_nodes; }
  const std::vector<TreeNode>& Nodes() const { return m_nodes; }
  const std::vector<int>& TopChildren() const { return m_top; }
  const std::vector<int>& ChildrenOf(int node) const {
    return node < 0 ? m_top : m_nodes[static_cast<std::size_t>(node)].children;
  }
  // False when a limit left part of the tree out.
  bool Complete() const { return m_complete; }

 private:
  friend class TreeReader;
  std::vector<TreeNode> m_nodes;
  std::vector<int> m_top;
  bool m_complete = true;
};

// Reads the tree below a window's accessible object, in as many steps as the
// operations it runs in allow (atspi_session.h): each Continue reads until
// the tree is done or the operation's time is used up or the application does
// not answer, and the next one goes on from there (with the child it was
// reading). The window's accessible object must stay alive meanwhile.
class TreeReader {
 public:
  TreeReader(AtspiAccessible* window, std::string busName, TreeLimits limits = {});
  // True once the tree is done.
  bool Continue();
  bool Done() const { return m_done; }
  AccessibleTree Take() { return std::move(m_tree); }

 private:
  struct Pending {
    AtspiAccessible* accessible;  // owned by its node (by the caller for the window)
    int node;                     // -1 for the window itself
    int depth;
  };
  // The children of the object on top of the stack read so far.
  struct Progress {
    int count = -1;  // not asked yet
    int next = 0;
    std::vector<int> children;
    std::map<AtspiRole, int> roleCounts;
  };
  // Reads (on) the children of one object; false when it had to stop (the
  // next call goes on with them).
  bool ReadChildren(const Pending& parent);

  AtspiAccessible* m_window;
  std::string m_busName;
  TreeLimits m_limits;
  AccessibleTree m_tree;
  std::vector<Pending> m_stack;
  Progress m_progress;
  std::optional<bool> m_windowShowing;
  static constexpr int kMaxFailures = 20;
  int m_failures = 0;  // calls that failed, each making an operation stop
  bool m_done = false;
};

// The reading order of sibling rectangles: a permutation of their indices.
// Rectangles are grouped into rows: a rectangle joins the row of the topmost
// one not yet placed when its vertical centre lies within that one's height,
// or its top within the upper half of it (a tall neighbour). Rows go top to
// bottom, a row left to right; entries without a rectangle come last, in
// their given order.
std::vector<int> ReadingOrder(const std::vector<std::optional<ScreenRect>>& rects);

}  // namespace quillock::platform::atspi
