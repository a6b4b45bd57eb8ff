#include "platform/x11/atspi_controls.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <thread>

#include "platform/virtual_keys.h"
#include "platform/x11/atspi_session.h"
#include "platform/x11/atspi_tree.h"
#include "platform/x11/atspi_util.h"
#include "platform/x11/bus_credentials.h"

namespace quillock::platform {

using atspi::AccessiblePtr;
using atspi::AccessibleTree;
using atspi::Clock;
using atspi::ErrorHolder;
using atspi::ExtentsOf;
using atspi::GObjectPtr;
using atspi::HasState;
using atspi::Session;
using atspi::StateBits;
using atspi::StatesOf;
using atspi::Timed;
using atspi::TreeNode;
using atspi::WholeText;

struct AtspiControls::Window {
  AccessiblePtr object;                       // the window's accessible object
  std::string busName;                        // its program on the bus
  pid_t processId = 0;                        // the process it was found for
  std::unique_ptr<atspi::TreeReader> reader;  // a reading under way (of object)
  Clock::time_point readerStarted{};
  AccessibleTree tree;         // the last reading that was done
  std::uint64_t servedIn = 0;  // the operation that last walked it
  std::unordered_map<std::string, int> nodeOfKey;
  Clock::time_point read{};
  Clock::time_point searchAgain{};
  bool fresh = false;
};

namespace {

// Calls about the list of programs (answered by the registry and the bus
// daemon) are timed under the registry's name.
const std::string kRegistry = "org.a11y.atspi.Registry";

constexpr int kHandleShift = 32;
constexpr std::size_t kAddressSearchLimit = 400;
constexpr std::chrono::seconds kPruneInterval{2};
constexpr std::chrono::seconds kSearchInterval{1};
// A reading that took the operations of this long is begun again.
constexpr std::chrono::seconds kReadingAge{10};
// How long a program may take to show what it was told through the bus.
constexpr std::chrono::milliseconds kSettleTime{300};
// How long typed keys may take to arrive in a field.
Clock::duration TypingTimeout() {
  return std::max<Clock::duration>(std::chrono::seconds(2), 8 * atspi::CallTimeout());
}

bool IsShowing(StateBits states) {
  return HasState(states, ATSPI_STATE_VISIBLE) && HasState(states, ATSPI_STATE_SHOWING);
}

bool Contains(const ScreenRect& rect, int x, int y) {
  return x >= rect.left && y >= rect.top && static_cast<long long>(x) - rect.left < rect.width &&
         static_cast<long long>(y) - rect.top < rect.height;
}

bool Near(const ScreenRect& a, const ScreenRect& b) {
  // A window manager's frame moves the reported corner by its title bar and
  // borders, depending on the toolkit.
  constexpr int kSlack = 64;
  return std::abs(a.left - b.left) <= kSlack && std::abs(a.top - b.top) <= kSlack &&
         std::abs(a.width - b.width) <= kSlack && std::abs(a.height - b.height) <= kSlack;
}

// An edit, or a combo box that is its own field (the web's editable combo
// boxes, Firefox's address bar).
bool IsTextField(const TreeNode& node) {
  return node.shape.isEdit ||
         (node.shape.isComboBox && HasState(node.states, ATSPI_STATE_EDITABLE));
}

bool IsBlank(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return u_isUWhiteSpace(c) != 0; });
}

}  // namespace

AtspiControls::AtspiControls(_XDisplay* display, TopLevelQuery topLevel, Activate activate,
                             IsActive isActive)
    : m_display(display),
      m_topLevel(std::move(topLevel)),
      m_activate(std::move(activate)),
      m_isActive(std::move(isActive)) {}

AtspiControls::~AtspiControls() = default;

bool AtspiControls::BusAvailable() {
  return Session::Get().Connect(m_display);
}

// --- windows and their trees -------------------------------------------------

void AtspiControls::ForgetHandles(WindowHandle topLevel) {
  for (auto it = m_handles.begin(); it != m_handles.end();) {
    if (it->second.first == topLevel) {
      m_handleOfKey.erase(it->second.second);
      it = m_handles.erase(it);
    } else {
      ++it;
    }
  }
}

void AtspiControls::Forget(WindowHandle topLevel) {
  ForgetHandles(topLevel);
  m_windows.erase(topLevel);
}

