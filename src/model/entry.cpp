/*
 * Implements the tree node: owning links to the first child and next sibling, plain parent links,
 * pre-order navigation, encrypted names and icons, expiry dates and the list of data objects. Each
 * node holds one row of a shared CEntryRows table; the constructor acquires it, and the
 * destructor, MoveToRows and ClaimRow release the row they give up. Names, icon bytes and the icon
 * source are stored encrypted and pass through the node's key object m_pCrypt on every get and
 * set. Data object IDs come from a per-entry counter mixed with CRand.
 */
#include "model/entry.h"

#include <stdexcept>

#include "framework/string_table.h"
#include "model/crand.h"
#include "model/data_object_factory.h"
#include "model/protected_value.h"
#include "model/text_objects.h"
#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CEntry, CBaseObject, 43)

CEntry::CEntry(CEntryRowsPtr rows)
    : m_rows(rows ? std::move(rows) : std::make_shared<CEntryRows>()) {
  // Without a table the node gets a fresh table of its own, so every node always holds a valid
  // row; the destructor gives it back.
  m_row = m_rows->Acquire();
}

CEntry::~CEntry() {
  // Destroy the owned chain without recursion: detach every owned node before
  // deleting it so that its own destructor has nothing left to do.
  std::vector<CEntry*> pending;
  if (m_pFirstChild) pending.push_back(m_pFirstChild);
  if (m_pNextSibling) pending.push_back(m_pNextSibling);
  m_pFirstChild = m_pNextSibling = nullptr;
  while (!pending.empty()) {
    CEntry* node = pending.back();
    pending.pop_back();
    if (node->m_pFirstChild) pending.push_back(node->m_pFirstChild);
    if (node->m_pNextSibling) pending.push_back(node->m_pNextSibling);
    // Clearing both links before the delete means the deleted node's destructor finds nothing to
    // push. Depth stays one call however long the chain is; the pending vector holds the work
    // instead.
    node->m_pFirstChild = node->m_pNextSibling = nullptr;
    delete node;
  }
  // Each node deleted above released its own row in its own destructor; this releases only this
  // node's row.
  m_rows->Release(m_row);
}

void CEntry::Serialize(CArchive& ar) {
  // Only the tree reader and writer (entry_io.cpp) handle entry records; an
  // entry met anywhere else in a file is out of place.
  if (ar.IsLoading()) {
    // Reading reports a file-format error that the file reader can handle. Writing through this
    // path throws logic_error instead.
    throw CArchiveException(CArchiveException::Kind::BadClass, "an entry record out of place");
  }
  throw std::logic_error("entry records are written by the tree writer");
}

void CEntry::MoveToRows(CEntryRowsPtr rows) {
  // A null table or the node's current table changes nothing. Otherwise the old row is released
  // before a row of the new table is acquired.
  if (!rows || rows == m_rows) return;
  m_rows->Release(m_row);
  m_rows = std::move(rows);
  m_row = m_rows->Acquire();
}

bool CEntry::ClaimRow(uint32_t row) {
  if (row == m_row) return true;
  // When Claim fails the node keeps its current row. The old row is released only after the claim
  // succeeds, so the node never ends up without a row.
  if (!m_rows->Claim(row)) return false;
  m_rows->Release(m_row);
  m_row = row;
  return true;
}

// --- links ---------------------------------------------------------------------

void CEntry::AppendChild(CEntry* child) {
  // The child's next-sibling link is overwritten with null; the header requires it to be null
  // already. Finding the end walks the whole child list.
  child->m_pParent = this;
  child->m_pNextSibling = nullptr;
  if (!m_pFirstChild) {
    m_pFirstChild = child;
    return;
  }
  GetLastChild()->m_pNextSibling = child;
}

// The sibling takes over this node's old next sibling and owns the rest of the chain. Example:
// A→C, then A.InsertAfter(B) gives A→B→C. The sibling's own earlier next-sibling link is
// overwritten.
void CEntry::InsertAfter(CEntry* sibling) {
  sibling->m_pParent = m_pParent;
  sibling->m_pNextSibling = m_pNextSibling;
  m_pNextSibling = sibling;
}

