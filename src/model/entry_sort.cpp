/*
 * Sorts the child lists of a folder tree in place by relinking first-child and next-sibling
 * pointers. One NameCollator is built per SortChildren call and shared by every folder it sorts.
 * SortOne copies each child's name once, heap-sorts the children, then rewrites the links.
 */
#include "model/entry_sort.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace quillock {
namespace {

class NameCollator {
 public:
  NameCollator() {
    UErrorCode status = U_ZERO_ERROR;
    // The POSIX locale collates by code point; names then use the root order.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
    m_collator.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) m_collator.reset();
    if (m_collator) m_collator->setStrength(icu::Collator::SECONDARY);  // case-insensitive
  }

  // Returns the collator's -1, 0 or 1. When no collator could be made, or the comparison fails, it
  // falls back to plain code-unit order, which is case-sensitive.
  int Compare(std::u16string_view a, std::u16string_view b) const {
    if (m_collator) {
      UErrorCode status = U_ZERO_ERROR;
      UCollationResult r = m_collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                               static_cast<int32_t>(b.size()), status);
      if (U_SUCCESS(status)) return r;
    }
    return a.compare(b);
  }

 private:
  std::unique_ptr<icu::Collator> m_collator;
};

struct Child {
  CEntry* node;
  SecureString name;
};

void SortOne(CEntry& folder, SortPlacement placement, const NameCollator& collator) {
  std::vector<Child> children;
  for (CEntry* c = folder.GetFirstChild(); c; c = c->GetNextSibling()) {
    children.push_back({c, c->GetName(true)});
  }
  if (children.size() < 2) return;
  auto less = [&](const Child& a, const Child& b) {
    // The kinds decide only when they differ. With kFoldersFirst a folder comes before an entry,
    // and with kFoldersLast the entry comes first. Equal kinds, or kWithEntries, fall through to
    // the names.
    if (placement != SortPlacement::kWithEntries && a.node->IsFolder() != b.node->IsFolder()) {
      bool aFirst =
          placement == SortPlacement::kFoldersFirst ? a.node->IsFolder() : !a.node->IsFolder();
      return aFirst;
    }
    return collator.Compare(a.name.view(), b.name.view()) < 0;
  };
  std::make_heap(children.begin(), children.end(), less);
  std::sort_heap(children.begin(), children.end(), less);
  // sort_heap leaves the children ascending under less. Relinking from the front and ending the
  // last sibling with null makes the list match that order exactly.
  folder.SetFirstChild(children.front().node);
  for (size_t i = 0; i + 1 < children.size(); ++i)
    children[i].node->SetNextSibling(children[i + 1].node);
  children.back().node->SetNextSibling(nullptr);
}

}  // namespace

void SortChildren(CEntry& folder, SortPlacement placement, bool recursive) {
  NameCollator collator;
  if (!recursive) {
    SortOne(folder, placement, collator);
    return;
  }
  // Depth first: every folder of the subtree after all folders below it.
  std::vector<CEntry*> folders;
  // Every folder is gathered before any is sorted, since sorting rewrites the sibling links this
  // walk follows.
  for (CEntry* node = &folder; node; node = node->GetNextInTree(&folder)) {
    if (node == &folder || node->IsFolder()) folders.push_back(node);
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) SortOne(**it, placement, collator);
}

}  // namespace quillock
