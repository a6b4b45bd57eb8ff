/*
 * Flattens an entry subtree into table rows and prints them through the shared table job. Each
 * entry gives a heading row, whose object is null, followed by one row per data object.
 * GetCellText and DrawCell use that null to tell the two kinds apart.
 */
#include "printing/entry_printer.h"

#include <QFontMetrics>

#include "model/data_object.h"
#include "model/entry.h"
#include "printing/text_table_printer.h"
#include "shell/common/qt_text.h"

namespace quillock {

CEntryPrinter::CEntryPrinter(const CEntry& start) {
  for (const CEntry* e = &start; e; e = e->GetNextInTree(&start)) {
    // Folders and the root add no rows, but the walk still goes through them.
    if (e->IsFolder() || e->IsRoot()) continue;
    m_rows.push_back({e, nullptr});
    for (const auto& object : e->GetDataObjects()) m_rows.push_back({e, object.get()});
  }
}

PTableLayout CEntryPrinter::Layout() {
  PTableLayout layout;
  layout.flags = kTableCompact;
  layout.unit = kUnitPercent;
  layout.amount = 100;
  CColLayout labels;
  labels.unit = kUnitFitContent;
  CColLayout values;
  values.flags = kColWrap;
  values.unit = kUnitPercentOfRest;
  values.amount = 100;
  layout.columns = {labels, values};
  return layout;
}

bool CEntryPrinter::Print(QPagedPaintDevice& device, const PPrintSettings& settings,
                          const QString& jobName, PPrintJob::Progress progress) {
  return PrintTableJob(device, settings, jobName, *this, Layout(), std::move(progress));
}

QString CEntryPrinter::GetCellText(int row, int column) const {
  const Row& r = m_rows[size_t(row)];
  // Heading rows have no text, so only labels decide the width of the fit-to-content label column.
  if (!r.object) return {};
  return ToQString((column == 0 ? r.object->GetLabel() : r.object->GetValue()).view());
}

int CEntryPrinter::DrawCell(const PCellRequest& request, PPrintJob& job, const QRect& cell,
                            bool measure) {
  const Row& r = m_rows[size_t(request.row)];
  if (r.object) return ITableAccess::DrawCell(request, job, cell, measure);
  // A heading measures as 0, so its row is one line high, and only column 0 draws it.
  if (measure || request.column != 0) return 0;
  // The heading: the entry's path in bold, one line, up to the body's right edge.
  QPainter& p = job.Painter();
  p.save();
  p.setFont(job.Emphasised(1));
  // The rectangle runs past the label cell across the value column, which draws nothing for a
  // heading row.
  const QRect line(cell.left(), cell.top(), job.Body().right() - cell.left(), cell.height());
  const QString path = ToQString(r.entry->GetPath(u" | ", false).view());
  p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, path);
  p.restore();
  return 0;
}

}  // namespace quillock
