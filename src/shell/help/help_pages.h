#pragma once
// The user guide: HTML pages installed beside the program (folder "help"),
// opened in the user's web browser. Help topics (the context numbers the
// dialogs and the Help menu use) map onto pages; an unknown topic opens the
// contents. When no browser can be started the user is told so, with the
// page's path, instead of nothing happening.
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace quillock {

namespace help {
constexpr int kContents = 0;
constexpr int kWhatsNew = 10;
}  // namespace help

// The contents page (".../help/index.html"); the other pages lie beside it.
void SetHelpIndex(const QString& indexFile);
const QString& HelpIndex();

// The page file of a topic, in the folder of the contents page; of a help
// page path as the tips give it ("/Reference/AutoFill/script.htm").
QString HelpPageFile(int topic);
QString HelpPageFile(const QString& path);
// The part of its page a topic begins at (an element id); empty for the top.
QString HelpSection(int topic);

// Opens the page of `topic`; false (after a message) when the pages are
// missing or no browser could be started.
bool OpenHelpTopic(QWidget* parent, int topic);
bool OpenHelpPage(QWidget* parent, const QString& path);
// Opens one page file (the contents when it is missing), at the part with
// the id section when one is given.
bool OpenHelpFile(QWidget* parent, QString page, const QString& section = {});

// Opens a web address or a file in the user's browser; false after a message
// naming the address when none could be started.
bool OpenInBrowser(QWidget* parent, const QUrl& url);

// Tests replace the desktop's opener (QDesktopServices::openUrl); nullptr
// restores it.
using UrlOpener = std::function<bool(const QUrl& url)>;
void SetUrlOpener(UrlOpener opener);

}  // namespace quillock
