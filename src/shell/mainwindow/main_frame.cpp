#include "shell/mainwindow/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "framework/format.h"
#include "framework/paths.h"
#include "model/template.h"
#include "shell/common/images.h"
#include "shell/entryview/data_view.h"
#include "model/main_doc.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {
namespace {

// The menu text without the key part and without "&".
QString PlainText(const QString& text) {
  QString t = text.section(QLatin1Char('\t'), 0, 0);
  t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return t;
}

}  // namespace

CMainFrame::CMainFrame(CTheApp* app, QWidget* parent) : QMainWindow(parent), app_(app) {
  setObjectName(QStringLiteral("MainFrame"));
  setMinimumSize(kMinWidth, kMinHeight);
  view_ = new CMainView(app, this);
  setCentralWidget(view_);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  RebuildTemplateCommands();
  statusBar()->showMessage(tr("Ready"));
  connect(view_, &CMainView::StateChanged, this, [this] {
    UpdateTitle();
    UpdateCommandStates();
  });
  connect(view_, &CMainView::CommandRequested, this, &CMainFrame::OnCommand);
  if (!settings::RestoreWindowPlacement(this, QStringLiteral("MainFrame"))) resize(800, 600);
  ApplyAlwaysOnTop();
  UpdateTitle();
  UpdateCommandStates();
}

CMainFrame::~CMainFrame() { view_->ShutDown(); }

void CMainFrame::CreateActions() {
  for (const cmd::Command& c : cmd::AllCommands()) {
    auto* action = new QAction(QString::fromUtf8(c.text), this);
    action->setData(c.id);
    action->setCheckable(c.checkable);
    if (c.keys && *c.keys) {
      QList<QKeySequence> keys;
      for (const QString& k : QString::fromLatin1(c.keys).split(QStringLiteral("; "))) keys << QKeySequence(k);
      action->setShortcuts(keys);
    }
    // Status text and tool tip from the command prompt "status\ntip".
    const QString prompt = LoadQString(static_cast<uint32_t>(c.id));
    const QString plain = PlainText(action->text());
    action->setStatusTip(prompt.isEmpty() ? plain : prompt.section(QLatin1Char('\n'), 0, 0));
    action->setToolTip(prompt.contains(QLatin1Char('\n')) ? prompt.section(QLatin1Char('\n'), 1) : plain);
    if (!CMainView::IsAvailable(c.id) && !app_->CanExecute(c.id).has_value())
      action->setStatusTip(action->statusTip() + tr(" (not available in this version yet)"));
    const int id = c.id;
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_.insert(c.id, action);
    addAction(action);  // keys work while the window has the focus
  }
  // Rename (F2) belongs to the tree.
  QAction* rename = actions_.value(cmd::kRename);
  rename->setShortcut(QKeySequence(Qt::Key_F2));
  rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  removeAction(rename);
  // Minimise has no menu item.
  auto* minimize = new QAction(this);
  connect(minimize, &QAction::triggered, this, [this] { OnCommand(cmd::kMinimize); });
  actions_.insert(cmd::kMinimize, minimize);
  view_->Tree()->addAction(rename);

  const QStyle* s = style();
  auto icon = [&](int id, QStyle::StandardPixmap pm) { actions_.value(id)->setIcon(s->standardIcon(pm)); };
  icon(cmd::kNew, QStyle::SP_FileIcon);
  icon(cmd::kOpen, QStyle::SP_DialogOpenButton);
  icon(cmd::kSave, QStyle::SP_DialogSaveButton);
  icon(cmd::kFind, QStyle::SP_FileDialogContentsView);
  icon(cmd::kBack, QStyle::SP_ArrowBack);
  icon(cmd::kForward, QStyle::SP_ArrowForward);
  icon(cmd::kEmptyEntry, QStyle::SP_FileDialogNewFolder);
  icon(cmd::kFolder, QStyle::SP_DirIcon);
  icon(cmd::kEditEntry, QStyle::SP_FileDialogDetailedView);
  icon(cmd::kCompactMode, QStyle::SP_TitleBarNormalButton);
  actions_.value(cmd::kLock)->setIcon(LockImage());
  icon(cmd::kDelete, QStyle::SP_TrashIcon);
  icon(cmd::kAbout, QStyle::SP_MessageBoxInformation);
  icon(cmd::kContents, QStyle::SP_DialogHelpButton);
}

