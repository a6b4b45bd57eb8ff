/*
 * Implements the Learn Mode dialogs. CLearnModeDlg drives a CLearnSession: it shows the current
 * item's learn title as the question, takes the answer from a protected edit, and switches
 * buttons, picture and text by the session's state. A one-second timer ticks the session and
 * redisplays the item when Tick reports a change, and the main window is hidden while the dialog
 * lives. CLearnStatusDlg lists the session's items with levels drawn by PaintLearnLevel and resets
 * selected or all items to level 1. CLearnTitleDlg and RunLearnTitle edit an object's learn title
 * through CObjectTextDlg.
 */
#include "shell/tools/learn_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "model/data_object.h"
#include "model/main_doc.h"
#include "shell/common/buddy_label.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/tools/secret_text.h"

namespace quillock {

namespace {
constexpr uint32_t kIdTitleDialog = 21130;  // "Learn Mode"
constexpr uint32_t kIdAddCheck = 21131;     // "Add this data object to Learn Mode"
constexpr uint32_t kIdTitleLabel = 21132;   // "Title:"
constexpr uint32_t kIdAskRemove = 21133;    // "Do you want to remove this object from Learn Mode?"
constexpr uint32_t kIdLearnTitle = 21134;   // "Learn Passwords"
constexpr uint32_t kIdTest = 21135;         // "&Test"
constexpr uint32_t kIdTryAgain = 21136;     // "Try &again"
constexpr uint32_t kIdShowMe = 21137;       // "&Show me"
constexpr uint32_t kIdContinue = 21138;     // "&Continue"
constexpr uint32_t kIdStatus = 21139;       // "Status..."
constexpr uint32_t kIdExit = 21140;         // "Exit"
constexpr uint32_t kIdAsking = 21141;       // "Type the answer, then hit 'Test' ..."
constexpr uint32_t kIdCorrect = 21142;      // "Correct"
constexpr uint32_t kIdWrong = 21143;        // "Wrong"
constexpr uint32_t kIdNoItems = 21144;      // "There are not items defined for learn mode. ..."
constexpr uint32_t kIdStatusTitle = 21145;  // "Learn Mode Status"
constexpr uint32_t kIdColumns = 21146;      // "Object\tStatus"
constexpr uint32_t kIdResetAll = 21147;     // "Reset &All"
constexpr uint32_t kIdAskReset = 21148;     // "Do you want to reset the selected items to level 1?"
constexpr uint32_t kIdAskResetAll = 21149;  // "Do you want to reset all items to level 1?"
constexpr uint32_t kIdLevel = 21197;        // "Level %1"
constexpr uint32_t kIdReset = 20742;        // "&Reset"
constexpr uint32_t kIdClose = 20737;        // "&Close"

// Interval in milliseconds of the session timer.
constexpr int kTickMs = 1000;
// Side in pixels of the level mark square; it also sets the question's text margin and the
// delegate's step.
constexpr int kLevelMark = 16;

// Only the style hint is taken from base; its family and size are replaced by Arial at the given
// points.
QFont PointFont(const QFont& base, double points) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(base.styleHint());
  font.setPointSizeF(points);
  return font;
}

// The level mark inside the question field, at its top left.
class CLevelMark : public QWidget {
 public:
  explicit CLevelMark(QWidget* parent) : QWidget(parent) {
    // Fixed square; transparent to the mouse, so clicks reach the question field beneath it.
    setFixedSize(kLevelMark, kLevelMark);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void SetLevel(int level) {
    m_level = level;
    // Stored levels start at 0, so level 0 shows as "1".
    setToolTip(LoadQString(kIdLevel).replace(QStringLiteral("%1"), QString::number(level + 1)));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintLearnLevel(painter, rect(), m_level);
  }

 private:
  int m_level = 0;
};

// The status column: the level mark moved right by level x step.
class CLevelDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Painting with an empty index draws only the background and selection, not the item's text.
    QStyledItemDelegate::paint(painter, option, QModelIndex());
    const int level = index.data(Qt::UserRole).toInt();
    // The step is a quarter of the room left after the mark, clamped to 0 to 8 px; with a 56 px
    // column, (56 - 16) / 4 = 10, clamped to 8, so level 4 sits 32 px right.
    const int step = std::clamp((option.rect.width() - kLevelMark) / 4, 0, 8);
    // The mark is centred vertically in the row.
    const QRect mark(option.rect.left() + level * step,
                     option.rect.top() + (option.rect.height() - kLevelMark) / 2, kLevelMark,
                     kLevelMark);
    // PaintLearnLevel changes the render hint, pen, brush and font, so the painter's state is
    // restored afterwards.
    painter->save();
    PaintLearnLevel(*painter, mark, level);
    painter->restore();
  }
};

}  // namespace

