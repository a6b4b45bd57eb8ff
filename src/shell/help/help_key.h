#pragma once
// F1 anywhere in the program: in a dialog with a Help button it presses that
// button (the dialog knows its own page); elsewhere it opens the contents of
// the user guide.
#include <QObject>

namespace quillock {

class CHelpKey : public QObject {
  Q_OBJECT
 public:
  explicit CHelpKey(QObject* parent = nullptr) : QObject(parent) {}
  // Installs one filter on the application (again: nothing).
  static void Install();

  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillock
