#pragma once
// The shell's QtTest classes are built into one program per folder instead of
// one program each, so the shell library is linked once. Every test file keeps
// its usual last line QTEST_MAIN(TestClass): this header, included into every
// test file by the build, turns it into a registration, and the program's
// main (qt_test_main.cpp) runs the classes the command line names:
//
//   shell_tests AlertTest            one class (by class name ...)
//   shell_tests common_alert_test    ... or by its file's name)
//   shell_tests AlertTest -v2 Escape QtTest options and functions follow
//   shell_tests                      every class, one after the other
//   shell_tests --list               the registered classes and their files
//
// ctest runs each file's class in a process of its own (tests/shell/CMakeLists.txt),
// so classes share nothing but the program. Test classes must have names of
// their own across the folder, and helpers of a test file belong in an
// anonymous namespace: the files are linked together.
#include <QObject>
#include <QTest>
#include <memory>
#include <vector>

namespace quillock::test {

struct QtTestClass {
  const char* className;
  const char* sourceFile;
  void (*initMain)();
  std::unique_ptr<QObject> (*create)();
};

// The registered classes, in registration order.
std::vector<QtTestClass>& QtTestClasses();

template <typename TestClass>
bool RegisterQtTest(const char* className, const char* sourceFile) {
  QtTestClasses().push_back({className, sourceFile, &QTest::Internal::callInitMain<TestClass>, [] {
                               return std::unique_ptr<QObject>(std::make_unique<TestClass>());
                             }});
  return true;
}

}  // namespace quillock::test

#define QUILLOCK_REGISTER_QT_TEST(TestClass)                             \
  namespace {                                                            \
  [[maybe_unused]] const bool registered##TestClass =                    \
      ::quillock::test::RegisterQtTest<TestClass>(#TestClass, __FILE__); \
  }

#undef QTEST_MAIN
#define QTEST_MAIN(TestClass) QUILLOCK_REGISTER_QT_TEST(TestClass)