void CMainFrame::CreateMenus() {
  auto add = [this](QMenu* menu, int id) { menu->addAction(actions_.value(id)); };
  fileMenu_ = menuBar()->addMenu(tr("&File"));
  for (int id : {cmd::kNew, cmd::kOpen, cmd::kSave, cmd::kSaveAs, cmd::kMobileCopy}) add(fileMenu_, id);
  fileMenu_->addSeparator();
  add(fileMenu_, cmd::kSynchronize);
  fileMenu_->addSeparator();
  for (int id : {cmd::kImport, cmd::kExport, cmd::kMerge}) add(fileMenu_, id);
  fileMenu_->addSeparator();
  for (int id : {cmd::kPageSetup, cmd::kPrintSetup, cmd::kPrint}) add(fileMenu_, id);
  fileMenu_->addSeparator();
  for (int id : {cmd::kProperties, cmd::kMasterPassword}) add(fileMenu_, id);
  recentSeparator_ = fileMenu_->addSeparator();
  recentPlaceholder_ = fileMenu_->addAction(tr("Recent File"));
  recentPlaceholder_->setEnabled(false);
  fileMenu_->addSeparator();
  add(fileMenu_, cmd::kExit);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  QMenu* newMenu = edit->addMenu(LoadQString(20165));
  connect(newMenu, &QMenu::aboutToShow, this, [this, newMenu] { FillNewMenu(newMenu); });
  FillNewMenu(newMenu);
  for (int id : {cmd::kEditEntry, cmd::kDelete}) add(edit, id);
  edit->addSeparator();
  for (int id : {cmd::kMoveUp, cmd::kMoveDown, cmd::kSort}) add(edit, id);
  edit->addSeparator();
  add(edit, cmd::kDefineTemplate);
  edit->addSeparator();
  for (int id : {cmd::kFind, cmd::kFindNext, cmd::kFindPrevious}) add(edit, id);
  edit->addSeparator();
  QMenu* files = edit->addMenu(LoadQString(3001));
  for (int id : {cmd::kEmbedFile, cmd::kOpenEmbedded, cmd::kExtractFile, cmd::kDeleteEmbedded}) add(files, id);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  for (int id : {cmd::kBack, cmd::kForward}) add(view, id);
  view->addSeparator();
  for (int id : {cmd::kCollapseTree, cmd::kExpandTree}) add(view, id);
  view->addSeparator();
  for (int id : {cmd::kCompactMode, cmd::kAlwaysOnTop, cmd::kTipOfTheDay}) add(view, id);

  quickAccessMenu_ = menuBar()->addMenu(LoadQString(20164).isEmpty() ? tr("&Quick Access") : tr("&Quick Access"));
  quickAccessMenu_->addSeparator();
  add(quickAccessMenu_, cmd::kOrganize);
  connect(quickAccessMenu_, &QMenu::aboutToShow, this, [this] {
    // Every item but the separator and "&Organize..." is rebuilt.
    const QList<QAction*> items = quickAccessMenu_->actions();
    for (qsizetype i = 0; i + 2 < items.size(); ++i) {
      quickAccessMenu_->removeAction(items[i]);
      items[i]->deleteLater();
    }
    auto* none = new QAction(LoadQString(20105), quickAccessMenu_);
    none->setEnabled(false);
    quickAccessMenu_->insertAction(quickAccessMenu_->actions().first(), none);
  });

  extrasMenu_ = menuBar()->addMenu(tr("E&xtras"));
  add(extrasMenu_, cmd::kLock);
  extrasMenu_->addSeparator();
  for (int id : {cmd::kPasswordGenerator, cmd::kLearnPasswords}) add(extrasMenu_, id);
  extrasMenu_->addSeparator();
  for (int id : {cmd::kEnableAutoFill, cmd::kResetAutoFill, cmd::kEnableAutoNew}) add(extrasMenu_, id);
  extrasMenu_->addSeparator();
  add(extrasMenu_, cmd::kOptions);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  for (int id : {cmd::kContents, cmd::kWhatsNew}) add(help, id);
  help->addSeparator();
  for (int id : {cmd::kSupportForum, cmd::kCheckUpdate}) add(help, id);
  help->addSeparator();
  add(help, cmd::kAbout);

  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
  }
  // "Enable Auto &New" leaves the menu whenever the menu bar is opened.
  connect(extrasMenu_, &QMenu::aboutToShow, this,
          [this] { extrasMenu_->removeAction(actions_.value(cmd::kEnableAutoNew)); });
}

