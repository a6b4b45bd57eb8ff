#pragma once
// CEntry: a folder or an entry of the tree. A node owns its first child and
// its next sibling; parent links are not owning. Destroying a node destroys
// its children and every sibling after it (without recursion, so chains of a
// million siblings are fine); operations that destroy one node first clear its
// next-sibling link (CMainDoc::UnlinkEntry).
#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/base_object.h"
#include "model/data_object.h"
#include "model/entry_rows.h"
#include "model/records/autofill_data.h"
#include "model/records/find_data.h"
#include "storage/crypt_object.h"
#include "storage/crypt_string.h"
#include "storage/secure_buffer.h"

namespace quillock {

// Symbols: built-in 0..21, or the custom icon.
constexpr int32_t kSymbolCustom = 9999;
constexpr int32_t kSymbolCount = 22;

// Image indices of the tree view's image list.
constexpr int32_t kImageRoot = 0;
constexpr int32_t kImageFolder = 1;
constexpr int32_t kImageSearchFolder = 9;
constexpr int32_t kImageFirstSymbol = 15;

// String ids used by the tree.
constexpr uint32_t kIdsRootName = 20308;  // "Passwords"

class IImageList {
 public:
  virtual ~IImageList() = default;
  // Adds a 16 by 16 icon built from icon resource bytes; the new index, or -1
  // when the bytes are no usable icon.
  virtual int32_t AddIcon(const SecureBytes& iconResource) = 0;
};

class CEntry : public CBaseObject {
  QUILLOCK_DECLARE_SERIAL(CEntry)

 public:
  // A node that takes the lowest free row of `rows` (none: a row of its own
  // table, for nodes that belong to no document).
  explicit CEntry(CEntryRowsPtr rows = nullptr);
  ~CEntry() override;
  CEntry(const CEntry&) = delete;
  CEntry& operator=(const CEntry&) = delete;

  // The record is read and written by the document's tree reader and writer
  // (entry_io.h), which do not recurse; this one refuses.
  void Serialize(CArchive& ar) override;

  // --- links --------------------------------------------------------------
  CEntry* GetParent() const { return m_pParent; }
  CEntry* GetFirstChild() const { return m_pFirstChild; }
  CEntry* GetNextSibling() const { return m_pNextSibling; }
  // Raw link setters: the caller keeps ownership straight (an owned node must
  // be owned by exactly one link).
  void SetParent(CEntry* parent) { m_pParent = parent; }
  void SetFirstChild(CEntry* child) { m_pFirstChild = child; }
  void SetNextSibling(CEntry* sibling) { m_pNextSibling = sibling; }
  // Appends `child` (and nothing after it: its next sibling must be null) as
  // the last child; sets its parent.
  void AppendChild(CEntry* child);
  // Inserts `sibling` right after this node, under the same parent.
  void InsertAfter(CEntry* sibling);

  // --- navigation ---------------------------------------------------------
  // Pre-order successor, bounded by `stop` (null: the whole tree).
  CEntry* GetNextInTree(const CEntry* stop = nullptr) const;
  // Pre-order predecessor (null before the root).
  CEntry* GetPrevInTree() const;
  // The last node of this subtree in pre-order.
  CEntry* GetLastInSubtree() const;
  CEntry* GetPrevSibling() const;
  CEntry* GetLastChild() const;
  // This node and all descendants.
  int32_t CountSubtree() const;
  int32_t CountChildren() const;
  // Number of ancestors (root = 0).
  int32_t GetDepth() const;
  bool HasFolderChildren() const;
  bool IsAncestorOf(const CEntry* node) const;
  bool IsRoot() const { return m_pParent == nullptr; }

  // --- name and path --------------------------------------------------------
  // The root's display name is "Passwords" (string 20308).
  SecureString GetName(bool forDisplay = false) const;
  // The stored name as a view into scratch, for scans over many entries.
  std::u16string_view GetNameView(DecryptScratch& scratch) const;
  void SetName(std::u16string_view name);
  const CCryptString& GetNameBytes() const { return m_name; }
  void SetNameBytes(CCryptString bytes) { m_name = std::move(bytes); }
  // Names from the top down joined by `separator`; the root takes part (with
  // its display name) only when withRoot is set.
  SecureString GetPath(std::u16string_view separator = u" | ", bool withRoot = false) const;
  // First child that is a folder (or has no parent) with exactly this name.
  CEntry* FindChildFolder(std::u16string_view name) const;

  // --- fields ---------------------------------------------------------------
  bool IsFolder() const { return m_isFolder != 0; }
  void SetFolder(bool folder) { m_isFolder = folder ? 1 : 0; }
  uint32_t GetRowIndex() const { return m_row; }
  const CEntryRowsPtr& GetRows() const { return m_rows; }
  // Gives the row back and takes the lowest free row of another table (a node
  // moving into another document).
  void MoveToRows(CEntryRowsPtr rows);
  // Takes this row of the node's table when it is free (reading a file);
  // otherwise keeps its current row. Returns whether the row was taken.
  bool ClaimRow(uint32_t row);

