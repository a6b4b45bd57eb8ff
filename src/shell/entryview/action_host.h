#pragma once
// CActionHost: what the data objects' actions need from the desktop (the
// clipboard routine, the browser, the TAN procedures, stored files). The
// data view, the entry editor, the folder list and the quick-access menu run
// their objects' actions through it and hand the result to the document.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "model/data_object.h"

namespace quillock {

class CEntry;
class CMainDoc;

class CActionHost : public IDataObjectHost {
 public:
  explicit CActionHost(QWidget* parent) : m_parent(parent) {}

  // The copy routine of the main view (clipboard protection, auto-empty);
  // without it the text goes to the clipboard directly.
  using ClipboardHandler = std::function<bool(const SecureString& text)>;
  static void SetClipboardHandler(ClipboardHandler handler);

  void CopyToClipboard(const SecureString& text) override;
  // Runs the field dialog; a kept copy of the old value is held until
  // TakeKeptCopy. A changed password adds the flag that restarts the expiry.
  int32_t EditObject(CDataObject& object) override;
  void OpenURL(const SecureString& url) override;
  bool GetTAN(CDataObject& tanList) override;
  bool EditTANList(CDataObject& tanList) override;
  bool OpenFile(const CFileRecord& file) override;
  bool ExtractFile(const CFileRecord& file) override;
  bool DragFile(const CFileRecord& file) override;
  // Calls the selection callback (the data view forwards it to the main view).
  void SelectEntry(int32_t entryId) override;

  void SetSelectEntry(std::function<void(int32_t)> select) { m_select = std::move(select); }
  std::unique_ptr<CDataObject> TakeKeptCopy() { return std::move(m_keptCopy); }

  // Runs an action of `object`, held by `holder`, and has the document carry
  // out its result (CMainDoc::ApplyActionResult) with the copy the field
  // dialog kept and today's date. Returns the result bits; *changed tells
  // whether an entry changed (the object may be gone then).
  int32_t Run(CMainDoc& doc, CEntry& holder, CDataObject& object, int32_t action,
              bool* changed = nullptr);

 private:
  QPointer<QWidget> m_parent;
  std::unique_ptr<CDataObject> m_keptCopy;
  std::function<void(int32_t)> m_select;
};

}  // namespace quillock
