/*
 * Puts copied secrets on the clipboard with the password-manager hint and remembers the QMimeData
 * object it handed over. Emptying, by the single-shot timer or a direct call, first compares the
 * clipboard's current data with that object, so a later copy by another program is left alone.
 * m_ours is a QPointer, so it turns null once the clipboard deletes our data.
 */
#include "shell/common/clipboard_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdCannotOpen = 21705;  // "Cannot open clipboard"

}  // namespace

CClipboardGuard& CClipboardGuard::Instance() {
  // Created once and never deleted.
  static CClipboardGuard* guard = new CClipboardGuard;
  return *guard;
}

CClipboardGuard::CClipboardGuard() {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { EmptyIfOurs(); });
}

bool CClipboardGuard::Copy(const SecureString& text, QWidget* parent) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard) {
    auto* data = new QMimeData;
    data->setText(ToQString(text.view()));
    data->setData(QString::fromLatin1(kSecretHintType), QByteArrayLiteral("secret"));
    // The clipboard owns the data from here on and deletes it when replaced.
    clipboard->setMimeData(data, QClipboard::Clipboard);
    m_ours = data;
  }
  // Checked after setMimeData too: a missing clipboard, or one that did not keep our object, fails
  // the copy.
  if (!HoldsOurText()) {
    m_ours = nullptr;
    MessageBox(parent, LoadQStringOr(kIdCannotOpen, "Cannot open clipboard"), QMessageBox::Ok,
               QMessageBox::Warning);
    return false;
  }
  // No provider or an empty answer stops a pending emptying; an answer of 30000 ms empties the
  // clipboard after 30 seconds.
  const auto after = m_autoEmpty ? m_autoEmpty() : std::nullopt;
  if (after)
    m_timer.start(static_cast<int>(after->count()));
  else
    m_timer.stop();
  // The copy cursor tells that something was copied.
  QGuiApplication::setOverrideCursor(Qt::DragCopyCursor);
  QTimer::singleShot(kCopyCursorTime, [] { QGuiApplication::restoreOverrideCursor(); });
  return true;
}

bool CClipboardGuard::HoldsOurText() const {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  // Another program's copy (or another copy of ours) replaces and deletes
  // our data.
  return clipboard && m_ours && clipboard->mimeData(QClipboard::Clipboard) == m_ours.data();
}

bool CClipboardGuard::EmptyIfOurs() {
  m_timer.stop();
  if (!HoldsOurText()) return false;
  QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
  m_ours = nullptr;
  return true;
}

void CClipboardGuard::EmptyAtExit() {
  // Otherwise clears anything else this process still owns.
  if (EmptyIfOurs()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard && clipboard->ownsClipboard()) clipboard->clear(QClipboard::Clipboard);
}

}  // namespace quillock