_AtspiAccessible* AtspiControls::FindWindowObject(const TopLevel& facts, std::string& busName) {
  Session& session = Session::Get();
  if (!session.IsAnswering(kRegistry)) return nullptr;
  AccessiblePtr desktop(Timed(kRegistry, [] { return atspi_get_desktop(0); }));
  if (!desktop) return nullptr;
  const int count =
      Timed(kRegistry, [&] { return atspi_accessible_get_child_count(desktop.get(), nullptr); });
  std::vector<AccessiblePtr> programs;
  std::vector<AtspiAccessible*> sameProcess;
  for (int i = 0; i < count; ++i) {
    AccessiblePtr program(Timed(
        kRegistry, [&] { return atspi_accessible_get_child_at_index(desktop.get(), i, nullptr); }));
    if (!program) continue;
    const std::string name = atspi::BusName(program.get());
    if (name.empty() || !session.IsAnswering(name)) continue;
    const WindowOwnership owner = OwnerOf(name);
    // Another user's program (or one the bus cannot vouch for) never stands
    // for a window: its fields would get what was meant for the window.
    if (owner.trust != OwnerTrust::kSameUser) continue;
    if (facts.processId != 0 && owner.processId == facts.processId)
      sameProcess.push_back(program.get());
    programs.push_back(std::move(program));
  }

  struct Candidate {
    AccessiblePtr object;
    std::string busName;
    bool titled = false;
    bool near = false;
    bool exact = false;
    bool showing = false;
    int Score() const { return (titled ? 8 : 0) + (near ? 4 : 0) + (exact ? 2 : 0) + showing; }
  };
  // The windows of the programs, as far as they answer.
  auto windowsOf = [&](const std::vector<AtspiAccessible*>& owners) {
    std::vector<Candidate> found;
    for (AtspiAccessible* program : owners) {
      const std::string name = atspi::BusName(program);
      const int windows =
          Timed(name, [&] { return atspi_accessible_get_child_count(program, nullptr); });
      for (int i = 0; i < windows && session.IsAnswering(name); ++i) {
        Candidate candidate;
        candidate.object.reset(
            Timed(name, [&] { return atspi_accessible_get_child_at_index(program, i, nullptr); }));
        if (!candidate.object) continue;
        AtspiAccessible* object = candidate.object.get();
        const StateBits states = Timed(name, [&] { return StatesOf(object); });
        if (HasState(states, ATSPI_STATE_DEFUNCT)) continue;
        const std::optional<ScreenRect> rect = Timed(name, [&] { return ExtentsOf(object); });
        candidate.busName = name;
        candidate.titled = Timed(name, [&] { return atspi::NameOf(object); }) == facts.title;
        candidate.near = rect && facts.rect && Near(*rect, *facts.rect);
        candidate.exact = rect && rect == facts.rect;
        candidate.showing = IsShowing(states);
        found.push_back(std::move(candidate));
      }
    }
    return found;
  };
  auto take = [&busName](Candidate& candidate) {
    busName = candidate.busName;
    return candidate.object.release();
  };

  // Among the windows of the window's own process: the one with its title
  // or place, else the only one shown.
  std::vector<Candidate> own = windowsOf(sameProcess);
  if (session.OperationSpent()) return nullptr;  // not every window answered
  auto best = std::max_element(own.begin(), own.end(),
                               [](const auto& a, const auto& b) { return a.Score() < b.Score(); });
  if (best != own.end() && (best->titled || best->near)) return take(*best);
  if (std::count_if(own.begin(), own.end(), [](const auto& c) { return c.showing; }) == 1) {
    return take(*std::find_if(own.begin(), own.end(), [](const auto& c) { return c.showing; }));
  }
  if (!own.empty()) return nullptr;
  // No program of that process (a sandbox hides it): title and place must
  // both agree.
  std::vector<AtspiAccessible*> owners;
  for (const AccessiblePtr& program : programs) owners.push_back(program.get());
  std::vector<Candidate> all = windowsOf(owners);
  if (session.OperationSpent()) return nullptr;
  for (Candidate& candidate : all) {
    if (candidate.titled && candidate.near) return take(candidate);
  }
  return nullptr;
}

WindowOwnership AtspiControls::OwnerOf(const std::string& busName) {
  if (auto known = m_ownerOfBusName.find(busName); known != m_ownerOfBusName.end())
    return known->second;
  // The bus daemon answers this, not the program: timed as the registry.
  const std::chrono::milliseconds limit = Session::Get().CallLimit();
  if (limit.count() <= 0) return {};
  WindowOwnership owner;
  {
    atspi::CallTimer timer(kRegistry, limit);
    owner = atspi::BusNameOwner(atspi_get_a11y_bus(), busName, limit);
  }
  // A bus name is never handed out again, so its owner stays; a question
  // that went unanswered is asked again.
  if (owner.trust != OwnerTrust::kUnknown) m_ownerOfBusName.emplace(busName, owner);
  return owner;
}

