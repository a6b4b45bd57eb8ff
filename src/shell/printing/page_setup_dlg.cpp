/*
 * Edits the margins, font, header and footer of printing, and writes them into the referenced
 * settings only in accept. Cancel therefore leaves the settings as they were. The constructor
 * shows margins in centimetres or inches, depending on the locale's measurement system. It keeps
 * its own copy of the font, which ChooseFont changes and ShowFont displays. The header and footer
 * fields get insert menus that call InsertPlaceholder. Margin text is always written and read with
 * the C locale, so the decimal point is a dot whatever the user's locale.
 */
#include "shell/printing/page_setup_dlg.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"
#include "shell/options/options_texts.h"

namespace quillock {
namespace {

using namespace options_texts;

constexpr uint32_t kIdInsertPlaceholderTip = 22045;  // "Insert a placeholder"

// What the insert menus insert: date, time, page number, job name, tab, line feed.
const char* const kPlaceholders[] = {"&d", "&t", "&p", "&j", "\\t", "\\n"};

}  // namespace

CPageSetupDlg::CPageSetupDlg(PPrintSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_font(settings.font) {
  setObjectName(QStringLiteral("PageSetupDlg"));
  setWindowTitle(LoadQString(kPageSetupTitle));
  // Decided once here. accept uses the same flag, so the shown value and the read-back value use
  // one unit.
  m_metric = QLocale().measurementSystem() == QLocale::MetricSystem;
  auto* margins = new QGroupBox(LoadQString(m_metric ? kMarginsCm : kMarginsInch));
  auto* grid = new QGridLayout(margins);
  const uint32_t labels[] = {kMarginLeft, kMarginTop, kMarginRight, kMarginBottom};
  for (int i = 0; i < 4; ++i) {
    m_margins[i] = new QLineEdit;
    // The validator accepts 0 to 100 with one decimal in the C locale. This matches the "%.1f"
    // text below and the QLocale::c() parse in accept.
    auto* validator = new QDoubleValidator(0, 100, 1, m_margins[i]);
    validator->setLocale(QLocale::c());
    m_margins[i]->setValidator(validator);
    // Margins are held in millimetres. For example, 25 shows as "2.5" in centimetres and as "1.0"
    // in inches (25 / 25.4 = 0.98).
    const double value = m_settings.margins[size_t(i)] / (m_metric ? 10.0 : 25.4);
    m_margins[i]->setText(QString::asprintf("%.1f", value));
    auto* label = new QLabel(LoadQString(labels[i]));
    label->setBuddy(m_margins[i]);
    // Two fields per grid row: i = 0, 1 fill row 0 at columns 0/1 and 2/3, and i = 2, 3 fill row 1
    // the same way.
    grid->addWidget(label, i / 2, (i % 2) * 2);
    grid->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
  }

  m_fontText = new QLabel;
  auto* fontButton = new QPushButton(LoadQString(kFontButton));
  connect(fontButton, &QPushButton::clicked, this, &CPageSetupDlg::ChooseFont);
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(new QLabel(LoadQString(kFontLabel)));
  fontRow->addWidget(m_fontText, 1);
  fontRow->addWidget(fontButton);
  ShowFont();

  auto* texts = new QGridLayout;
  // Captures the grid by reference and returns the new field so the constructor can keep it for
  // accept.
  auto addTemplate = [&](int row, uint32_t label, const QString& value) {
    auto* field = new QLineEdit(value);
    field->setMaxLength(PPrintSettings::kMaxTemplate);
    auto* l = new QLabel(LoadQString(label));
    l->setBuddy(field);
    auto* insert = new QToolButton;
    insert->setIcon(ThemeIcon("insert-text"));
    insert->setToolTip(LoadQString(kIdInsertPlaceholderTip));
    insert->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(insert);
    // Each action captures its own field and row index, so the header and footer menus insert into
    // their own field.
    for (int i = 0; i < 6; ++i) {
      menu->addAction(LoadQString(kInsertItems + uint32_t(i)),
                      [field, i] { InsertPlaceholder(field, i); });
    }
    insert->setMenu(menu);
    texts->addWidget(l, row, 0);
    texts->addWidget(field, row, 1);
    texts->addWidget(insert, row, 2);
    return field;
  };
  m_header = addTemplate(0, kHeader, m_settings.header);
  m_footer = addTemplate(1, kFooter, m_settings.footer);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(margins);
  layout->addLayout(fontRow);
  layout->addLayout(texts);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

void CPageSetupDlg::InsertPlaceholder(QLineEdit* field, int item) {
  // Rows outside 0..5 are ignored, which keeps the index inside kPlaceholders.
  if (item < 0 || item >= 6) return;
  field->insert(QString::fromLatin1(kPlaceholders[item]));
  // Focus goes back to the field because the popup menu had taken it.
  field->setFocus();
}

void CPageSetupDlg::ShowFont() {
  m_fontText->setText(QStringLiteral("%1, %2").arg(m_font.faceName).arg(m_font.PointSize()));
}

void CPageSetupDlg::ChooseFont() {
  QFont current(m_font.faceName);
  // The stored height is negative tenths of a point, so -100 becomes 10.0 pt.
  current.setPointSizeF(std::abs(m_font.height) / 10.0);
  // Clamped to 100..900, the span of QFont's weight scale.
  current.setWeight(static_cast<QFont::Weight>(qBound(100, m_font.weight, 900)));
  current.setItalic(m_font.italic != 0);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, current, this);
  if (!ok) return;
  m_font.faceName = chosen.family();
  // Stored back in the same form: 10.5 pt becomes -105. A width of 0 leaves the width to follow
  // the height.
  m_font.height = -static_cast<int>(std::lround(chosen.pointSizeF() * 10));
  m_font.width = 0;
  m_font.weight = chosen.weight();
  m_font.italic = chosen.italic() ? 1 : 0;
  m_font.underline = chosen.underline() ? 1 : 0;
  m_font.strikeOut = chosen.strikeOut() ? 1 : 0;
  ShowFont();
}

void CPageSetupDlg::accept() {
  const double factor = m_metric ? 10.0 : 25.4;
  for (int i = 0; i < 4; ++i) {
    // An empty or unparsable field gives 0 here, so that margin becomes zero.
    const double typed = QLocale::c().toDouble(m_margins[i]->text());
    // Adding 0.5 before truncation rounds to the nearest millimetre. For example, 2.5 cm gives
    // 25.5, which becomes 25, and 1.0 inch gives 25.9, which also becomes 25.
    m_settings.margins[size_t(i)] = static_cast<int>(typed * factor + 0.5);
  }
  m_settings.font = m_font;
  m_settings.header = m_header->text();
  m_settings.footer = m_footer->text();
  QDialog::accept();
}

}  // namespace quillock
