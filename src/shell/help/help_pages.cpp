#include "shell/help/help_pages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <cstdint>

#include "framework/format.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/help/browser_check.h"

namespace quillock {
namespace {

constexpr uint32_t kIdNoBrowser = 22001;    // "No web browser could be started ... %1"
constexpr uint32_t kIdHelpMissing = 22002;  // "The help pages are not installed ... %1"

QString& Index() {
  static QString index;
  return index;
}

UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

struct TopicPage {
  int topic;
  const char* page;
  const char* section = nullptr;  // the id of a part of the page
};

// Context numbers of the Help menu, the dialogs and the tips (dialog topics
// are 0x20000 plus the dialog's number), and their pages.
constexpr TopicPage kTopicPages[] = {
    {help::kWhatsNew, "whats-new.html"},
    {100, "autofill.html"},              // AutoFill and its wizard
    {104, "entries.html"},               // templates
    {105, "autofill.html", "security"},  // AutoFill security notes
    {110, "getting-started.html"},       // encryption and "no password"
    {111, "password-tools.html"},        // virtual keyboard
    {163, "entries.html"},               // the entry editor's data page
    {184, "autofill.html"},              // the entry editor's AutoFill page
    {191, "entries.html"},               // expiry
    {131200, "getting-started.html"},    // welcome
    {131202, "entries.html"},            // creating and editing entries
    {131218, "main-window.html"},        // find, stored searches
    {131223, "password-tools.html"},     // password generator
    {131227, "import-export.html"},      // export
    {131229, "main-window.html"},        // compact mode
    {131247, "main-window.html"},        // quick access
    {131250, "locking.html"},            // closing and minimising the main window
    {131253, "getting-started.html"},    // storing the data
    {131273, "entries.html"},            // icons of entries
    {131303, "import-export.html"},      // mobile copies
    {131331, "import-export.html"},      // synchronisation
    {131351, "password-tools.html"},     // learn mode
};

// Pages named by path (tips): the guide's page for words in the path.
struct WordPage {
  const char* word;
  const char* page;
};
constexpr WordPage kWordPages[] = {
    {"autofill", "autofill.html"},    {"expimp", "import-export.html"},
    {"import", "import-export.html"}, {"export", "import-export.html"},
    {"lock", "locking.html"},         {"security", "locking.html"},
    {"embedded", "entries.html"},     {"rearranging", "main-window.html"},
    {"option", "options.html"},       {"command", "command-line.html"},
};

}  // namespace

void SetHelpIndex(const QString& indexFile) {
  Index() = indexFile;
}

const QString& HelpIndex() {
  return Index();
}

QString HelpPageFile(int topic) {
  const QString folder = QFileInfo(Index()).absolutePath();
  for (const TopicPage& entry : kTopicPages) {
    if (entry.topic == topic) return QDir(folder).filePath(QString::fromLatin1(entry.page));
  }
  return Index();
}

QString HelpSection(int topic) {
  for (const TopicPage& entry : kTopicPages) {
    if (entry.topic == topic && entry.section != nullptr) return QString::fromLatin1(entry.section);
  }
  return {};
}

QString HelpPageFile(const QString& path) {
  const QString folder = QFileInfo(Index()).absolutePath();
  const QString lower = path.toLower();
  for (const WordPage& entry : kWordPages) {
    if (lower.contains(QLatin1String(entry.word)))
      return QDir(folder).filePath(QString::fromLatin1(entry.page));
  }
  return Index();
}

void SetUrlOpener(UrlOpener opener) {
  Opener() = std::move(opener);
}

bool OpenInBrowser(QWidget* parent, const QUrl& url) {
  const bool opened =
      Opener() ? Opener()(url) : WebBrowserKnown() && QDesktopServices::openUrl(url);
  if (!opened) {
    const QString where =
        url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    MessageBox(parent, ToQString(FormText(kIdNoBrowser, "%s", FromQString(where))), QMessageBox::Ok,
               QMessageBox::Warning);
  }
  return opened;
}

bool OpenHelpTopic(QWidget* parent, int topic) {
  return OpenHelpFile(parent, HelpPageFile(topic), HelpSection(topic));
}

bool OpenHelpPage(QWidget* parent, const QString& path) {
  return OpenHelpFile(parent, HelpPageFile(path));
}

bool OpenHelpFile(QWidget* parent, QString page, const QString& section) {
  QUrl url;
  if (QFileInfo::exists(page)) {
    url = QUrl::fromLocalFile(page);
    if (!section.isEmpty()) url.setFragment(section);
  } else {
    page = Index();
    url = QUrl::fromLocalFile(page);
  }
  if (page.isEmpty() || !QFileInfo::exists(page)) {
    const QString missing =
        QDir::toNativeSeparators(page.isEmpty() ? QStringLiteral("help") : page);
    MessageBox(parent, ToQString(FormText(kIdHelpMissing, "%s", FromQString(missing))),
               QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  return OpenInBrowser(parent, url);
}

}  // namespace quillock