void AtspiControls::Locate(Window& window, const TopLevel& facts) {
  // A window no program on the bus owns (an X client without a toolkit, a
  // program with its accessibility off) is looked for again only now and
  // then: the search asks every program.
  if (Clock::now() < window.searchAgain) return;
  std::string busName;
  window.object.reset(FindWindowObject(facts, busName));
  window.busName = busName;
  window.processId = facts.processId;
  // (Not when the search was cut short: it did not ask everyone.)
  if (!window.object && !Session::Get().OperationSpent())
    window.searchAgain = Clock::now() + kSearchInterval;
}

// Nothing read of the object found earlier serves any more.
void AtspiControls::DropReading(Window& window) {
  window.fresh = false;
  window.reader.reset();
  window.object.reset();
  window.tree = AccessibleTree();
  window.nodeOfKey.clear();
}

bool AtspiControls::OwnedByAnother(const Window& window, pid_t processId) {
  return window.object && window.processId != 0 && processId != 0 && window.processId != processId;
}

bool AtspiControls::Reread(WindowHandle topLevel, Window& window) {
  std::optional<TopLevel> facts = m_topLevel(topLevel);
  if (!facts) return false;
  if (OwnedByAnother(window, facts->processId)) {
    // X hands out window ids again (the test programs started one after
    // the other get the same one): nothing of the old window serves.
    ForgetHandles(topLevel);
    DropReading(window);
  }
  Session& session = Session::Get();
  // A program that does not answer keeps its controls' handles but shows no
  // controls until it answers again. When the operation's time runs out
  // before anything was read, the last reading serves (the next walk reads
  // again).
  bool result = false;
  auto answering = [&] {
    if (window.object && !session.IsAnswering(window.busName)) {
      window.fresh = false;
      result = session.ProgramAnswering(window.busName) && !window.tree.Nodes().empty();
      return false;
    }
    return true;
  };
  if (!answering()) return result;
  if (window.object) {
    // Still the same window: alive, and with the title or place it has.
    const StateBits states = Timed(window.busName, [&] { return StatesOf(window.object.get()); });
    if (!answering()) return result;
    bool same = !HasState(states, ATSPI_STATE_DEFUNCT);
    if (same) {
      const bool titled =
          Timed(window.busName, [&] { return atspi::NameOf(window.object.get()); }) == facts->title;
      const std::optional<ScreenRect> rect =
          titled ? std::nullopt
                 : Timed(window.busName, [&] { return ExtentsOf(window.object.get()); });
      same = titled || (rect && facts->rect && Near(*rect, *facts->rect));
    }
    if (!answering()) return result;
    if (!same) DropReading(window);  // another window now
  }
  if (!window.object) Locate(window, *facts);
  AccessibleTree tree;
  if (window.object) {
    // A reading goes on where the last operation left it, unless that is
    // long ago.
    if (window.reader && Clock::now() - window.readerStarted > kReadingAge) window.reader.reset();
    if (!window.reader) {
      window.reader = std::make_unique<atspi::TreeReader>(window.object.get(), window.busName);
      window.readerStarted = Clock::now();
    }
    window.reader->Continue();
    if (!session.ProgramAnswering(window.busName)) {
      window.reader.reset();
      window.fresh = false;
      return false;
    }
    if (!window.reader->Done()) {
      // The operation's time is used up: the last reading serves meanwhile.
      window.fresh = false;
      return !window.tree.Nodes().empty();
    }
    tree = window.reader->Take();
    window.reader.reset();
  }

  std::unordered_map<std::string, int> nodeOfKey;
  for (int i = 0; i < static_cast<int>(tree.Nodes().size()); ++i) {
    const std::string& key = tree.Nodes()[static_cast<std::size_t>(i)].key;
    if (!nodeOfKey.emplace(key, i).second) continue;
    if (m_handleOfKey.find(key) == m_handleOfKey.end()) {
      const WindowHandle handle = m_nextSerial++ << kHandleShift;
      m_handleOfKey.emplace(key, handle);
      m_handles.emplace(handle, std::make_pair(topLevel, key));
    }
  }
  // Widgets that are gone take their handles with them (a tree cut by a
  // limit does not tell which are gone).
  for (auto it = m_handles.begin(); it != m_handles.end();) {
    if (tree.Complete() && it->second.first == topLevel &&
        nodeOfKey.find(it->second.second) == nodeOfKey.end()) {
      m_handleOfKey.erase(it->second.second);
      it = m_handles.erase(it);
    } else {
      ++it;
    }
  }
  window.tree = std::move(tree);
  window.nodeOfKey = std::move(nodeOfKey);
  window.read = Clock::now();
  window.fresh = true;
  return true;
}

