/*
 * Builds and runs the entry editor dialog, which edits a private copy of an entry and writes it
 * back only on OK or Save. The constructor copies the entry, loads name, symbol, expiry and
 * hide-main values into bound members, builds the header fields and the Data, AutoFill and
 * Expiration tabs, and registers the bindings with m_set. Controls report edits through
 * MarkChanged, and reject uses that flag to decide whether to ask about saving. OK and Save both
 * end in AfterStore and StoreEntry, which hand the copy to the document or straight to the entry.
 * Display mode never stores. File-level hooks supply the AutoFill page, the wizard and the save
 * question.
 */
#include "shell/dialogs/entry_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/format.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/expiry.h"
#include "model/main_doc.h"
#include "model/records/autofill_data.h"
#include "shell/app/settings.h"
#include "shell/common/auto_lock_event.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"
#include "shell/common/symbols.h"
#include "shell/common/theme_icons.h"
#include "shell/dialogs/data_page.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/folder_chooser.h"
#include "shell/dialogs/load_icon_dlg.h"
#include "shell/entryview/data_view_title.h"
#include "shell/help/help_link.h"

namespace quillock {

namespace {

// String table ids passed to LoadQString/LoadString for tab titles, captions and buttons; the text
// behind each is whatever the table holds.
constexpr uint32_t kIdDataTab = 20076;
constexpr uint32_t kIdAutoFillTab = 20077;
constexpr uint32_t kIdExpirationTab = 20106;
constexpr uint32_t kIdFirstSettingsName = 20124;  // "Settings"
constexpr uint32_t kIdOkButton = 20060;
constexpr uint32_t kIdCancelButton = 20061;
// "Quillock - [Edit Entry|Display Entry|Edit Template]", chosen by the mode.
constexpr uint32_t kIdTitle = 20730;
constexpr uint32_t kIdNameLabel = 20731;
constexpr uint32_t kIdSymbolLabel = 20732;
constexpr uint32_t kIdSelectSymbolButton = 20733;  // "Select..."
constexpr uint32_t kIdFolderLabel = 20734;
constexpr uint32_t kIdHideMainCheck = 20735;
constexpr uint32_t kIdHelpButton = 20736;
constexpr uint32_t kIdCloseButton = 20737;
constexpr uint32_t kIdSaveButton = 20738;
constexpr uint32_t kIdWizardButton = 20739;
constexpr uint32_t kIdAddEmptyButton = 20740;
constexpr uint32_t kIdExpiresCheck = 20741;  // "The passwords in this entry e&xpire after"
constexpr uint32_t kIdResetButton = 20742;
constexpr uint32_t kIdDaysLabel = 20743;
constexpr uint32_t kIdCreatedLabel = 20744;
constexpr uint32_t kIdModifiedLabel = 20745;
constexpr uint32_t kIdExpiresLabel = 20746;
constexpr uint32_t kIdSaveQuestionTitle = 20748;  // "Edit Entry"
constexpr uint32_t kIdSaveQuestion = 20749;       // "You have changed data in this dialog. ..."
constexpr uint32_t kIdYesButton = 20750;
constexpr uint32_t kIdNoButton = 20751;
constexpr uint32_t kIdBackButton = 20752;
constexpr uint32_t kIdChooseFolderTip = 22043;  // "Choose the folder of the entry"
constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kHideWndOnEdit[] = u"HideWndOnEdit";
// Help topics of the pages (the dialogs they come from).
constexpr int kHelpData = 163;
constexpr int kHelpAutoFill = 184;
constexpr int kHelpExpiration = 191;

// Installed through SetSaveQuestionHook; while set, AskSaveChanges returns its answer instead of
// showing the message box.
CEditFrame::SaveQuestionHook g_saveQuestionHook = nullptr;

// Function-local static, so the factory exists on first use no matter when SetAutoFillPageFactory
// is called; an empty function means no page is installed.
AutoFillPageFactory& PageFactory() {
  static AutoFillPageFactory factory;
  return factory;
}

// Same pattern as PageFactory: an empty handler leaves the wizard button disabled and makes its
// click do nothing.
AutoFillWizardHandler& Wizard() {
  static AutoFillWizardHandler handler;
  return handler;
}

// Zero means the time is unset and shows as "-". Otherwise the time is converted to Unix seconds,
// multiplied by 1000 for milliseconds (1,000,000 s becomes 1,000,000,000 ms) and formatted as a
// short local date and time.
QString DateText(FileTime time) {
  if (time == 0) return QStringLiteral("-");
  const qint64 ms = static_cast<qint64>(FileTimeToUnixSeconds(time)) * 1000;
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), QLocale::ShortFormat);
}

}  // namespace

