#pragma once
// The dialogs AutoFill shows while it fills a window: the confirmation
// ("Quillock found a window for the entry"), the choice among several
// entries, the script's message box with its count-down, the character
// picker of SelectChar and the wait for an external script.
//
// All of them are placed over the target window and brought to the front;
// the first four offer "&Hide main window" while the main window is shown
// (the option "HideWndOnAutoFill"), hide it at once when it is ticked and
// show it again when they close.
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <optional>
#include <span>

#include "autofill/autofill_start.h"
#include "storage/secure_buffer.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quillock {

class IExternalProcess;

class CAutoFillPromptDlg : public QDialog {
  Q_OBJECT
 public:
  // mainWindow: the window "&Hide main window" hides (may be null).
  CAutoFillPromptDlg(platform::Desktop& desktop, platform::WindowHandle target, QWidget* mainWindow,
                     QWidget* parent = nullptr);
  ~CAutoFillPromptDlg() override;

  int exec() override;
  QCheckBox* HideMainCheck() const { return m_hideMain; }

 protected:
  // Adds the check box to a layout (it stays hidden when the main window is).
  QCheckBox* MakeHideMainCheck();
  void done(int result) override;

 private:
  void SetMainHidden(bool hidden);
  // Over the target again when it moved since (a program may place its
  // window once more right after showing it) and the user left this
  // dialog where it was put.
  void FollowTarget();

  platform::Desktop& m_desktop;
  platform::WindowHandle m_target;
  QPointer<QWidget> m_mainWindow;
  QCheckBox* m_hideMain = nullptr;
  bool m_mainWasShown = false;
  bool m_hidMain = false;
  QByteArray m_mainGeometry;
  QTimer m_follow;
  int m_followTicks = 0;
  std::optional<QRect> m_placedFor;
  std::optional<QPoint> m_placedAt;
};

// "Quillock found a window for the entry" (dialog "Auto Fill").
class CStartAutoFillDlg : public CAutoFillPromptDlg {
  Q_OBJECT
 public:
  // gotoEntry: what "&Goto Entry" does (null: the button is disabled).
  CStartAutoFillDlg(platform::Desktop& desktop, const CWindowInfo& target, CEntry& entry,
                    QWidget* mainWindow, std::function<void()> gotoEntry,
                    QWidget* parent = nullptr);
  QPushButton* GotoButton() const { return m_goto; }

 private:
  QPushButton* m_goto = nullptr;
};

// The choice among the entries that match one window.
class CSelectAutoFillDlg : public CAutoFillPromptDlg {
  Q_OBJECT
 public:
  // gotoEntry: called with the chosen candidate for "&Goto Entry".
  CSelectAutoFillDlg(platform::Desktop& desktop, const CWindowInfo& target,
                     std::span<const CAutoFillCandidate> candidates, QWidget* mainWindow,
                     std::function<void(const CAutoFillCandidate&)> gotoEntry,
                     QWidget* parent = nullptr);
  // The row chosen with OK.
  int Choice() const { return m_choice; }
  QListWidget* List() const { return m_list; }
  // The text of a row: the entry's path, and the setting's name in
  // parentheses when the entry has more than one setting.
  static QString RowText(const CAutoFillCandidate& candidate);

 private:
  QListWidget* m_list = nullptr;
  int m_choice = -1;
};

// The script's message box: "Quillock - Message", the text and the note
// that Cancel stops the script; with a count-down it closes as OK by itself.
class CScriptMessageDlg : public CAutoFillPromptDlg {
  Q_OBJECT
 public:
  CScriptMessageDlg(platform::Desktop& desktop, const CWindowInfo& target, const QString& text,
                    int closeAfterSeconds, QWidget* mainWindow, QWidget* parent = nullptr);
  QPushButton* OkButton() const { return m_ok; }
  int SecondsLeft() const { return m_left; }

 private:
  void Tick();

  QPushButton* m_ok = nullptr;
  QTimer m_countDown;
  int m_left = 0;
};

// "Select Character": one button per character (the first ten), shown as
// dots so that the secret does not appear on the screen, with the positions
// below; digits press the buttons ("0" the tenth). With a count above 0 it
// closes by itself when that many are picked.
class CSelectCharDlg : public CAutoFillPromptDlg {
  Q_OBJECT
 public:
  CSelectCharDlg(platform::Desktop& desktop, const CWindowInfo& target, std::u16string_view text,
                 int count, QWidget* mainWindow, QWidget* parent = nullptr);
  const SecureString& Picked() const { return m_picked; }
  // Presses the button of a position (1 to 10).
  void Press(int position);
  QPushButton* CharButton(int position) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  SecureString m_text;
  SecureString m_picked;
  int m_count;
  std::vector<QPushButton*> m_buttons;
  QLabel* m_pickedCount = nullptr;
};

// "Waiting for external process" with "&Abort", checking every 200 ms.
class CWaitProcessDlg : public QDialog {
  Q_OBJECT
 public:
  CWaitProcessDlg(IExternalProcess& process, QWidget* parent = nullptr);
  // True when the process ended, false when the user aborted.
  bool Wait();

 private:
  IExternalProcess& m_process;
  QTimer m_poll;
};

}  // namespace quillock
