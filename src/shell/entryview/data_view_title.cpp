/*
 * Draws a one-line path of item texts behind an optional image and turns hover and clicks over the
 * items into link signals. SetPath, SetSpecial and Clear replace the item list, reset the hover
 * and repaint. Painting, hit testing and clicks all recompute the layout through Place, which
 * takes the shortened texts from ShownTexts and lays the non-empty ones out from kLeft with kGap
 * between them. An item counts as a link only outside the editor style, when it is not the last
 * item and its entry id is not 0.
 */
#include "shell/entryview/data_view_title.h"

#include <QMouseEvent>
#include <QPainter>

#include "model/entry.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"

namespace quillock {

namespace {
const QString kEllipsis = QStringLiteral("...");

// Adds the advances of the non-empty texts plus one gap between each pair of them, since empty
// texts are hidden items; three shown texts of 40 px with a gap of 8 give 3*40 + 2*8 = 136.
int TotalWidth(const std::vector<QString>& texts, const QFontMetrics& metrics, int gap) {
  int total = 0;
  int shown = 0;
  for (const QString& text : texts) {
    if (text.isEmpty()) continue;
    total += metrics.horizontalAdvance(text);
    ++shown;
  }
  return total + (shown > 1 ? (shown - 1) * gap : 0);
}

// A custom icon is used only for a non-folder with the custom symbol, and only when the stored
// resource gives a non-null icon; otherwise the built-in image for the entry's image index is
// used.
QIcon EntryImage(const CEntry& entry) {
  if (entry.GetSymbol() == kSymbolCustom && !entry.IsFolder()) {
    const SecureBytes icon = entry.GetCustomIcon();
    const QIcon custom = IconFromResource(icon);
    if (!custom.isNull()) return custom;
  }
  return BuiltInImage(entry.GetImageIndex(true));
}
}  // namespace

CDataViewTitle::CDataViewTitle(QWidget* parent, bool editorStyle)
    : QWidget(parent), m_editor(editorStyle) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CDataViewTitle::sizeHint() const {
  return {300, fontMetrics().height() + 10};
}

QSize CDataViewTitle::minimumSizeHint() const {
  return {60, fontMetrics().height() + 10};
}

void CDataViewTitle::SetPath(const CEntry* entry) {
  m_items.clear();
  m_image = QIcon();
  if (entry) {
    std::vector<const CEntry*> chain;
    // Collects the entry and then each parent up to the root, so walking the chain backwards puts
    // the root first and the entry itself last, where IsLink never treats it as a link.
    for (const CEntry* node = entry; node; node = node->GetParent()) chain.push_back(node);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const SecureString name = (*it)->GetName(true);
      m_items.push_back({ToQString(name.view()), (*it)->GetId()});
    }
    m_image = EntryImage(*entry);
  }
  // The old hover index may point at a different item or past the end of the new list, so it is
  // dropped.
  m_hover = -1;
  update();
}

void CDataViewTitle::SetSpecial(const QIcon& image, const QString& label) {
  // The single item has entry id 0 and is also the last item, so it is never a link.
  m_items = {{label, 0}};
  m_image = image;
  m_hover = -1;
  update();
}

void CDataViewTitle::Clear() {
  m_items.clear();
  m_image = QIcon();
  m_hover = -1;
  update();
}

std::vector<QString> CDataViewTitle::Shorten(const std::vector<QString>& texts,
                                             const QFontMetrics& metrics, int available, int gap) {
  std::vector<QString> shown = texts;
  // Texts that already fit come back unchanged, and so does an empty list, which would otherwise
  // make `last` wrap around.
  if (shown.empty() || TotalWidth(shown, metrics, gap) <= available) return shown;
  const size_t last = shown.size() - 1;
  // Replace items from the first onward by their first character and "...".
  for (size_t j = 0; j < last; ++j) {
    // Texts of one character stay as they are; items before j keep their one-character form when a
    // later item is tried.
    if (shown[j].size() > 1) shown[j] = shown[j].left(1) + kEllipsis;
    if (TotalWidth(shown, metrics, gap) <= available) {
      // Lengthen item j again as far as it still fits.
      for (qsizetype n = 2; n < texts[j].size(); ++n) {
        std::vector<QString> longer = shown;
        longer[j] = texts[j].left(n) + kEllipsis;
        if (TotalWidth(longer, metrics, gap) > available) break;
        shown = std::move(longer);
      }
      return shown;
    }
  }
  // Still too wide: hide items from the first onward; the last stays.
  for (size_t j = 0; j < last && TotalWidth(shown, metrics, gap) > available; ++j) shown[j].clear();
  return shown;
}