AtspiControls::Window* AtspiControls::Tree(WindowHandle topLevel,
                                           std::chrono::milliseconds freshness) {
  if (topLevel == kNoWindow || IsControl(topLevel) || !BusAvailable()) return nullptr;
  atspi::Operation operation;  // one reading is one operation, unless within one
  // Windows that were closed since leave with their controls (looked at
  // now and then: it costs a few X requests per window).
  if (Clock::now() - m_lastPrune >= kPruneInterval) {
    m_lastPrune = Clock::now();
    for (auto it = m_windows.begin(); it != m_windows.end();) {
      const WindowHandle window = (it++)->first;
      if (window != topLevel && !m_topLevel(window)) Forget(window);
    }
  }
  if (auto known = m_windows.find(topLevel); known != m_windows.end() && known->second->object) {
    // A reading kept for this id may be of a closed program's window: X
    // hands out ids again, and a program started anew soon gets the same.
    const std::optional<TopLevel> facts = m_topLevel(topLevel);
    if (facts && OwnedByAnother(*known->second, facts->processId)) Forget(topLevel);
  }
  std::unique_ptr<Window>& slot = m_windows[topLevel];
  if (!slot) slot = std::make_unique<Window>();
  Window& window = *slot;
  // A walk that goes on from one that ran out of time (a large window of a
  // slow program) keeps the reading, with the names and labels read so far.
  Session& session = Session::Get();
  const bool continuing = window.servedIn != 0 && session.RanOutOfTime(window.servedIn) &&
                          Clock::now() - window.read < kReadingAge;
  window.servedIn = session.OperationNumber();
  if (window.fresh && (Clock::now() - window.read < freshness || continuing)) return &window;
  if (!Reread(topLevel, window)) {
    if (!m_topLevel(topLevel)) Forget(topLevel);
    return nullptr;
  }
  return &window;
}

TreeNode* AtspiControls::Node(WindowHandle control, Window** where) {
  auto handle = m_handles.find(control);
  if (handle == m_handles.end()) return nullptr;
  auto window = m_windows.find(handle->second.first);
  if (window == m_windows.end()) return nullptr;
  auto node = window->second->nodeOfKey.find(handle->second.second);
  if (node == window->second->nodeOfKey.end()) return nullptr;
  if (where != nullptr) *where = window->second.get();
  return &window->second->tree.Nodes()[static_cast<std::size_t>(node->second)];
}

const TreeNode* AtspiControls::NodeAt(const Window& window, int node) const {
  if (node < 0 || node >= static_cast<int>(window.tree.Nodes().size())) return nullptr;
  return &window.tree.Nodes()[static_cast<std::size_t>(node)];
}

WindowHandle AtspiControls::HandleOf(const Window& window, int node) const {
  const TreeNode* found = NodeAt(window, node);
  if (found == nullptr) return kNoWindow;
  auto handle = m_handleOfKey.find(found->key);
  return handle == m_handleOfKey.end() ? kNoWindow : handle->second;
}

// --- the walk ------------------------------------------------------------------

WindowHandle AtspiControls::FirstChild(WindowHandle window) {
  if (!IsControl(window)) {
    Window* tree = Tree(window, kWalkFreshness);
    if (tree == nullptr || tree->tree.TopChildren().empty()) return kNoWindow;
    return HandleOf(*tree, tree->tree.TopChildren().front());
  }
  Window* tree = nullptr;
  TreeNode* node = Node(window, &tree);
  if (node == nullptr || node->children.empty()) return kNoWindow;
  return HandleOf(*tree, node->children.front());
}

WindowHandle AtspiControls::Sibling(WindowHandle control, int step) {
  Window* tree = nullptr;
  TreeNode* node = Node(control, &tree);
  if (node == nullptr) return kNoWindow;
  const std::vector<int>& siblings = tree->tree.ChildrenOf(node->parent);
  const int self = tree->nodeOfKey.at(node->key);
  auto it = std::find(siblings.begin(), siblings.end(), self);
  if (it == siblings.end()) return kNoWindow;
  const auto index = (it - siblings.begin()) + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(siblings.size())) return kNoWindow;
  return HandleOf(*tree, siblings[static_cast<std::size_t>(index)]);
}