  CFindData* GetSearch() const { return m_search.get(); }
  void SetSearch(std::unique_ptr<CFindData> search) { m_search = std::move(search); }
  bool IsSearchFolder() const { return IsFolder() && m_search != nullptr; }

  int32_t GetSymbol() const { return m_symbol; }
  void SetSymbol(int32_t symbol) { m_symbol = symbol; }
  SecureBytes GetCustomIcon() const;
  void SetCustomIcon(std::span<const uint8_t> iconResource);
  const CCryptString& GetCustomIconBytes() const { return m_customIcon; }
  void SetCustomIconBytes(CCryptString bytes) { m_customIcon = std::move(bytes); }
  SecureString GetCustomIconSource() const;
  void SetCustomIconSource(std::u16string_view path);
  const CCryptString& GetCustomIconSourceBytes() const { return m_customIconSource; }

  int32_t GetImageIndex(bool raw = false) const;
  void ResolveImage(IImageList& images);
  void SetImageIndex(int32_t index) { m_imageIndex = index; }
  bool IsExpanded() const { return m_expanded != 0; }
  void SetExpanded(bool expanded) { m_expanded = expanded ? 1 : 0; }

  CAutoFillDataArray& GetAutoFill() { return m_autoFill; }
  const CAutoFillDataArray& GetAutoFill() const { return m_autoFill; }

  // --- expiry ---------------------------------------------------------------
  int32_t GetExpiryPeriod() const { return m_expiryPeriod; }
  void SetExpiryPeriod(int32_t days) { m_expiryPeriod = days; }
  FileTime GetExpiryDate() const { return m_expiryDate; }
  void SetExpiryDate(FileTime date) { m_expiryDate = date; }
  // Period 0 clears the date; otherwise the start of today (local) + period days.
  void UpdateExpiryDate(FileTime now = NowFileTime());
  // Whole days from the start of today to the expiry date; INT_MAX without one.
  int32_t DaysUntilExpiry(FileTime now = NowFileTime()) const;
  bool IsExpired(FileTime now = NowFileTime()) const;

  // --- data objects -----------------------------------------------------------
  CDataObjects& GetDataObjects() { return m_dataObjects; }
  const CDataObjects& GetDataObjects() const { return m_dataObjects; }
  uint32_t GetDataObjectCounter() const { return m_dataObjectCounter; }
  void SetDataObjectCounter(uint32_t counter) { m_dataObjectCounter = counter; }
  int32_t NewDataObjectId();
  // The object with that ID and its position, or null and -1.
  CDataObject* FindDataObject(int32_t id, int32_t* position = nullptr) const;
  // Appends an object; an object without ID gets one from this entry.
  CDataObject* AddDataObject(std::unique_ptr<CDataObject> object);
  // Data objects with ID 0 get fresh IDs.
  void AssignMissingDataObjectIds();
  // Editing the list (CMainDoc's operations of the same names also tell the
  // document's listeners). Inserts at position (-1 or beyond the end:
  // appends); an object whose ID is 0 or taken here gets a fresh one.
  CDataObject* InsertDataObject(std::unique_ptr<CDataObject> object, int position = -1);
  // Takes the object at position out of the list; null when there is none.
  std::unique_ptr<CDataObject> TakeDataObject(int position);
  bool MoveDataObject(int from, int to);
  // Replaces the object at position by a new one of another kind with its
  // label, value, visibility and key object; null when the kind is the same
  // or unknown.
  CDataObject* ConvertDataObject(int position, int32_t kind);

  // --- contents -----------------------------------------------------------------
  void CopyContents(const CEntry& from);
  // Takes the contents of `edited`, an editor's working copy of this node:
  // when both have an expiry period and a password differs, the period
  // starts again from today; then CopyContents, the modification time
  // becomes now and the copy takes it as well.
  void TakeEditedContents(CEntry& edited);
  bool SameContents(const CEntry& other) const;
  bool PasswordsDiffer(const CEntry& other) const;
  // Re-encrypts every protected value under newKey (see CDataObject::ReKey).
  void ReKey(const CCryptObject& newKey);
  // Points this node and everything it owns (not its links) at another key object.
  void AttachKeyObject(CCryptObject* key);

 private:
  friend class CEntryReader;
  friend class CEntryWriter;

  CEntry* m_pFirstChild = nullptr;
  CEntry* m_pNextSibling = nullptr;
  CEntry* m_pParent = nullptr;
  CEntryRowsPtr m_rows;
  uint32_t m_row = 0;
  int32_t m_isFolder = 0;
  std::unique_ptr<CFindData> m_search;
  int32_t m_symbol = 0;
  CCryptString m_customIcon;
  CCryptString m_customIconSource;
  int32_t m_imageIndex = -1;
  int32_t m_expanded = 0;
  CAutoFillDataArray m_autoFill;
  int32_t m_expiryPeriod = 0;
  FileTime m_expiryDate = 0;
  uint32_t m_dataObjectCounter = 1;
  CCryptString m_name;
  CDataObjects m_dataObjects;
};

}  // namespace quillock
