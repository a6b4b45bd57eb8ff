#pragma once
// Helpers of the shell's GUI tests: a private settings folder, answers to
// message boxes, and driving modal dialogs from a timer.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <source_location>

#include "shell/app/settings.h"
#include "shell/app/startup_dlg.h"
#include "shell/common/message_box.h"
#include "support/modal_wait.h"

namespace quillock::test {

// Settings and positions in a fresh folder for the lifetime of the object.
class TempConfig {
 public:
  TempConfig() {
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    settings::Reset();
    settings::Open();
  }
  ~TempConfig() { settings::Reset(); }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QString Folder() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
};

// Records the texts of message boxes and answers them without showing them.
class MessageRecorder {
 public:
  MessageRecorder() {
    Instance() = this;
    SetMessageBoxHook([](const QString& text, QMessageBox::StandardButtons buttons) {
      MessageRecorder* self = Instance();
      self->texts << text;
      self->buttons << buttons;
      if (buttons & self->answer) return self->answer;
      if (buttons & QMessageBox::Ok) return QMessageBox::Ok;
      return QMessageBox::Yes;
    });
  }
  ~MessageRecorder() {
    SetMessageBoxHook(nullptr);
    Instance() = nullptr;
  }
  QStringList texts;
  QList<QMessageBox::StandardButtons> buttons;  // those of each message
  QMessageBox::StandardButton answer = QMessageBox::Yes;

 private:
  static MessageRecorder*& Instance() {
    static MessageRecorder* instance = nullptr;
    return instance;
  }
};

// Runs `action` on the first modal dialog of type T that becomes active
// (polled every 20 ms). The test fails at once, naming T and the calling line,
// when none comes within `timeoutMs`; a check failing inside `action` closes the
// open dialogs, so the test does not hang in exec() (support/modal_wait.h).
template <typename T>
void WhenModal(std::function<void(T*)> action, int timeoutMs = 10000,
               std::source_location where = std::source_location::current()) {
  StartModalWait({T::staticMetaObject.className(),
                  [](QWidget* widget) { return qobject_cast<T*>(widget) != nullptr; },
                  [action](QWidget* widget) { action(qobject_cast<T*>(widget)); }, timeoutMs,
                  WhenMissing::Fail, where});
}

// As WhenModal for a dialog that may rightly not come: without it within
// `timeoutMs` nothing happens.
template <typename T>
void IfModal(std::function<void(T*)> action, int timeoutMs,
             std::source_location where = std::source_location::current()) {
  StartModalWait({T::staticMetaObject.className(),
                  [](QWidget* widget) { return qobject_cast<T*>(widget) != nullptr; },
                  [action](QWidget* widget) { action(qobject_cast<T*>(widget)); }, timeoutMs,
                  WhenMissing::Ignore, where});
}

// Answers the start-up dialog of `app` (a CTheApp) with `password`, the
// start type when one is given, and OK.
template <typename App>
void AnswerStartup(App& app, QString password = QStringLiteral("pw"), int startType = -1) {
  app.SetStartupDlgHook([password, startType](CStartupDlg& dlg) {
    QTimer::singleShot(0, &dlg, [&dlg, password, startType] {
      if (startType >= 0) dlg.StartCombo()->setCurrentIndex(startType);
      dlg.PasswordEdit()->setText(password);
      dlg.OkButton()->click();
    });
  });
}

}  // namespace quillock::test
