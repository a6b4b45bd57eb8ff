/*
 * Draws one sync record as a framed panel whose three link-styled buttons emit signals that carry
 * the panel itself. The owner acts on these signals, then calls Refresh with the session's log for
 * the record and whether synchronising is allowed. Refresh reads everything it shows from the
 * record on each call, so the panel keeps no copy of the record's values.
 */
#include "shell/sync/sync_panel.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "model/file_time.h"
#include "model/records/sync_data.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"
#include "shell/sync/sync_texts.h"

namespace quillock {
namespace {

// Maps a log line's category to its icon; any category not listed gets the information icon.
QIcon CategoryIcon(int category) {
  switch (category) {
    case kSyncLogToMain:
      return ThemeIcon("go-previous");
    case kSyncLogToCopy:
      return ThemeIcon("go-next");
    case kSyncLogConflict:
      return ThemeIcon("dialog-warning");
    case kSyncLogDeleteInCopy:
      return ThemeIcon("edit-delete");
    case kSyncLogError:
      return ThemeIcon("dialog-error");
    default:
      return ThemeIcon("dialog-information");
  }
}

// Returns a flat, underlined button with a pointing-hand cursor, so it looks like a hyperlink but
// still emits clicked.
QPushButton* Link(uint32_t textId) {
  auto* link = new QPushButton(LoadQString(textId));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  QFont font = link->font();
  font.setUnderline(true);
  link->setFont(font);
  return link;
}

QString LastSyncText(uint64_t fileTime) {
  // A zero time means the copy was never synchronised. Any other value is converted by
  // FileTimeToUnixSeconds and shown in local time in the locale's short format.
  if (fileTime == 0) return LoadQString(sync_texts::kNever);
  const qint64 seconds = FileTimeToUnixSeconds(fileTime);
  return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds).toLocalTime(),
                            QLocale::ShortFormat);
}

}  // namespace

CSyncListDlg::CSyncListDlg(CSyncData& record, QWidget* parent) : QWidget(parent), m_record(record) {
  setObjectName(QStringLiteral("Dlg261"));
  auto* frame = new QFrame;
  frame->setFrameShape(QFrame::StyledPanel);
  m_path = new QLabel;
  m_path->setTextFormat(Qt::PlainText);
  m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = m_path->font();
  bold.setBold(true);
  m_path->setFont(bold);
  m_lastSync = new QLabel;
  m_lastSync->setTextFormat(Qt::PlainText);
  m_status = new QLabel;
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);
  m_synchronize = Link(sync_texts::kSyncTitle);
  m_relocate = Link(sync_texts::kRelocate);
  m_delete = Link(sync_texts::kDelete);
  m_log = new QListWidget;
  m_log->setMinimumHeight(80);
  // The log list starts hidden; Refresh shows it only when the log has lines.
  m_log->hide();

  auto* links = new QHBoxLayout;
  links->addWidget(m_synchronize);
  links->addWidget(m_relocate);
  links->addWidget(m_delete);
  links->addStretch();
  auto* inner = new QVBoxLayout(frame);
  inner->addWidget(m_path);
  inner->addWidget(m_lastSync);
  inner->addWidget(m_status);
  inner->addLayout(links);
  inner->addWidget(m_log);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);

  connect(m_synchronize, &QPushButton::clicked, this, [this] { emit synchronizeRequested(this); });
  connect(m_relocate, &QPushButton::clicked, this, [this] { emit relocateRequested(this); });
  connect(m_delete, &QPushButton::clicked, this, [this] { emit deleteRequested(this); });
}

void CSyncListDlg::Refresh(const CSyncLog& log, bool canSynchronise) {
  m_path->setText(ToQString(m_record.GetPath().view()));
  m_lastSync->setText(LoadQString(sync_texts::kLastSync) + QLatin1Char(' ') +
                      LastSyncText(m_record.m_lastSync));
  m_status->setText(ToQString(m_record.m_status));
  // The status label is hidden while the record's status is empty, so no blank line is left.
  m_status->setVisible(!m_record.m_status.empty());
  m_synchronize->setEnabled(canSynchronise);
  // Relocate is enabled only while the record is not marked as synchronised.
  m_relocate->setEnabled(!m_record.m_synchronised);
  // The list is rebuilt from scratch on each call, so repeated refreshes never duplicate lines.
  m_log->clear();
  for (const CSyncLogLine& line : log) {
    m_log->addItem(new QListWidgetItem(CategoryIcon(line.category), ToQString(line.text)));
  }
  m_log->setVisible(!log.empty());
}

}  // namespace quillock
