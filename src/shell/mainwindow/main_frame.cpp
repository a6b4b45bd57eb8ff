/*
 * Main window that builds one QAction per command from the command table and places them in the
 * menus and the toolbar. Every trigger goes through OnCommand. OnCommand asks the lock controller
 * first, then passes the command to the first handler (interchange, app, sync, dialogs, then the
 * view parts) whose Handles claims it. Commands that no handler claims stay enabled and report
 * that they are not built. After each command the view's stateChanged signal refreshes the title
 * and the enabled and checked states. The frame also listens to the current document, rebuilds the
 * template and recent-file actions on request, and decides whether closing exits, minimises or is
 * refused.
 */
#include "shell/mainwindow/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "framework/format.h"
#include "framework/paths.h"
#include "model/main_doc.h"
#include "model/template.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/command_icons.h"
#include "shell/common/images.h"
#include "shell/common/keyboard_access.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/data_view.h"
#include "shell/interchange/interchange_commands.h"
#include "shell/lock/lock_controller.h"
#include "shell/mainwindow/command_handler.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/main_view.h"
#include "shell/mainwindow/unbuilt_command.h"
#include "shell/mainwindow/view_part.h"
#include "shell/options/app_dialogs.h"
#include "shell/quickaccess/view_quick_access.h"
#include "shell/sync/sync_commands.h"

