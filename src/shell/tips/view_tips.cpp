/*
 * Owns the main view's tip list and the pane that shows it. Tips are loaded for the application's
 * language, and the pane is created only if at least one tip exists; otherwise m_pane stays null
 * and every method that touches it checks first. The tip of the day is chosen from stored settings
 * once, in the constructor. Whether the pane shows is set by the tipOfTheDay option, by the
 * kTipOfTheDay command toggling it, by the pane's close button routed through that command, and by
 * selection changes in the view.
 */
#include "shell/tips/view_tips.h"

#include <QDate>

#include "model/entry.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_view.h"
#include "shell/tips/tip_pane.h"

namespace quillock {
namespace {

const QString kSettings = QStringLiteral("Settings");
// Values of the tipOfTheDay option; OnLink writes the same numbers to the "TipOfTheDay" setting.
constexpr int kTipsAlways = 0;
constexpr int kTipsOnStartup = 1;
constexpr int kTipsNever = 2;

}  // namespace

CViewTips::CViewTips(CMainView& view, CTheApp& app) : CViewPart(view), m_app(app) {
  m_tips.LoadForLanguage(app.LanguageInUse());
  if (m_tips.Count() == 0) return;
  ChooseTipOfTheDay();
  m_pane = new CTipPane(m_tips);
  // "Always" and "On startup" both start the pane visible; only "Never" hides it at creation.
  m_pane->setVisible(app.Options().tipOfTheDay != kTipsNever);
  QObject::connect(m_pane, &CTipPane::closeRequested, &m_view,
                   [this] { emit m_view.commandRequested(cmd::kTipOfTheDay); });
  QObject::connect(
      m_pane, &CTipPane::linkActivated, &m_view,
      [this](const QString& action, const QString& argument) { OnLink(action, argument); });
  // m_pane is the connection's context, so the connection is removed when the pane is destroyed.
  QObject::connect(&m_view, &CMainView::stateChanged, m_pane, [this] { OnSelectionChanged(); });
}

CViewTips::~CViewTips() = default;

void CViewTips::ChooseTipOfTheDay() {
  // -1 marks that no tip number was ever stored, which keeps it distinct from a stored 0.
  const int stored = settings::Has(kSettings, QStringLiteral("TipNumber"))
                         ? settings::GetInt(kSettings, QStringLiteral("TipNumber"), 0)
                         : -1;
  const QString day = settings::GetString(kSettings, QStringLiteral("TipDay"));
  // Today is formatted as yyyy-MM-dd text, the same form in which it is stored as TipDay.
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  bool advanced = false;
  const int tip = quillock::ChooseTipOfTheDay(m_tips.Count(), stored, day, today, &advanced);
  // Both settings are written only when the chooser sets advanced; otherwise the stored number and
  // day stay as they are.
  if (advanced) {
    settings::SetInt(kSettings, QStringLiteral("TipNumber"), tip);
    settings::SetString(kSettings, QStringLiteral("TipDay"), today);
  }
  m_tips.SetCurrent(tip);
}

bool CViewTips::Handles(int id) const {
  return id == cmd::kTipOfTheDay;
}

bool CViewTips::CanExecute(int) const {
  // False without a document, and also when there are no tips, since then no pane exists.
  return HasDocument() && m_pane != nullptr;
}

bool CViewTips::IsChecked(int) const {
  return IsShown();
}

void CViewTips::Execute(int) {
  SetShown(!IsShown());
}

bool CViewTips::IsShown() const {
  // isHidden checks the pane's own flag, so the result does not depend on whether its window is
  // currently on screen.
  return m_pane && !m_pane->isHidden();
}

void CViewTips::SetShown(bool shown) {
  if (m_pane) m_pane->setVisible(shown);
}

// before is the option value before the dialog ran. A change to "On startup" leaves the pane as it
// is.
void CViewTips::OptionChanged(int before) {
  const int now = m_app.Options().tipOfTheDay;
  if (now == before) return;
  if (now == kTipsAlways && !IsShown()) SetShown(true);
  if (now == kTipsNever && IsShown()) SetShown(false);
}

void CViewTips::OnLink(const QString& action, const QString& argument) {
  // "switchoff" sets the option to Never in memory and in settings, hides the pane, and emits
  // stateChanged. OnSelectionChanged also receives that signal but returns at once because the
  // selection has not changed.
  if (action == QLatin1String("switchoff")) {
    m_app.Options().tipOfTheDay = kTipsNever;
    settings::SetInt(kSettings, QStringLiteral("TipOfTheDay"), kTipsNever);
    SetShown(false);
    emit m_view.stateChanged();
  } else if (action == QLatin1String("help") && !argument.isEmpty()) {
    // The help opens at its contents; its pages are not addressed one by one.
    emit m_view.commandRequested(cmd::kContents);
  }
}

void CViewTips::OnSelectionChanged() {
  const int32_t selected = m_view.SelectedId();
  // stateChanged fires for more than selection changes, so only a different SelectedId counts.
  // m_lastSelected starts at -1.
  if (selected == m_lastSelected) return;
  m_lastSelected = selected;
  // In "On startup" mode the pane hides the first time a non-root entry is selected; selecting the
  // root or nothing leaves it shown.
  if (m_app.Options().tipOfTheDay != kTipsOnStartup || !IsShown()) return;
  CEntry* entry = m_view.SelectedEntry();
  if (entry && !entry->IsRoot()) SetShown(false);
}

}  // namespace quillock
