/*
 * Stores dialog positions, window placements and number lists as comma-separated decimal texts in
 * one section of a PSettingsStore. It also computes how dialogs are saved and where they reopen.
 * Records are written with Decimal and read back through SplitAtCommas and the strict
 * ParseDwordText, so a damaged record yields nothing or only its valid leading numbers. The
 * program-wide PPositionFile sits behind a mutex, and SetAppPositions swaps it while keeping
 * earlier ones alive. DialogPositionToSave turns a rectangle into a stored DialogPosition;
 * RestoredDialogRect turns it back and keeps it reachable on a work area.
 */
#include "framework/positions.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "framework/number_text.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

constexpr std::size_t kMaxWorkAreas = 8;
// Longer section names passed to the file constructor are cut to this length.
constexpr std::size_t kMaxSectionChars = 31;

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

// Example: "120,80,200," gives "120", "80", "200"; an empty text gives no parts.
std::vector<std::u16string_view> SplitAtCommas(std::u16string_view text) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(u',', start);
    if (comma == std::u16string_view::npos) comma = text.size();
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // The comma after the last number ends no further part.
  if (!parts.empty() && TrimBlanks(parts.back()).empty()) parts.pop_back();
  return parts;
}

// The leading numbers of a comma list, up to the first part that is not one.
std::vector<int32_t> LeadingNumbers(std::u16string_view text) {
  std::vector<int32_t> numbers;
  for (std::u16string_view part : SplitAtCommas(text)) {
    std::optional<int32_t> number = ParseDwordText(part);
    // Example: "1,2,x,4" gives {1, 2}; the 4 after the bad part is lost.
    if (!number) break;
    numbers.push_back(*number);
  }
  return numbers;
}

std::u16string ListText(std::span<const int32_t> values) {
  std::u16string text;
  for (int32_t value : values) {
    text += Decimal(value);
    // Every number, the last included, is followed by a comma, as the file format requires; no
    // values give an empty text.
    text += u',';
  }
  return text;
}

std::u16string ListKey(std::u16string_view name, std::optional<uint32_t> number) {
  std::u16string key(name);
  if (number) key += Decimal(*number);
  return key;
}