void CMainFrame::RebuildTemplateCommands() {
  for (QAction* a : templateActions_) {
    toolbar_->removeAction(a);
    actions_.remove(a->data().toInt());
    a->deleteLater();
  }
  templateActions_.clear();
  const CTemplateArray& templates = app_->Templates();
  for (size_t n = 0; n < templates.size() && n <= size_t(cmd::kTemplateLast - cmd::kTemplateFirst); ++n) {
    const CTemplate& t = templates[n];
    const std::u16string name = t.GetDisplayName();
    QString text = ToQString(name);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* action = new QAction(text, this);
    const int id = cmd::kTemplateFirst + static_cast<int>(n);
    action->setData(id);
    QIcon icon;
    if (t.m_symbol == 9999 && !t.m_icon.empty()) icon = IconFromResource(t.m_icon);
    if (icon.isNull()) icon = BuiltInImage(t.GetListImage());
    action->setIcon(icon);
    action->setToolTip(ToQString(FormPrintf(20197, name)));
    action->setStatusTip(ToQString(FormText(20353, "%s", name)));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_.insert(id, action);
    templateActions_ << action;
  }
  // The links of the data view's empty-folder message.
  std::vector<CDataView::TemplateLink> links;
  for (QAction* a : templateActions_) links.push_back({a->icon(), ToQString(templates[links.size()].GetDisplayName())});
  view_->DataView()->SetTemplates(std::move(links));
  // One toolbar button for each of the first 8 templates, where the
  // placeholders stand.
  for (int n = 0; n < templateActions_.size() && n < cmd::kTemplateButtons; ++n)
    toolbar_->insertAction(templateButtonsEnd_, templateActions_[n]);
  UpdateCommandStates();
}

void CMainFrame::FillNewMenu(QMenu* menu) {
  menu->clear();
  for (QAction* a : templateActions_) menu->addAction(a);
  menu->addAction(actions_.value(cmd::kEmptyEntry));
  menu->addAction(actions_.value(cmd::kFolder));
}

void CMainFrame::CreateToolBar() {
  toolbar_ = addToolBar(tr("Standard"));
  toolbar_->setObjectName(QStringLiteral("toolbar128"));
  toolbar_->setIconSize(QSize(16, 16));
  for (int id : {cmd::kNew, cmd::kOpen, cmd::kSave, cmd::kFind, cmd::kBack, cmd::kForward})
    toolbar_->addAction(actions_.value(id));
  // The template buttons (9000...) go before this separator, one per
  // template (up to 8).
  templateButtonsEnd_ = toolbar_->addSeparator();
  for (int id : {cmd::kEmptyEntry, cmd::kFolder}) toolbar_->addAction(actions_.value(id));
  toolbar_->addSeparator();
  toolbar_->addAction(actions_.value(cmd::kEditEntry));
  toolbar_->addSeparator();
  toolbar_->addAction(actions_.value(cmd::kCompactMode));
  toolbar_->addSeparator();
  toolbar_->addAction(actions_.value(cmd::kLock));
}

