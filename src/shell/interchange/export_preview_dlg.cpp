/*
 * Turns the bytes an export would write back into text and shows them without writing them
 * anywhere. DecodeExport chooses the decoding by format first, and by encoding only for the other
 * formats. The constructor decodes once and fills either a read-only table for tab-separated
 * output or a text browser, which renders HTML and shows anything else as plain unwrapped text.
 * The destructor saves the placement under the object name set in the constructor and empties
 * whichever view was built.
 */
#include "shell/interchange/export_preview_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "framework/code_page.h"
#include "framework/unicode.h"
#include "shell/app/settings.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21265;  // "Export Preview"
constexpr uint32_t kIdClose = 20737;  // "&Close"
constexpr int kCellLength = 40;

// A trailing odd byte is dropped, since the loop needs both bytes of a pair. Example: FF FE 41 00
// with skip 2 and little set yields the single unit 0x0041, "A".
QString Utf16(const SecureBytes& bytes, size_t skip, bool little) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size() / 2));
  for (size_t i = skip; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = little ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                                 : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
    text.append(QChar(unit));
  }
  return text;
}

}  // namespace

// HTML and text ignore the encoding argument; a failed code page 1252 conversion yields an empty
// string.
QString DecodeExport(int format, ExportEncoding encoding, const SecureBytes& contents) {
  std::string_view bytes(reinterpret_cast<const char*>(contents.data()), contents.size());
  if (format == kExportHtml) {
    std::optional<std::u16string> text = CodePageToUtf16(bytes, 1252);
    return text ? ToQString(*text) : QString();
  }
  if (format == kExportText)
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  switch (encoding) {
    case ExportEncoding::kUnicode:
      // Both UTF-16 cases skip two leading bytes, the size of a byte-order mark, and differ only
      // in byte order.
      return Utf16(contents, 2, true);
    case ExportEncoding::kUnicodeBigEndian:
      return Utf16(contents, 2, false);
    case ExportEncoding::kUtf8:
      // The min keeps a buffer shorter than three bytes from being over-skipped; such a buffer
      // becomes empty.
      bytes.remove_prefix(std::min<size_t>(3, bytes.size()));
      return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    case ExportEncoding::kAnsi:
    default:
      return ToQString(AnsiToUtf16(bytes));
  }
}

CExportPreviewDlg::CExportPreviewDlg(int format, ExportEncoding encoding,
                                     const SecureBytes& contents, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("Dlg274"));
  setWindowTitle(LoadQString(kIdTitle));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  QString text = DecodeExport(format, encoding, contents);
  if (format == kExportCsv) {
    // Rows end in CRLF, so a final terminator leaves an empty last piece, which is removed to
    // avoid a blank last row. Example: "a\tb\r\nc\r\n" gives the rows "a\tb" and "c".
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    m_table = new QTableWidget;
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setRowCount(static_cast<int>(lines.size()));
    int columns = 0;
    for (int row = 0; row < lines.size(); ++row) {
      const QStringList cells = lines[row].split(QLatin1Char('\t'));
      // Rows may have different cell counts, so the column count only grows, ending at the widest
      // row; shorter rows leave their extra cells empty.
      columns = std::max(columns, static_cast<int>(cells.size()));
      if (m_table->columnCount() < columns) m_table->setColumnCount(columns);
      for (int column = 0; column < cells.size(); ++column) {
        QString cell = cells[column];
        // Example: a 45-character cell shows its first 40 characters plus "...", 43 in all, while
        // a 40-character cell stays whole.
        if (cell.size() > kCellLength) cell = cell.left(kCellLength) + QStringLiteral("...");
        m_table->setItem(row, column, new QTableWidgetItem(cell));
      }
    }
    m_table->horizontalHeader()->hide();
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table);
  } else {
    m_text = new QTextBrowser;
    m_text->setOpenLinks(false);
    if (format == kExportHtml) {
      m_text->setHtml(text);
    } else {
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      m_text->setPlainText(text);
      m_text->setLineWrapMode(QTextEdit::NoWrap);
    }
    layout->addWidget(m_text);
  }
  // Overwrite the decoded copy before it goes.
  text.fill(QLatin1Char(' '));
  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(LoadQString(kIdClose), QDialogButtonBox::RejectRole);
  close->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A saved placement for this object name wins, and the fixed size applies only when none exists.
  if (!settings::RestoreWindowPlacement(this, objectName())) resize(700, 500);
}

CExportPreviewDlg::~CExportPreviewDlg() {
  settings::SaveWindowPlacement(this, objectName());
  if (m_text) m_text->clear();
  if (m_table) m_table->clear();
}

}  // namespace quillock