void PaintLearnLevel(QPainter& painter, const QRect& rect, int level) {
  // From red on level 1 to green on level 5, with the level's number.
  static const QColor kColours[5] = {QColor(0xD9, 0x53, 0x4F), QColor(0xE8, 0x8A, 0x2E),
                                     QColor(0xC9, 0xA8, 0x1C), QColor(0x7F, 0xB0, 0x3A),
                                     QColor(0x3C, 0x9A, 0x48)};
  // Out-of-range levels are clamped, so level 7 draws as 5 and the colour index stays within the
  // array.
  level = std::clamp(level, 0, 4);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kColours[level]);
  painter.drawRoundedRect(QRectF(rect), 3, 3);
  QFont font = painter.font();
  font.setBold(true);
  // Text is the rect height less 5 px, at least 8 px; the 16 px mark gets 11 px.
  font.setPixelSize(std::max(8, rect.height() - 5));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(rect, Qt::AlignCenter, QString::number(level + 1));
}

// --- "Learn Mode": the title of one object ----------------------------------------------

namespace {

constexpr CObjectTextDlg::Texts kLearnTitleTexts{kIdTitleDialog, kIdAddCheck, kIdTitleLabel,
                                                 kIdAskRemove, "Dlg278"};

}  // namespace

// Both lambdas capture the object by reference, so it must outlive the dialog.
CLearnTitleDlg::CLearnTitleDlg(CDataObject& object, bool proposed, QWidget* parent)
    : CObjectTextDlg(
          kLearnTitleTexts, [&object] { return object.GetLearnTitle(); },
          [&object](std::u16string_view title) { object.SetLearnTitle(title); }, proposed, parent) {
}

bool RunLearnTitle(QWidget* parent, CDataObject& object, const std::u16string& proposal) {
  // Gives the shared proposal logic the same getter and setter, plus a callback that runs the
  // dialog modally with the proposed flag it receives; the result comes from RunWithProposal.
  return RunWithProposal([&object] { return object.GetLearnTitle(); },
                         [&object](std::u16string_view title) { object.SetLearnTitle(title); },
                         proposal,
                         [&](bool proposed) {
                           CLearnTitleDlg dialog(object, proposed, parent);
                           return dialog.exec() == QDialog::Accepted;
                         });
}

// --- the state picture -------------------------------------------------------------------

CLearnStatePicture::CLearnStatePicture(QWidget* parent) : QWidget(parent) {
  // Fixed 32 × 32 pixels.
  setFixedSize(32, 32);
}

void CLearnStatePicture::SetPicture(int picture) {
  // Must be 0, 1 or 2, because paintEvent indexes three-entry arrays with it; ShowState passes 0
  // while asking, 1 when correct and 2 when wrong.
  m_picture = picture;
  update();
}

void CLearnStatePicture::paintEvent(QPaintEvent*) {
  static const QColor kColours[3] = {QColor(0x33, 0x66, 0xCC), QColor(0x2E, 0x9E, 0x44),
                                     QColor(0xCC, 0x33, 0x33)};
  static const char16_t kSigns[3] = {u'?', u'\u2713', u'\u2717'};
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kColours[m_picture]);
  // The circle is inset 1 px inside the widget.
  painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
  QFont font = this->font();
  font.setBold(true);
  font.setPixelSize(20);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(rect(), Qt::AlignCenter, QString(QChar(kSigns[m_picture])));
}

// --- "Learn Passwords" --------------------------------------------------------------------

