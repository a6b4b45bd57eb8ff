#pragma once
// IMainDocListener: what a document tells those who show or watch it (the
// main window's tree, lists and title, the compact window; later the lock and
// the AutoFill monitor). Every writer of the document goes through CMainDoc's
// operations, which announce their changes here, so a window stays current
// whoever changed the document: a command, an import, a merge, AutoFill.
//
// Calls come synchronously, after the change, on the thread that made it.
// Entries passed in are alive for the length of the call; a removed entry
// may be destroyed right after it. A listener must not change the document
// from inside a call.
//
// A bulk change (CMainDoc::CBulkChange: opening, a new document, sorting, an
// import of thousands of entries) is not told change by change: when the
// outermost bulk change ends, the listeners hear OnTreeReplaced once when
// the tree changed (which stands for the other parts too), else
// OnPartChanged once for each part that changed; then OnModifiedChanged
// once when the flag was set or cleared meanwhile.
namespace quillock {

class CEntry;
class CMainDoc;

// The parts of a document besides the entry tree.
enum class CDocPart {
  EmbeddedFiles,
  SearchResult,  // the result search of "Find All"
  SavedSearches,
  AutoFillLog,
  QuickAccess,
  FileOptions,
  SyncRecords,
};

class IMainDocListener {
 public:
  virtual ~IMainDocListener() = default;

  // --- the entry tree ----------------------------------------------------------
  // `entry` (with its subtree) was linked into the tree.
  virtual void OnEntryInserted(CEntry& /*entry*/) {}
  // `entry` (with its subtree) was unlinked from `parent`, where it stood at
  // `row` among the children.
  virtual void OnEntryRemoved(CEntry& /*parent*/, CEntry& /*entry*/, int /*row*/) {}
  // `entry` (with its subtree) changed its place: among its siblings or into
  // another folder. It was the `row`-th child of `oldParent`.
  virtual void OnEntryMoved(CEntry& /*entry*/, CEntry& /*oldParent*/, int /*row*/) {}
  // `now` took the place and identifier of `old`, which has left the tree.
  virtual void OnEntryReplaced(CEntry& /*old*/, CEntry& /*now*/) {}
  // The name of `entry` changed.
  virtual void OnEntryRenamed(CEntry& /*entry*/) {}
  // The data objects of `entry` changed, or its other contents (symbol,
  // expiry, AutoFill settings, a search folder's search).
  virtual void OnDataObjectsChanged(CEntry& /*entry*/) {}
  // The document may differ in any way, its tree and its other parts
  // (opened, new, closed, a master password change, sorting, the end of a
  // bulk change): show it anew. Entries known before may be gone; look them
  // up again by identifier.
  virtual void OnTreeReplaced() {}

  // --- the rest ------------------------------------------------------------------
  virtual void OnPartChanged(CDocPart /*part*/) {}
  // The modified flag was set or cleared (also when it stays the same).
  virtual void OnModifiedChanged(bool /*modified*/) {}
  // The document is being destroyed: forget it (the listener is removed).
  virtual void OnDocumentClosed(CMainDoc& /*doc*/) {}
};

}  // namespace quillock
