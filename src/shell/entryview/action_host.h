#pragma once
// CActionHost: what the data objects' actions need from the desktop (the
// clipboard routine, the browser, the TAN procedures, stored files). The
// data view and the entry editor run their objects' actions through it.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "model/data_object.h"

namespace quillock {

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

 private:
  QPointer<QWidget> m_parent;
  std::unique_ptr<CDataObject> m_keptCopy;
  std::function<void(int32_t)> m_select;
};

}  // namespace quillock