CLearnModeDlg::CLearnModeDlg(CMainDoc& doc, std::vector<CDataObject*> items, QWidget* mainWindow,
                             QWidget* parent, LearnRandom random)
    : QDialog(parent),
      m_doc(doc),
      m_session(
          std::move(items), [this] { MarkModified(); }, std::move(random)),
      m_mainWindow(mainWindow),
      m_question(new QLineEdit(this)),
      m_levelMark(new CLevelMark(m_question)),
      m_answer(new CProtectedEdit(this)),
      m_picture(new CLearnStatePicture(this)),
      m_stateText(new QLabel(this)),
      m_test(new QPushButton(LoadQString(kIdTest), this)),
      m_tryAgain(new QPushButton(LoadQString(kIdTryAgain), this)),
      m_showMe(new QPushButton(LoadQString(kIdShowMe), this)),
      m_continue(new QPushButton(LoadQString(kIdContinue), this)),
      m_status(new QPushButton(LoadQString(kIdStatus), this)),
      m_exit(new QPushButton(LoadQString(kIdExit), this)),
      m_enter(new QPushButton(this)) {
  setWindowTitle(LoadQString(kIdLearnTitle));
  setObjectName(QStringLiteral("LearnModeDlg"));
  // One large font is shared by the question, answer and main buttons.
  const QFont large = PointFont(font(), 13.5);
  m_question->setReadOnly(true);
  m_question->setFocusPolicy(Qt::NoFocus);
  // The left margin of 16 + 6 px keeps the text clear of the mark placed at (4, 4).
  m_question->setTextMargins(kLevelMark + 6, 0, 0, 0);
  m_levelMark->move(4, 4);
  for (QWidget* widget : std::initializer_list<QWidget*>{m_question, m_answer->Edit(), m_test,
                                                         m_continue, m_tryAgain, m_showMe}) {
    widget->setFont(large);
  }
  m_stateText->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_question);
  layout->addWidget(m_answer);
  auto* stateRow = new QHBoxLayout;
  stateRow->addWidget(m_picture, 0, Qt::AlignTop);
  stateRow->addWidget(m_stateText, 1);
  layout->addLayout(stateRow);
  // "&Test", "Try &again" and "&Continue" share one place.
  auto* buttons = new QGridLayout;
  buttons->addWidget(m_test, 0, 0);
  buttons->addWidget(m_tryAgain, 0, 0);
  buttons->addWidget(m_continue, 0, 0);
  buttons->addWidget(m_showMe, 0, 1);
  // The stretch in column 2 pushes Status and Exit to the right.
  buttons->setColumnStretch(2, 1);
  buttons->addWidget(m_status, 0, 3);
  buttons->addWidget(m_exit, 0, 4);
  layout->addLayout(buttons);
  // The Enter key acts by the state through a hidden default button.
  m_enter->setDefault(true);
  // Zero size hides the button while it stays the dialog's default.
  m_enter->setFixedSize(0, 0);
  m_enter->setFocusPolicy(Qt::NoFocus);
  // With auto-default off, no focused button takes over Enter; every Enter press reaches m_enter
  // and OnEnter.
  for (QPushButton* button : {m_test, m_tryAgain, m_showMe, m_continue, m_status, m_exit})
    button->setAutoDefault(false);

  connect(m_test, &QPushButton::clicked, this, &CLearnModeDlg::OnTest);
  connect(m_tryAgain, &QPushButton::clicked, this, &CLearnModeDlg::OnTryAgain);
  connect(m_showMe, &QPushButton::clicked, this, &CLearnModeDlg::OnShowMe);
  connect(m_continue, &QPushButton::clicked, this, &CLearnModeDlg::OnContinue);
  connect(m_enter, &QPushButton::clicked, this, &CLearnModeDlg::OnEnter);
  connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_status, &QPushButton::clicked, this, [this] {
    // Runs modally; ShowState afterwards picks up a reset of the current item's level.
    CLearnStatusDlg status(m_session, this);
    status.exec();
    ShowState();
  });

  // Remembers the hiding only if the window was visible, so the destructor shows it again only
  // then.
  if (m_mainWindow && m_mainWindow->isVisible()) {
    m_mainWindowWasVisible = true;
    m_mainWindow->hide();
  }
  resize(520, sizeHint().height());
  m_timer.setInterval(kTickMs);
  connect(&m_timer, &QTimer::timeout, this, &CLearnModeDlg::OnTimer);
  m_timer.start();
  // Next picks the first item, and ShowItem then displays it.
  m_session.Next();
  ShowItem();
}

CLearnModeDlg::~CLearnModeDlg() {
  // The answer is wiped before the dialog goes, and the main window is shown again if it was
  // hidden.
  WipeLineEdit(m_answer->Edit());
  if (m_mainWindow && m_mainWindowWasVisible) m_mainWindow->show();
}

