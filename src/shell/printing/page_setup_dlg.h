#pragma once
// CPageSetupDlg: margins, font, header and footer of printing. OK takes the
// values into the settings it was given (the caller stores them).
#include <QDialog>

#include "printing/print_settings.h"

class QLabel;
class QLineEdit;

namespace quillock {

class CPageSetupDlg : public QDialog {
  Q_OBJECT
 public:
  CPageSetupDlg(PPrintSettings& settings, QWidget* parent = nullptr);

  void accept() override;

  QLineEdit* MarginField(int i) const { return m_margins[i]; }
  QLineEdit* HeaderField() const { return m_header; }
  QLineEdit* FooterField() const { return m_footer; }
  bool IsMetric() const { return m_metric; }
  // Inserts one of the placeholders of the ">" menus at the caret.
  static void InsertPlaceholder(QLineEdit* field, int item);

 private:
  void ShowFont();
  void ChooseFont();

  PPrintSettings& m_settings;
  PPrintFont m_font;
  bool m_metric;
  QLineEdit* m_margins[4];
  QLabel* m_fontText;
  QLineEdit* m_header;
  QLineEdit* m_footer;
};

}  // namespace quillock
