#pragma once
// PPrintJob: one printing run on a paged device (a printer or a PDF writer):
// the page frame with header and footer, the job font, and the tables it
// prints through ITableAccess with their layout and page breaks.
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "printing/print_settings.h"

class QPagedPaintDevice;

namespace quillock {

// Width units of a table or a column.
enum PWidthUnit : int {
  kUnitQuarterChars = 0,  // quarters of the job font's average character width
  kUnitPercent = 1,       // percent of the table width (of the body for the table)
  kUnitMillimetres = 2,
  kUnitDevice = 3,
  kUnitScreenShare = 4,  // share in proportion to the source's screen widths
  kUnitFitContent = 5,   // the widest cell text plus "xx"
  kUnitPercentOfRest = 6,
};

// Column flag: the cell text is word-wrapped over as many lines as it needs.
constexpr int kColWrap = 0x2000;
// Table flag: compact rows (no grid lines, no extra half line).
constexpr int kTableCompact = 0x10;

struct CColLayout {
  int flags = 0;
  int unit = kUnitScreenShare;
  int amount = 0;
  int minUnit = 0, minAmount = 0;  // 0: no minimum
  int maxUnit = 0, maxAmount = 0;  // 0: no maximum
};

struct PTableLayout {
  int flags = 0;
  int unit = kUnitPercent;
  int amount = 100;
  std::vector<CColLayout> columns;
};

// One cell asked for or drawn.
struct PCellRequest {
  int row = 0;
  int column = 0;
  int flags = 0;  // the column's flags
};

class PPrintJob;

// A table to print.
class ITableAccess {
 public:
  virtual ~ITableAccess() = default;
  virtual int GetColumnCount() const = 0;
  virtual int GetRowCount() const = 0;
  // The column's width on screen; 0 = hidden.
  virtual int GetColumnWidth(int column) const = 0;
  virtual QString GetCellText(int row, int column) const = 0;
  // 1 has a heading row, 2 has a row-image column, 3 prints only selected rows.
  virtual int QueryOption(int /*option*/) const { return 0; }
  virtual bool IsRowSelected(int /*row*/) const { return false; }

  // Draws the cell in `cell`; with `measure` only returns the height the
  // cell needs (wrapped cells) or 0 (others count as one line).
  virtual int DrawCell(const PCellRequest& request, PPrintJob& job, const QRect& cell,
                       bool measure);
  // The width of the cell's text in the job font.
  virtual int MeasureCell(const PCellRequest& request, PPrintJob& job);
};

class PPrintJob {
 public:
  // Page progress and cancelling (the program's progress window).
  struct Progress {
    std::function<void(int page)> page;
    std::function<bool()> cancelled;
  };

  PPrintJob(QPagedPaintDevice& device, const PPrintSettings& settings, QString jobName);
  ~PPrintJob();

  // Starts the document and page 1; false when the device cannot be painted.
  bool Start(Progress progress = {});
  // Ends the document (footer of the last page) unless it was cancelled.
  void End();
  bool Cancelled() const;

  void PrintTable(ITableAccess& table, const PTableLayout& layout);

  // --- for the cells -------------------------------------------------------------
  QPainter& Painter() { return m_painter; }
  const QFont& Font() const { return m_font; }
  // The job font with style bits (1 bold, 2 italic, 4 underline, 8 strike-out).
  QFont Emphasised(int style) const;
  int LineHeight() const { return m_lineHeight; }
  int AverageCharWidth() const { return m_avgCharWidth; }
  const QRect& Body() const { return m_body; }
  int Page() const { return m_page; }
  // The date and time texts and job name of the header and footer.
  void SetDateTime(const QString& date, const QString& time) {
    m_date = date;
    m_time = time;
  }

 private:
  void StartPage();
  void EndPage();
  void DrawHeaderLines(const QStringList& lines, int top);
  QString Substitute(QString part) const;
  int ToDevice(int unit, int amount, int reference, ITableAccess& table, int column,
               const std::vector<int>& fitWidths);

  QPagedPaintDevice& m_device;
  PPrintSettings m_settings;
  QString m_jobName, m_date, m_time;
  QPainter m_painter;
  QFont m_font;
  int m_lineHeight = 0;
  int m_avgCharWidth = 0;
  QRect m_page0;  // the page less the margins
  QRect m_body;   // ... and less header and footer
  QStringList m_headerLines, m_footerLines;
  int m_pos = 0;
  int m_page = 1;
  bool m_started = false;
  bool m_pageOpen = false;
  Progress m_progress;
};

// The lines of a header or footer template ("\n" as two characters between
// them; an empty template has none, a leading "\n" starts no line).
QStringList TemplateLines(const QString& text);

}  // namespace quillock
