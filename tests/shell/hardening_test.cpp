// The desktop program against a hostile environment: write targets that are
// refused before a dialog closes; a revealed password that leaves no copy in
// the process's memory once it is hidden again.
#include <sys/uio.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <optional>
#include <sstream>

#include "app_test_support.h"
#include "framework/freed_memory.h"
#include "framework/paths.h"
#include "framework/process_protection.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/write_target.h"
#include "shell/entryview/data_view.h"

using namespace quillock;

namespace {

// A password made at run time and kept in memory only masked (each unit
// XOR kMask), so that the search for it does not find itself.
constexpr char16_t kMask = 0x5A5A;

std::u16string MaskedRandomPassword() {
  std::u16string masked;
  for (int i = 0; i < 20; ++i) {
    const auto letter = static_cast<char16_t>(u'A' + QRandomGenerator::global()->bounded(26));
    masked.push_back(static_cast<char16_t>(letter ^ kMask));
  }
  return masked;
}

// How often the password occurs in the process's writable memory, as UTF-16
// (Qt's and our texts) or as 8-bit text (UTF-8, Latin-1).
int CountInMemory(const std::u16string& masked) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::vector<std::pair<uintptr_t, uintptr_t>> regions;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
    const size_t dash = range.find('-');
    regions.emplace_back(std::stoull(range.substr(0, dash), nullptr, 16),
                         std::stoull(range.substr(dash + 1), nullptr, 16));
  }
  const size_t n = masked.size();
  int found = 0;
  std::vector<uint8_t> chunk(1 << 20);
  const size_t step = chunk.size() - 2 * n;
  for (const auto& [from, to] : regions) {
    // Chunks overlap by the longest form, so no occurrence falls between two
    // reads; each chunk counts the occurrences that start before the next one.
    for (uintptr_t at = from; at < to; at += step) {
      const size_t want = std::min<size_t>(chunk.size(), to - at);
      iovec local{chunk.data(), want};
      iovec remote{reinterpret_cast<void*>(at), want};
      const ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
      if (got <= 0) break;
      const auto size = static_cast<size_t>(got);
      const size_t starts = size < chunk.size() ? size : step;
      for (size_t i = 0; i < starts && i + n <= size; ++i) {
        bool wide = i + 2 * n <= size;
        bool narrow = true;
        for (size_t k = 0; k < n && (wide || narrow); ++k) {
          const auto unit = static_cast<char16_t>(masked[k] ^ kMask);
          if (wide && (chunk[i + 2 * k] != (unit & 0xFF) || chunk[i + 2 * k + 1] != (unit >> 8)))
            wide = false;
          if (narrow && chunk[i + k] != unit) narrow = false;
        }
        if (wide || narrow) ++found;
      }
      if (size < chunk.size()) break;
    }
  }
  return found;
}

}  // namespace

class HardeningTest : public QObject {
  Q_OBJECT

 private slots:
  // As the program does first thing.
  void initTestCase() { ProtectProcessMemory(); }
  void init() { m_messages.emplace(); }
  void cleanup() { m_messages.reset(); }

  void exportTargetsThatArePasswordFilesAreRefused() {
    QTemporaryDir dir;
    const QString open = dir.filePath(QStringLiteral("open.kvault"));
    CMainDoc doc;
    doc.OnNewDocument(CMasterKey::Make(kCipherAES, u"pw"), false);
    QVERIFY(doc.SaveAs(ToFsPath(FromQString(open))));
    const QString renamed = dir.filePath(QStringLiteral("export.txt"));
    QVERIFY(QFile::copy(open, renamed));

    // The open file and any other password file, whatever its name.
    for (const QString& target : {open, renamed}) {
      m_messages->texts.clear();
      QVERIFY(!AcceptWriteTarget(nullptr, target));
      QCOMPARE(m_messages->texts.size(), 1);
      QVERIFY2(m_messages->texts[0].contains(QStringLiteral("is a password file")),
               qPrintable(m_messages->texts[0]));
      QVERIFY(m_messages->texts[0].contains(target));
    }
    m_messages->texts.clear();
    QVERIFY(!AcceptWriteTarget(nullptr, dir.path()));
    QVERIFY(m_messages->texts.value(0).contains(QStringLiteral("is a directory")));

    m_messages->texts.clear();
    QVERIFY(AcceptWriteTarget(nullptr, dir.filePath(QStringLiteral("new.csv"))));
    QVERIFY(m_messages->texts.isEmpty());
  }

  void aRevealedPasswordLeavesNoCopyOnceHidden() {
    if (!WipeFreedMemory()) QSKIP("the sanitizer's allocator keeps freed blocks");
    const std::u16string masked = MaskedRandomPassword();
    CMainDoc doc;
    doc.NewDocument(kCipherAES, u"pw", true);
    CEntry* hotmail = doc.FindEntryByPath(u"Internet | Hotmail");
    CEntry* other = doc.FindEntryByPath(u"Internet | eBay");
    QVERIFY(hotmail && other);
    CSingleText* password = nullptr;
    for (const auto& object : hotmail->GetDataObjects())
      if (object->GetKind() == kKindPassword) password = static_cast<CSingleText*>(object.get());
    QVERIFY(password);
    {
      SecureString plain;
      for (char16_t unit : masked) plain.push_back(static_cast<char16_t>(unit ^ kMask));
      password->SetValue(plain.view());
    }
    QCOMPARE(CountInMemory(masked), 0);

    CDataView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.ShowEntry(&doc, hotmail);
    int row = -1;
    for (int i = 0; i < view.RowCount(); ++i)
      if (view.ActionButton(i, kActionShowPassword)) row = i;
    QVERIFY(row >= 0);
    // Shown for five seconds, then hidden by the view's timer; shown again
    // and left by selecting another entry.
    const auto reveal = [&] {
      view.ActionButton(row, kActionShowPassword)->click();
      view.repaint();
      QCoreApplication::processEvents();
    };
    reveal();
    QVERIFY(CountInMemory(masked) > 0);  // shown: the search finds it
    view.Tick(NowFileTime() + CDataView::kRevealTicks + kFileTimeTicksPerSecond);
    view.repaint();
    QCOMPARE(CountInMemory(masked), 0);

    reveal();
    QVERIFY(CountInMemory(masked) > 0);
    view.ShowEntry(&doc, other);
    view.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(CountInMemory(masked), 0);
  }

 private:
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(HardeningTest)
#include "hardening_test.moc"
