#pragma once
// CViewTips: the tip-of-the-day pane of the main view: the tip of the day
// chosen when the pane is made, when it shows and hides, and its links.
#include <memory>

#include "shell/mainwindow/view_part.h"
#include "shell/tips/tip_items.h"

class QDate;

namespace quillock {

class CTheApp;
class CTipPane;

class CViewTips : public CViewPart {
 public:
  CViewTips(CMainView& view, CTheApp& app);
  ~CViewTips() override;

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  bool IsChecked(int id) const override;
  void Execute(int id) override;

  // Null when there are no tips.
  CTipPane* Pane() const { return m_pane; }
  const CTipItemArray& Tips() const { return m_tips; }
  bool IsShown() const;
  void SetShown(bool shown);
  // After the Options dialog changed "TipOfTheDay": "Always" shows the
  // pane, "Never" hides it.
  void OptionChanged(int before);

 private:
  void ChooseTipOfTheDay();
  void OnLink(const QString& action, const QString& argument);
  void OnSelectionChanged();

  CTheApp& m_app;
  CTipItemArray m_tips;
  CTipPane* m_pane = nullptr;  // owned by the view's layout
  int32_t m_lastSelected = -1;
};

}  // namespace quillock
