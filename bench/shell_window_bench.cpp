// The main window with a large password file: opening it, expanding a folder
// of 50,000 entries, showing that folder's list and selecting an entry, and
// an import of 10,000 entries into the open window as one bulk change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>

#include "model/main_doc.h"
#include "password_file_generator.h"
#include "shell/app/settings.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"

namespace {

constexpr int kEntries = 100'000;
constexpr int kBigFolder = 50'000;
// Entries added by each iteration of the bulk insert benchmark, all inside one bulk change.
constexpr int kImported = 10'000;

// Both set in main before any benchmark runs. g_file is the generated file that every OpenApp call
// opens.
QTemporaryDir* g_dir = nullptr;
QString g_file;

// Runs pending events and then repaints both views at once, so a timed step includes the drawing
// its change causes.
void Settle(quillock::CMainFrame* frame) {
  QCoreApplication::processEvents();
  frame->View()->Tree()->viewport()->repaint();
  frame->View()->FolderList()->viewport()->repaint();
}

std::unique_ptr<quillock::CTheApp> OpenApp() {
  auto app = std::make_unique<quillock::CTheApp>();
  // The single-shot timer with zero delay waits until the startup dialog's event loop is running,
  // then types the password that main used for the file and clicks OK.
  app->SetStartupDlgHook([](quillock::CStartupDlg& dlg) {
    QTimer::singleShot(0, &dlg, [&dlg] {
      dlg.PasswordEdit()->setText(QStringLiteral("bench"));
      dlg.OkButton()->click();
    });
  });
  // Returns null if startup fails. Otherwise the window has been settled, so the timing includes
  // its first drawing.
  if (!app->InitInstance({g_file})) return nullptr;
  Settle(app->Frame());
  return app;
}

// Times a full start: the application, the startup dialog and the opening of the file. Tearing the
// application down is kept outside the timing.
void BM_OpenLargeFile(benchmark::State& state) {
  for (auto _ : state) {
    auto app = OpenApp();
    if (!app) state.SkipWithError("open failed");
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
}

void BM_ExpandBigFolder(benchmark::State& state) {
  auto app = OpenApp();
  quillock::CMainView* view = app->Frame()->View();
  // The big folder is the root's first child, because Generate inserts it first into an empty
  // document.
  quillock::CEntry* big = app->Document()->GetRoot()->GetFirstChild();
  for (auto _ : state) {
    const QModelIndex index = view->TreeModel()->IndexOf(big);
    view->Tree()->expand(index);
    Settle(app->Frame());
    state.PauseTiming();
    // Collapsing happens outside the timing, so every iteration expands a collapsed folder.
    view->Tree()->collapse(index);
    Settle(app->Frame());
    state.ResumeTiming();
  }
}

void BM_SelectBigFolder(benchmark::State& state) {
  auto app = OpenApp();
  quillock::CMainView* view = app->Frame()->View();
  quillock::CEntry* big = app->Document()->GetRoot()->GetFirstChild();
  for (auto _ : state) {
    view->SelectEntryById(big->GetId());
    Settle(app->Frame());
    state.PauseTiming();
    // Selecting id 0 outside the timing makes the next timed selection of the big folder a real
    // change.
    view->SelectEntryById(0);
    Settle(app->Frame());
    state.ResumeTiming();
  }
}

void BM_SelectEntryInBigFolder(benchmark::State& state) {
  auto app = OpenApp();
  quillock::CMainView* view = app->Frame()->View();
  quillock::CEntry* big = app->Document()->GetRoot()->GetFirstChild();
  view->Tree()->expand(view->TreeModel()->IndexOf(big));
  Settle(app->Frame());
  // An entry near the end of the folder.
  quillock::CEntry* entry = big->GetLastChild();
  while (entry && entry->IsFolder()) entry = entry->GetPrevSibling();
  int n = 0;
  for (auto _ : state) {
    // Alternating between two neighbouring entries makes each selection differ from the one
    // before.
    view->SelectEntryById((n++ % 2 ? entry->GetPrevSibling() : entry)->GetId());
    Settle(app->Frame());
  }
}

void BM_BulkInsertIntoOpenWindow(benchmark::State& state) {
  auto app = OpenApp();
  quillock::CMainDoc* doc = app->Document();
  quillock::CMainView* view = app->Frame()->View();
  view->SelectEntryById(doc->GetRoot()->GetFirstChild()->GetId());
  Settle(app->Frame());
  for (auto _ : state) {
    {
      // The bulk change ends at the close of this block, before Settle, so the timing includes how
      // the open window takes the whole change.
      quillock::CMainDoc::CBulkChange bulk(*doc);
      quillock::CEntry* folder =
          doc->InsertEntry(nullptr, doc->CreateEntry(u"Imported", true), true);
      for (int i = 0; i < kImported; ++i)
        doc->InsertEntry(folder, doc->CreateEntry(u"Imported entry", false), true);
    }
    Settle(app->Frame());
    state.PauseTiming();
    // The root's last child is deleted outside the timing to undo the insert before the next
    // iteration.
    doc->DeleteEntry(doc->GetRoot()->GetLastChild());
    Settle(app->Frame());
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the windows be created and painted without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  // Keeps the application from quitting when the windows of an application torn down between
  // iterations close.
  QApplication::setQuitOnLastWindowClosed(false);
  QTemporaryDir dir;
  g_dir = &dir;
  // A fresh configuration directory and settings reset keep the runs from reading or changing the
  // user's settings.
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  quillock::settings::Reset();
  g_file = dir.filePath(QStringLiteral("large.kvault"));
  {
    quillock::CMainDoc doc;
    // The password must match the one the startup dialog hook types in.
    quillock::bench::Generate(doc, 2, u"bench", kEntries, kBigFolder);
    doc.SaveAs(std::filesystem::path(g_file.toStdString()));
  }
  // Registered by hand after the file exists, each with a fixed iteration count and wall-clock
  // timing, because most of the work happens in the event loop.
  benchmark::RegisterBenchmark("OpenLargeFile", BM_OpenLargeFile)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("ExpandBigFolder", BM_ExpandBigFolder)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("SelectBigFolder", BM_SelectBigFolder)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("SelectEntryInBigFolder", BM_SelectEntryInBigFolder)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(20);
  benchmark::RegisterBenchmark("BulkInsertIntoOpenWindow", BM_BulkInsertIntoOpenWindow)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  // Parses the benchmark flags only after registration, so filters can match these names.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
