/*
 * Reads and writes the printing page setup in the "Printer" section of a settings store. The font
 * is stored as fourteen comma-separated fields, the margins as four comma-separated millimetre
 * values, and the header and footer as template text cut to kMaxTemplate characters. Load keeps
 * each current value when its stored text is missing or does not validate, so calling it on
 * defaults leaves them for whatever is absent. Save writes all four keys back.
 */
#include "printing/print_settings.h"

#include <QFont>
#include <QStringList>
#include <cmath>

#include "framework/settings.h"

namespace quillock {
namespace {

constexpr std::u16string_view kSection = u"Printer";

// A key absent from the store yields def, which Load passes as either the current value or an
// empty text.
QString Read(const PSettingsStore& store, std::u16string_view key, const QString& def) {
  const auto value = store.FindString(kSection, key);
  return value ? QString::fromStdU16String(*value) : def;
}

}  // namespace

QString PPrintFont::Format() const {
  return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14")
      .arg(height)
      .arg(width)
      .arg(escapement)
      .arg(orientation)
      .arg(weight)
      .arg(italic)
      .arg(underline)
      .arg(strikeOut)
      .arg(charSet)
      .arg(outPrecision)
      .arg(clipPrecision)
      .arg(quality)
      .arg(pitchAndFamily)
      .arg(faceName);
}

bool PPrintFont::Parse(const QString& text) {
  const QStringList fields = text.split(QLatin1Char(','));
  if (fields.size() < 14) return false;
  // All thirteen numbers are parsed into a scratch array first, so a bad field returns before any
  // member changes.
  int numbers[13];
  for (int i = 0; i < 13; ++i) {
    bool ok = false;
    numbers[i] = fields[i].trimmed().toInt(&ok);
    if (!ok) return false;
  }
  // The face name may itself hold commas.
  const QString face = fields.mid(13).join(QLatin1Char(',')).trimmed();
  if (face.isEmpty()) return false;
  int* targets[] = {&height,        &width,     &escapement,    &orientation, &weight,
                    &italic,        &underline, &strikeOut,     &charSet,     &outPrecision,
                    &clipPrecision, &quality,   &pitchAndFamily};
  for (int i = 0; i < 13; ++i) *targets[i] = numbers[i];
  faceName = face;
  return true;
}

QFont PPrintFont::ToQFont(int dpiY) const {
  QFont font(faceName);
  // Tenths of a point become pixels as |height| × dpi / 720. For example, −98 at 300 dpi gives
  // 98×300/720 ≈ 40.8, rounded to 41. The result is never below 1.
  font.setPixelSize(qMax(1, static_cast<int>(std::lround(std::abs(height) * dpiY / 720.0))));
  // A weight of 0 is taken as 400. Any other weight is clamped into 100..900.
  font.setWeight(static_cast<QFont::Weight>(qBound(100, weight == 0 ? 400 : weight, 900)));
  font.setItalic(italic != 0);
  font.setUnderline(underline != 0);
  font.setStrikeOut(strikeOut != 0);
  return font;
}

int PPrintFont::PointSize() const {
  // The stored −98 gives 9.8, which rounds to 10.
  return static_cast<int>(std::lround(-height / 10.0));
}

void PPrintSettings::Load(const PSettingsStore& store) {
  // A missing or malformed Font value makes Parse fail, and the font stays as it was.
  font.Parse(Read(store, u"Font", QString()));
  const QStringList m = Read(store, u"Margins", QString()).split(QLatin1Char(','));
  // The margins change only when there are exactly four fields and every one is a non-negative
  // integer; otherwise all four keep their values.
  if (m.size() == 4) {
    std::array<int, 4> values{};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
      bool ok = false;
      values[size_t(i)] = m[i].trimmed().toInt(&ok);
      all = all && ok && values[size_t(i)] >= 0;
    }
    if (all) margins = values;
  }
  header = Read(store, u"Header", header).left(kMaxTemplate);
  footer = Read(store, u"Footer", footer).left(kMaxTemplate);
}

void PPrintSettings::Save(PSettingsStore& store) const {
  store.WriteString(kSection, u"Font", font.Format().toStdU16String());
  store.WriteString(kSection, u"Margins",
                    QStringLiteral("%1,%2,%3,%4")
                        .arg(margins[0])
                        .arg(margins[1])
                        .arg(margins[2])
                        .arg(margins[3])
                        .toStdU16String());
  store.WriteString(kSection, u"Header", header.left(kMaxTemplate).toStdU16String());
  store.WriteString(kSection, u"Footer", footer.left(kMaxTemplate).toStdU16String());
}

}  // namespace quillock