std::vector<QString> CDataViewTitle::ShownTexts() const {
  std::vector<QString> texts;
  for (const Item& item : m_items) texts.push_back(item.text);
  // The space left of kLeft holds the image, so it is not available for text.
  return Shorten(texts, fontMetrics(), width() - kLeft);
}

std::vector<CDataViewTitle::Placed> CDataViewTitle::Place() const {
  std::vector<Placed> placed;
  const std::vector<QString> texts = ShownTexts();
  const QFontMetrics metrics = fontMetrics();
  int x = kLeft;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].isEmpty()) continue;
    const int w = metrics.horizontalAdvance(texts[i]);
    // Keeps the item's index in m_items, so hidden items leave gaps in the indices but not in x;
    // each rectangle spans the full height so that hit tests work anywhere on the line.
    placed.push_back({QRect(x, 0, w, height()), texts[i], static_cast<int>(i)});
    x += w + kGap;
  }
  return placed;
}

bool CDataViewTitle::IsLink(int index) const {
  // Requires a non-editor title, an index inside the list that is not the last item, and a
  // non-zero entry id.
  return !m_editor && index >= 0 && index + 1 < static_cast<int>(m_items.size()) &&
         m_items[static_cast<size_t>(index)].entryId != 0;
}

int CDataViewTitle::ItemAt(const QPoint& pos) const {
  for (const Placed& item : Place()) {
    if (item.rect.contains(pos)) return item.index;
  }
  return -1;
}

void CDataViewTitle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor textColour = m_editor ? QColor(Qt::black) : QColor(Qt::white);
  // Only the non-editor style fills a dark background behind its white text; the editor style
  // draws onto the parent's background.
  if (!m_editor) painter.fillRect(rect(), QColor(0x3A, 0x4E, 0x6C));
  if (!m_image.isNull() && !m_items.empty()) {
    // The 16×16 image sits at x = 4, vertically centred, inside the kLeft margin, and is drawn
    // only when there are items.
    m_image.paint(&painter, QRect(4, (height() - 16) / 2, 16, 16));
  }
  const std::vector<Placed> placed = Place();
  const QFontMetrics metrics = fontMetrics();
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& item = placed[i];
    painter.setPen(textColour);
    painter.drawText(item.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
    if (item.index == m_hover && IsLink(item.index)) {
      // Draws the hover underline one pixel below the baseline of the vertically centred text.
      const int y = (height() + metrics.ascent()) / 2 + 1;
      painter.drawLine(item.rect.left(), y, item.rect.left() + item.rect.width() - 1, y);
    }
    if (i + 1 < placed.size()) {
      // The separator in the middle of the gap.
      const int x = item.rect.right() + 1 + kGap / 2;
      if (m_editor) {
        painter.setPen(Qt::black);
        painter.drawLine(x, 4, x, height() - 4);
      } else {
        painter.setPen(QColor(128, 128, 128));
        // The non-editor separator is two lines, grey then light, one pixel apart.
        painter.drawLine(x - 1, 4, x - 1, height() - 4);
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(x, 4, x, height() - 4);
      }
    }
  }
}

void CDataViewTitle::mouseMoveEvent(QMouseEvent* event) {
  const int index = ItemAt(event->position().toPoint());
  // Only links count as hover targets, so plain items never change the cursor or cause a repaint.
  const int hover = IsLink(index) ? index : -1;
  if (hover != m_hover) {
    m_hover = hover;
    setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void CDataViewTitle::leaveEvent(QEvent*) {
  if (m_hover != -1) {
    m_hover = -1;
    unsetCursor();
    update();
  }
}

void CDataViewTitle::mousePressEvent(QMouseEvent* event) {
  // Emitted for every button and position before any filtering, so a click anywhere on the line
  // reaches the listener.
  emit clicked();
  if (event->button() != Qt::LeftButton) return;
  const int index = ItemAt(event->position().toPoint());
  if (IsLink(index)) emit linkClicked(m_items[static_cast<size_t>(index)].entryId);
}

void CDataViewTitle::mouseDoubleClickEvent(QMouseEvent* event) {
  const int index = ItemAt(event->position().toPoint());
  // Reacts only on the last item, in both styles; gaps and hidden items give -1 and are ignored.
  if (index >= 0 && index + 1 == static_cast<int>(m_items.size())) emit lastItemDoubleClicked();
}

}  // namespace quillock
