#pragma once
// PMemDialog: the dialog an alert text describes (framework/alert.h), built
// at run time from its items: caption, icon, text lines, labelled edit fields,
// check boxes and radio buttons, and a row of buttons.
//
// Controls are bound either to the caller's variables (the alert's argument
// list: std::u16string* for edit fields, bool* or int32_t* for check boxes and
// radio buttons) or, without an argument list, through the caller's binding
// set (PDXControlSet) by control id: data controls 101, 102, ...; text lines
// 301, ...; buttons 200 + n; the icon 400.
//
// Button n ends the dialog with result n: the cancel button at once, any other
// after the bound data has been checked and stored; the help button opens the
// help and stays. Escape gives 1 with at most one button, the cancel button's
// number when there is one, and is ignored otherwise; closing the window gives
// 0. A count-down line or button presses its button when its time runs out.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/alert.h"

class QAbstractButton;
class QTimer;

namespace quillock {

class PDXControlSet;

class PMemDialog : public QDialog {
  Q_OBJECT
 public:
  PMemDialog(const AlertDescription& alert, std::span<const AlertArgument> args,
             PDXControlSet* binding, uint32_t helpId, QWidget* owner);

  // The pressed button's number; 0 when the dialog was closed otherwise.
  int Result() const { return m_result; }
  // Button number n (1, 2, ...), or nullptr.
  QAbstractButton* Button(int number) const;

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct CountDown {
    QWidget* control = nullptr;
    std::u16string pattern;
    int button = 0;
  };
  struct Bound {
    QWidget* control = nullptr;
    AlertArgument argument;
  };

  void Build(QWidget* owner);
  void Press(int number);
  void LoadBound();
  bool StoreBound();
  void Tick();

  AlertDescription m_alert;
  std::vector<AlertArgument> m_args;
  PDXControlSet* m_binding;
  uint32_t m_helpId;
  std::vector<Bound> m_bound;
  std::vector<QAbstractButton*> m_buttons;
  QWidget* m_firstControl = nullptr;
  std::vector<CountDown> m_countDowns;
  QTimer* m_timer = nullptr;
  qint64 m_deadline = 0;  // msecs since the epoch
  int m_result = 0;
};

// Shows an alert as a PMemDialog over the active window.
int RenderAlert(const AlertDescription& alert, std::span<const AlertArgument> args,
                const void* parent, uint32_t helpId);

// Makes FormAlert show its dialogs (and the error box for an invalid alert text).
void InstallAlertRenderer();

}  // namespace quillock
