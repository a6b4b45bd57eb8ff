/*
 * Parses a tips text resource into CTipItem records, keeps a wrapping cursor over them, and picks
 * the tip of the day from a stored number and day. Load decodes the bytes by their leading mark,
 * then reads "key=value" lines into the tip opened by the latest "---" line. LoadForLanguage
 * chooses the resource and hands its bytes to Load.
 */
#include "shell/tips/tip_items.h"

#include <QStringDecoder>
#include <QStringList>

#include "framework/resources.h"

namespace quillock {
namespace {

QString DecodeText(const QByteArray& bytes) {
  // A three-byte mark means UTF-8, and the two-byte marks select UTF-16 little or big endian. The
  // mark itself is dropped before decoding.
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder(bytes.mid(2));
  }
  if (bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(QStringDecoder::Utf16BE);
    return decoder(bytes.mid(2));
  }
  QStringDecoder ansi("windows-1252");
  // Text without a mark is read as Windows-1252, or as Latin-1 when that codec is unavailable.
  return ansi.isValid() ? ansi(bytes) : QString::fromLatin1(bytes);
}

// The value with every double quote at its start and end removed.
QString Unquote(QString value) {
  while (value.startsWith(QLatin1Char('"'))) value.remove(0, 1);
  while (value.endsWith(QLatin1Char('"'))) value.chop(1);
  return value;
}

}  // namespace

void CTipItemArray::Load(const QByteArray& bytes) {
  m_items.clear();
  // Reloading resets the cursor, so CurrentTip is null until a tip is chosen.
  m_current = -1;
  bool inTip = false;
  const QStringList lines = DecodeText(bytes).split(QLatin1Char('\n'));
  for (QString line : lines) {
    // Dropping a trailing carriage return lets files with CRLF line ends parse the same way.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.startsWith(QLatin1String("---"))) {
      m_items.emplace_back();
      inTip = true;
      continue;
    }
    // Lines before the first "---" are ignored, as are lines without "=".
    if (!inTip) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    // Only the key is lower-cased; the value keeps its case and any spaces after "=".
    const QString key = line.left(eq).toLower();
    const QString value = line.mid(eq + 1);
    CTipItem& tip = m_items.back();
    if (key == QLatin1String("image")) {
      tip.image = Unquote(value);
    } else if (key == QLatin1String("caption")) {
      const QString caption = Unquote(value);
      const qsizetype bar = caption.indexOf(QLatin1Char('|'));
      // For example, Caption="Tip|Backups" gives title "Tip" and heading "Backups". Without a bar,
      // the title is empty and the heading is the whole caption.
      tip.title = bar < 0 ? QString() : caption.left(bar);
      tip.heading = bar < 0 ? caption : caption.mid(bar + 1);
    } else if (key == QLatin1String("text")) {
      tip.text = Unquote(value);
    } else if (key == QLatin1String("link")) {
      // Missing link fields come out empty, because QStringList::value returns an empty string
      // past the end.
      const QStringList fields = value.split(QLatin1Char('|'));
      tip.linkText = Unquote(fields.value(0));
      tip.linkAction = fields.value(1).toLower();
      tip.linkArgument = fields.value(2);
    }
  }
}

void CTipItemArray::LoadForLanguage(int languageId) {
  // For example, languageId 0x0407 gives primary 7 and the name "tips/tips07.txt". The number is
  // written as two zero-padded hex digits.
  const int primary = languageId & 0x3FF;
  const std::string localised =
      QStringLiteral("tips/tips%1.txt").arg(primary, 2, 16, QLatin1Char('0')).toStdString();
  std::optional<std::string_view> bytes = FindResource(localised);
  // When neither resource exists, Load gets empty bytes and the array ends up empty.
  if (!bytes) bytes = FindResource("tips/tips.txt");
  Load(bytes ? QByteArray(bytes->data(), qsizetype(bytes->size())) : QByteArray());
}

const CTipItem* CTipItemArray::CurrentTip() const {
  return m_current >= 0 && m_current < Count() ? &m_items[size_t(m_current)] : nullptr;
}

void CTipItemArray::Next() {
  if (m_items.empty()) return;
  // From the last tip, the cursor wraps to 0; an empty array leaves the cursor unchanged.
  m_current = m_current + 1 >= Count() ? 0 : m_current + 1;
}

int ChooseTipOfTheDay(int count, int stored, const QString& storedDay, const QString& today,
                      bool* advanced) {
  *advanced = false;
  if (count <= 0) return -1;
  // For example, with count 5 and stored -1, i becomes 4; on a new day this returns 0 and sets
  // *advanced. With stored 7, out of range, i becomes 0 and the same day returns 0.
  int i = stored == -1 ? count - 1 : stored;
  if (i < 0 || i >= count) i = 0;
  if (storedDay == today) return i;
  *advanced = true;
  return i + 1 >= count ? 0 : i + 1;
}

}  // namespace quillock