void SetAutoFillPageFactory(AutoFillPageFactory factory) {
  PageFactory() = std::move(factory);
}

void SetAutoFillWizardHandler(AutoFillWizardHandler handler) {
  Wizard() = std::move(handler);
}

void CEditFrame::SetSaveQuestionHook(SaveQuestionHook hook) {
  g_saveQuestionHook = hook;
}

// Display mode always forces read-only, and a null folder falls back to the entry's own parent.
// The copy is built with the document's rows, or with null when there is no document, as for
// templates.
CEditFrame::CEditFrame(CMainDoc* doc, CEntry& entry, int mode, CEntry* folder, bool readOnly,
                       QWidget* parent)
    : PDX2Dialog(parent),
      m_doc(doc),
      m_entry(entry),
      m_copy(std::make_unique<CEntry>(doc ? doc->GetRows() : nullptr)),
      m_mode(mode),
      m_readOnly(readOnly || mode == kEditorDisplayEntry),
      m_folder(folder ? folder : entry.GetParent()) {
  // CopyContents does not carry the id, so it is set separately and the copy refers to the same
  // entry when it is stored.
  m_copy->CopyContents(entry);
  m_copy->SetId(entry.GetId());
  {
    // The block ends the SecureString's lifetime right after its text is copied into the bound
    // name.
    const SecureString name = entry.GetName();
    m_name.assign(name.view());
  }
  m_symbol = entry.GetSymbol();
  // The expiry check starts on when the entry has a non-zero expiry period. The days value is a
  // proposal even when expiry is off.
  m_expires = entry.GetExpiryPeriod() != 0 ? 1 : 0;
  m_expiryDays = ProposedExpiryDays(entry);
  // The remembered hide-main choice is read as a number and reduced to 0 or 1 for the bound int.
  m_hideMain = settings::Store().GetInt(kSettings, kHideWndOnEdit, 0) != 0 ? 1 : 0;

  setWindowFlag(Qt::Window, true);
  setWindowTitle(ToQString(FormCount(kIdTitle, mode)));
  if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());

  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  auto* nameLabel = new QLabel(LoadQString(kIdNameLabel), this);
  m_nameField = new QLineEdit(this);
  nameLabel->setBuddy(m_nameField);
  SetControlId(m_nameField, kIdName);
  connect(m_nameField, &QLineEdit::textEdited, this, &CEditFrame::MarkChanged);
  top->addWidget(nameLabel, 0, 0);
  top->addWidget(m_nameField, 0, 1, 1, 2);

  auto* symbolLabel = new QLabel(LoadQString(kIdSymbolLabel), this);
  m_symbolImage = new QLabel(this);
  SetControlId(m_symbolImage, kIdSymbol);
  m_selectSymbol = new QToolButton(this);
  m_selectSymbol->setText(LoadQString(kIdSelectSymbolButton));
  symbolLabel->setBuddy(m_selectSymbol);
  SetControlId(m_selectSymbol, kIdSelectSymbol);
  connect(m_selectSymbol, &QToolButton::clicked, this, &CEditFrame::ChooseSymbol);
  auto* symbolRow = new QHBoxLayout;
  symbolRow->addWidget(m_symbolImage);
  symbolRow->addWidget(m_selectSymbol);
  symbolRow->addStretch(1);
  top->addWidget(symbolLabel, 1, 0);
  top->addLayout(symbolRow, 1, 1, 1, 2);

  auto* folderLabel = new QLabel(LoadQString(kIdFolderLabel), this);
  m_folderLine = new CDataViewTitle(this, true);
  SetControlId(m_folderLine, kIdFolder);
  m_folderLine->SetPath(m_folder);
  m_folderButton = new QToolButton(this);
  m_folderButton->setIcon(ThemeIcon("folder-open"));
  m_folderButton->setToolTip(LoadQString(kIdChooseFolderTip));
  folderLabel->setBuddy(m_folderButton);
  SetControlId(m_folderButton, kIdFolderButton);
  connect(m_folderButton, &QToolButton::clicked, this, &CEditFrame::ChooseFolder);
  top->addWidget(folderLabel, 2, 0);
  top->addWidget(m_folderLine, 2, 1);
  top->addWidget(m_folderButton, 2, 2);
  top->setColumnStretch(1, 1);
  layout->addLayout(top);

  m_tabs = new QTabWidget(this);
  SetControlId(m_tabs, kIdTabs);
  m_dataPage = new CDataPage(doc, *m_copy, m_readOnly, m_tabs);
  m_dataPage->SetFolder(m_folder);
  // The data page reads the name from the live field, so it sees unsaved typing rather than
  // m_name.
  m_dataPage->SetNameProvider([this] { return FromQString(m_nameField->text()); });
  connect(m_dataPage, &CDataPage::changed, this, &CEditFrame::MarkChanged);
  m_tabs->addTab(m_dataPage, LoadQString(kIdDataTab));
  // Templates get no AutoFill tab, so their tab indexes run Data=0, Expiration=1.
  if (mode != kEditorEditTemplate) m_tabs->addTab(MakeAutoFillPage(), LoadQString(kIdAutoFillTab));
  m_tabs->addTab(MakeExpiryPage(), LoadQString(kIdExpirationTab));
  layout->addWidget(m_tabs, 1);

  auto* bottom = new QHBoxLayout;
  auto* hideMain = new QCheckBox(LoadQString(kIdHideMainCheck), this);
  SetControlId(hideMain, kIdHideMain);
  connect(hideMain, &QCheckBox::toggled, this, [this](bool on) { SetMainWindowHidden(on); });
  bottom->addWidget(hideMain);
  bottom->addStretch(1);
  auto* help = new QPushButton(LoadQString(kIdHelpButton), this);
  SetControlId(help, kIdHelp);
  connect(help, &QPushButton::clicked, this, [this] {
    // Tab index picks the topic. Templates always get the template topic. Otherwise 0 is Data, 1
    // is AutoFill and 2 is Expiration; for example, an entry on tab 2 gets kHelpExpiration.
    const int page = m_tabs->currentIndex();
    const bool autoFill = m_mode != kEditorEditTemplate && page == 1;
    const int topic = m_mode == kEditorEditTemplate ? kHelpTopicTemplate
                      : page == 0                   ? kHelpData
                      : autoFill                    ? kHelpAutoFill
                                                    : kHelpExpiration;
    ShowHelpTopic(this, topic);
  });
  m_okButton = new QPushButton(LoadQString(kIdOkButton), this);
  m_okButton->setDefault(true);
  SetControlId(m_okButton, kIdOk);
  connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
  m_cancelButton = new QPushButton(
      LoadQString(m_mode == kEditorDisplayEntry ? kIdCloseButton : kIdCancelButton), this);
  SetControlId(m_cancelButton, kIdCancel);
  connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  m_saveButton = new QPushButton(LoadQString(kIdSaveButton), this);
  SetControlId(m_saveButton, kIdSave);
  connect(m_saveButton, &QPushButton::clicked, this, [this] { Save(); });
  // Auto-default is turned off for every button so that pressing Enter goes to the default button
  // rather than the one with focus.
  for (QPushButton* button : {help, m_okButton, m_cancelButton, m_saveButton}) {
    button->setAutoDefault(false);
    bottom->addWidget(button);
  }
  // Set again after the loop so that OK is the default button once all four are in place.
  m_okButton->setDefault(true);
  layout->addLayout(bottom);

  // The bindings tie control ids to the members above; the binding set moves values between them
  // on init and on store.
  m_set.Bind(DXCode(kDXString, kDXCtlEdit), kIdName, &m_name);
  // The binding set checks the name against the range 1 to 80 when it validates.
  m_set.SetRange(kIdName, int64_t{1}, int64_t{80});
  m_set.Bind(DXCode(kDXInt, kDXCtlCheckBox), kIdHideMain, &m_hideMain);
  m_set.Bind(DXCode(kDXBool, kDXCtlCheckBox), kIdExpires, &m_expires);
  m_set.Bind(DXCode(kDXInt, kDXCtlComboText), kIdExpiryDays, &m_expiryDays);

  // "&Hide main window" only while editing an entry.
  if (mode != kEditorEditEntry) m_set.ShowControl(kIdHideMain, false);
  // A template's name is fixed and it has no folder to move to.
  if (mode == kEditorEditTemplate) {
    m_set.DisableControl(kIdName, true);
    m_set.ShowControl(kIdFolderButton, false);
  }
  if (m_readOnly) {
    m_set.DisableControl(kIdName, true);
    m_set.DisableControl(kIdSelectSymbol, true);
    m_set.ShowControl(kIdFolderButton, false);
    m_set.DisableControl(kIdSave, true);
    m_set.DisableControl(kIdExpires, true);
    m_set.DisableControl(kIdExpiryDays, true);
    m_set.DisableControl(kIdReset, true);
  }
  // In display mode OK is disabled. done() also turns any accept into a reject.
  if (mode == kEditorDisplayEntry) m_set.DisableControl(kIdOk, true);
  SetFirstFocus(kIdName);
  // Shows the starting symbol, since ChooseSymbol is the only other caller.
  UpdateSymbol();
  resize(620, 480);
}

