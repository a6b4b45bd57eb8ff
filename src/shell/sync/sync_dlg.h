#pragma once
// CSyncDlg: "Synchronize" (dialog 259): the main file, one panel per mobile
// copy (available copies first), the two automatic-synchronisation boxes,
// "Synchronize All" and Close. Opened by the command, or run automatically
// (on opening or saving a main file): then it synchronises every copy at
// once and closes by itself unless a conflict was merged.
//
// Closing writes the copies back (when any needs it) and takes the boxes
// into the document's synchronisation flags.
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

#include "interchange/sync_engine.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillock {

class CMainDoc;
class CSyncListDlg;

class CSyncDlg : public QDialog {
  Q_OBJECT
 public:
  CSyncDlg(CMainDoc& doc, bool automatic, CSyncEnvironment environment = CSyncEnvironment::Local(),
           QWidget* parent = nullptr);
  ~CSyncDlg() override;

  // Runs the dialog (automatic: synchronises first). Returns when closed.
  int exec() override;
  // True when the run changed the main file's entries (the view refreshes).
  bool ChangedEntries() const { return m_changedEntries; }

  // Relocate's file prompt (tests replace it): the chosen file or empty.
  using FilePrompt = std::function<QString(QWidget* parent, const QString& startFolder)>;
  void SetFilePrompt(FilePrompt prompt) { m_filePrompt = std::move(prompt); }
  // The help file the help buttons open.
  void SetHelpFile(const QString& file) { m_helpFile = file; }

  CSyncSession& Session() { return m_session; }
  QList<CSyncListDlg*> Panels() const { return m_panels; }
  QPushButton* SynchronizeAllButton() const { return m_all; }
  QPushButton* CloseButton() const { return m_close; }
  QCheckBox* SyncWhenOpeningBox() const { return m_whenOpening; }
  QCheckBox* SyncWhenSavingBox() const { return m_whenSaving; }

  void SynchronizeAll();
  void Synchronize(CSyncListDlg* panel);
  void Relocate(CSyncListDlg* panel);
  void Delete(CSyncListDlg* panel);

 public slots:
  void done(int result) override;

 private:
  void RefreshPanels();
  // A failed save of the main file is told once.
  void ShowNewSessionLines();

  CMainDoc& m_doc;
  CSyncSession m_session;
  bool m_automatic;
  bool m_closing = false;
  bool m_changedEntries = false;
  size_t m_shownSessionLines = 0;
  QString m_helpFile;
  FilePrompt m_filePrompt;
  QLineEdit* m_mainFile;
  QVBoxLayout* m_panelLayout;
  QList<CSyncListDlg*> m_panels;
  QCheckBox* m_whenOpening;
  QCheckBox* m_whenSaving;
  QPushButton* m_all;
  QPushButton* m_help;
  QPushButton* m_close;
};

}  // namespace quillock