QLineEdit* CLearnModeDlg::AnswerField() const {
  return m_answer->Edit();
}

void CLearnModeDlg::MarkModified() {
  m_doc.SetModifiedFlag();
}

void CLearnModeDlg::ShowItem() {
  CDataObject* item = m_session.Current();
  // Without a current item the question is empty and the level is 0.
  m_question->setText(item ? ToQString(item->GetLearnTitle().view()) : QString());
  static_cast<CLevelMark*>(m_levelMark)->SetLevel(item ? item->GetLearnLevel() : 0);
  // Clears the previous answer and restores password echo, which OnShowMe switches off.
  WipeLineEdit(m_answer->Edit());
  m_answer->Edit()->setEchoMode(QLineEdit::Password);
  ShowState();
  m_answer->Edit()->setFocus();
}

void CLearnModeDlg::ShowState() {
  const CLearnSession::State state = m_session.GetState();
  const bool asking = state == CLearnSession::kAsking;
  // Asking enables the question and answer and shows Test and Show me. Correct shows Continue;
  // Wrong shows Try again and Show me. Answer shown hides the picture, shows Continue and keeps
  // the old state text.
  m_question->setEnabled(asking || state == CLearnSession::kAnswerShown);
  m_picture->setVisible(state != CLearnSession::kAnswerShown);
  m_answer->setEnabled(asking);
  m_test->setVisible(asking);
  m_tryAgain->setVisible(state == CLearnSession::kWrong);
  m_showMe->setVisible(asking || state == CLearnSession::kWrong);
  m_continue->setVisible(state == CLearnSession::kAnswerShown || state == CLearnSession::kCorrect);
  // The level mark is refreshed because Test may have changed the level.
  if (CDataObject* item = m_session.Current())
    static_cast<CLevelMark*>(m_levelMark)->SetLevel(item->GetLearnLevel());
  switch (state) {
    case CLearnSession::kAsking:
      m_picture->SetPicture(0);
      m_stateText->setFont(PointFont(font(), 11.5));
      m_stateText->setText(LoadQString(kIdAsking));
      break;
    case CLearnSession::kCorrect:
      m_picture->SetPicture(1);
      m_stateText->setFont(PointFont(font(), 13.5));
      m_stateText->setText(LoadQString(kIdCorrect));
      break;
    case CLearnSession::kWrong:
      m_picture->SetPicture(2);
      m_stateText->setFont(PointFont(font(), 13.5));
      m_stateText->setText(LoadQString(kIdWrong));
      break;
    case CLearnSession::kAnswerShown:
      break;
  }
}

void CLearnModeDlg::OnTest() {
  // Test only acts while asking, so Enter or a stray click in another state does nothing.
  if (m_session.GetState() != CLearnSession::kAsking) return;
  SecureString answer = TakeLineEditText(m_answer->Edit());
  // When the session's Test returns false, the screen is left unchanged.
  if (!m_session.Test(answer.view(), NowFileTime())) return;
  ShowState();
  if (m_session.GetState() == CLearnSession::kCorrect) {
    m_continue->setFocus();
  } else {
    // The wrong answer is kept so that Try again can put it back for correction.
    m_wrongAnswer = std::move(answer);
    m_tryAgain->setFocus();
  }
}

void CLearnModeDlg::OnTryAgain() {
  m_session.TryAgain();
  // The kept answer returns to the field, and its copy is dropped.
  SetLineEditSecret(m_answer->Edit(), m_wrongAnswer);
  m_wrongAnswer.clear();
  ShowState();
  m_answer->Edit()->setFocus();
}

void CLearnModeDlg::OnShowMe() {
  // The stored value is shown in clear text, and any kept wrong answer is discarded.
  const SecureString value = m_session.ShowMe();
  m_wrongAnswer.clear();
  WipeLineEdit(m_answer->Edit());
  m_answer->Edit()->setEchoMode(QLineEdit::Normal);
  SetLineEditSecret(m_answer->Edit(), value);
  ShowState();
  m_continue->setFocus();
}

void CLearnModeDlg::OnContinue() {
  m_session.Continue();
  m_wrongAnswer.clear();
  // ShowItem shows whatever item the session now holds and wipes the field.
  ShowItem();
}

