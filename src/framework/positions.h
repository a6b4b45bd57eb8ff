#pragma once
// The position file "pos.ini": where dialogs and windows were, column widths,
// splitter positions and other small lists of numbers. One section, named
// after the application (at most 31 characters). Keys and values:
//   "Dlg<template number>" or "Dlg<template name>":
//       left,top,width,height           absolute position
//       left,top,width,height,r[x][y]   relative to the owner window; "x" / "y":
//                                       the rectangle lay within a monitor's work
//                                       area horizontally / vertically
//   a window name ("MainFrame"): ten numbers each followed by a comma: flags,
//       show command, minimised x and y, maximised x and y, normal left, top,
//       right, bottom
//   a list name, or a list name followed by a number: numbers each followed
//       by a comma ("120,80,200,")
// This is data only: the shell reads and applies it to its widgets with the
// geometry helpers below. A damaged value is read as far as it is valid.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/settings.h"

namespace quillock {

struct PPoint {
  int32_t x = 0, y = 0;
  bool operator==(const PPoint&) const = default;
};

struct PRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const PRect&) const = default;
};

struct DialogPosition {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool relative = false;  // left and top count from the owner's normal rectangle
  bool withinX = false;   // lay within a work area horizontally when saved
  bool withinY = false;   // ... and vertically
  bool operator==(const DialogPosition&) const = default;
};

// Show commands of a window placement.
enum PShowCommand : int32_t {
  kShowHide = 0,
  kShowNormal = 1,
  kShowMinimized = 2,
  kShowMaximized = 3,
  kShowNoActivate = 4,
  kShowShow = 5,
  kShowMinimize = 6,
  kShowMinNoActive = 7,
  kShowNA = 8,
  kShowRestore = 9,
};

struct WindowPlacement {
  int32_t flags = 0;
  int32_t showCommand = kShowNormal;
  PPoint minPosition{-1, -1};
  PPoint maxPosition{-1, -1};
  PRect normal;
  bool operator==(const WindowPlacement&) const = default;
};

class PPositionFile {
 public:
  static constexpr std::u16string_view kDefaultSection = u"Quillock";

  // In memory only.
  PPositionFile();
  // The file, normally pos.ini beside the settings file; section = the
  // application's name (cut to 31 characters).
  explicit PPositionFile(std::filesystem::path file, std::u16string_view section = kDefaultSection);

  PSettingsStore& store() { return *m_store; }
  const std::u16string& section() const { return m_section; }

  // "Dlg" + the template number or name.
  static std::u16string DialogKey(uint32_t templateId);
  static std::u16string DialogKey(std::u16string_view templateName);

  // Nothing when the key holds fewer than four numbers: the dialog is centred.
  std::optional<DialogPosition> ReadDialogPosition(std::u16string_view key) const;
  bool SaveDialogPosition(std::u16string_view key, const DialogPosition& position);

  // Lists: the key is the name, or the name followed by the number.
  bool SaveNumberList(std::u16string_view name, std::optional<uint32_t> number,
                      std::span<const int32_t> values);
  // Fills at most values.size() values; returns the count of numbers found.
  std::size_t ReadNumberList(std::u16string_view name, std::optional<uint32_t> number,
                             std::span<int32_t> values) const;
  std::vector<int32_t> ReadNumberList(std::u16string_view name,
                                      std::optional<uint32_t> number = std::nullopt) const;

  bool SaveWindowPlacement(std::u16string_view name, const WindowPlacement& placement);
  // Nothing when the record holds fewer than ten numbers (the window is then
  // just shown).
  std::optional<WindowPlacement> ReadWindowPlacement(std::u16string_view name) const;

 private:
  std::shared_ptr<PSettingsStore> m_store;
  std::u16string m_section;
};

// The position file the program uses; in memory until OpenAppSettings.
PPositionFile& AppPositions();
void SetAppPositions(std::shared_ptr<PPositionFile> positions);

// --- Geometry ----------------------------------------------------------------------

// What to save for a dialog: its normal rectangle, made relative to the
// reference window's normal rectangle when there is a reference window that
// is neither maximised nor minimised (pass nothing otherwise), with the
// work-area flags (at most 8 work areas are looked at).
DialogPosition DialogPositionToSave(const PRect& dialog, const std::optional<PRect>& reference,
                                    std::span<const PRect> workAreas);

// Where a dialog goes when it opens. current: its rectangle now (its size is
// kept when it is not resizable or the stored size is 0); minSize: raises the
// stored size; reference: the owner's (else parent's) normal rectangle now.
// The result is then moved onto the work area it overlaps most: completely in
// the directions flagged "x" and "y", otherwise so that its caption row
// (captionHeight high) is inside.
PRect RestoredDialogRect(const DialogPosition& position, const PRect& current, bool resizable,
                         std::optional<PPoint> minSize, const std::optional<PRect>& reference,
                         std::span<const PRect> workAreas, int32_t captionHeight = 24);

// The placement to apply: the maximised position reset to -1, -1 and the show
// command replaced by showCommand unless that is -1.
WindowPlacement PlacementToRestore(WindowPlacement placement, int32_t showCommand);

}  // namespace quillock