CEditFrame::~CEditFrame() {
  // Brings the main window back if the editor is destroyed without passing through done().
  SetMainWindowHidden(false);
}

QWidget* CEditFrame::MakeAutoFillPage() {
  // Stack page 0 is the start page. ShowAutoFillSettingsPage adds the settings page on top and
  // switches to it.
  m_autoFillStack = new QStackedWidget(m_tabs);
  // The start page: offered while the entry has no AutoFill settings.
  auto* start = new QWidget(m_autoFillStack);
  auto* layout = new QVBoxLayout(start);
  auto* wizard = new QPushButton(LoadQString(kIdWizardButton), start);
  SetControlId(wizard, kIdWizard);
  // The wizard needs an installed handler and a writable entry.
  wizard->setEnabled(!m_readOnly && static_cast<bool>(Wizard()));
  connect(wizard, &QPushButton::clicked, this, [this] {
    // A run counts only if the wizard reports success and actually left settings in the copy;
    // otherwise the start page stays.
    if (Wizard() && Wizard()(*m_copy, this) && !m_copy->GetAutoFill().empty()) {
      MarkChanged();
      ShowAutoFillSettingsPage();
    }
  });
  auto* empty = new QPushButton(LoadQString(kIdAddEmptyButton), start);
  SetControlId(empty, kIdAddEmptySettings);
  empty->setEnabled(!m_readOnly);
  connect(empty, &QPushButton::clicked, this, [this] {
    // New settings use the document's key object, or the copy's own when there is no document.
    CCryptObject* key = m_doc ? &m_doc->GetKeyObject() : m_copy->GetKeyObject();
    auto settings = std::make_unique<CAutoFillData>(key);
    settings->SetName(LoadString(kIdFirstSettingsName));
    m_copy->GetAutoFill().push_back(std::move(settings));
    MarkChanged();
    ShowAutoFillSettingsPage();
  });
  layout->addStretch(1);
  layout->addWidget(wizard, 0, Qt::AlignHCenter);
  layout->addWidget(empty, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  QLabel* notes = MakeAutoFillSecurityNotesLink(start);
  SetControlId(notes, kIdSecurityNotes);
  layout->addWidget(notes, 0, Qt::AlignRight);
  m_autoFillStack->addWidget(start);
  // An entry that already has settings opens directly on the settings page.
  if (!m_copy->GetAutoFill().empty()) ShowAutoFillSettingsPage();
  return m_autoFillStack;
}

void CEditFrame::ShowAutoFillSettingsPage() {
  QWidget* page = nullptr;
  // The factory may be absent or return null. Either case falls back to a plain list of settings
  // names, which offers no editing.
  if (PageFactory())
    page = PageFactory()(
        m_doc, *m_copy, m_readOnly, [this] { MarkChanged(); }, m_autoFillStack);
  if (!page) {
    // Until the AutoFill page is installed: the names of the settings.
    auto* list = new QListWidget(m_autoFillStack);
    for (const auto& settings : m_copy->GetAutoFill()) {
      const SecureString name = settings->GetName();
      list->addItem(ToQString(name.view()));
    }
    page = list;
  }
  // Each call adds another page to the stack and makes it current.
  m_autoFillStack->addWidget(page);
  m_autoFillStack->setCurrentWidget(page);
}

QWidget* CEditFrame::MakeExpiryPage() {
  auto* page = new QWidget(m_tabs);
  auto* grid = new QGridLayout(page);
  auto* expires = new QCheckBox(LoadQString(kIdExpiresCheck), page);
  SetControlId(expires, kIdExpires);
  auto* days = new QComboBox(page);
  SetControlId(days, kIdExpiryDays);
  // Combo items are the allowed day counts as text; the binding reads the chosen text back as an
  // int.
  for (int32_t choice : kExpiryChoices) days->addItem(QString::number(choice));
  auto* reset = new QPushButton(LoadQString(kIdResetButton), page);
  SetControlId(reset, kIdReset);
  connect(expires, &QCheckBox::clicked, this, &CEditFrame::MarkChanged);
  connect(days, &QComboBox::activated, this, &CEditFrame::MarkChanged);
  // Reset only sets a flag and previews today's date. The entry's expiry is changed when
  // StoreEntry passes the flag to ApplyExpirySetting.
  connect(reset, &QPushButton::clicked, this, [this] {
    m_resetExpiry = true;
    MarkChanged();
    m_expiryDate->setText(DateText(NowFileTime()));
  });
  grid->addWidget(expires, 0, 0);
  grid->addWidget(days, 0, 1);
  grid->addWidget(new QLabel(LoadQString(kIdDaysLabel), page), 0, 2);
  grid->addWidget(reset, 0, 3);
  grid->addWidget(new QLabel(LoadQString(kIdCreatedLabel), page), 1, 0);
  grid->addWidget(new QLabel(DateText(m_copy->GetCreated()), page), 1, 1, 1, 3);
  grid->addWidget(new QLabel(LoadQString(kIdModifiedLabel), page), 2, 0);
  grid->addWidget(new QLabel(DateText(m_copy->GetModified()), page), 2, 1, 1, 3);
  grid->addWidget(new QLabel(LoadQString(kIdExpiresLabel), page), 3, 0);
  // Kept as a member so that Reset and StoreEntry can update the shown expiry date.
  m_expiryDate = new QLabel(DateText(m_copy->GetExpiryDate()), page);
  grid->addWidget(m_expiryDate, 3, 1, 1, 3);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(4, 1);
  return page;
}

void CEditFrame::OnInitDialog() {
  // Hiding happens here rather than in the constructor, and only in edit mode, which is the only
  // mode that shows the checkbox.
  if (m_hideMain && m_mode == kEditorEditEntry) SetMainWindowHidden(true);
  // The dialog starts out unchanged, whatever happened while it was being set up.
  m_changed = false;
}

void CEditFrame::MarkChanged() {
  m_changed = true;
}

void CEditFrame::UpdateSymbol() {
  // Custom symbols draw the icon stored in the copy; all other symbols use the built-in symbol
  // icon, shown at 16x16.
  const QIcon icon =
      m_symbol == kSymbolCustom ? IconFromResource(m_copy->GetCustomIcon()) : SymbolIcon(m_symbol);
  m_symbolImage->setPixmap(icon.pixmap(16, 16));
}

void CEditFrame::ChooseSymbol() {
  // Without a document the icon dialog gets no root entry.
  CLoadIconDlg dialog(m_doc ? m_doc->GetRoot() : nullptr, m_symbol, this);
  if (dialog.exec() != QDialog::Accepted) return;
  m_symbol = dialog.Symbol();
  // Custom icon data is copied into the copy only when the custom symbol is chosen; choosing a
  // built-in symbol leaves any earlier custom icon data in the copy.
  if (m_symbol == kSymbolCustom) {
    m_copy->SetCustomIcon(dialog.CustomIcon());
    m_copy->SetCustomIconSource(dialog.CustomIconSource().toStdU16String());
  }
  UpdateSymbol();
  MarkChanged();
}

void CEditFrame::ChooseFolder() {
  // With no document there is no tree to choose from, so the button does nothing.
  if (!m_doc) return;
  // A null result means the chooser was cancelled. Picking the current folder again marks nothing
  // as changed.
  if (CEntry* folder = RunFolderChooser(*m_doc, m_folder, m_folderLine, m_folderButton, this)) {
    if (folder != m_folder) {
      m_folder = folder;
      m_folderLine->SetPath(folder);
      // The data page is told of the new folder too, so it works against the folder that will be
      // stored.
      m_dataPage->SetFolder(folder);
      MarkChanged();
    }
  }
}

void CEditFrame::SetMainWindowHidden(bool hidden) {
  if (hidden) {
    // The main window is the top-level window of the parent. It is skipped when already hidden or
    // when it is this dialog's own window.
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (main && main->isVisible() && main != window()) {
      // QPointer clears itself if that window is destroyed, so restoring never touches a deleted
      // widget. Clearing after show makes repeated calls from done() and the destructor harmless.
      m_hiddenMainWindow = main;
      main->hide();
    }
  } else if (m_hiddenMainWindow) {
    m_hiddenMainWindow->show();
    m_hiddenMainWindow.clear();
  }
}

bool CEditFrame::ValidateMore(int) {
  // The bindings are checked first; on a failed data page check the editor switches to the Data
  // tab so that the problem is visible.
  if (!m_dataPage->Validate()) {
    m_tabs->setCurrentWidget(m_dataPage);
    return false;
  }
  return true;
}

void CEditFrame::StoreEntry() {
  // A paragraph mark cannot be part of a name.
  std::u16string name = m_name;
  // Replaces every ¶ with _. For example, "A¶B" becomes "A_B", and the field is updated so that it
  // shows what is stored.
  std::replace(name.begin(), name.end(), u'\u00B6', u'_');
  m_name = name;
  m_nameField->setText(ToQString(name));
  m_copy->SetName(name);
  m_copy->SetSymbol(m_symbol);
  m_dataPage->Store();
  // Expiry settings are applied to the copy before it is handed on, so they are stored with it.
  // The reset flag is cleared only after this.
  ApplyExpirySetting(*m_copy, m_expires != 0, m_expiryDays, m_resetExpiry);
  // The document tells whoever shows the entry; a template is no entry of it.
  if (m_doc && m_mode != kEditorEditTemplate)
    m_doc->StoreEditedEntry(m_entry, *m_copy);
  else
    m_entry.TakeEditedContents(*m_copy);
  // Reset after storing: later edits count as new changes, and a second Save does not reset the
  // expiry again.
  m_stored = true;
  m_changed = false;
  m_resetExpiry = false;
  // Shows the expiry date the copy now has, replacing any reset preview.
  m_expiryDate->setText(DateText(m_copy->GetExpiryDate()));
  emit stored();
}

void CEditFrame::AfterStore(int id) {
  // OK in display mode must not store. Save returns earlier for that mode.
  if (id == kIdOk && m_mode == kEditorDisplayEntry) return;
  StoreEntry();
  // The hide-main choice is remembered only when it could be seen, that is, in edit mode.
  if (m_mode == kEditorEditEntry) settings::Store().WriteInt(kSettings, kHideWndOnEdit, m_hideMain);
}

bool CEditFrame::Save() {
  if (m_mode == kEditorDisplayEntry) return false;
  // Runs the binding set's steps in order: check the bindings, then ValidateMore, then copy
  // control values into the members, then AfterStore. It stops on the first failed check, and the
  // dialog stays open either way.
  InitDialog();
  if (!ValidateBindings() || !ValidateMore(kIdSave)) return false;
  StoreBindings();
  AfterStore(kIdSave);
  return true;
}

bool CEditFrame::CloseForAutoLock() {
  // m_closing makes a later reject skip the save question; QDialog::reject is called directly for
  // the same reason.
  m_closing = true;
  QDialog::reject();
  return true;
}

bool CEditFrame::event(QEvent* event) {
  // The lock's custom event type is handled here. Other events go to the base class.
  if (event->type() == CloseForAutoLockEventType()) {
    event->setAccepted(CloseForAutoLock());
    return true;
  }
  return PDX2Dialog::event(event);
}

CEditFrame::SaveAnswer CEditFrame::AskSaveChanges() {
  // With a hook installed the question is never shown.
  if (g_saveQuestionHook) return g_saveQuestionHook();
  QMessageBox box(QMessageBox::Question, LoadQString(kIdSaveQuestionTitle),
                  LoadQString(kIdSaveQuestion), QMessageBox::NoButton, this);
  QPushButton* yes = box.addButton(LoadQString(kIdYesButton), QMessageBox::YesRole);
  QPushButton* no = box.addButton(LoadQString(kIdNoButton), QMessageBox::NoRole);
  // Back is the escape button, and any other way of closing the box also counts as Back, because
  // only Yes and No are matched.
  QPushButton* back = box.addButton(LoadQString(kIdBackButton), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(back);
  box.exec();
  if (box.clickedButton() == yes) return SaveAnswer::Yes;
  if (box.clickedButton() == no) return SaveAnswer::No;
  return SaveAnswer::Back;
}

void CEditFrame::reject() {
  // No question when closing for the lock, when nothing could be edited, or when nothing changed;
  // the dialog just closes.
  if (m_closing || m_readOnly || !m_changed) {
    QDialog::reject();
    return;
  }
  switch (AskSaveChanges()) {
    case SaveAnswer::Yes:
      accept();
      break;  // stays open when a check fails
    case SaveAnswer::No:
      // No drops the edits, but anything already stored by Save stays stored.
      QDialog::reject();
      break;
    case SaveAnswer::Back:
      break;
  }
}

void CEditFrame::done(int result) {
  // In display mode the editor never reports Accepted, so callers treat it as a cancel.
  if (m_mode == kEditorDisplayEntry && result == QDialog::Accepted) result = QDialog::Rejected;
  SetMainWindowHidden(false);
  PDX2Dialog::done(result);
}

bool EditEntry(CMainDoc* doc, CEntry& entry, int mode, CEntry** folderInOut, bool readOnly,
               QWidget* parent) {
  // The folder pointer seeds the editor's folder; a null pointer or null value falls back to the
  // entry's parent.
  CEditFrame editor(doc, entry, mode, folderInOut ? *folderInOut : nullptr, readOnly, parent);
  editor.exec();
  // The folder is written back only when something was stored. A Save followed by Cancel still
  // counts, because WasStored stays true.
  if (editor.WasStored() && folderInOut) *folderInOut = editor.Folder();
  return editor.WasStored();
}

}  // namespace quillock
