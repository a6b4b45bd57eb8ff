#pragma once
// CSyncListDlg: the panel of one mobile copy in the synchronisation dialog:
// the copy's path, the time of the last synchronisation, the status, the
// links "Synchronize", "Relocate" and "Delete", and the run's log (hidden
// while empty).
#include <QWidget>

#include "interchange/sync_log.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quillock {

class CSyncData;

class CSyncListDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CSyncListDlg(CSyncData& record, QWidget* parent = nullptr);

  CSyncData& Record() const { return m_record; }
  // Shows the record's fields, the log and which links may be used.
  void Refresh(const CSyncLog& log, bool canSynchronise);

  QPushButton* SynchronizeLink() const { return m_synchronize; }
  QPushButton* RelocateLink() const { return m_relocate; }
  QPushButton* DeleteLink() const { return m_delete; }
  QListWidget* LogList() const { return m_log; }
  QLabel* StatusLabel() const { return m_status; }

 signals:
  void synchronizeRequested(CSyncListDlg* panel);
  void relocateRequested(CSyncListDlg* panel);
  void deleteRequested(CSyncListDlg* panel);

 private:
  CSyncData& m_record;
  QLabel* m_path;
  QLabel* m_lastSync;
  QLabel* m_status;
  QPushButton* m_synchronize;
  QPushButton* m_relocate;
  QPushButton* m_delete;
  QListWidget* m_log;
};

}  // namespace quillock