WindowHandle AtspiControls::NextSibling(WindowHandle control) {
  return Sibling(control, 1);
}

WindowHandle AtspiControls::PreviousSibling(WindowHandle control) {
  return Sibling(control, -1);
}

// --- what a control is ---------------------------------------------------------

bool AtspiControls::Exists(WindowHandle control) {
  Window* window = nullptr;
  TreeNode* node = Node(control, &window);
  if (node == nullptr) return false;
  if (!Session::Get().IsAnswering(window->busName)) return true;  // known, not asked now
  const StateBits states = Timed(window->busName, [&] { return StatesOf(node->accessible.get()); });
  return !HasState(states, ATSPI_STATE_DEFUNCT);
}

bool AtspiControls::IsVisible(WindowHandle control) {
  TreeNode* node = Node(control);
  return node != nullptr && node->visible;
}

WindowHandle AtspiControls::TopLevelOf(WindowHandle control) const {
  auto handle = m_handles.find(control);
  return handle == m_handles.end() ? kNoWindow : handle->second.first;
}

std::u16string AtspiControls::ClassName(WindowHandle control) {
  TreeNode* node = Node(control);
  return node == nullptr ? std::u16string() : node->shape.className;
}

std::uint32_t AtspiControls::Style(WindowHandle control) {
  TreeNode* node = Node(control);
  return node == nullptr ? 0 : node->shape.style;
}

std::optional<ScreenRect> AtspiControls::Rect(WindowHandle control) {
  TreeNode* node = Node(control);
  if (node == nullptr) return std::nullopt;
  return node->rect;
}

int AtspiControls::ControlId(WindowHandle control) {
  Window* window = nullptr;
  TreeNode* node = Node(control, &window);
  if (node == nullptr) return 0;
  if (node->controlId) return *node->controlId;
  switch (node->shape.id) {
    case atspi::IdRule::kNone:
      return 0;
    case atspi::IdRule::kStatic:
      return -1;
    case atspi::IdRule::kStable:
      break;
  }
  std::string accessibleId;
  bool& withoutIds = m_withoutIds[window->busName];
  if (!withoutIds) {
    // Without an answer the ID is not known (not one made from the path).
    if (!Session::Get().IsAnswering(window->busName)) return 0;
    ErrorHolder error;
    atspi::GCharPtr id(Timed(window->busName, [&] {
      return atspi_accessible_get_accessible_id(node->accessible.get(), error.Out());
    }));
    if (id) accessibleId = id.get();
    if (error.Failed()) {
      if (!Session::Get().IsAnswering(window->busName)) return 0;  // no answer in time
      // A program that does not know the property never will.
      withoutIds = true;
    }
  }
  node->controlId = atspi::StableControlId(accessibleId, node->path, node->role);
  return *node->controlId;
}

std::u16string AtspiControls::NameOf(const Window& window, TreeNode& node) {
  if (node.name) return *node.name;
  if (!Session::Get().IsAnswering(window.busName)) return {};
  std::u16string name = Timed(window.busName, [&] { return atspi::NameOf(node.accessible.get()); });
  if (Session::Get().IsAnswering(window.busName)) node.name = name;
  return name;
}

std::u16string AtspiControls::Text(WindowHandle control) {
  Window* window = nullptr;
  TreeNode* node = Node(control, &window);
  if (node == nullptr || !Session::Get().IsAnswering(window->busName)) return {};
  if (node->shape.isComboBox && !node->children.empty()) {
    return Text(HandleOf(*window, node->children.front()));
  }
  if (IsTextField(*node)) {
    return Timed(window->busName, [&] { return WholeText(node->accessible.get()); });
  }
  // Read each time: a caption or a selection may change.
  std::u16string name =
      Timed(window->busName, [&] { return atspi::NameOf(node->accessible.get()); });
  if (Session::Get().IsAnswering(window->busName)) node->name = name;
  return name;
}

std::u16string AtspiControls::Label(WindowHandle control) {
  Window* window = nullptr;
  TreeNode* node = Node(control, &window);
  if (node == nullptr) return {};
  if (node->label) return *node->label;
  if (!Session::Get().IsAnswering(window->busName)) return {};
  std::u16string label;
  if (node->shape.isEdit || node->shape.isComboBox) label = RelatedLabel(*window, *node);
  if (label.empty()) label = NameOf(*window, *node);
  if (Session::Get().IsAnswering(window->busName)) node->label = label;
  return label;
}

