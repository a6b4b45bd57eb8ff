/*
 * Lays out and paints paged print jobs. PPrintJob owns a QPainter on a paged device, splits each
 * page into header, body and footer, and PrintTable flows an ITableAccess's rows down the body,
 * breaking to a new page when one fills. Call Start, then PrintTable any number of times, then
 * End. Start opens the first page; each page break draws the footer, then starts the next page
 * with its header. Header and footer templates use literal backslash escapes and the &d, &t, &j,
 * &p codes that Substitute fills in.
 */
#include "printing/print_job.h"

#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

namespace quillock {
namespace {

constexpr int kMaxColumns = 100;

int MmToDevice(int mm, int dpi) {
  // Rounds millimetres to device pixels: 10 mm at 300 dpi is 118.1 plus 0.5, which gives 118.
  return static_cast<int>(mm * dpi / 25.4 + 0.5);
}

}  // namespace

QStringList TemplateLines(const QString& text) {
  if (text.isEmpty()) return {};
  QString t = text;
  // Lines are separated by the two characters backslash and n, not by newlines. A leading
  // separator is dropped, so "\nA\nB" gives A and B.
  if (t.startsWith(QLatin1String("\\n"))) t.remove(0, 2);
  return t.split(QLatin1String("\\n"));
}

// --- cells ----------------------------------------------------------------------------

int ITableAccess::DrawCell(const PCellRequest& request, PPrintJob& job, const QRect& cell,
                           bool measure) {
  QPainter& p = job.Painter();
  const QFontMetrics fm(p.font(), p.device());
  const int space = fm.horizontalAdvance(QLatin1Char(' '));
  // Text is inset by one space on each side and a quarter line from the top. Measuring adds that
  // same top inset to the height.
  const int topInset = fm.height() / 4;
  const QRect text = cell.adjusted(space, topInset, -space, 0);
  const QString value = GetCellText(request.row, request.column);
  const bool wrap = (request.flags & kColWrap) || value.contains(QLatin1Char('\n'));
  if (measure) {
    // Only wrapping columns report a height. Other cells return 0, which leaves the row at its
    // minimum of one line.
    if (!(request.flags & kColWrap) || value.isEmpty()) return 0;
    // Measures the wrapped height at the text width, with a height large enough never to cut the
    // text.
    const QRect needed = fm.boundingRect(QRect(0, 0, std::max(1, text.width()), 1 << 24),
                                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, value);
    return needed.height() + topInset;
  }
  p.save();
  // Clipping keeps long single-line text from spilling into the next column.
  p.setClipRect(cell);
  p.drawText(text, (wrap ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::AlignLeft | Qt::AlignTop,
             value);
  p.restore();
  return 0;
}

int ITableAccess::MeasureCell(const PCellRequest& request, PPrintJob& job) {
  const QFontMetrics fm(job.Painter().font(), job.Painter().device());
  // The unwrapped single-line width; PrintTable uses it for fit-to-content columns.
  return fm.horizontalAdvance(GetCellText(request.row, request.column));
}

// --- the job ----------------------------------------------------------------------------

PPrintJob::PPrintJob(QPagedPaintDevice& device, const PPrintSettings& settings, QString jobName)
    : m_device(device), m_settings(settings), m_jobName(std::move(jobName)) {
  const QLocale locale;
  // The date and time are taken once, so every page of a job shows the same values.
  m_date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
  // The user's time format without seconds.
  QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
  // Strips the seconds along with a preceding ':' or '.', so "HH:mm:ss" becomes "HH:mm".
  timeFormat.remove(QRegularExpression(QStringLiteral("[:.]?ss?")));
  m_time = locale.toString(QTime::currentTime(), timeFormat.trimmed());
}

PPrintJob::~PPrintJob() {
  if (m_painter.isActive()) m_painter.end();
}

bool PPrintJob::Start(Progress progress) {
  m_progress = std::move(progress);
  if (!m_painter.begin(&m_device)) return false;
  m_started = true;
  const int dpiX = m_device.logicalDpiX();
  const int dpiY = m_device.logicalDpiY();
  // The font is sized for the device's vertical resolution. Line height and average width are kept
  // at 1 or more because later code divides by them.
  m_font = m_settings.font.ToQFont(dpiY);
  m_painter.setFont(m_font);
  const QFontMetrics fm(m_font, &m_device);
  m_lineHeight = std::max(1, fm.height());
  m_avgCharWidth = std::max(1, fm.averageCharWidth());
  const auto& m = m_settings.margins;
  // Margins are millimetres in left, top, right, bottom order. Each is converted with the
  // resolution of its own axis.
  m_page0 = QRect(0, 0, m_device.width(), m_device.height())
                .adjusted(MmToDevice(m[0], dpiX), MmToDevice(m[1], dpiY), -MmToDevice(m[2], dpiX),
                          -MmToDevice(m[3], dpiY));
  m_headerLines = TemplateLines(m_settings.header);
  m_footerLines = TemplateLines(m_settings.footer);
  m_body = m_page0;
  // The body starts below the header lines plus a quarter-line gap. With 2 header lines and a
  // 40-pixel line, the top moves down by 90.
  if (!m_headerLines.isEmpty())
    m_body.setTop(m_page0.top() + int(m_headerLines.size()) * m_lineHeight + m_lineHeight / 4);
  if (!m_footerLines.isEmpty())
    m_body.setBottom(m_page0.bottom() - int(m_footerLines.size()) * m_lineHeight -
                     m_lineHeight / 4);
  StartPage();
  return true;
}

bool PPrintJob::Cancelled() const {
  return m_progress.cancelled && m_progress.cancelled();
}

void PPrintJob::End() {
  if (!m_started) return;
  // A cancelled job leaves its open page without a footer.
  if (m_pageOpen && !Cancelled()) EndPage();
  m_painter.end();
  m_started = false;
}

QFont PPrintJob::Emphasised(int style) const {
  QFont font = m_font;
  // Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. For example, 3 gives bold
  // italic.
  if (style & 1) font.setWeight(QFont::Bold);
  if (style & 2) font.setItalic(true);
  if (style & 4) font.setUnderline(true);
  if (style & 8) font.setStrikeOut(true);
  return font;
}

void PPrintJob::StartPage() {
  // Reports the page number before drawing. Pages after the first ask the device for a new sheet.
  if (m_progress.page) m_progress.page(m_page);
  if (m_page > 1) m_device.newPage();
  m_pageOpen = true;
  // The first row starts half a line below the body top. PrintTable's test for the top of the page
  // uses this same offset.
  m_pos = m_body.top() + m_lineHeight / 2;
  m_painter.setFont(m_font);
  DrawHeaderLines(m_headerLines, m_page0.top());
  if (!m_headerLines.isEmpty())
    m_painter.drawLine(m_body.left(), m_body.top(), m_body.right(), m_body.top());
}

void PPrintJob::EndPage() {
  // The footer sits a quarter line below the body, mirroring the header gap.
  DrawHeaderLines(m_footerLines, m_body.bottom() + m_lineHeight / 4);
  if (!m_footerLines.isEmpty())
    m_painter.drawLine(m_body.left(), m_body.bottom(), m_body.right(), m_body.bottom());
  m_pageOpen = false;
  // The page number moves on here, so the &p of the next header is one higher.
  ++m_page;
}

QString PPrintJob::Substitute(QString part) const {
  QString out;
  for (qsizetype i = 0; i < part.size(); ++i) {
    if (part[i] == QLatin1Char('&') && i + 1 < part.size()) {
      const QChar c = part[i + 1];
      const QString value = c == QLatin1Char('d')   ? m_date
                            : c == QLatin1Char('t') ? m_time
                            : c == QLatin1Char('j') ? m_jobName
                            : c == QLatin1Char('p') ? QString::number(m_page)
                                                    : QString();
      // The four known codes are consumed even when their value is empty. Any other &, including a
      // trailing one, is copied as it stands, so "&x" stays "&x" and "Page &p" on page 3 gives
      // "Page 3".
      if (!value.isNull() || QStringLiteral("dtjp").contains(c)) {
        out += value;
        ++i;
        continue;
      }
    }
    out += part[i];
  }
  return out;
}

void PPrintJob::DrawHeaderLines(const QStringList& lines, int top) {
  // Header and footer always use the plain job font.
  const QFont active = m_painter.font();
  m_painter.setFont(m_font);
  const QFontMetrics fm(m_font, &m_device);
  const int left = m_body.left();
  const int right = m_body.right() + 1;
  const int w = m_body.width();
  // e is the gap kept between neighbouring parts, one eightieth of the body width.
  const int e = w / 80;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Each line has up to three parts, for left, centre and right, separated by a literal
    // backslash and t.
    const QStringList parts = lines[i].split(QLatin1String("\\t"));
    const QString l = parts.value(0), c = parts.value(1), r = parts.value(2);
    const bool hasL = !l.isEmpty(), hasC = !c.isEmpty(), hasR = !r.isEmpty();
    const int y = top + int(i) * m_lineHeight;
    auto draw = [&](const QString& text, int x0, int x1, Qt::Alignment align) {
      // Each part is elided at the right to fit its share of the width.
      const QString shown = fm.elidedText(Substitute(text), Qt::ElideRight, std::max(0, x1 - x0));
      m_painter.drawText(QRect(x0, y, std::max(0, x1 - x0), m_lineHeight),
                         int(align | Qt::AlignTop | Qt::TextSingleLine), shown);
    };
    if (hasL) {
      // With a centre part, the centre takes the middle half and the sides take the outer quarters
      // less e. Example, w = 800: left 0 to 190, centre 200 to 600, right 610 to 800. Without a
      // centre part, left and right split the line in half.
      const int x1 = hasC ? left + w / 4 - e : hasR ? left + w / 2 - e : right;
      draw(l, left, x1, Qt::AlignLeft);
    }
    if (hasC) {
      if (hasL || hasR)
        draw(c, left + w / 4, right - w / 4, Qt::AlignHCenter);
      else
        draw(c, left, right, Qt::AlignHCenter);
    }
    if (hasR) {
      const int x0 = hasC ? right - w / 4 + e : hasL ? right - w / 2 + e : left;
      draw(r, x0, right, Qt::AlignRight);
    }
  }
  m_painter.setFont(active);
}

int PPrintJob::ToDevice(int unit, int amount, int reference, ITableAccess& table, int column,
                        const std::vector<int>& fitWidths) {
  switch (unit) {
    case kUnitQuarterChars:
      // Quarter average-character widths: 40 means ten average characters.
      return amount * m_avgCharWidth / 4;
    case kUnitPercent:
      return static_cast<int>(int64_t(amount) * reference / 100);
    case kUnitMillimetres:
      return MmToDevice(amount, m_device.logicalDpiX());
    case kUnitDevice:
      return amount;
    case kUnitScreenShare: {
      int64_t total = 0;
      for (int c = 0; c < table.GetColumnCount(); ++c) total += table.GetColumnWidth(c);
      // The column's share of the total of GetColumnWidth. With widths 1 and 3 and a reference of
      // 800, column 1 gets 600.
      return total > 0 ? static_cast<int>(int64_t(table.GetColumnWidth(column)) * reference / total)
                       : 0;
    }
    case kUnitFitContent:
      // A column of -1, used for the table as a whole, has no fitted width and gives 0.
      return column >= 0 && size_t(column) < fitWidths.size() ? fitWidths[size_t(column)] : 0;
    default:
      return 0;
  }
}

void PPrintJob::PrintTable(ITableAccess& table, const PTableLayout& layout) {
  // Tables print only between Start and End, on an open page.
  if (!m_pageOpen) return;
  const int columns = std::min(table.GetColumnCount(), kMaxColumns);
  const int rows = table.GetRowCount();
  std::vector<CColLayout> cols(size_t(std::max(columns, 0)));
  for (int c = 0; c < columns; ++c) {
    if (size_t(c) < layout.columns.size()) {
      cols[size_t(c)] = layout.columns[size_t(c)];
    } else {
      cols[size_t(c)] = CColLayout{};
      // A column without a layout gets the default layout, except that it fits its content when
      // the table as a whole does.
      if (layout.unit == kUnitFitContent) cols[size_t(c)].unit = kUnitFitContent;
    }
  }
  // Fit-to-content widths over all rows.
  std::vector<int> fit(cols.size(), 0);
  const int xx = QFontMetrics(m_font, &m_device).horizontalAdvance(QStringLiteral("xx"));
  for (int c = 0; c < columns; ++c) {
    if (cols[size_t(c)].unit != kUnitFitContent) continue;
    int widest = 0;
    for (int r = 0; r < rows; ++r)
      widest = std::max(widest, table.MeasureCell({r, c, cols[size_t(c)].flags}, *this));
    // The widest cell plus the width of "xx" as padding.
    fit[size_t(c)] = widest + xx;
  }
  std::vector<int> noFit;
  int tableWidth = ToDevice(layout.unit, layout.amount, m_body.width(), table, -1, noFit);
  // A fit-to-content table is as wide as its fitted columns together. Any table is capped at the
  // body width.
  if (layout.unit == kUnitFitContent) {
    tableWidth = 0;
    for (int w : fit) tableWidth += w;
  }
  tableWidth = std::min(tableWidth, m_body.width());

  std::vector<int> widths(cols.size(), 0);
  auto clamp = [&](int c, int w) {
    const CColLayout& col = cols[size_t(c)];
    if (col.minAmount > 0)
      w = std::max(w, ToDevice(col.minUnit, col.minAmount, tableWidth, table, c, fit));
    if (col.maxAmount > 0)
      w = std::min(w, ToDevice(col.maxUnit, col.maxAmount, tableWidth, table, c, fit));
    return w;
  };
  int fixed = 0;
  int restPercent = 0;
  for (int c = 0; c < columns; ++c) {
    // Columns whose GetColumnWidth is 0 are hidden. Their width stays 0, and they are skipped in
    // both measuring and drawing.
    if (table.GetColumnWidth(c) == 0) continue;
    if (cols[size_t(c)].unit == kUnitPercentOfRest) {
      restPercent += cols[size_t(c)].amount;
      continue;
    }
    widths[size_t(c)] =
        clamp(c, ToDevice(cols[size_t(c)].unit, cols[size_t(c)].amount, tableWidth, table, c, fit));
    fixed += widths[size_t(c)];
  }
  const int rest = tableWidth - fixed;
  for (int c = 0; c < columns; ++c) {
    if (table.GetColumnWidth(c) == 0 || cols[size_t(c)].unit != kUnitPercentOfRest) continue;
    int64_t amount = cols[size_t(c)].amount;
    // Shares of the rest that add up to more than 100 are scaled down. With rest 500 and shares 80
    // and 70 (150 in all), the shares become 53 and 46 and the widths 265 and 230.
    if (restPercent > 100) amount = amount * 100 / restPercent;
    widths[size_t(c)] = clamp(c, rest <= 0 ? 0 : static_cast<int>(amount * rest / 100));
  }
  for (int w : widths) {
    if (w < 0) return;  // nothing sensible can be printed
  }

  for (int r = 0; r < rows && !Cancelled(); ++r) {
    if (table.QueryOption(3) && !table.IsRowSelected(r)) continue;
    int measured = m_lineHeight;
    for (int c = 0; c < columns; ++c) {
      if (widths[size_t(c)] == 0) continue;
      const QRect cell(0, 0, widths[size_t(c)], m_lineHeight);
      // Measures each cell first so the row height is known before anything is drawn.
      const int h = table.DrawCell({r, c, cols[size_t(c)].flags}, *this, cell, true);
      measured = std::max(measured, h);
    }
    const int lines = std::max(1, measured / m_lineHeight);
    // The row is a third of a line plus whole lines. With a 30-pixel line and a measured 90, that
    // is 3 lines and a height of 100.
    const int rowHeight = m_lineHeight / 3 + lines * m_lineHeight;
    const bool atTop = m_pos <= m_body.top() + m_lineHeight / 2;
    // A row that does not fit goes to a new page. A row already at the top is drawn anyway, so a
    // row taller than the body cannot cause endless page breaks.
    if (m_pos + rowHeight > m_body.bottom() && !atTop) {
      EndPage();
      // When cancelled, no new page is opened, and End then finds no page to close.
      if (Cancelled()) return;
      StartPage();
    }
    int x = m_body.left();
    for (int c = 0; c < columns; ++c) {
      if (widths[size_t(c)] == 0) continue;
      table.DrawCell({r, c, cols[size_t(c)].flags}, *this,
                     QRect(x, m_pos, widths[size_t(c)], rowHeight), false);
      x += widths[size_t(c)];
    }
    m_pos += rowHeight;
    // Non-compact tables add half a line between rows.
    if (!(layout.flags & kTableCompact)) m_pos += m_lineHeight / 2;
  }
}

}  // namespace quillock
