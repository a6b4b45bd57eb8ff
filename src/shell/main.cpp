#include <QApplication>
#include <QMainWindow>

#include "framework/string_table.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const std::u16string title = quillock::LoadString(20098);
  QApplication::setApplicationName(QString::fromStdU16String(title));
  QMainWindow window;
  window.setWindowTitle(QString::fromStdU16String(title));
  window.resize(800, 600);
  window.show();
  return app.exec();
}