// --- navigation ----------------------------------------------------------------

CEntry* CEntry::GetNextInTree(const CEntry* stop) const {
  // Pre-order visits a node's first child first. Otherwise the loop climbs from this node to the
  // nearest node that has a next sibling, but never past `stop`. Example: root R with children A
  // (child A1) and B. From A1 the result is B; with stop = A it is null, so the walk stays inside
  // A's subtree.
  if (m_pFirstChild) return m_pFirstChild;
  const CEntry* node = this;
  while (node && node != stop) {
    if (node->m_pNextSibling) return node->m_pNextSibling;
    node = node->m_pParent;
  }
  return nullptr;
}

CEntry* CEntry::GetLastInSubtree() const {
  const CEntry* node = this;
  while (node->m_pFirstChild) node = node->GetLastChild();
  return const_cast<CEntry*>(node);
}

CEntry* CEntry::GetPrevInTree() const {
  // The root has no predecessor. A first child's predecessor is its parent; any other node's is
  // the deepest last node of its previous sibling's subtree.
  if (!m_pParent) return nullptr;
  CEntry* prev = GetPrevSibling();
  if (!prev) return m_pParent;
  return prev->GetLastInSubtree();
}

CEntry* CEntry::GetPrevSibling() const {
  if (!m_pParent) return nullptr;
  CEntry* node = m_pParent->m_pFirstChild;
  // Scans from the parent's first child, so the cost grows with the node's position among its
  // siblings.
  if (node == this) return nullptr;
  while (node && node->m_pNextSibling != this) node = node->m_pNextSibling;
  return node;
}

CEntry* CEntry::GetLastChild() const {
  CEntry* node = m_pFirstChild;
  if (!node) return nullptr;
  while (node->m_pNextSibling) node = node->m_pNextSibling;
  return node;
}

int32_t CEntry::CountSubtree() const {
  int32_t count = 0;
  // Bounding the walk by `this` keeps it inside the subtree and counts this node too; a leaf gives
  // 1.
  for (const CEntry* node = this; node; node = node->GetNextInTree(this)) ++count;
  return count;
}

int32_t CEntry::CountChildren() const {
  int32_t count = 0;
  for (const CEntry* node = m_pFirstChild; node; node = node->m_pNextSibling) ++count;
  return count;
}

int32_t CEntry::GetDepth() const {
  int32_t depth = 0;
  for (const CEntry* node = m_pParent; node; node = node->m_pParent) ++depth;
  return depth;
}

bool CEntry::HasFolderChildren() const {
  for (const CEntry* node = m_pFirstChild; node; node = node->m_pNextSibling) {
    if (node->IsFolder()) return true;
  }
  return false;
}

bool CEntry::IsAncestorOf(const CEntry* node) const {
  // Starts at node's parent, so a node is never its own ancestor; a null node gives false.
  for (const CEntry* up = node ? node->m_pParent : nullptr; up; up = up->m_pParent) {
    if (up == this) return true;
  }
  return false;
}

// --- name and path -------------------------------------------------------------

SecureString CEntry::GetName(bool forDisplay) const {
  // Only the root's display name comes from the string table. Every other name, and the root's
  // stored name, is decrypted with the key object.
  if (forDisplay && !m_pParent) return SecureString(LoadString(kIdsRootName));
  return DecryptText(m_pCrypt, m_name);
}

std::u16string_view CEntry::GetNameView(DecryptScratch& scratch) const {
  return DecryptTextView(m_pCrypt, m_name, scratch);
}

void CEntry::SetName(std::u16string_view name) {
  m_name = EncryptText(m_pCrypt, name);
}

SecureString CEntry::GetPath(std::u16string_view separator, bool withRoot) const {
  std::vector<const CEntry*> chain;
  // Collects nodes bottom-up and stops before the root unless withRoot is set; the loop below
  // joins them top-down. Example: root, folder "Web", entry "Mail": "Web | Mail", or "Passwords |
  // Web | Mail" with withRoot. The root alone without withRoot gives an empty path.
  for (const CEntry* node = this; node; node = node->m_pParent) {
    if (!node->m_pParent && !withRoot) break;
    chain.push_back(node);
  }
  SecureString path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += separator;
    SecureString name = (*it)->GetName(true);
    path += name.view();
  }
  return path;
}

CEntry* CEntry::FindChildFolder(std::u16string_view name) const {
  for (CEntry* node = m_pFirstChild; node; node = node->m_pNextSibling) {
    if (node->IsFolder() || !node->m_pParent) {
      // Compares the stored (not display) name exactly; the first match in sibling order wins.
      if (node->GetName() == name) return node;
    }
  }
  return nullptr;
}

// --- custom icon ---------------------------------------------------------------

SecureBytes CEntry::GetCustomIcon() const {
  return DecryptBytes(m_pCrypt, m_customIcon);
}

void CEntry::SetCustomIcon(std::span<const uint8_t> iconResource) {
  m_customIcon = EncryptBytes(m_pCrypt, iconResource);
}

SecureString CEntry::GetCustomIconSource() const {
  return DecryptText(m_pCrypt, m_customIconSource);
}

void CEntry::SetCustomIconSource(std::u16string_view path) {
  m_customIconSource = EncryptText(m_pCrypt, path);
}

// Checked in order: root, then folder (search or plain), then the resolved index unless raw is
// set, then symbol + 15. Example: symbol 3 gives 18.
int32_t CEntry::GetImageIndex(bool raw) const {
  if (!m_pParent) return kImageRoot;
  if (IsFolder()) return m_search ? kImageSearchFolder : kImageFolder;
  if (!raw && m_imageIndex != -1) return m_imageIndex;
  return m_symbol + kImageFirstSymbol;
}

void CEntry::ResolveImage(IImageList& images) {
  // Built-in symbols map straight to their image. A custom icon falls back to image 15 when its
  // bytes are empty or AddIcon rejects them with -1.
  if (m_symbol != kSymbolCustom) {
    m_imageIndex = m_symbol + kImageFirstSymbol;
    return;
  }
  m_imageIndex = kImageFirstSymbol;
  SecureBytes icon = GetCustomIcon();
  if (icon.empty()) return;
  int32_t index = images.AddIcon(icon);
  if (index >= 0) m_imageIndex = index;
}

// --- expiry ---------------------------------------------------------------------

void CEntry::UpdateExpiryDate(FileTime now) {
  // Date 0 means no expiry: DaysUntilExpiry returns INT_MAX for it and IsExpired false.
  if (m_expiryPeriod == 0) {
    m_expiryDate = 0;
    return;
  }
  // Example: period 30 gives the start of today (local) plus 30 local days.
  m_expiryDate = AddLocalDays(StartOfLocalDay(now), m_expiryPeriod);
}

