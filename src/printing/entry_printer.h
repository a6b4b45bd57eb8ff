#pragma once
// CEntryPrinter: the password file as a two-column table: for every entry a
// heading row with its path, then one row per data object with its label
// and its value (passwords in plain text).
#include <QString>
#include <vector>

#include "printing/print_job.h"

class QPagedPaintDevice;

namespace quillock {

class CDataObject;
class CEntry;

class CEntryPrinter : public ITableAccess {
 public:
  struct Row {
    const CEntry* entry = nullptr;        // a heading row
    const CDataObject* object = nullptr;  // a data object row
  };

  // The rows below `start` in tree order, `start` included: every entry
  // (not a folder, not the root) and its data objects.
  explicit CEntryPrinter(const CEntry& start);

  const std::vector<Row>& Rows() const { return m_rows; }

  // The listing's layout: compact rows over the whole body width, the labels
  // as wide as the widest, the values wrapped in the rest.
  static PTableLayout Layout();

  // Prints the listing as a job of its own. False when the device cannot be
  // painted on.
  bool Print(QPagedPaintDevice& device, const PPrintSettings& settings, const QString& jobName,
             PPrintJob::Progress progress = {});

  int GetColumnCount() const override { return 2; }
  int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
  int GetColumnWidth(int) const override { return 1; }
  QString GetCellText(int row, int column) const override;
  int DrawCell(const PCellRequest& request, PPrintJob& job, const QRect& cell,
               bool measure) override;

 private:
  std::vector<Row> m_rows;
};

}  // namespace quillock