namespace quillock {
namespace {

// The menu text without the key part and without "&".
QString PlainText(const QString& text) {
  // Keeps the part before the tab and drops each "&" not followed by another: "Save
  // &As...\tCtrl+S" becomes "Save As...", and "A&&B" becomes "A&B".
  QString t = text.section(QLatin1Char('\t'), 0, 0);
  t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return t;
}

// "Quick Access" (20164) with its mnemonic; the menu title while the table
// lacks the text.
QString QuickAccessMenuTitle() {
  const QString title = LoadQString(20164);
  if (title.isEmpty()) return QCoreApplication::translate("CMainFrame", "&Quick Access");
  // Prefixes "&" when the text has none, so the menu title always has a mnemonic.
  return title.contains(QLatin1Char('&')) ? title : QStringLiteral("&") + title;
}

}  // namespace

CMainFrame::CMainFrame(CTheApp* app, QWidget* parent) : QMainWindow(parent), m_app(app) {
  setObjectName(QStringLiteral("MainFrame"));
  setMinimumSize(kMinWidth, kMinHeight);
  // The view and the interchange handler must exist before CreateActions, because IsUnbuilt asks
  // CommandHandlers, which reads both.
  m_view = new CMainView(app, this);
  setCentralWidget(m_view);
  m_interchange = new CInterchangeCommands(m_view, this);
  CreateActions();
  CreateMenus();
  // The toolbar is created before RebuildTemplateCommands, which inserts template buttons before
  // m_templateButtonsEnd.
  CreateToolBar();
  RebuildTemplateCommands();
  statusBar()->showMessage(LoadQString(cmd::menu_text::kReady));
  connect(m_view, &CMainView::stateChanged, this, [this] {
    UpdateTitle();
    UpdateCommandStates();
  });
  connect(m_view, &CMainView::commandRequested, this, &CMainFrame::OnCommand);
  // Falls back to 800 by 600 when no saved placement can be restored.
  if (!settings::RestoreWindowPlacement(this, QStringLiteral("MainFrame"))) resize(800, 600);
  ApplyAlwaysOnTop();
  UpdateTitle();
  UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
  // Stops the document from calling back into a frame that is being destroyed.
  if (m_doc) m_doc->RemoveListener(this);
  m_view->ShutDown();
}

void CMainFrame::CreateActions() {
  for (const cmd::Command& c : cmd::AllCommands()) {
    auto* action = new QAction(cmd::CommandText(c), this);
    action->setData(c.id);
    action->setCheckable(c.checkable);
    if (c.keys && *c.keys) {
      QList<QKeySequence> keys;
      // A command's keys are one string of key sequences separated by "; ".
      for (const QString& k : QString::fromLatin1(c.keys).split(QStringLiteral("; ")))
        keys << QKeySequence(k);
      action->setShortcuts(keys);
    }
    // Status text and tool tip from the command prompt "status\ntip".
    const QString prompt = LoadQString(static_cast<uint32_t>(c.id));
    const QString plain = PlainText(action->text());
    action->setStatusTip(prompt.isEmpty() ? plain : prompt.section(QLatin1Char('\n'), 0, 0));
    action->setToolTip(prompt.contains(QLatin1Char('\n')) ? prompt.section(QLatin1Char('\n'), 1)
                                                          : plain);
    if (IsUnbuilt(c.id)) action->setStatusTip(UnbuiltCommandMessage(action->text()));
    const int id = c.id;
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.insert(c.id, action);
    addAction(action);  // keys work while the window has the focus
  }
  // Rename (F2) belongs to the tree.
  QAction* rename = m_actions.value(cmd::kRename);
  rename->setShortcut(QKeySequence(Qt::Key_F2));
  rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Taken off the window and given to the tree with a widget-with-children context, so F2 renames
  // only while the tree or one of its children has focus.
  removeAction(rename);
  // Minimise has no menu item.
  auto* minimize = new QAction(this);
  connect(minimize, &QAction::triggered, this, [this] { OnCommand(cmd::kMinimize); });
  // Kept in the action map so it also gets an icon and a state update, though no menu shows it.
  m_actions.insert(cmd::kMinimize, minimize);
  m_view->Tree()->addAction(rename);

  for (auto it = m_actions.begin(); it != m_actions.end(); ++it) ApplyCommandIcon(*it, it.key());
}

void CMainFrame::CreateMenus() {
  auto add = [this](QMenu* menu, int id) { menu->addAction(m_actions.value(id)); };
  m_fileMenu = menuBar()->addMenu(LoadQString(cmd::menu_text::kFile));
  for (int id : {cmd::kNew, cmd::kOpen, cmd::kSave, cmd::kSaveAs, cmd::kMobileCopy})
    add(m_fileMenu, id);
  m_fileMenu->addSeparator();
  add(m_fileMenu, cmd::kSynchronize);
  m_fileMenu->addSeparator();
  for (int id : {cmd::kImport, cmd::kExport, cmd::kMerge}) add(m_fileMenu, id);
  m_fileMenu->addSeparator();
  for (int id : {cmd::kPageSetup, cmd::kPrintSetup, cmd::kPrint}) add(m_fileMenu, id);
  m_fileMenu->addSeparator();
  for (int id : {cmd::kProperties, cmd::kMasterPassword}) add(m_fileMenu, id);
  // The recent-file items are inserted before the disabled placeholder, between this separator and
  // the next.
  m_recentSeparator = m_fileMenu->addSeparator();
  m_recentPlaceholder = m_fileMenu->addAction(LoadQString(cmd::menu_text::kRecentFile));
  m_recentPlaceholder->setEnabled(false);
  m_fileMenu->addSeparator();
  add(m_fileMenu, cmd::kExit);

  QMenu* edit = menuBar()->addMenu(LoadQString(cmd::menu_text::kEdit));
  QMenu* newMenu = edit->addMenu(LoadQString(20165));
  connect(newMenu, &QMenu::aboutToShow, this, [this, newMenu] { FillNewMenu(newMenu); });
  // Filled once now as well as on every opening, so the submenu already holds the template actions
  // before it is first shown.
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
  for (int id : {cmd::kEmbedFile, cmd::kOpenEmbedded, cmd::kExtractFile, cmd::kDeleteEmbedded})
    add(files, id);

  QMenu* view = menuBar()->addMenu(LoadQString(cmd::menu_text::kView));
  for (int id : {cmd::kBack, cmd::kForward}) add(view, id);
  view->addSeparator();
  for (int id : {cmd::kCollapseTree, cmd::kExpandTree}) add(view, id);
  view->addSeparator();
  for (int id : {cmd::kCompactMode, cmd::kAlwaysOnTop, cmd::kTipOfTheDay}) add(view, id);

  m_quickAccessMenu = menuBar()->addMenu(QuickAccessMenuTitle());
  m_quickAccessMenu->addSeparator();
  add(m_quickAccessMenu, cmd::kOrganize);
  connect(m_quickAccessMenu, &QMenu::aboutToShow, this, [this] {
    // Every item but the separator and "&Organize..." is rebuilt.
    const QList<QAction*> items = m_quickAccessMenu->actions();
    // Removes every item except the last two, the separator and "&Organize...".
    for (qsizetype i = 0; i + 2 < items.size(); ++i) {
      m_quickAccessMenu->removeAction(items[i]);
      items[i]->deleteLater();
    }
    // After the removal the first action is the separator, so the new items are placed above it.
    AddQuickAccessItems(m_quickAccessMenu, m_quickAccessMenu->actions().first());
  });

  m_extrasMenu = menuBar()->addMenu(LoadQString(cmd::menu_text::kExtras));
  add(m_extrasMenu, cmd::kLock);
  m_extrasMenu->addSeparator();
  for (int id : {cmd::kPasswordGenerator, cmd::kLearnPasswords}) add(m_extrasMenu, id);
  m_extrasMenu->addSeparator();
  for (int id : {cmd::kEnableAutoFill, cmd::kResetAutoFill, cmd::kEnableAutoNew})
    add(m_extrasMenu, id);
  m_extrasMenu->addSeparator();
  add(m_extrasMenu, cmd::kOptions);

  QMenu* help = menuBar()->addMenu(LoadQString(cmd::menu_text::kHelp));
  for (int id : {cmd::kContents, cmd::kWhatsNew}) add(help, id);
  help->addSeparator();
  for (int id : {cmd::kSupportForum, cmd::kCheckUpdate}) add(help, id);
  help->addSeparator();
  add(help, cmd::kAbout);

  // findChildren also returns nested submenus, so opening any of them refreshes the command
  // states.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
  }
  // "Enable Auto &New" leaves the menu whenever the menu bar is opened.
  connect(m_extrasMenu, &QMenu::aboutToShow, this,
          [this] { m_extrasMenu->removeAction(m_actions.value(cmd::kEnableAutoNew)); });
}