std::u16string AtspiControls::RelatedLabel(const Window& window, const TreeNode& node) {
  std::unique_ptr<GArray, void (*)(GArray*)> relations(
      Timed(window.busName,
            [&] { return atspi_accessible_get_relation_set(node.accessible.get(), nullptr); }),
      [](GArray* array) {
        for (guint i = 0; i < array->len; ++i)
          g_object_unref(g_array_index(array, AtspiRelation*, i));
        g_array_free(array, TRUE);
      });
  if (!relations) return {};
  for (guint i = 0; i < relations->len; ++i) {
    AtspiRelation* relation = g_array_index(relations.get(), AtspiRelation*, i);
    if (atspi_relation_get_relation_type(relation) != ATSPI_RELATION_LABELLED_BY) continue;
    for (gint t = 0; t < atspi_relation_get_n_targets(relation); ++t) {
      AccessiblePtr target(atspi_relation_get_target(relation, t));
      if (!target) continue;
      // The label is usually in the tree already, with its name read.
      auto known = window.nodeOfKey.find(atspi::ObjectKey(target.get()));
      std::u16string label =
          known != window.nodeOfKey.end() && NodeAt(window, known->second)->name
              ? *NodeAt(window, known->second)->name
              : Timed(window.busName, [&] { return atspi::NameOf(target.get()); });
      if (!IsBlank(label)) return label;
    }
  }
  return {};
}

// --- acting on controls --------------------------------------------------------

bool AtspiControls::Focus(WindowHandle control) {
  Window* window = nullptr;
  TreeNode* node = Node(control, &window);
  if (node == nullptr || !Session::Get().IsAnswering(window->busName)) return false;
  GObjectPtr<AtspiComponent> component(Timed(window->busName, [&] {
    return atspi_accessible_get_component_iface(node->accessible.get());
  }));
  if (!component) return false;
  return Timed(window->busName,
               [&] { return atspi_component_grab_focus(component.get(), nullptr) != FALSE; });
}