int64_t Overlap(const PRect& a, const PRect& b) {
  // Computed in 64 bits so that the width times height product of large int32 rectangles cannot
  // overflow; rectangles that only touch or miss give 0.
  int64_t width = std::min<int64_t>(a.right, b.right) - std::max<int64_t>(a.left, b.left);
  int64_t height = std::min<int64_t>(a.bottom, b.bottom) - std::max<int64_t>(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// Moves [start, start + length) into [low, high) as far as possible; a range
// longer than the space starts at low.
int32_t FitInto(int32_t start, int32_t length, int32_t low, int32_t high) {
  // Example: start 90 and length 20 in [0, 100) move to 80; length 150 would give -50 and is then
  // raised to 0.
  if (start + length > high) start = high - length;
  if (start < low) start = low;
  return start;
}

struct Positions {
  std::mutex mutex;
  std::shared_ptr<PPositionFile> file = std::make_shared<PPositionFile>();
};

Positions& AppPositionState() {
  static auto* positions = new Positions;  // never destroyed: used until the very end
  return *positions;
}

}  // namespace

PPositionFile::PPositionFile()
    : m_store(std::make_shared<PSettingsStore>()), m_section(kDefaultSection) {}

PPositionFile::PPositionFile(std::filesystem::path file, std::u16string_view section)
    : m_store(std::make_shared<PSettingsStore>(std::move(file))),
      m_section(section.substr(0, std::min(section.size(), kMaxSectionChars))) {}

std::u16string PPositionFile::DialogKey(uint32_t templateId) {
  return u"Dlg" + Decimal(templateId);
}

std::u16string PPositionFile::DialogKey(std::u16string_view templateName) {
  return u"Dlg" + std::u16string(templateName);
}

std::optional<DialogPosition> PPositionFile::ReadDialogPosition(std::u16string_view key) const {
  std::optional<std::u16string> text = m_store->FindString(m_section, key);
  if (!text) return std::nullopt;
  std::vector<std::u16string_view> parts = SplitAtCommas(*text);
  // The first four parts must each be a strict number. The fifth is flags only when it begins with
  // "r", and "x" and "y" may appear anywhere after that. Further parts are ignored.
  if (parts.size() < 4) return std::nullopt;
  int32_t numbers[4];
  for (int i = 0; i < 4; ++i) {
    std::optional<int32_t> number = ParseDwordText(parts[static_cast<std::size_t>(i)]);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  DialogPosition position{numbers[0], numbers[1], numbers[2], numbers[3]};
  if (parts.size() > 4) {
    std::u16string_view flags = TrimBlanks(parts[4]);
    if (!flags.empty() && flags.front() == u'r') {
      position.relative = true;
      position.withinX = flags.find(u'x') != std::u16string_view::npos;
      position.withinY = flags.find(u'y') != std::u16string_view::npos;
    }
  }
  return position;
}

bool PPositionFile::SaveDialogPosition(std::u16string_view key, const DialogPosition& position) {
  std::u16string text = Decimal(position.left) + u"," + Decimal(position.top) + u"," +
                        Decimal(position.width) + u"," + Decimal(position.height);
  if (position.relative) {
    text += u",r";
    if (position.withinX) text += u'x';
    if (position.withinY) text += u'y';
  }
  return m_store->WriteString(m_section, key, text);
}

bool PPositionFile::SaveNumberList(std::u16string_view name, std::optional<uint32_t> number,
                                   std::span<const int32_t> values) {
  return m_store->WriteString(m_section, ListKey(name, number), ListText(values));
}

std::size_t PPositionFile::ReadNumberList(std::u16string_view name, std::optional<uint32_t> number,
                                          std::span<int32_t> values) const {
  std::vector<int32_t> numbers = ReadNumberList(name, number);
  // Returns the full count found, which can exceed values.size(); only the first values.size()
  // numbers are copied.
  std::copy_n(numbers.begin(), std::min(numbers.size(), values.size()), values.begin());
  return numbers.size();
}

std::vector<int32_t> PPositionFile::ReadNumberList(std::u16string_view name,
                                                   std::optional<uint32_t> number) const {
  std::optional<std::u16string> text = m_store->FindString(m_section, ListKey(name, number));
  if (!text) return {};
  return LeadingNumbers(*text);
}

bool PPositionFile::SaveWindowPlacement(std::u16string_view name,
                                        const WindowPlacement& placement) {
  // The order here is the order ReadWindowPlacement expects back.
  const int32_t values[] = {placement.flags,         placement.showCommand,
                            placement.minPosition.x, placement.minPosition.y,
                            placement.maxPosition.x, placement.maxPosition.y,
                            placement.normal.left,   placement.normal.top,
                            placement.normal.right,  placement.normal.bottom};
  return m_store->WriteString(m_section, name, ListText(values));
}

std::optional<WindowPlacement> PPositionFile::ReadWindowPlacement(std::u16string_view name) const {
  std::optional<std::u16string> text = m_store->FindString(m_section, name);
  if (!text) return std::nullopt;
  std::vector<int32_t> n = LeadingNumbers(*text);
  // LeadingNumbers stops at the first damaged part, so any damage within the first ten numbers
  // gives nothing.
  if (n.size() < 10) return std::nullopt;
  WindowPlacement placement;
  placement.flags = n[0];
  placement.showCommand = n[1];
  placement.minPosition = {n[2], n[3]};
  placement.maxPosition = {n[4], n[5]};
  placement.normal = {n[6], n[7], n[8], n[9]};
  return placement;
}

PPositionFile& AppPositions() {
  Positions& state = AppPositionState();
  std::lock_guard lock(state.mutex);
  // The lock covers only fetching the pointer; the reference is used after it is released.
  return *state.file;
}

void SetAppPositions(std::shared_ptr<PPositionFile> positions) {
  Positions& state = AppPositionState();
  std::lock_guard lock(state.mutex);
  // Replaced files are kept here for the rest of the run, so a reference returned by AppPositions
  // earlier stays valid after the swap.
  static auto* retired = new std::vector<std::shared_ptr<PPositionFile>>;
  retired->push_back(state.file);
  // A null argument installs a fresh in-memory file.
  state.file = positions ? std::move(positions) : std::make_shared<PPositionFile>();
}

DialogPosition DialogPositionToSave(const PRect& dialog, const std::optional<PRect>& reference,
                                    std::span<const PRect> workAreas) {
  DialogPosition position{dialog.left, dialog.top, dialog.Width(), dialog.Height()};
  // Without a reference window the rectangle is stored absolute and no work-area flags are set.
  if (!reference) return position;
  for (std::size_t i = 0; i < workAreas.size() && i < kMaxWorkAreas; ++i) {
    const PRect& area = workAreas[i];
    if (dialog.left >= area.left && dialog.right <= area.right) position.withinX = true;
    if (dialog.top >= area.top && dialog.bottom <= area.bottom) position.withinY = true;
  }
  // Example: a dialog at left 100, top 50 under a reference at 80, 40 is stored as 20, 10, with
  // its width and height unchanged.
  position.left -= reference->left;
  position.top -= reference->top;
  position.relative = true;
  return position;
}

PRect RestoredDialogRect(const DialogPosition& position, const PRect& current, bool resizable,
                         std::optional<PPoint> minSize, const std::optional<PRect>& reference,
                         std::span<const PRect> workAreas, int32_t captionHeight) {
  int32_t width = position.width;
  int32_t height = position.height;
  if (minSize) {
    width = std::max(width, minSize->x);
    height = std::max(height, minSize->y);
  }
  // This check follows the minSize raise, so a non-resizable dialog or a stored 0 keeps its
  // current size even when smaller than minSize.
  if (!resizable || position.width == 0 || position.height == 0) {
    width = current.Width();
    height = current.Height();
  }
  int32_t left = position.left;
  int32_t top = position.top;
  // A relative position without a reference rectangle is used as if absolute.
  if (position.relative && reference) {
    left += reference->left;
    top += reference->top;
  }
  PRect rect{left, top, left + width, top + height};
  if (workAreas.empty()) return rect;

  // The work area the rectangle overlaps most, else the nearest one.
  const PRect* best = nullptr;
  int64_t bestOverlap = 0;
  for (const PRect& area : workAreas) {
    int64_t overlap = Overlap(rect, area);
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = &area;
    }
  }
  // No area overlaps, so the nearest is taken by squared distance between centres; dx and dy are
  // half the difference of the edge sums, which is the centre offset.
  if (!best) {
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const PRect& area : workAreas) {
      int64_t dx = (int64_t{rect.left} + rect.right - area.left - area.right) / 2;
      int64_t dy = (int64_t{rect.top} + rect.bottom - area.top - area.bottom) / 2;
      int64_t distance = dx * dx + dy * dy;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = &area;
      }
    }
  }
  const PRect& area = *best;
  if (position.withinX) {
    left = FitInto(left, width, area.left, area.right);
  } else {
    // Enough of the caption row stays inside to take hold of it.
    int32_t grip = std::min(width, captionHeight * 3);
    // Example: width 400 and caption height 24 give grip 72; in an area from 0 to 1920, left is
    // clamped to [-328, 1848], leaving at least 72 units of the caption inside. The max keeps the
    // upper bound no lower than the lower one when the area is narrower than grip, as std::clamp
    // requires.
    left = std::clamp(left, area.left - width + grip, std::max(area.left, area.right - grip));
  }
  if (position.withinY) {
    top = FitInto(top, height, area.top, area.bottom);
  } else {
    // Vertically only the caption row must fit: top ends between area.top and area.bottom minus
    // the smaller of height and captionHeight, or at area.top when the area is shorter.
    top = FitInto(top, std::min(height, captionHeight), area.top, area.bottom);
  }
  return PRect{left, top, left + width, top + height};
}

WindowPlacement PlacementToRestore(WindowPlacement placement, int32_t showCommand) {
  // The maximised position is always discarded; a showCommand of -1 keeps the stored show command.
  placement.maxPosition = {-1, -1};
  if (showCommand != -1) placement.showCommand = showCommand;
  return placement;
}

}  // namespace quillock