void CMainFrame::AddQuickAccessItems(QMenu* menu, QAction* before) {
  // The menu bar's items come before its "&Organize..."; the tray's submenu
  // has nothing else and numbers its items from 31000.
  const int first = before ? cmd::kQuickAccessFirst : cmd::kTrayQuickAccessFirst;
  // Each item runs its id through OnCommand, so it is subject to the same lock check and handler
  // routing.
  m_view->QuickAccess().FillMenu(menu, before, first, [this](int id) { OnCommand(id); });
}

void CMainFrame::RebuildTemplateCommands() {
  for (QAction* a : m_templateActions) {
    m_toolbar->removeAction(a);
    // The old template ids are removed from the map as well, so UpdateCommandStates no longer
    // touches actions pending deletion.
    m_actions.remove(a->data().toInt());
    a->deleteLater();
  }
  m_templateActions.clear();
  const CTemplateArray& templates = m_app->Templates();
  // Capped to the number of ids between kTemplateFirst and kTemplateLast, so extra templates get
  // no command.
  const size_t count =
      std::min(templates.size(), size_t(cmd::kTemplateLast - cmd::kTemplateFirst) + 1);
  // Mnemonics for the New menu, beside "&Empty entry..." and "&Folder".
  QStringList names;
  for (size_t n = 0; n < count; ++n) names << ToQString(templates[n].GetDisplayName());
  // Letters already taken by the Empty entry and Folder items are excluded, so no template repeats
  // them as a mnemonic.
  QSet<QChar> taken{MnemonicOf(m_actions.value(cmd::kEmptyEntry)->text()),
                    MnemonicOf(m_actions.value(cmd::kFolder)->text())};
  const std::vector<QChar> letters = ChooseMnemonics(names, taken);
  for (size_t n = 0; n < count; ++n) {
    const CTemplate& t = templates[n];
    const std::u16string name = t.GetDisplayName();
    auto* action = new QAction(WithMnemonic(names[static_cast<qsizetype>(n)], letters[n]), this);
    const int id = cmd::kTemplateFirst + static_cast<int>(n);
    action->setData(id);
    QIcon icon;
    // The resource icon is tried only when m_symbol equals 9999 and an icon is named; otherwise,
    // or if it fails to load, the template's built-in list image is used.
    if (t.m_symbol == 9999 && !t.m_icon.empty()) icon = IconFromResource(t.m_icon);
    if (icon.isNull()) icon = BuiltInImage(t.GetListImage());
    action->setIcon(icon);
    action->setToolTip(ToQString(FormPrintf(20197, name)));
    action->setStatusTip(ToQString(FormText(20353, "%s", name)));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.insert(id, action);
    m_templateActions << action;
  }
  // The links of the data view's empty-folder message.
  std::vector<CDataView::TemplateLink> links;
  for (QAction* a : m_templateActions)
    links.push_back({a->icon(), ToQString(templates[links.size()].GetDisplayName())});
  m_view->DataView()->SetTemplates(std::move(links));
  // One toolbar button for each of the first 8 templates, where the
  // placeholders stand.
  for (int n = 0; n < m_templateActions.size() && n < cmd::kTemplateButtons; ++n)
    m_toolbar->insertAction(m_templateButtonsEnd, m_templateActions[n]);
  // The new actions need their enabled state before the user can see them.
  UpdateCommandStates();
}