bool AtspiControls::Holds(Window& window, TreeNode& node, std::u16string_view text,
                          Clock::duration timeout) {
  GObjectPtr<AtspiText> field(Timed(
      window.busName, [&] { return atspi_accessible_get_text_iface(node.accessible.get()); }));
  if (!field) return true;  // nothing to tell by
  // Characters as toolkits count them: code points (GTK, Firefox) or UTF-16
  // units (Qt).
  const auto units = static_cast<int>(text.size());
  int points = 0;
  for (std::size_t i = 0; i < text.size(); ++points) U16_FWD_1(text.data(), i, text.size());
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const int count =
        Timed(window.busName, [&] { return atspi_text_get_character_count(field.get(), nullptr); });
    if (count == points || count == units) return true;
    if (Clock::now() >= deadline || !Session::Get().IsAnswering(window.busName)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool AtspiControls::FocusForKeys(TreeNode& node) {
  if (m_keyboard == nullptr) return false;
  const WindowHandle control = m_handleOfKey.at(node.key);
  return m_activate(m_handles.at(control).first) && Focus(control);
}

bool AtspiControls::TypeInto(Window& window, TreeNode& node, std::u16string_view text) {
  if (!FocusForKeys(node)) return false;
  // Keys travel through the X server, the bus through its own socket: what
  // comes next through the bus (a click) may reach the program before the
  // keys. So each step waits until the field has taken it, by the count of
  // its characters (a password field shows no more).
  // Everything in the field is replaced by what is typed.
  m_keyboard->KeyDown(VK_CONTROL);
  m_keyboard->KeyDown(VK_A);
  m_keyboard->KeyUp(VK_A);
  m_keyboard->KeyUp(VK_CONTROL);
  m_keyboard->KeyDown(VK_BACK);
  m_keyboard->KeyUp(VK_BACK);
  m_keyboard->Finish();
  if (!Holds(window, node, u"", TypingTimeout())) return false;
  const WindowHandle topLevel = m_handles.at(m_handleOfKey.at(node.key)).first;
  for (std::size_t i = 0; i < text.size();) {
    // Another window that took the focus meanwhile gets nothing.
    if (!m_isActive(topLevel)) {
      m_keyboard->Finish();
      return false;
    }
    char32_t character = 0;
    U16_NEXT(text.data(), i, text.size(), character);
    m_keyboard->SendChar(character);
  }
  m_keyboard->Finish();
  return Holds(window, node, text, TypingTimeout());
}

bool AtspiControls::SelectItem(Window& window, TreeNode& node, std::u16string_view text) {
  // The items are in the list or menu the combo box pops up, which the tree
  // leaves out: read them here.
  const std::string& bus = window.busName;
  AtspiAccessible* combo = node.accessible.get();
  const int children = Timed(bus, [&] { return atspi_accessible_get_child_count(combo, nullptr); });
  for (int c = 0; c < children && Session::Get().IsAnswering(bus); ++c) {
    AccessiblePtr popup(
        Timed(bus, [&] { return atspi_accessible_get_child_at_index(combo, c, nullptr); }));
    if (!popup) continue;
    const int items =
        Timed(bus, [&] { return atspi_accessible_get_child_count(popup.get(), nullptr); });
    for (int i = 0; i < items && i < 1000; ++i) {
      AccessiblePtr item(
          Timed(bus, [&] { return atspi_accessible_get_child_at_index(popup.get(), i, nullptr); }));
      if (!item || Timed(bus, [&] { return atspi::NameOf(item.get()); }) != text) continue;
      for (AtspiAccessible* owner : {combo, popup.get()}) {
        GObjectPtr<AtspiSelection> selection(atspi_accessible_get_selection_iface(owner));
        if (selection && Timed(bus, [&] {
              return atspi_selection_select_child(selection.get(), i, nullptr) != FALSE;
            })) {
          return true;
        }
      }
      GObjectPtr<AtspiAction> action(atspi_accessible_get_action_iface(item.get()));
      return action &&
             Timed(bus, [&] { return atspi_action_do_action(action.get(), 0, nullptr) != FALSE; });
    }
  }
  return false;
}

bool AtspiControls::SetText(WindowHandle control, std::u16string_view text) {
  Window* window = nullptr;
  TreeNode* node = Node(control, &window);
  if (node == nullptr || !Session::Get().IsAnswering(window->busName)) return false;
  if (node->shape.isComboBox && !node->children.empty())
    return SetText(HandleOf(*window, node->children.front()), text);
  if (!IsTextField(*node)) return node->shape.isComboBox && SelectItem(*window, *node, text);
  if (!HasState(node->states, ATSPI_STATE_EDITABLE)) return false;
  GObjectPtr<AtspiEditableText> editable(Timed(window->busName, [&] {
    return atspi_accessible_get_editable_text_iface(node->accessible.get());
  }));
  if (editable) {
    const atspi::Utf8Buffer utf8(text);
    // Some programs accept the text and keep their own (Firefox's web
    // pages): the field must show it, else it is typed.
    if (Timed(window->busName,
              [&] {
                return atspi_editable_text_set_text_contents(editable.get(), utf8.c_str(),
                                                             nullptr) != FALSE;
              }) &&
        Holds(*window, *node, text, kSettleTime)) {
      return true;
    }
  }
  if (!Session::Get().IsAnswering(window->busName)) return false;
  return TypeInto(*window, *node, text);
}

bool AtspiControls::Click(WindowHandle control) {
  Window* window = nullptr;
  TreeNode* node = Node(control, &window);
  if (node == nullptr || !node->shape.isButton) return false;
  Session& session = Session::Get();
  const std::string bus = window->busName;
  if (!session.IsAnswering(bus)) return false;
  window->fresh = false;  // a click may change the window
  GObjectPtr<AtspiAction> action(
      Timed(bus, [&] { return atspi_accessible_get_action_iface(node->accessible.get()); }));
  // A program may name its actions only once asked (Firefox's web pages).
  int actions = 0;
  const Clock::time_point deadline = Clock::now() + kSettleTime;
  while (action && session.IsAnswering(bus)) {
    actions = Timed(bus, [&] { return atspi_action_get_n_actions(action.get(), nullptr); });
    if (actions > 0 || Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (actions <= 0) {
    // No action to take: the button gets the focus and a press of the
    // space bar, as a user would do it.
    if (!session.IsAnswering(bus) || !FocusForKeys(*node)) return false;
    m_keyboard->KeyDown(VK_SPACE);
    m_keyboard->KeyUp(VK_SPACE);
    m_keyboard->Finish();
    return true;
  }
  // Not timed: a program that opens a modal dialog from the click answers
  // only when the dialog closes, although it works on.
  const Clock::time_point start = Clock::now();
  const bool done = atspi_action_do_action(action.get(), 0, nullptr) != FALSE;
  if (done || Clock::now() - start < atspi::CallTimeout()) return done;
  // Whether it still answers other calls tells a busy program from a hung one.
  Timed(bus, [&] { return atspi_accessible_get_role(node->accessible.get(), nullptr); });
  return session.IsAnswering(bus);
}

// --- position and browser address ----------------------------------------------

WindowHandle AtspiControls::ControlAt(WindowHandle topLevel, int x, int y) {
  Window* window = Tree(topLevel, kPointFreshness);
  if (window == nullptr) return kNoWindow;
  int found = -1;
  const std::vector<int>* level = &window->tree.TopChildren();
  for (;;) {
    auto hit = std::find_if(level->begin(), level->end(), [&](int index) {
      const TreeNode* node = NodeAt(*window, index);
      return node->visible && node->rect && Contains(*node->rect, x, y);
    });
    if (hit == level->end()) break;
    found = *hit;
    level = &window->tree.ChildrenOf(found);
  }
  return found < 0 ? kNoWindow : HandleOf(*window, found);
}

// The address of the active tab: the URL of the shown web document (Firefox
// and Chromium give it as the document's "DocURL"), else the text of the
// browser's address field (the first editable one-line field of a tool bar
// outside the page). Only the browser's own window parts are searched, not the
// page. Without the bus, or with a browser that keeps its accessibility off
// (Chromium without --force-renderer-accessibility), there is no address;
// settings for web pages then recognise them by the window title, which
// browsers make from the page's title.
std::u16string AtspiControls::BrowserAddress(WindowHandle topLevel) {
  if (topLevel == kNoWindow || IsControl(topLevel) || !BusAvailable()) return {};
  atspi::Operation operation;
  std::optional<TopLevel> facts = m_topLevel(topLevel);
  if (!facts) {
    Forget(topLevel);
    return {};
  }
  if (auto known = m_windows.find(topLevel);
      known != m_windows.end() && OwnedByAnother(*known->second, facts->processId))
    Forget(topLevel);
  std::unique_ptr<Window>& slot = m_windows[topLevel];
  if (!slot) slot = std::make_unique<Window>();
  if (!slot->object) Locate(*slot, *facts);
  if (!slot->object) return {};
  const std::string bus = slot->busName;
  Session& session = Session::Get();

  struct Item {
    AccessiblePtr object;
    bool inToolBar;
  };
  std::deque<Item> queue;
  queue.push_back(
      {AccessiblePtr(static_cast<AtspiAccessible*>(g_object_ref(slot->object.get()))), false});
  AccessiblePtr document;
  AccessiblePtr field;
  std::size_t visited = 0;
  while (!queue.empty() && !(document && field) && visited++ < kAddressSearchLimit &&
         session.IsAnswering(bus)) {
    Item item = std::move(queue.front());
    queue.pop_front();
    const int count =
        Timed(bus, [&] { return atspi_accessible_get_child_count(item.object.get(), nullptr); });
    for (int i = 0; i < count && i < 200; ++i) {
      AccessiblePtr child(Timed(
          bus, [&] { return atspi_accessible_get_child_at_index(item.object.get(), i, nullptr); }));
      if (!child) continue;
      const StateBits states = Timed(bus, [&] { return StatesOf(child.get()); });
      if (!IsShowing(states)) continue;
      const AtspiRole role =
          Timed(bus, [&] { return atspi_accessible_get_role(child.get(), nullptr); });
      if (role == ATSPI_ROLE_DOCUMENT_WEB) {
        if (!document) document = std::move(child);
        continue;
      }
      if (atspi::IsTextEntryRole(role) ||
          (role == ATSPI_ROLE_COMBO_BOX && HasState(states, ATSPI_STATE_EDITABLE))) {
        if (item.inToolBar && !field && HasState(states, ATSPI_STATE_EDITABLE) &&
            !HasState(states, ATSPI_STATE_MULTI_LINE)) {
          field = std::move(child);
        }
        continue;
      }
      if (HasState(states, ATSPI_STATE_MANAGES_DESCENDANTS)) continue;
      queue.push_back({std::move(child), item.inToolBar || role == ATSPI_ROLE_TOOL_BAR});
    }
  }
  if (document) {
    GObjectPtr<AtspiDocument> doc(atspi_accessible_get_document_iface(document.get()));
    if (doc) {
      gchar attribute[] = "DocURL";
      std::u16string url = atspi::TakeUtf16(Timed(bus, [&] {
        return atspi_document_get_document_attribute_value(doc.get(), attribute, nullptr);
      }));
      if (!url.empty()) return url;
    }
  }
  if (field) return Timed(bus, [&] { return WholeText(field.get()); });
  return {};
}

}  // namespace quillock::platform
