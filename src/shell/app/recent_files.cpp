/*
 * Keeps the recent-file list in the "Recent File List" section as keys File1 to File(kSize),
 * numbered from 1, and shortens its paths for the menu. Add puts a path first without duplicates.
 * Read skips empty keys, so gaps close up. Write removes the keys beyond the list's length.
 */
#include "shell/app/recent_files.h"

#include <QDir>
#include <QFileInfo>

#include "shell/app/settings.h"

namespace quillock {
namespace {
const QString kSection = QStringLiteral("Recent File List");
QString Key(int n) {
  return QStringLiteral("File%1").arg(n);
}
}  // namespace

void CQvelRecentFileList::Read() {
  m_files.clear();
  for (int i = 1; i <= kSize; ++i) {
    const QString path = settings::GetString(kSection, Key(i));
    if (!path.isEmpty()) m_files << path;
  }
}

void CQvelRecentFileList::Write() const {
  for (int i = 1; i <= kSize; ++i) {
    if (i <= m_files.size())
      settings::SetString(kSection, Key(i), m_files[i - 1]);
    else
      settings::Remove(kSection, Key(i));
  }
}

void CQvelRecentFileList::Add(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  // Paths are made absolute first, so the same file given relatively and absolutely appears only
  // once.
  m_files.removeAll(full);
  m_files.prepend(full);
  while (m_files.size() > kSize) m_files.removeLast();
}

void CQvelRecentFileList::Remove(int index) {
  if (index >= 0 && index < m_files.size()) m_files.removeAt(index);
}

QString CQvelRecentFileList::MenuName(int index, const QString& currentDir) const {
  if (index < 0 || index >= m_files.size()) return {};
  return AbbreviatePath(m_files[index], kMaxMenuName, currentDir);
}

QString AbbreviatePath(const QString& path, int maxLength, const QString& currentDir) {
  QString text = QDir::cleanPath(path);
  if (!currentDir.isEmpty()) {
    const QString dir = QDir::cleanPath(currentDir) + QLatin1Char('/');
    // A path inside currentDir is shown relative to it: "/home/u/a.kv" with "/home/u" gives
    // "a.kv".
    if (text.startsWith(dir)) text = text.mid(dir.size());
  }
  if (text.size() <= maxLength) return text;
  QStringList parts = text.split(QLatin1Char('/'));
  const QString name = parts.last();
  // When even the name plus "/..." cannot fit, the name alone is cut: maxLength 10 with
  // "passwords.kvault" gives "passwor...".
  if (name.size() + 4 > maxLength) return name.left(qMax(0, maxLength - 3)) + QStringLiteral("...");
  // Keep the first component (or the root) and as many trailing ones as fit.
  const QString head =
      parts.first().isEmpty() && parts.size() > 1 ? QStringLiteral("/") + parts[1] : parts.first();
  QString tail = name;
  for (qsizetype i = parts.size() - 2; i >= 1; --i) {
    const QString candidate = parts[i] + QLatin1Char('/') + tail;
    // The 5 counts the "/.../" separator; folders are added from the one nearest the name outward
    // until the next one would overflow.
    if (head.size() + 5 + candidate.size() > maxLength) break;
    tail = candidate;
  }
  const QString shortened = head + QStringLiteral("/.../") + tail;
  if (shortened.size() <= maxLength) return shortened;
  // When head plus tail is still too long, only the tail is kept, behind ".../".
  return QStringLiteral(".../") + tail;
}

}  // namespace quillock
