#pragma once
// CPropertiesDlg: the file Properties dialog (dialog 216): name, folder and
// size of the password file, and how many folders, entries and data objects
// it holds. A file that was never saved shows only the counts.
#include <QDialog>
#include <cstdint>

class QLabel;

namespace quillock {

class CEntry;
class CMainDoc;

struct CContentCounts {
  int64_t folders = 0;      // folders other than the root
  int64_t entries = 0;      // entries that are not folders
  int64_t dataObjects = 0;  // over all entries
};
CContentCounts CountContents(const CEntry* root);

class CPropertiesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPropertiesDlg(const CMainDoc& doc, QWidget* parent = nullptr);

  // The values in the order of the rows: name, location, size, folders,
  // entries, data objects.
  QStringList Values() const;

 private:
  QList<QLabel*> m_values;
};

}  // namespace quillock