void CMainFrame::FillNewMenu(QMenu* menu) {
  // The actions belong to the frame, so clearing the menu does not delete them.
  menu->clear();
  for (QAction* a : m_templateActions) menu->addAction(a);
  menu->addAction(m_actions.value(cmd::kEmptyEntry));
  menu->addAction(m_actions.value(cmd::kFolder));
}

void CMainFrame::CreateToolBar() {
  m_toolbar = addToolBar(LoadQString(cmd::menu_text::kToolbar));
  // A fixed object name lets the saved window state find this toolbar again.
  m_toolbar->setObjectName(QStringLiteral("toolbar128"));
  m_toolbar->setIconSize(QSize(16, 16));
  for (int id : {cmd::kNew, cmd::kOpen, cmd::kSave, cmd::kFind, cmd::kBack, cmd::kForward})
    m_toolbar->addAction(m_actions.value(id));
  // The template buttons (9000...) go before this separator, one per
  // template (up to 8).
  m_templateButtonsEnd = m_toolbar->addSeparator();
  for (int id : {cmd::kEmptyEntry, cmd::kFolder}) m_toolbar->addAction(m_actions.value(id));
  m_toolbar->addSeparator();
  m_toolbar->addAction(m_actions.value(cmd::kEditEntry));
  m_toolbar->addSeparator();
  m_toolbar->addAction(m_actions.value(cmd::kCompactMode));
  m_toolbar->addSeparator();
  m_toolbar->addAction(m_actions.value(cmd::kLock));
}

QList<QAction*> CMainFrame::CompactToolbarActions() const {
  // The same QAction objects as the main window, so their enabled and checked states follow
  // UpdateCommandStates.
  return {m_actions.value(cmd::kBack), m_actions.value(cmd::kForward),
          m_actions.value(cmd::kEditEntry), m_actions.value(cmd::kCompactMode),
          m_actions.value(cmd::kLock)};
}

QList<QAction*> CMainFrame::CompactKeyActions() const {
  return {m_actions.value(cmd::kSave), m_actions.value(cmd::kAlwaysOnTop),
          m_actions.value(cmd::kLock), m_actions.value(cmd::kCompactMode),
          m_actions.value(cmd::kBack), m_actions.value(cmd::kForward)};
}

QList<int> CMainFrame::UnavailableCommands() const {
  QList<int> ids;
  for (const cmd::Command& c : cmd::AllCommands()) {
    // Commands that are in the table but claimed by no handler.
    if (IsUnbuilt(c.id)) ids << c.id;
  }
  return ids;
}

std::vector<ICommandHandler*> CMainFrame::CommandHandlers() const {
  // Order matters: HandlerOf and UpdateCommandStates take the first handler that claims an id, so
  // an earlier handler wins. The list is rebuilt on every call.
  std::vector<ICommandHandler*> handlers = {m_interchange, m_app, &m_app->SyncCommands(),
                                            &m_app->Dialogs()};
  for (CViewPart* part : m_view->Parts()) handlers.push_back(part);
  return handlers;
}

ICommandHandler* CMainFrame::HandlerOf(int id) const {
  for (ICommandHandler* handler : CommandHandlers()) {
    if (handler->Handles(id)) return handler;
  }
  return nullptr;
}

bool CMainFrame::IsUnbuilt(int id) const {
  // An id missing from the command table is never counted as unbuilt, even when nothing handles
  // it.
  return cmd::FindCommand(id) && !HandlerOf(id);
}

void CMainFrame::SetDocument(CMainDoc* doc) {
  // The listener is moved from the old document to the new one before the view switches over.
  if (m_doc) m_doc->RemoveListener(this);
  m_doc = doc;
  if (m_doc) m_doc->AddListener(this);
  m_view->SetDocument(doc);
  UpdateTitle();
  UpdateCommandStates();
}

