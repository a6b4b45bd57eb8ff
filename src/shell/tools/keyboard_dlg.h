#pragma once
// The virtual keyboard ("Virtual Keyboard"): a picture of a keyboard whose
// keys the user clicks to type into a protected field, so that no keystroke
// passes through the system's keyboard input. While it is open, the physical
// keyboard of the program is blocked: Shift, Ctrl and Space press the key
// under the mouse pointer, every other key beeps. There is at most one
// keyboard; it belongs to the dialog of the field it serves.
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "tools/virtual_keyboard.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace quillock {

// A protected field as the keyboard types into it.
class CLineEditTarget : public IKeyboardTarget {
 public:
  explicit CLineEditTarget(QLineEdit* edit) : m_edit(edit) {}
  QLineEdit* Edit() const { return m_edit; }
  bool IsEnabled() const override;
  void Insert(char16_t character) override;
  void DeleteBackward() override;
  void MoveCaret(bool right) override;
  // The OK command of the field's dialog: its default button, else accept.
  void Enter() override;

 private:
  QPointer<QLineEdit> m_edit;
};

// The keyboard picture. The picture (238 x 81 units, each drawn as Scale()
// pixels) stands at a random offset of 4 to 24 units, drawn once per control,
// so that the keys are not at the same screen places every time.
class CKeyboardCtl : public QWidget {
  Q_OBJECT
 public:
  explicit CKeyboardCtl(CVirtualKeyboard& keyboard, QWidget* parent = nullptr);

  int Scale() const { return m_scale; }
  QPoint PictureOffset() const { return m_offset; }
  // The slot at a position of the control (-1: none) and the centre of a slot.
  int SlotAtPosition(QPoint position) const;
  QPoint SlotCenter(int slot) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void slotPressed(int slot);
  void pointerMoved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QString SpecialLabel(int content) const;

  CVirtualKeyboard& m_keyboard;
  int m_scale;
  QPoint m_offset;  // in picture units
};

class CKeyboardDlg : public QDialog {
  Q_OBJECT
 public:
  // Opens the keyboard for a field, or turns the open one to it.
  static CKeyboardDlg* Open(QLineEdit* field);
  // The open keyboard, or null.
  static CKeyboardDlg* Current();
  static bool IsOpen() { return Current() != nullptr; }

  ~CKeyboardDlg() override;

  QLineEdit* Field() const;
  CVirtualKeyboard& Keyboard() { return m_keyboard; }
  CKeyboardCtl* Control() const { return m_control; }
  QToolButton* LayoutButton() const { return m_layoutButton; }
  QLabel* LayoutName() const { return m_layoutName; }
  QPushButton* CloseButton() const { return m_close; }

  // Loads a layout, shows its name and stores it as "OSKLayout".
  void ChooseLayout(int id);
  // Presses a slot as a click would; Tab moves to the next protected field
  // or closes the keyboard.
  void PressSlot(int slot, bool byPhysicalShift = false);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  explicit CKeyboardDlg(QLineEdit* field);
  void SetField(QLineEdit* field);
  void LoadLayout(int id);
  void PlaceNextToField();
  void Tab(bool backwards);
  void FocusField();
  void BlockKeys(bool block);

  CVirtualKeyboard m_keyboard;
  std::unique_ptr<CLineEditTarget> m_target;
  CKeyboardCtl* m_control;
  QLabel* m_layoutName;
  QToolButton* m_layoutButton;
  QPushButton* m_close;
  bool m_blocking = false;
};

}  // namespace quillock
