// A login window for the accessibility-bus tests and benchmark, in Qt with
// accessibility switched on: "User name" and "Password" fields (labels with
// buddies), an editable "Domain" combo box and a "Log in" button. It prints
// "ready" once shown and, for every click of the button, one line
// "clicked user=<u> password=<p> domain=<d>". Commands on standard input, one
// a line: "hide-password", "show-password", "quit".
//
// Arguments: TITLE [--pairs N] [--user TEXT] [--caption TEXT]: --pairs adds N
// more label and field pairs ("Field 1", ...) in rows of ten, for the
// benchmark; --user fills the user name field, --caption names the button.
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  // Qt publishes its widgets on the bus only when asked to.
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Qt login"));
  int pairs = 0;
  QString userText;
  QString caption = QStringLiteral("&Log in");
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--user") == 0) userText = QString::fromUtf8(argv[i + 1]);
    if (std::strcmp(argv[i], "--caption") == 0) caption = QString::fromUtf8(argv[i + 1]);
  }

  auto* grid = new QGridLayout(&window);
  auto addRow = [&](int row, const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
  };
  auto* user = new QLineEdit(userText);
  auto* password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  auto* domain = new QComboBox;
  domain->setEditable(true);
  domain->addItems({QStringLiteral("Home"), QStringLiteral("Office")});
  addRow(0, QStringLiteral("&User name:"), user);
  addRow(1, QStringLiteral("&Password:"), password);
  addRow(2, QStringLiteral("&Domain:"), domain);
  auto* button = new QPushButton(caption);
  grid->addWidget(button, 3, 1);
  for (int i = 0; i < pairs; ++i) {
    auto* label = new QLabel(QStringLiteral("Field %1:").arg(i + 1));
    auto* field = new QLineEdit;
    field->setMinimumWidth(40);
    label->setBuddy(field);
    grid->addWidget(label, 4 + i / 10, 2 * (i % 10) + 2);
    grid->addWidget(field, 4 + i / 10, 2 * (i % 10) + 3);
  }

  QObject::connect(button, &QPushButton::clicked, [&] {
    std::printf("clicked user=%s password=%s domain=%s\n", user->text().toUtf8().constData(),
                password->text().toUtf8().constData(), domain->currentText().toUtf8().constData());
    std::fflush(stdout);
  });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[256] = {};
    ssize_t length = read(STDIN_FILENO, line, sizeof line - 1);
    if (length <= 0) {
      app.quit();
      return;
    }
    const std::string command(line, static_cast<std::size_t>(length));
    if (command.find("hide-password") != std::string::npos) password->hide();
    if (command.find("show-password") != std::string::npos) password->show();
    if (command.find("quit") != std::string::npos) app.quit();
    std::printf("done\n");
    std::fflush(stdout);
  });

  window.show();
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
