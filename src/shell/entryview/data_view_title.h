#pragma once
// CDataViewTitle: the path bar above the data view (main window and compact
// window) and the "&Folder:" line of the entry editor. It shows the names of
// the root, every ancestor and the selection, shortened from the left when
// the line is too narrow; in the main and compact windows every ancestor is a
// link.
#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QFontMetrics;

namespace quillock {

class CEntry;

class CDataViewTitle : public QWidget {
  Q_OBJECT
 public:
  // editorStyle: black texts, single black separators, no links.
  explicit CDataViewTitle(QWidget* parent = nullptr, bool editorStyle = false);

  // The path of an entry or folder (null: an empty line).
  void SetPath(const CEntry* entry);
  // A special node: one item with the node's label and image.
  void SetSpecial(const QIcon& image, const QString& label);
  void Clear();

  struct Item {
    QString text;  // the full text
    int32_t entryId = 0;
  };
  const std::vector<Item>& Items() const { return m_items; }
  // The texts as drawn in the current width (empty text = hidden item).
  std::vector<QString> ShownTexts() const;

  // The shortening rule for item texts in `available` pixels with gaps of
  // `gap` pixels: items are replaced from the first onward by their first
  // character and "...", then hidden from the first onward (the last always
  // stays); the last shortened item is lengthened again as far as it fits.
  static std::vector<QString> Shorten(const std::vector<QString>& texts,
                                      const QFontMetrics& metrics, int available, int gap = kGap);

  static constexpr int kLeft = 24;
  static constexpr int kGap = 8;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // An ancestor was clicked (main and compact windows).
  void linkClicked(int32_t entryId);
  // The selection's own name was double-clicked.
  void lastItemDoubleClicked();
  // Any click on the line (the data view takes the keyboard focus).
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Placed {
    QRect rect;
    QString text;
    int index;
  };
  std::vector<Placed> Place() const;
  int ItemAt(const QPoint& pos) const;
  bool IsLink(int index) const;

  bool m_editor;
  QIcon m_image;
  std::vector<Item> m_items;
  int m_hover = -1;
};

}  // namespace quillock
