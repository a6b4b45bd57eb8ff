#pragma once
// Learn mode: drills the user in recalling secrets. A data object is a learn
// item while its learn title is not empty; its learn level (0 to 4, shown as
// level 1 to 5) rises with correct answers and falls with wrong ones, and
// items on lower levels are asked more often.
//
// CLearnSession is the learn dialog without its window: the item list (the
// document's own objects, not copies), the current item, the answer state and
// the level changes. Every level change reports through the callback that
// marks the document modified.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/file_time.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CDataObject;
class CEntry;

// The learn items of the tree below root, in pre-order: every data object of
// an entry (not a folder, not the root) whose learn title and value are not
// empty, in the entry's order.
std::vector<CDataObject*> CollectLearnItems(const CEntry* root);

// The title proposed for an object that has none: the folder's path (separator
// "\") cut after its last "\", the entry name as typed, " - ", the label.
std::u16string ProposeLearnTitle(std::u16string_view folderPath, std::u16string_view typedName,
                                 std::u16string_view label);

// The run-time random numbers 0..32767 the choice is drawn with.
using LearnRandom = std::function<int32_t()>;

// Chooses the next item: weight 5 - level each, W their sum; up to three
// attempts each draw r and walk to the first item whose running sum exceeds
// W * r / 32768. The first two attempts pass over the current item. Nothing
// when no attempt chose one (only for an empty list).
std::optional<size_t> ChooseLearnItem(std::span<CDataObject* const> items,
                                      std::optional<size_t> current, const LearnRandom& random);

class CLearnSession {
 public:
  enum State : int { kAsking = 1, kAnswerShown = 2, kCorrect = 3, kWrong = 4 };
  // After a correct answer the next question follows by itself this much later.
  static constexpr FileTime kContinueDelay = 3 * kFileTimeTicksPerSecond;

  // random: the generator the choice draws from (CRand when empty).
  CLearnSession(std::vector<CDataObject*> items, std::function<void()> markModified,
                LearnRandom random = {});

  const std::vector<CDataObject*>& Items() const { return m_items; }
  CDataObject* Current() const { return m_current ? m_items[*m_current] : nullptr; }
  State GetState() const { return m_state; }
  FileTime Deadline() const { return m_deadline; }

  // Chooses the next item and asks it. False when there is none.
  bool Next();
  // "&Test": compares the answer with the item's value (exact, whole text).
  // An empty answer changes nothing and returns false.
  bool Test(std::u16string_view answer, FileTime now);
  // "Try &again": asking again, the level stays.
  void TryAgain();
  // "&Show me": one level down; returns the value to show.
  SecureString ShowMe();
  // "&Continue": a wrong answer left standing costs one level; then the next item.
  void Continue();
  // "Exit": a wrong answer left standing costs one level.
  void Exit();
  // The timer: after a correct answer, once the deadline has come, as Continue.
  // True when it continued.
  bool Tick(FileTime now);

  // The status dialog's "&Reset": level 0 for the given items. True (and the
  // document modified) when a level changed.
  bool ResetLevels(std::span<CDataObject* const> items);

 private:
  void LowerLevel();

  std::vector<CDataObject*> m_items;
  std::function<void()> m_markModified;
  LearnRandom m_random;
  std::optional<size_t> m_current;
  State m_state = kAsking;
  FileTime m_deadline = 0;
};

}  // namespace quillock
