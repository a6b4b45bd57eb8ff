#pragma once
// CQvelRecentFileList: the most recently used password files, kept in the
// section "Recent File List" as "File1" ... "File8".
#include <QString>
#include <QStringList>

namespace quillock {

class CQvelRecentFileList {
 public:
  static constexpr int kSize = 8;
  static constexpr int kMaxMenuName = 50;

  void Read();
  void Write() const;

  // Puts a file at the top (an existing entry for it moves up).
  void Add(const QString& path);
  void Remove(int index);
  int Size() const { return static_cast<int>(m_files.size()); }
  const QString& operator[](int index) const { return m_files[index]; }
  const QStringList& Files() const { return m_files; }

  // The text of entry `index` for a menu: the path shortened to
  // kMaxMenuName characters relative to `currentDir`.
  QString MenuName(int index, const QString& currentDir) const;

 private:
  QStringList m_files;
};

// Shortens a path for display: relative to `currentDir` when it lies below
// it; longer than `maxLength` characters, the first component, "..." and as
// many trailing components as fit; a single component that does not fit is
// cut at the end.
QString AbbreviatePath(const QString& path, int maxLength, const QString& currentDir);

}  // namespace quillock
