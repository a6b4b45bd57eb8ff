#pragma once
// CImportBuilder: collects what an import makes — new folders and entries
// below a target folder of a document — and puts it into the document in one
// go. Until Commit nothing is linked into the tree; an import that fails or is
// cancelled is discarded and leaves the document as it was (the entry counter
// included). Nodes are made by the document (fresh IDs, its key object), so
// every value is encrypted from the start.
//
// What it makes is charged against a memory allowance (import_limits.h; none
// unless an importer sets one): a node or data object that would go beyond it
// raises CImportLimitError (kMemory, without a line) before it is made.
//
// Folders are addressed by handles: Target() is the target folder itself;
// AddFolder and FindOrAddFolder give handles of folders below it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interchange/import_limits.h"
#include "model/main_doc.h"

namespace quillock {

class CImportBuilder {
 public:
  using Folder = size_t;

  CImportBuilder(CMainDoc& doc, CEntry* target);
  ~CImportBuilder();
  CImportBuilder(const CImportBuilder&) = delete;
  CImportBuilder& operator=(const CImportBuilder&) = delete;

  CMainDoc& Document() const { return m_doc; }
  CCryptObject* Key() const { return &m_doc.GetKeyObject(); }
  static constexpr Folder Target() { return 0; }

  // A new folder, always (imports never look for existing ones unless asked).
  Folder AddFolder(Folder parent, std::u16string_view name);
  // The first folder directly below parent with exactly this name (existing
  // or made by this import), or a new one at the end of parent.
  Folder FindOrAddFolder(Folder parent, std::u16string_view name);

  // A new entry at the end of parent; the reference stays valid until Commit.
  CEntry& AddEntry(Folder parent, std::u16string_view name);

  // Nodes made elsewhere by the document (copies of another file's nodes).
  Folder AddFolderNode(Folder parent, std::unique_ptr<CEntry> folder);
  CEntry& AddEntryNode(Folder parent, std::unique_ptr<CEntry> entry);

  // Data objects appended to (or, with front, inserted before the other
  // objects of) an entry. Memo texts take CR LF line ends.
  void AddText(CEntry& entry, std::u16string_view label, std::u16string_view value,
               bool password = false, bool front = false);
  void AddMemo(CEntry& entry, std::u16string_view label, std::u16string_view value,
               bool front = false);
  void AddUrl(CEntry& entry, std::u16string_view label, std::u16string_view value,
              bool front = false);

  // The memory the staged nodes may take (ImportMemoryAllowance of the source).
  void SetMemoryAllowance(uint64_t bytes) { m_budget.SetAllowance(bytes); }
  // What a node, and a data object, is reckoned to take besides its texts.
  static constexpr uint64_t kNodeCost = 512;
  static constexpr uint64_t kObjectCost = 256;

  size_t EntryCount() const { return m_entryCount; }
  size_t FolderCount() const { return m_staged.size() - m_entryCount; }
  bool Empty() const { return m_staged.empty(); }

  // Links everything into the document (marks it modified when anything was
  // made). The builder is empty afterwards.
  void Commit();
  // Drops everything made so far and gives the document its entry counter back.
  void Discard();

 private:
  struct Staged {
    Folder parent;
    std::unique_ptr<CEntry> node;
  };
  struct FolderInfo {
    CEntry* existing = nullptr;  // a folder of the document
    size_t staged = 0;           // else its place in m_staged
    bool indexed = false;        // its existing child folders are in m_byName
  };
  CEntry& Node(Folder folder) const;
  void IndexExistingChildren(Folder folder);
  void Remember(Folder parent, Folder folder);
  static uint64_t NameKey(Folder parent, std::u16string_view name);
  void InsertObject(CEntry& entry, std::unique_ptr<CDataObject> object, bool front);

  CMainDoc& m_doc;
  uint32_t m_entryCounter;
  std::vector<Staged> m_staged;
  std::vector<FolderInfo> m_folders;
  // Folders by parent and name hash; names are compared on the nodes.
  std::unordered_multimap<uint64_t, Folder> m_byName;
  size_t m_entryCount = 0;
  CImportBudget m_budget;
};

// Text with every line feed not preceded by a CR turned into CR LF (the line
// ends of memo texts).
SecureString ToCrLf(std::u16string_view text);

}  // namespace quillock
