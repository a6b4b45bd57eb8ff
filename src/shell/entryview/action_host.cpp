/*
 * Connects the data objects' actions to the desktop: an object's DoAction calls back into this
 * host for the clipboard, the field dialog, the browser, the TAN dialogs and stored files. Run
 * resets the kept copy, lets the object act, then passes the result bits, the copy the field
 * dialog kept and today's date to CMainDoc::ApplyActionResult. The clipboard routine is one static
 * handler shared by all hosts and set through SetClipboardHandler.
 */
#include "shell/entryview/action_host.h"

#include <QDate>
#include <QLocale>
#include <QUrl>

#include "model/main_doc.h"
#include "model/ref_object.h"
#include "model/text_objects.h"
#include "shell/common/clipboard_guard.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/field_dialog.h"
#include "shell/entryview/file_actions.h"
#include "shell/help/help_pages.h"

namespace quillock {

namespace {

// A function-local static, so every host uses the same handler; it stays empty until
// SetClipboardHandler is called.
CActionHost::ClipboardHandler& Clipboard() {
  static CActionHost::ClipboardHandler handler;
  return handler;
}

// A reference is resolved to its target first, so editing through a reference to a password also
// counts as a password change.
bool IsPasswordText(CDataObject* object) {
  if (auto* reference = dynamic_cast<CRefObject*>(object)) object = reference->ResolveTarget();
  auto* text = dynamic_cast<CSingleText*>(object);
  return text && text->IsPassword();
}

}  // namespace

void CActionHost::SetClipboardHandler(ClipboardHandler handler) {
  Clipboard() = std::move(handler);
}

void CActionHost::CopyToClipboard(const SecureString& text) {
  if (Clipboard()) {
    Clipboard()(text);
    return;
  }
  CClipboardGuard::Instance().Copy(text);
}

int32_t CActionHost::EditObject(CDataObject& object) {
  const bool wasPassword = IsPasswordText(&object);
  const SecureString before = object.GetValue();
  m_keptCopy.reset();
  int32_t flags = EditField(object, m_parent, &m_keptCopy);
  if (flags & kActionResultValueChanged) {
    // A changed password restarts the entry's expiry period, as the editor does.
    if ((wasPassword || IsPasswordText(&object)) && !(before == object.GetValue())) {
      flags |= kActionResultRestartExpiry;
    }
  }
  return flags;
}

void CActionHost::OpenURL(const SecureString& url) {
  const QUrl target = QUrl::fromUserInput(ToQString(url).trimmed());
  if (target.isValid()) OpenInBrowser(m_parent, target);
}

bool CActionHost::GetTAN(CDataObject& tanList) {
  return RunGetTan(m_parent, tanList);
}

bool CActionHost::EditTANList(CDataObject& tanList) {
  return RunEditTanList(m_parent, tanList);
}

bool CActionHost::OpenFile(const CFileRecord& file) {
  return OpenStoredFile(m_parent, file);
}

bool CActionHost::ExtractFile(const CFileRecord& file) {
  return ExtractStoredFile(m_parent, file);
}

// Dragging a file starts from the button press in the data view.
bool CActionHost::DragFile(const CFileRecord&) {
  return false;
}

int32_t CActionHost::Run(CMainDoc& doc, CEntry& holder, CDataObject& object, int32_t action,
                         bool* changed) {
  // Without this reset a copy left by an earlier action could be applied to this one; when the
  // action does not edit, TakeKeptCopy hands over null.
  m_keptCopy.reset();
  const int32_t result = object.DoAction(action, *this);
  const std::u16string today =
      FromQString(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
  const bool applied = doc.ApplyActionResult(holder, object, result, TakeKeptCopy(), today);
  if (changed) *changed = applied;
  return result;
}

void CActionHost::SelectEntry(int32_t entryId) {
  if (m_select) m_select(entryId);
}

}  // namespace quillock
