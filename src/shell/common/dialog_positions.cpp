#include "shell/common/dialog_positions.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <vector>

#include "framework/positions.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

// Set on a dialog once the keeper has moved it: its later moves are ours.
constexpr char kRestoredProperty[] = "quillockPositionRestored";

PRect ToPRect(const QRect& r) {
  return PRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The window's normal client rectangle. Frame positions are not used: on X11
// a window placed before it is shown puts its client area there (the frame is
// not known yet), so saving frames would move the dialog up by its title bar
// each time.
PRect PlaceOf(const QWidget* window) {
  return ToPRect(window->isMaximized() || window->isMinimized() ? window->normalGeometry()
                                                                : window->geometry());
}

std::vector<PRect> WorkAreas() {
  std::vector<PRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    areas.push_back(ToPRect(screen->availableGeometry()));
    if (areas.size() == 8) break;
  }
  return areas;
}

// The owner the position is relative to, when it is neither minimised nor maximised.
std::optional<PRect> Reference(const QDialog* dialog) {
  const QWidget* parent = dialog->parentWidget();
  if (!parent) return std::nullopt;
  const QWidget* owner = parent->window();
  if (!owner->isVisible() || owner->isMinimized() || owner->isMaximized()) return std::nullopt;
  return PlaceOf(owner);
}

bool Resizable(const QDialog* dialog) {
  if (dialog->layout() && dialog->layout()->sizeConstraint() == QLayout::SetFixedSize) return false;
  return dialog->minimumSize() != dialog->maximumSize();
}

}  // namespace

QString DialogPositionKey(const QDialog* dialog) {
  if (!dialog || !dialog->isWindow() || dialog->property(kNoPositionProperty).toBool()) return {};
  if (qobject_cast<const QMessageBox*>(dialog) || qobject_cast<const QFileDialog*>(dialog) ||
      qobject_cast<const QProgressDialog*>(dialog))
    return {};
  const QString name = dialog->objectName();
  if (name.startsWith(QLatin1String("Dlg")) && name.size() > 3) return name;
  QString className = QString::fromLatin1(dialog->metaObject()->className());
  className = className.mid(className.lastIndexOf(QLatin1Char(':')) + 1);
  if (className.isEmpty() || className.startsWith(QLatin1Char('Q'))) return {};
  return QStringLiteral("Dlg") + className;
}

void CDialogPositionKeeper::Install() {
  static QPointer<CDialogPositionKeeper> keeper;
  if (keeper || !qApp) return;
  keeper = new CDialogPositionKeeper(qApp);
  qApp->installEventFilter(keeper);
}

bool CDialogPositionKeeper::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() ||
      !watched->isWidgetType())
    return false;
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (!dialog) return false;
  const QString key = DialogPositionKey(dialog);
  if (key.isEmpty()) return false;
  if (type == QEvent::Show) {
    // A dialog its code placed before showing keeps that place.
    if (dialog->testAttribute(Qt::WA_Moved) && !dialog->property(kRestoredProperty).toBool())
      return false;
    Restore(dialog, key);
  } else {
    Save(dialog, key);
  }
  return false;
}

void CDialogPositionKeeper::Restore(QDialog* dialog, const QString& key) {
  const auto stored = AppPositions().ReadDialogPosition(FromQString(key));
  if (!stored) return;  // centred on the owner, as Qt does
  const QSize hint = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
  const std::optional<PPoint> minSize =
      hint.isValid() ? std::optional<PPoint>(PPoint{hint.width(), hint.height()}) : std::nullopt;
  const std::vector<PRect> areas = WorkAreas();
  const int captionHeight = std::max(24, dialog->frameGeometry().height() - dialog->height());
  const PRect place = RestoredDialogRect(*stored, PlaceOf(dialog), Resizable(dialog), minSize,
                                         Reference(dialog), areas, captionHeight);
  const QSize size = Resizable(dialog) ? QSize(place.Width(), place.Height()) : dialog->size();
  dialog->setGeometry(QRect(QPoint(place.left, place.top), size));
  dialog->setProperty(kRestoredProperty, true);
}

void CDialogPositionKeeper::Save(QDialog* dialog, const QString& key) {
  const std::vector<PRect> areas = WorkAreas();
  const DialogPosition position = DialogPositionToSave(PlaceOf(dialog), Reference(dialog), areas);
  AppPositions().SaveDialogPosition(FromQString(key), position);
}

}  // namespace quillock
