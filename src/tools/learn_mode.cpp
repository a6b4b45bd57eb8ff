/*
 * Chooses learn items by weighted draw and keeps their learn levels. CollectLearnItems gathers
 * pointers to the document's own objects. CLearnSession then cycles through Next, Test and one of
 * TryAgain, ShowMe, Continue or Tick. m_state records the pending outcome, so a wrong answer is
 * penalised once, and only when it is left standing.
 */
#include "tools/learn_mode.h"

#include "model/crand.h"
#include "model/data_object.h"
#include "model/entry.h"

namespace quillock {

namespace {
constexpr int32_t kTopLevel = 4;

int32_t Weight(const CDataObject& item) {
  // Level 0 weighs 5 and level 4 weighs 1, so an item at level 0 is drawn five times as often as
  // one at level 4.
  return kTopLevel + 1 - item.GetLearnLevel();
}
}  // namespace

std::vector<CDataObject*> CollectLearnItems(const CEntry* root) {
  std::vector<CDataObject*> items;
  for (const CEntry* node = root; node; node = node->GetNextInTree()) {
    if (node->IsFolder() || node->IsRoot()) continue;
    for (const auto& object : node->GetDataObjects()) {
      if (object->IsLearnItem() && !object->GetValue().empty()) items.push_back(object.get());
    }
  }
  return items;
}

std::u16string ProposeLearnTitle(std::u16string_view folderPath, std::u16string_view typedName,
                                 std::u16string_view label) {
  std::u16string title;
  if (const size_t last = folderPath.rfind(u'\\'); last != std::u16string_view::npos)
    title = folderPath.substr(0, last + 1);
  title += typedName;
  title += u" - ";
  title += label;
  return title;
}

std::optional<size_t> ChooseLearnItem(std::span<CDataObject* const> items,
                                      std::optional<size_t> current, const LearnRandom& random) {
  int64_t total = 0;
  for (const CDataObject* item : items) total += Weight(*item);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // random() gives 0..32767, so x lies in 0..total-1. Example: weights 5, 3 and 1 (total 9) with
    // r = 16384 give x = 4. The running sums 5, 8, 9 first exceed 4 at item 0; if item 0 is
    // current, the first two attempts move on to item 1.
    const int64_t x = total * random() / 32768;
    int64_t sum = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      sum += Weight(*items[i]);
      if (sum <= x) continue;
      // The third attempt accepts the current item, so a one-item list still yields it. An empty
      // list has total 0 and no loop, so it gives nothing.
      if (attempt < 2 && current == i) continue;
      return i;
    }
  }
  return std::nullopt;
}

CLearnSession::CLearnSession(std::vector<CDataObject*> items, std::function<void()> markModified,
                             LearnRandom random)
    : m_items(std::move(items)),
      m_markModified(std::move(markModified)),
      m_random(random ? std::move(random) : LearnRandom(&CRand)) {}

bool CLearnSession::Next() {
  m_current = ChooseLearnItem(m_items, m_current, m_random);
  m_state = kAsking;
  return m_current.has_value();
}

bool CLearnSession::Test(std::u16string_view answer, FileTime now) {
  CDataObject* item = Current();
  if (answer.empty() || !item) return false;
  const SecureString value = item->GetValue();
  // The answer must match exactly. The level rises only here; a wrong answer costs its level
  // later, in Continue or Exit, unless TryAgain returns the state to asking first.
  if (value.view() == answer) {
    item->RaiseLearnLevel();
    if (m_markModified) m_markModified();
    m_state = kCorrect;
    m_deadline = now + kContinueDelay;
  } else {
    m_state = kWrong;
  }
  return true;
}

void CLearnSession::TryAgain() {
  m_state = kAsking;
}

SecureString CLearnSession::ShowMe() {
  CDataObject* item = Current();
  if (!item) return {};
  LowerLevel();
  // Once the state is kAnswerShown, Continue does not lower the level a second time.
  m_state = kAnswerShown;
  return item->GetValue();
}

void CLearnSession::Continue() {
  if (m_state == kWrong) LowerLevel();
  Next();
}

void CLearnSession::Exit() {
  if (m_state == kWrong) LowerLevel();
}

bool CLearnSession::Tick(FileTime now) {
  if (m_state != kCorrect || now < m_deadline) return false;
  Continue();
  return true;
}

bool CLearnSession::ResetLevels(std::span<CDataObject* const> items) {
  bool changed = false;
  for (CDataObject* item : items) {
    if (item->GetLearnLevel() == 0) continue;
    item->SetLearnLevel(0);
    changed = true;
  }
  if (changed && m_markModified) m_markModified();
  return changed;
}

void CLearnSession::LowerLevel() {
  if (CDataObject* item = Current()) {
    item->LowerLearnLevel();
    if (m_markModified) m_markModified();
  }
}

}  // namespace quillock
