#pragma once
// Widgets of the password dialogs: the key logger protection option and its
// button, protected password fields, the strength meter bar and the
// "Password Tips" window.
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "storage/secure_buffer.h"
#include "tools/password_quality.h"

class QTextEdit;
class QToolButton;

namespace quillock {

class CKeyNoiseField;

// The option "KeyProtection", shared by every protected field. The
// application sets the stored value at start-up and stores it on `changed`.
class CKeyProtection : public QObject {
  Q_OBJECT
 public:
  static CKeyProtection& Instance();
  bool IsOn() const { return m_on; }
  void SetOn(bool on);
  void Toggle() { SetOn(!m_on); }

 signals:
  void changed(bool on);

 private:
  bool m_on = false;
};

// The toggle button 1300: "Key logger protection is ON" / "... is OFF".
class CKeyProtectionButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CKeyProtectionButton(QWidget* parent = nullptr);

 private:
  void UpdateText();
};

// A password field with a small button beside it (24 pixels) that opens the
// virtual keyboard for it. Its background is light green while key logger
// protection is on and light yellow while it is off.
class CProtectedEdit : public QWidget {
  Q_OBJECT
 public:
  explicit CProtectedEdit(QWidget* parent = nullptr, bool masked = true);
  ~CProtectedEdit() override;

  QLineEdit* Edit() const { return m_edit; }
  QToolButton* KeyboardButton() const { return m_keyboard; }
  // The decoy keystrokes of the key logger protection.
  CKeyNoiseField* Noise() const { return m_noise; }
  // The text in a self-wiping buffer.
  SecureString Secret() const;
  // Empties the field (the line edit's undo history goes with it).
  void Wipe();

  static QColor ProtectedColor() { return QColor(0xEB, 0xFF, 0xEB); }
  static QColor UnprotectedColor() { return QColor(0xFF, 0xFF, 0xE6); }

 signals:
  void textChanged();

 private:
  void UpdateColor();

  QLineEdit* m_edit;
  QToolButton* m_keyboard;
  CKeyNoiseField* m_noise = nullptr;
};

// The strength meter bar: three parts "bad", "good", "very good"; the part(s)
// of the quality are filled with their colour, a marker stands at the quality.
class CPasswordQualityCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CPasswordQualityCtrl(QWidget* parent = nullptr);
  ~CPasswordQualityCtrl() override;

  // Rates the text; the tips window follows while it is open.
  void SetPassword(std::u16string_view text);
  const CPasswordQuality& Quality() const { return m_quality; }
  // Shows the "Password Tips" window beside the meter (made on first use).
  class CPWTipsDlg* ShowTips();
  class CPWTipsDlg* TipsWindow() const {
    return m_tips;
  }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CPasswordQuality m_quality;
  QPointer<class CPWTipsDlg> m_tips;
};

// "Password Tips": a modeless window explaining the rating. Closing hides it.
class CPWTipsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPWTipsDlg(QWidget* parent = nullptr);
  void SetQuality(const CPasswordQuality& quality);
  QString PlainText() const;
  // Left edge at the meter's right edge, top at the meter's top, on screen.
  void PlaceBeside(const QWidget* meter);

 private:
  QTextEdit* m_text;
};

// The link "Tips" (control 1311) and "Info" links of the password dialogs.
QWidget* MakeLink(const QString& text, QWidget* parent);

}  // namespace quillock
