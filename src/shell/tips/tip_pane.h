#pragma once
// CTipPane: the small pane at the bottom of the right side that shows one
// tip: picture, title, heading, text, its link, "Next Tip" and a close
// button.
#include <QFrame>

#include "shell/tips/tip_items.h"

class QLabel;
class QToolButton;

namespace quillock {

class CTipPane : public QFrame {
  Q_OBJECT
 public:
  explicit CTipPane(CTipItemArray& tips, QWidget* parent = nullptr);

  // Shows the current tip (every text empty without one).
  void ShowCurrent();
  void NextTip();

  QLabel* Heading() const { return m_heading; }
  QLabel* Title() const { return m_title; }
  QLabel* Text() const { return m_text; }
  QLabel* Link() const { return m_link; }
  QLabel* NextLink() const { return m_next; }
  QToolButton* CloseButton() const { return m_close; }

 signals:
  void closeRequested();
  // The link of the tip was clicked: its action and argument.
  void linkActivated(const QString& action, const QString& argument);

 private:
  CTipItemArray& m_tips;
  QLabel* m_picture;
  QLabel* m_title;
  QLabel* m_heading;
  QLabel* m_text;
  QLabel* m_link;
  QLabel* m_next;
  QToolButton* m_close;
};

}  // namespace quillock