int32_t CEntry::DaysUntilExpiry(FileTime now) const {
  if (m_expiryDate == 0) return INT_MAX;
  FileTime today = StartOfLocalDay(now);
  // Whole local days; half a day of slack absorbs daylight-saving changes.
  int64_t diff = static_cast<int64_t>(m_expiryDate) - static_cast<int64_t>(today);
  int64_t half = static_cast<int64_t>(kFileTimeTicksPerDay / 2);
  // Rounds to the nearest whole day, with the same rounding for negative differences. Example: a
  // difference of 2 days minus 1 hour becomes (2 d − 1 h + 12 h) / 1 d = 2.
  int64_t days = diff >= 0 ? (diff + half) / static_cast<int64_t>(kFileTimeTicksPerDay)
                           : -((-diff + half) / static_cast<int64_t>(kFileTimeTicksPerDay));
  // Larger values become INT_MAX − 1 so they never match INT_MAX, the "no expiry date" result.
  if (days > INT_MAX) return INT_MAX - 1;
  if (days < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(days);
}

bool CEntry::IsExpired(FileTime now) const {
  // An entry is expired from the start of its expiry day onward.
  return m_expiryDate != 0 && StartOfLocalDay(now) >= m_expiryDate;
}

// --- data objects ---------------------------------------------------------------

int32_t CEntry::NewDataObjectId() {
  uint32_t counter = m_dataObjectCounter++;
  // The counter fills the low bits and CRand is shifted to bit 16 and above. Masking to 31 bits
  // keeps the ID non-negative. Example: counter 5 and CRand 0x1234 give 0x12340005. The counter is
  // post-incremented, so the first ID uses 1.
  return static_cast<int32_t>((counter | (static_cast<uint32_t>(CRand()) << 16)) & 0x7FFFFFFFu);
}

CDataObject* CEntry::FindDataObject(int32_t id, int32_t* position) const {
  for (std::size_t i = 0; i < m_dataObjects.size(); ++i) {
    // Linear search; the first object with the ID wins.
    if (m_dataObjects[i]->GetId() == id) {
      if (position) *position = static_cast<int32_t>(i);
      return m_dataObjects[i].get();
    }
  }
  if (position) *position = -1;
  return nullptr;
}

CDataObject* CEntry::AddDataObject(std::unique_ptr<CDataObject> object) {
  // Only ID 0 is replaced here. Unlike InsertDataObject, an ID already in the list is kept.
  if (object->GetId() == 0) object->SetId(NewDataObjectId());
  m_dataObjects.push_back(std::move(object));
  return m_dataObjects.back().get();
}

CDataObject* CEntry::InsertDataObject(std::unique_ptr<CDataObject> object, int position) {
  if (!object) return nullptr;
  // An object whose ID already appears in this list gets a new one instead of keeping its own.
  if (object->GetId() == 0 || FindDataObject(object->GetId())) object->SetId(NewDataObjectId());
  // A negative position or one past the end appends; position == size also appends.
  const size_t at = position < 0 || static_cast<size_t>(position) > m_dataObjects.size()
                        ? m_dataObjects.size()
                        : static_cast<size_t>(position);
  return m_dataObjects
      .insert(m_dataObjects.begin() + static_cast<ptrdiff_t>(at), std::move(object))
      ->get();
}

std::unique_ptr<CDataObject> CEntry::TakeDataObject(int position) {
  // Out of range gives null and leaves the list unchanged.
  if (position < 0 || static_cast<size_t>(position) >= m_dataObjects.size()) return nullptr;
  std::unique_ptr<CDataObject> object = std::move(m_dataObjects[static_cast<size_t>(position)]);
  m_dataObjects.erase(m_dataObjects.begin() + position);
  return object;
}

bool CEntry::MoveDataObject(int from, int to) {
  const auto count = static_cast<int>(m_dataObjects.size());
  // Both positions must name existing objects; the object ends at index `to`. Example: [A,B,C]
  // moved 0→2: take A gives [B,C], inserting at 2 gives [B,C,A].
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
  std::unique_ptr<CDataObject> object = TakeDataObject(from);
  m_dataObjects.insert(m_dataObjects.begin() + to, std::move(object));
  return true;
}

CDataObject* CEntry::ConvertDataObject(int position, int32_t kind) {
  if (position < 0 || static_cast<size_t>(position) >= m_dataObjects.size()) return nullptr;
  std::unique_ptr<CDataObject>& slot = m_dataObjects[static_cast<size_t>(position)];
  const CDataObject& old = *slot;
  // Returns null without changing anything for the same kind or an unknown kind.
  if (old.GetKind() == kind) return nullptr;
  std::unique_ptr<CDataObject> object = CreateDataObjectOfKind(kind);
  if (!object) return nullptr;
  object->SetKeyObject(old.GetKeyObject());
  {
    const SecureString label = old.GetLabel();
    object->SetLabel(label);
    const SecureString value = old.GetValue();
    // The value is carried over only when the new kind is a CValueObject.
    if (auto* target = DynamicDowncast<CValueObject>(object.get())) target->SetValue(value);
  }
  object->SetVisible(old.IsVisible());
  object->SetId(NewDataObjectId());
  // Replacing the slot destroys the old object, so `old` must not be used after this line. The new
  // ID means lookups by the old ID no longer find it.
  slot = std::move(object);
  return slot.get();
}

void CEntry::AssignMissingDataObjectIds() {
  for (auto& object : m_dataObjects) {
    if (object->GetId() == 0) object->SetId(NewDataObjectId());
  }
}

}  // namespace quillock
