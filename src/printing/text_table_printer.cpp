/*
 * Prints a table of fixed texts, a heading row followed by data rows, through the general table
 * printer. PrintTableJob calls Start, PrintTable and End in that order. The printer class supplies
 * the layout and serves row 0 from the heading and row r from the data rows at r − 1, drawing and
 * measuring the heading in bold.
 */
#include "printing/text_table_printer.h"

#include <QFontMetrics>

namespace quillock {

bool PrintTableJob(QPagedPaintDevice& device, const PPrintSettings& settings,
                   const QString& jobName, ITableAccess& table, const PTableLayout& layout,
                   PPrintJob::Progress progress) {
  PPrintJob job(device, settings, jobName);
  // Only a failed Start makes the result false; a cancelled job still returns true.
  if (!job.Start(std::move(progress))) return false;
  job.PrintTable(table, layout);
  job.End();
  return true;
}

PTextTablePrinter::PTextTablePrinter(QStringList heading, std::vector<QStringList> rows)
    : m_heading(std::move(heading)), m_rows(std::move(rows)) {}

PTableLayout PTextTablePrinter::Layout() const {
  PTableLayout layout;
  layout.unit = kUnitPercent;
  layout.amount = 100;
  const int columns = GetColumnCount();
  for (int c = 0; c < columns; ++c) {
    CColLayout column;
    // Every column but the last sizes to its widest text. The last one wraps in the remaining
    // share, so a single-column table is one wrapped column.
    if (c + 1 < columns) {
      column.unit = kUnitFitContent;
    } else {
      column.flags = kColWrap;
      column.unit = kUnitPercentOfRest;
      column.amount = 100;
    }
    layout.columns.push_back(column);
  }
  return layout;
}

bool PTextTablePrinter::Print(QPagedPaintDevice& device, const PPrintSettings& settings,
                              const QString& jobName, PPrintJob::Progress progress) {
  return PrintTableJob(device, settings, jobName, *this, Layout(), std::move(progress));
}

QString PTextTablePrinter::GetCellText(int row, int column) const {
  const QStringList& texts = row == 0 ? m_heading : m_rows[size_t(row - 1)];
  // Rows shorter than the heading yield empty text for their missing columns.
  return column < texts.size() ? texts[column] : QString();
}

int PTextTablePrinter::DrawCell(const PCellRequest& request, PPrintJob& job, const QRect& cell,
                                bool measure) {
  if (request.row != 0) return ITableAccess::DrawCell(request, job, cell, measure);
  QPainter& p = job.Painter();
  // The painter state is saved and restored so the bold font does not carry over into the cells
  // drawn next.
  p.save();
  p.setFont(job.Emphasised(1));
  const int height = ITableAccess::DrawCell(request, job, cell, measure);
  p.restore();
  return height;
}

int PTextTablePrinter::MeasureCell(const PCellRequest& request, PPrintJob& job) {
  // Measures with the same font the cell is drawn in, so fit-content widths match the bold
  // heading.
  const QFont font = request.row == 0 ? job.Emphasised(1) : job.Font();
  const QFontMetrics fm(font, job.Painter().device());
  return fm.horizontalAdvance(GetCellText(request.row, request.column));
}

}  // namespace quillock
