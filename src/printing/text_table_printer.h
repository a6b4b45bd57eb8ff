#pragma once
// PTextTablePrinter: a table of ready-made texts (a heading row in bold, then
// the rows) printed as a job of its own, for lists shown in dialogs.
#include <QString>
#include <QStringList>
#include <vector>

#include "printing/print_job.h"

class QPagedPaintDevice;

namespace quillock {

class PTextTablePrinter : public ITableAccess {
 public:
  PTextTablePrinter(QStringList heading, std::vector<QStringList> rows);

  // Every column as wide as its widest text, the last one wrapped in what is
  // left of the body's width; a half line between rows.
  PTableLayout Layout() const;

  // Prints the table as a job of its own. False when the device cannot be
  // painted on.
  bool Print(QPagedPaintDevice& device, const PPrintSettings& settings, const QString& jobName,
             PPrintJob::Progress progress = {});

  int GetColumnCount() const override { return static_cast<int>(m_heading.size()); }
  int GetRowCount() const override { return static_cast<int>(m_rows.size()) + 1; }
  int GetColumnWidth(int) const override { return 1; }
  QString GetCellText(int row, int column) const override;
  int DrawCell(const PCellRequest& request, PPrintJob& job, const QRect& cell,
               bool measure) override;
  int MeasureCell(const PCellRequest& request, PPrintJob& job) override;

 private:
  QStringList m_heading;
  std::vector<QStringList> m_rows;
};

// Prints `table` with `layout` as one job: false when the device cannot be
// painted on.
bool PrintTableJob(QPagedPaintDevice& device, const PPrintSettings& settings,
                   const QString& jobName, ITableAccess& table, const PTableLayout& layout,
                   PPrintJob::Progress progress = {});

}  // namespace quillock
