#pragma once
// The one routine behind every copy command of the program, and the
// emptying of the clipboard afterwards.
//
// Every copy puts the text on the clipboard (never on the X primary
// selection) together with the type "x-kde-passwordManagerHint" holding
// "secret". Clipboard managers and synchronisers that honour it (Klipper,
// KDE Connect, CopyQ, cliphist and others) neither record nor forward the
// text.
//
// Clipboard-viewer protection on Linux: Windows lets a program put itself
// first in the chain of clipboard viewers and keep the change notices from
// the viewers behind it. The X server and Wayland compositors have no such
// chain: every client may ask to be told of new clipboard owners (XFixes),
// and nothing of ours can hold that notice back. The password manager hint
// is what those listeners go by, so it is the protection left: it is sent
// with every copy, whatever "ClipboardProtection" says, and that option has
// no further effect on Linux.
//
// After "AutoEmptyTime" seconds ("AutoEmptyClip") the clipboard is emptied,
// but only while it still holds what we put there: once another program has
// copied something, its data stays. Locking and exit empty our text too.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "storage/secure_buffer.h"

class QMimeData;
class QWidget;

namespace quillock {

class CClipboardGuard : public QObject {
  Q_OBJECT
 public:
  static constexpr char kSecretHintType[] = "x-kde-passwordManagerHint";
  static constexpr std::chrono::milliseconds kCopyCursorTime{400};

  // The program's one guard.
  static CClipboardGuard& Instance();

  // How long after a copy the clipboard is emptied, asked at every copy
  // (the application gives "AutoEmptyClip" and "AutoEmptyTime"); nothing:
  // never. Without a provider the clipboard is not emptied automatically.
  using AutoEmptyProvider = std::function<std::optional<std::chrono::milliseconds>()>;
  void SetAutoEmptyProvider(AutoEmptyProvider provider) { m_autoEmpty = std::move(provider); }

  // Copies the text. When the clipboard cannot take it, says "Cannot open
  // clipboard" (over `parent`) and returns false.
  bool Copy(const SecureString& text, QWidget* parent = nullptr);

  // Whether the clipboard still holds the data of our last copy.
  bool HoldsOurText() const;
  // Whether an automatic emptying is pending.
  bool IsEmptyingDue() const { return m_timer.isActive(); }
  // Empties the clipboard when it holds our text; true when it did.
  bool EmptyIfOurs();
  // At exit: empties it when it holds our text or anything else this
  // process put there.
  void EmptyAtExit();

 private:
  CClipboardGuard();

  AutoEmptyProvider m_autoEmpty;
  QPointer<QMimeData> m_ours;
  QTimer m_timer;
};

}  // namespace quillock
