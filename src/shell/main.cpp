#include <QApplication>

#include "framework/process_protection.h"
#include "model/private_folder.h"
#include "shell/app/the_app.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"

int main(int argc, char* argv[]) {
  quillock::ProtectProcessMemory();  // before any secret is in memory
  // Decrypted files a killed run left in its private temporary folder.
  quillock::RemoveStalePrivateFolders();
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(quillock::AppTitle());
  QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
  // The picture of the desktop entry, from the embedded theme.
  QApplication::setWindowIcon(quillock::ThemeIcon("dialog-password"));
  // The program ends through Exit, not when its last window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  quillock::CTheApp app;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  if (!app.InitInstance(args)) {
    app.ExitInstance();
    return 0;
  }
  const int result = QApplication::exec();
  app.ExitInstance();
  return result;
}