void CLearnModeDlg::OnEnter() {
  // Enter tests while asking, continues after a correct answer or a shown answer, and retries
  // after a wrong answer.
  switch (m_session.GetState()) {
    case CLearnSession::kAsking:
      OnTest();
      break;
    case CLearnSession::kAnswerShown:
    case CLearnSession::kCorrect:
      OnContinue();
      break;
    case CLearnSession::kWrong:
      OnTryAgain();
      break;
  }
}

void CLearnModeDlg::OnTimer() {
  // A redisplay wipes any half-typed answer.
  if (m_session.Tick(NowFileTime())) ShowItem();
}

void CLearnModeDlg::reject() {
  // The session is told first, the timer stops so no tick follows, and the answer is wiped before
  // the dialog closes.
  m_session.Exit();
  m_timer.stop();
  WipeLineEdit(m_answer->Edit());
  QDialog::reject();
}

void RunLearnMode(CMainDoc& doc, QWidget* mainWindow) {
  std::vector<CDataObject*> items = CollectLearnItems(doc.GetRoot());
  // Without learn items only a message is shown, and no dialog opens.
  if (items.empty()) {
    MessageBox(mainWindow, kIdNoItems);
    return;
  }
  CLearnModeDlg dialog(doc, std::move(items), mainWindow);
  dialog.exec();
}

// --- "Learn Mode Status" ------------------------------------------------------------------

CLearnStatusDlg::CLearnStatusDlg(CLearnSession& session, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_list(new QTreeWidget(this)),
      m_reset(new QPushButton(LoadQString(kIdReset), this)),
      m_resetAll(new QPushButton(LoadQString(kIdResetAll), this)) {
  setWindowTitle(LoadQString(kIdStatusTitle));
  setObjectName(QStringLiteral("Dlg285"));
  m_list->setColumnCount(2);
  // Column titles come from one tab-separated string.
  m_list->setHeaderLabels(LoadQString(kIdColumns).split(QLatin1Char('\t')));
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setItemDelegateForColumn(1, new CLevelDelegate(m_list));
  // One row per item, in the order of session.Items(); OnReset relies on row i matching
  // Items()[i]. The level is stored under UserRole for the delegate.
  for (CDataObject* item : session.Items()) {
    auto* row = new QTreeWidgetItem(m_list);
    row->setText(0, ToQString(item->GetLearnTitle().view()));
    row->setData(1, Qt::UserRole, item->GetLearnLevel());
  }
  m_list->header()->setStretchLastSection(false);
  m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // 16 + 4 × 8 + 8 = 56 px: the mark, four full steps and 8 px more, so a level-5 mark fits.
  m_list->header()->resizeSection(1, 16 + 4 * 8 + 8);
  auto* close = new QPushButton(LoadQString(kIdClose), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_reset);
  buttons->addWidget(m_resetAll);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // Reset stays disabled until rows are selected.
  m_reset->setEnabled(false);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this,
          [this] { m_reset->setEnabled(!m_list->selectedItems().isEmpty()); });
  connect(m_reset, &QPushButton::clicked, this, &CLearnStatusDlg::OnReset);
  connect(m_resetAll, &QPushButton::clicked, this, &CLearnStatusDlg::OnResetAll);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  resize(480, 320);
}

void CLearnStatusDlg::OnReset() {
  if (MessageBox(this, kIdAskReset, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) !=
      QMessageBox::Ok) {
    return;
  }
  std::vector<CDataObject*> chosen;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = m_list->topLevelItem(i);
    // Only the row's shown level is set to 0 here; ResetLevels then changes the session's items.
    if (!row->isSelected()) continue;
    chosen.push_back(m_session.Items()[static_cast<size_t>(i)]);
    row->setData(1, Qt::UserRole, 0);
  }
  m_session.ResetLevels(chosen);
}

void CLearnStatusDlg::OnResetAll() {
  if (MessageBox(this, kIdAskResetAll, QMessageBox::Ok | QMessageBox::Cancel,
                 QMessageBox::Question) != QMessageBox::Ok) {
    return;
  }
  // Every row shows level 1, and then every item of the session is reset.
  for (int i = 0; i < m_list->topLevelItemCount(); ++i)
    m_list->topLevelItem(i)->setData(1, Qt::UserRole, 0);
  m_session.ResetLevels(m_session.Items());
}

}  // namespace quillock
