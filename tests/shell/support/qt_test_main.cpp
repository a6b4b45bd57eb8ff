// The main of the shell's test programs: runs the registered QtTest classes
// that the first argument names (a class or its file's name), or all of them.
// What follows the name goes to QtTest as usual.
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "qt_test_registry.h"

namespace quillock::test {

// A function-local static is built on first use, so registrations that run from other files'
// static initialisers, in any order before main, always find it constructed.
std::vector<QtTestClass>& QtTestClasses() {
  static std::vector<QtTestClass> classes;
  return classes;
}

}  // namespace quillock::test

namespace {

using quillock::test::QtTestClass;
using quillock::test::QtTestClasses;

// A sourceFile of "dir/common_alert_test.cpp" gives completeBaseName "common_alert_test", so
// either that or the class name selects the class.
bool Matches(const QtTestClass& test, const char* name) {
  return std::strcmp(test.className, name) == 0 ||
         QFileInfo(QString::fromUtf8(test.sourceFile)).completeBaseName() == QLatin1String(name);
}

void PrintClasses(std::FILE* out) {
  for (const QtTestClass& test : QtTestClasses()) {
    std::fprintf(out, "  %s (%s)\n", test.className,
                 qPrintable(QFileInfo(QString::fromUtf8(test.sourceFile)).fileName()));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<const QtTestClass*> selected;
  std::vector<char*> args(argv, argv + argc);
  // "--list" is only recognised as the first argument.
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    PrintClasses(stdout);
    return 0;
  }
  // A first argument starting with '-' is a QtTest option, so every class runs and the option
  // stays in args.
  if (argc > 1 && argv[1][0] != '-') {
    for (const QtTestClass& test : QtTestClasses()) {
      if (Matches(test, argv[1])) selected.push_back(&test);
    }
    if (selected.empty()) {
      std::fprintf(stderr, "%s: no test class or file \"%s\"; there are:\n", argv[0], argv[1]);
      PrintClasses(stderr);
      return 2;
    }
    // The class name is dropped so QtTest does not take it as a test function name.
    args.erase(args.begin() + 1);
  } else {
    for (const QtTestClass& test : QtTestClasses()) selected.push_back(&test);
  }

  // Each class's initMain runs before the QApplication exists, as QTEST_MAIN does.
  for (const QtTestClass* test : selected) test->initMain();
  int qtArgc = static_cast<int>(args.size());
  QApplication app(qtArgc, args.data());
  app.setAttribute(Qt::AA_Use96Dpi, true);
  int failed = 0;
  for (const QtTestClass* test : selected) {
    std::unique_ptr<QObject> object = test->create();
    QTest::setMainSourcePath(test->sourceFile);
    // qExec returns the number of failed test functions, summed over all selected classes.
    failed += QTest::qExec(object.get(), qtArgc, args.data());
  }
  // Capped because an exit status keeps only the low byte; a sum of 256 would otherwise read as
  // success.
  return std::min(failed, 127);
}
