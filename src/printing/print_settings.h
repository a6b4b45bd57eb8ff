#pragma once
// PPrintSettings: the page setup of printing (section "Printer"): the font,
// the margins in millimetres and the header and footer templates.
#include <QString>
#include <array>

class QFont;

namespace quillock {

class PSettingsStore;

// The printing font as stored: heights and widths in tenths of a point (a
// negative height is the character height), weight 100..900, the style
// flags and the face name.
struct PPrintFont {
  int height = -98;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  int italic = 0;
  int underline = 0;
  int strikeOut = 0;
  int charSet = 0;
  int outPrecision = 3;
  int clipPrecision = 2;
  int quality = 1;
  int pitchAndFamily = 34;
  QString faceName = QStringLiteral("Arial");

  // Thirteen numbers and the face name, comma-separated. Parse leaves the
  // font as it is and returns false when the fourteen fields cannot be read.
  QString Format() const;
  bool Parse(const QString& text);
  // The font for a device of that vertical resolution (dots per inch).
  QFont ToQFont(int dpiY) const;
  // Size in points, rounded, as the page setup shows it.
  int PointSize() const;
};

struct PPrintSettings {
  PPrintFont font;
  std::array<int, 4> margins{10, 10, 10, 10};  // left, top, right, bottom (mm)
  // "\n" (backslash, n) separates lines, "\t" (backslash, t) the left,
  // centre and right part; &d date, &t time, &j job name, &p page number.
  QString header = QStringLiteral("&d &t\\t&j\\t&p");
  QString footer;

  static constexpr int kMaxTemplate = 159;

  void Load(const PSettingsStore& store);
  void Save(PSettingsStore& store) const;
};

}  // namespace quillock
