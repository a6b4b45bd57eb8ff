#pragma once
// CTipItem and CTipItemArray: the tips of the day as the tips resource
// holds them, and the choice of the tip of a day.
#include <QByteArray>
#include <QString>
#include <vector>

namespace quillock {

struct CTipItem {
  QString image;
  QString title;    // caption before the first "|"; empty without one
  QString heading;  // caption after it, or the whole caption
  QString text;
  QString linkText;    // no link when empty
  QString linkAction;  // lower-cased: "help" or "switchoff"
  QString linkArgument;
};

class CTipItemArray {
 public:
  // Reads the lines of a tips resource (encoding by its byte-order mark,
  // Windows-1252 without one): a line starting with "---" begins a tip;
  // "Image=", "Caption=", "Text=" and "Link=" set its fields.
  void Load(const QByteArray& bytes);
  // The resource of the language in use ("tips/tipsPP.txt" of the primary
  // language, else the English "tips/tips.txt").
  void LoadForLanguage(int languageId);

  int Count() const { return static_cast<int>(m_items.size()); }
  const CTipItem& At(int i) const { return m_items[size_t(i)]; }
  int Current() const { return m_current; }
  // The tip shown; null before the first choice.
  const CTipItem* CurrentTip() const;
  void SetCurrent(int i) { m_current = i; }
  // The next tip, after the last the first again.
  void Next();

 private:
  std::vector<CTipItem> m_items;
  int m_current = -1;
};

// The tip of the day: `stored` is "TipNumber" (nothing stored: -1 stands for
// the default, the last tip), `storedDay` "TipDay", `today` the local date as
// "yyyy-MM-dd". Returns the tip to show; *advanced tells that a new day
// began and the number and the day are to be stored.
int ChooseTipOfTheDay(int count, int stored, const QString& storedDay, const QString& today,
                      bool* advanced);

}  // namespace quillock