void CMainFrame::OnCommand(int id) {
  // While locked nothing but unlocking and leaving runs.
  if (!m_view->Locker()->Allows(id)) return;
  ICommandHandler* handler = HandlerOf(id);
  if (!handler) {
    // Ids with no table entry and no handler are dropped silently.
    if (const cmd::Command* command = cmd::FindCommand(id))
      ShowUnbuiltCommand(this, cmd::CommandText(*command));
    return;
  }
  // A handler that cannot execute now does nothing, but the state refresh below still runs.
  if (handler->CanExecute(id)) handler->Execute(id);
  // Title, command states and whoever follows the view's state.
  emit m_view->stateChanged();
}

void CMainFrame::UpdateCommandStates() {
  const std::vector<ICommandHandler*> handlers = CommandHandlers();
  for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
    const int id = it.key();
    QAction* action = it.value();
    // The same first-match search as HandlerOf, done once per action against a single handler
    // list.
    const auto handler = std::find_if(handlers.begin(), handlers.end(),
                                      [id](ICommandHandler* h) { return h->Handles(id); });
    // A command not built yet stays enabled and says so when chosen.
    const bool built = handler != handlers.end();
    action->setEnabled(m_view->Locker()->Allows(id) && (!built || (*handler)->CanExecute(id)));
    // Unbuilt checkable commands always show unchecked.
    if (action->isCheckable()) action->setChecked(built && (*handler)->IsChecked(id));
  }
}

QString CMainFrame::DocumentTitle() const {
  if (!m_doc || m_doc->GetPath().empty()) return LoadQStringOr(20452, "Untitled");
  // completeBaseName drops only the last suffix: "a.b.c" gives "a.b".
  return QFileInfo(ToQString(FromFsPath(m_doc->GetPath()))).completeBaseName();
}

void CMainFrame::UpdateTitle() {
  QString title = DocumentTitle();
  // The read-only marker takes priority, so a read-only document never shows the modified "*".
  if (m_doc && m_doc->IsReadOnly())
    title += LoadQString(20216);
  else if (m_doc && m_doc->IsModified())
    title += QLatin1Char('*');
  title += QStringLiteral(" - ") + AppTitle();
  if (m_app->IsPortable()) title += QStringLiteral(" (%1)").arg(LoadQString(20297));  // "Mobile"
  // Setting the title only when it changed avoids needless title updates.
  if (windowTitle() != title) setWindowTitle(title);
  // The right pane is drawn again after every title update.
  m_view->update();
}

void CMainFrame::OnModifiedChanged(bool) {
  UpdateTitle();
}

void CMainFrame::OnDocumentClosed(CMainDoc&) {
  // The document is closing, so the pointer is cleared and no later call reaches it.
  m_doc = nullptr;
}

void CMainFrame::RebuildRecentFilesMenu() {
  for (QAction* a : m_recentActions) {
    m_fileMenu->removeAction(a);
    a->deleteLater();
  }
  m_recentActions.clear();
  const auto& recent = m_app->RecentFiles();
  // The disabled placeholder shows only when the list is empty.
  m_recentPlaceholder->setVisible(recent.Size() == 0);
  QAction* before = m_recentPlaceholder;
  for (int i = 0; i < recent.Size(); ++i) {
    QString name = recent.MenuName(i, QDir::currentPath());
    // Doubles each "&" so file names cannot create mnemonics; the number prefix "&1", "&2", ...
    // provides the mnemonic instead.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), m_fileMenu);
    a->setStatusTip(recent[i]);
    const int id = cmd::kRecentFirst + i;
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // Inserting each item before the placeholder keeps the list in recent order.
    m_fileMenu->insertAction(before, a);
    m_recentActions << a;
  }
}

void CMainFrame::ApplyAlwaysOnTop() {
  const bool onTop = m_app->Options().alwaysOnTop != 0;
  // Returning early when the flag already matches avoids the window hiding and reappearing.
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing a window flag hides the widget, so a visible window is shown again.
  if (visible) show();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // When m_closing is set, the window closes without the minimise option or the exit check.
  if (m_closing) {
    m_view->SavePositions();
    if (m_view->CompactWindow()) m_view->CompactWindow()->CloseWindow();
    event->accept();
    return;
  }
  // With the minimise close option, closing only minimises the window and the app keeps running.
  if (m_app->Options().closeType == CAppOptions::kCloseMinimize) {
    event->ignore();
    showMinimized();
    return;
  }
  // OnAppExit returning false keeps the window open.
  if (!m_app->OnAppExit()) {
    event->ignore();
    return;
  }
  m_view->SavePositions();
  event->accept();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
}

}  // namespace quillock
