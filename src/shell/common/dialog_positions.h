#pragma once
// Every dialog of the program comes back where the user left it: the keeper,
// installed once on the application, restores a dialog's position (and size,
// when it can be resized) from the position file when the dialog is shown and
// saves it when the dialog closes, under "Dlg" followed by the dialog's name.
//
// The name is the dialog's object name when that begins with "Dlg" (as
// "Dlg157"), else its class name ("DlgCSortDlg"). Qt's own dialogs (message
// boxes, file and progress dialogs) are left alone, and so is a dialog with
// the property kNoPositionProperty set. A dialog that places itself before it
// is shown (a move before show, or in its own showEvent) keeps its place.
#include <QObject>
#include <QString>

class QDialog;

namespace quillock {

inline constexpr char kNoPositionProperty[] = "quillockNoPosition";

// The position file key of a dialog; empty when its position is not kept.
QString DialogPositionKey(const QDialog* dialog);

class CDialogPositionKeeper : public QObject {
  Q_OBJECT
 public:
  explicit CDialogPositionKeeper(QObject* parent = nullptr) : QObject(parent) {}
  // Installs one keeper on the application (again: nothing).
  static void Install();

  bool eventFilter(QObject* watched, QEvent* event) override;

  static void Restore(QDialog* dialog, const QString& key);
  static void Save(QDialog* dialog, const QString& key);
};

}  // namespace quillock
