#pragma once
// Learn mode: the learn-title dialog of the entry editor ("Learn Mode"), the
// learn dialog that asks one title at a time ("Learn Passwords") and its
// status dialog ("Learn Mode Status"). They work on the document's own
// objects; every level change marks the document modified.
//
// The answer typed is read into a self-wiping buffer for the comparison and
// the field is wiped at once: it is never shown and never kept in a Qt
// string afterwards ("Try again" starts with an empty field).
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "shell/dialogs/object_text_dlg.h"
#include "tools/learn_mode.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quillock {

class CDataObject;
class CMainDoc;
class CProtectedEdit;

// "Learn Mode" (dialog 278). proposed: the title was proposed just before
// the dialog opened, so taking the object out of learn mode needs no question.
class CLearnTitleDlg : public CObjectTextDlg {
  Q_OBJECT
 public:
  CLearnTitleDlg(CDataObject& object, bool proposed, QWidget* parent = nullptr);

  QLineEdit* TitleField() const { return TextField(); }
};

// The learn-title procedure of the editor's learn button: proposes a title
// when the object has none (stored at once), then runs the dialog. True
// after OK.
bool RunLearnTitle(QWidget* parent, CDataObject& object, const std::u16string& proposal);

// The state picture: a question mark, a tick or a cross.
class CLearnStatePicture : public QWidget {
  Q_OBJECT
 public:
  explicit CLearnStatePicture(QWidget* parent = nullptr);
  void SetPicture(int picture);
  int Picture() const { return m_picture; }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_picture = 0;
};

// The 16 x 16 mark of a learn level (0 to 4), drawn also by the status list.
void PaintLearnLevel(class QPainter& painter, const QRect& rect, int level);

class CLearnModeDlg : public QDialog {
  Q_OBJECT
 public:
  // mainWindow: hidden while the dialog is open (when it was visible).
  CLearnModeDlg(CMainDoc& doc, std::vector<CDataObject*> items, QWidget* mainWindow,
                QWidget* parent = nullptr, LearnRandom random = {});
  ~CLearnModeDlg() override;

  CLearnSession& Session() { return m_session; }
  QLineEdit* QuestionField() const { return m_question; }
  QLineEdit* AnswerField() const;
  CLearnStatePicture* StatePicture() const { return m_picture; }
  QLabel* StateText() const { return m_stateText; }
  QPushButton* TestButton() const { return m_test; }
  QPushButton* TryAgainButton() const { return m_tryAgain; }
  QPushButton* ShowMeButton() const { return m_showMe; }
  QPushButton* ContinueButton() const { return m_continue; }
  QPushButton* StatusButton() const { return m_status; }
  QPushButton* ExitButton() const { return m_exit; }

  // The buttons and the timer.
  void OnTest();
  void OnTryAgain();
  void OnShowMe();
  void OnContinue();
  void OnEnter();
  void OnTimer();

  void reject() override;

 private:
  void ShowItem();
  void ShowState();
  void MarkModified();

  CMainDoc& m_doc;
  CLearnSession m_session;
  QPointer<QWidget> m_mainWindow;
  bool m_mainWindowWasVisible = false;
  QLineEdit* m_question;
  QWidget* m_levelMark;
  CProtectedEdit* m_answer;
  // A wrong answer, out of the field while it is disabled; "Try again" puts
  // it back for the user to correct.
  SecureString m_wrongAnswer;
  CLearnStatePicture* m_picture;
  QLabel* m_stateText;
  QPushButton* m_test;
  QPushButton* m_tryAgain;
  QPushButton* m_showMe;
  QPushButton* m_continue;
  QPushButton* m_status;
  QPushButton* m_exit;
  QPushButton* m_enter;  // the hidden default button
  QTimer m_timer;
};

// Learn Passwords (F5): the message when there is nothing to learn, else the
// learn dialog.
void RunLearnMode(CMainDoc& doc, QWidget* mainWindow);

class CLearnStatusDlg : public QDialog {
  Q_OBJECT
 public:
  CLearnStatusDlg(CLearnSession& session, QWidget* parent = nullptr);

  QTreeWidget* List() const { return m_list; }
  QPushButton* ResetButton() const { return m_reset; }
  QPushButton* ResetAllButton() const { return m_resetAll; }

  void OnReset();
  void OnResetAll();

 private:
  CLearnSession& m_session;
  QTreeWidget* m_list;
  QPushButton* m_reset;
  QPushButton* m_resetAll;
};

}  // namespace quillock