QList<QAction*> CMainFrame::CompactToolbarActions() const {
  return {actions_.value(cmd::kBack), actions_.value(cmd::kForward), actions_.value(cmd::kEditEntry),
          actions_.value(cmd::kCompactMode), actions_.value(cmd::kLock)};
}

QList<QAction*> CMainFrame::CompactKeyActions() const {
  return {actions_.value(cmd::kSave), actions_.value(cmd::kAlwaysOnTop), actions_.value(cmd::kLock),
          actions_.value(cmd::kCompactMode), actions_.value(cmd::kBack), actions_.value(cmd::kForward)};
}

QList<int> CMainFrame::UnavailableCommands() const {
  QList<int> ids;
  for (const cmd::Command& c : cmd::AllCommands()) {
    if (!CMainView::IsAvailable(c.id) && !app_->CanExecute(c.id).has_value()) ids << c.id;
  }
  return ids;
}

void CMainFrame::SetDocument(CMainDoc* doc) {
  doc_ = doc;
  view_->SetDocument(doc);
  UpdateTitle();
  UpdateCommandStates();
}

void CMainFrame::OnCommand(int id) {
  if (app_->OnCommand(id)) {
    UpdateCommandStates();
    return;
  }
  view_->Execute(id);
  UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
  for (auto it = actions_.begin(); it != actions_.end(); ++it) {
    const int id = it.key();
    QAction* action = it.value();
    const std::optional<bool> appState = app_->CanExecute(id);
    action->setEnabled(appState.has_value() ? *appState : view_->CanExecute(id));
    if (action->isCheckable()) action->setChecked(view_->IsChecked(id));
  }
}

QString CMainFrame::DocumentTitle() const {
  if (!doc_ || doc_->GetPath().empty()) return LoadQStringOr(20452, "Untitled");
  return QFileInfo(ToQString(FromFsPath(doc_->GetPath()))).completeBaseName();
}

void CMainFrame::UpdateTitle() {
  QString title = DocumentTitle();
  if (doc_ && doc_->IsReadOnly()) title += LoadQString(20216);
  else if (doc_ && doc_->IsModified()) title += QLatin1Char('*');
  title += QStringLiteral(" - ") + AppTitle();
  if (app_->IsPortable()) title += QStringLiteral(" (%1)").arg(tr("Mobile"));
  if (windowTitle() != title) setWindowTitle(title);
  // The right pane is drawn again after every title update.
  view_->update();
}

void CMainFrame::RebuildRecentFilesMenu() {
  for (QAction* a : recentActions_) {
    fileMenu_->removeAction(a);
    a->deleteLater();
  }
  recentActions_.clear();
  const auto& recent = app_->RecentFiles();
  recentPlaceholder_->setVisible(recent.Size() == 0);
  QAction* before = recentPlaceholder_;
  for (int i = 0; i < recent.Size(); ++i) {
    QString name = recent.MenuName(i, QDir::currentPath());
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), fileMenu_);
    a->setStatusTip(recent[i]);
    const int id = cmd::kRecentFirst + i;
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    fileMenu_->insertAction(before, a);
    recentActions_ << a;
  }
}

void CMainFrame::ApplyAlwaysOnTop() {
  const bool onTop = app_->Options().alwaysOnTop != 0;
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) show();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closing_) {
    view_->SavePositions();
    if (view_->CompactWindow()) view_->CompactWindow()->CloseWindow();
    event->accept();
    return;
  }
  if (app_->Options().closeType == CAppOptions::kCloseMinimize) {
    event->ignore();
    showMinimized();
    return;
  }
  if (!app_->OnAppExit()) {
    event->ignore();
    return;
  }
  view_->SavePositions();
  event->accept();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
}

}  // namespace quillock
