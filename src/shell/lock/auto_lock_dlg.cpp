/*
 * The count-down dialog: the timer ticks every kUpdateInterval from the first show, Update
 * rewrites the line or accepts once the count-down has run out, and an application-wide event
 * filter stops the timer on the first user input. After that only OK or Cancel ends the dialog.
 */
#include "shell/lock/auto_lock_dlg.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "framework/format.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21700;      // "Locking Tarnwick Quillock"
constexpr uint32_t kIdText = 21701;       // "Quillock is going into locked mode. ..."
constexpr uint32_t kIdCountdown = 21702;  // "Lock application in %1 second[s||s]."

}  // namespace

CAutoLockDlg::CAutoLockDlg(QWidget* parent, std::chrono::milliseconds countdown)
    : QDialog(parent), m_line(new QLabel), m_countdown(countdown) {
  setObjectName(QStringLiteral("Dlg213"));
  setWindowTitle(LoadQString(kIdTitle));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setModal(true);
  auto* text = new QLabel(LoadQString(kIdText));
  text->setWordWrap(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(m_line);
  layout->addWidget(buttons);
  // The interval is set here, but the timer starts only in showEvent, so the count-down runs from
  // the moment the dialog is shown.
  m_timer.setInterval(static_cast<int>(kUpdateInterval.count()));
  connect(&m_timer, &QTimer::timeout, this, &CAutoLockDlg::Update);
  // Installed on the application, so key, mouse and wheel events for any window pass through
  // eventFilter, not just those for this dialog.
  qApp->installEventFilter(this);
}

CAutoLockDlg::~CAutoLockDlg() {
  // Checks qApp first because the dialog may be destroyed after the application object.
  if (qApp) qApp->removeEventFilter(this);
}

int CAutoLockDlg::SecondsLeft() const {
  // Rounds up: with 10000 ms and 1200 elapsed, 8800 ms are left and (8800 + 999) / 1000 gives 9;
  // it reaches 0 only once the full count-down has passed.
  const qint64 left = std::max<qint64>(0, m_countdown.count() - m_elapsed.elapsed());
  return static_cast<int>((left + 999) / 1000);
}

void CAutoLockDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A valid elapsed timer means the dialog was shown before; showing it again neither moves it nor
  // restarts the count-down.
  if (m_elapsed.isValid()) return;
  // Centred on the screen it appears on.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  // The pointer position is taken as the resting point that later MouseMove events are compared
  // with.
  m_cursorAtStart = QCursor::pos();
  m_elapsed.start();
  m_timer.start();
  Update();
}

void CAutoLockDlg::Update() {
  // Checks elapsed time rather than counting ticks, so late timer events cannot stretch the
  // count-down.
  if (m_elapsed.elapsed() >= m_countdown.count()) {
    m_timer.stop();
    accept();
    return;
  }
  m_line->setText(ToQString(FormCount(kIdCountdown, SecondsLeft())));
}

void CAutoLockDlg::StopCountdown() {
  // Does nothing once stopped, and also before the dialog is shown, when the timer has not
  // started.
  if (!m_timer.isActive()) return;
  m_timer.stop();
  m_line->clear();
}

bool CAutoLockDlg::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      StopCountdown();
      break;
    case QEvent::MouseMove:
      // A window appearing under a resting pointer is no input; a pointer
      // that moved is.
      if (QCursor::pos() != m_cursorAtStart) StopCountdown();
      break;
    default:
      break;
  }
  // Never swallows the event: input that stops the count-down still reaches its target.
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillock
