/*
 * Tests PPositionFile, which stores dialog and window positions as comma-separated numbers in one
 * ini section named after the application. It also tests the pure geometry functions that turn a
 * dialog rectangle into a stored position and back, with the monitors' work areas passed in as
 * plain rectangles. Writing and reading use separate objects, so the second test reads only what
 * reached the file.
 */
#include "framework/positions.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quillock {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(PPositionFile, KeysAndValueFormatsOfTheFile) {
  TempDir dir;
  std::filesystem::path file = dir / "pos.ini";
  {
    // The file must be complete by the time this block ends, since it is read back as text right
    // after.
    PPositionFile positions(file, u"A very long application name of more than 31 characters");
    // The section name is cut to its first 31 characters.
    EXPECT_EQ(positions.section(), u"A very long application name of");
    positions.SaveDialogPosition(PPositionFile::DialogKey(231), {10, 20, 500, 400});
    // Keys are "Dlg" followed by the number or the name. The three flags are stored as letters
    // after the four numbers: the first and second set give "rx". Where all three are false, as
    // for Dlg231, no letters are written.
    positions.SaveDialogPosition(PPositionFile::DialogKey(u"CSortDlg"),
                                 {-5, 30, 200, 100, true, true, false});
    // Every number list ends with a comma, and a given index is appended to the key, as in
    // "Report3".
    positions.SaveNumberList(u"Columns", std::nullopt, std::vector<int32_t>{120, 80, 200});
    positions.SaveNumberList(u"Report", 3u, std::vector<int32_t>{-1});
    WindowPlacement placement;
    placement.flags = 2;
    placement.showCommand = kShowMaximized;
    placement.minPosition = {-32000, -32000};
    placement.normal = {100, 50, 900, 650};
    // A placement is stored as ten numbers: flags, show command, the minimised and maximised
    // points, and the normal rectangle. The maximised point was not set, so it is written as
    // -1,-1.
    positions.SaveWindowPlacement(u"MainFrame", placement);
  }
  EXPECT_EQ(ReadFile(file),
            "[A very long application name of]\n"
            "Dlg231=10,20,500,400\n"
            "DlgCSortDlg=-5,30,200,100,rx\n"
            "Columns=120,80,200,\n"
            "Report3=-1,\n"
            "MainFrame=2,3,-32000,-32000,-1,-1,100,50,900,650,\n");

  PPositionFile positions(file, u"A very long application name of");
  EXPECT_EQ(positions.ReadDialogPosition(u"Dlg231"), (DialogPosition{10, 20, 500, 400}));
  EXPECT_EQ(positions.ReadDialogPosition(u"DlgCSortDlg"),
            (DialogPosition{-5, 30, 200, 100, true, true, false}));
  EXPECT_EQ(positions.ReadNumberList(u"Columns"), (std::vector<int32_t>{120, 80, 200}));
  // The count returned is the number of values in the file (3), even when fewer fit into the
  // array; only the first two are copied.
  int32_t two[2] = {};
  EXPECT_EQ(positions.ReadNumberList(u"Columns", std::nullopt, two), 3u);
  EXPECT_EQ(two[1], 80);
  EXPECT_EQ(positions.ReadNumberList(u"Report", 3u), std::vector<int32_t>{-1});
  WindowPlacement read = positions.ReadWindowPlacement(u"MainFrame").value();
  EXPECT_EQ(read.showCommand, kShowMaximized);
  EXPECT_EQ(read.normal, (PRect{100, 50, 900, 650}));
}

// Dlg1 has too few numbers and Dlg2 a bad one, so both give no position. In Dlg3, unknown flag
// text only drops the flags. "ry" sets the first and third flags. A list is read up to its first
// bad entry. Nine numbers are not a placement. The undecodable line does not stop the rows after
// it from being read.
TEST(PPositionFile, DamagedValuesAreReadAsFarAsValid) {
  TempDir dir;
  WriteFile(dir / "pos.ini",
            "[Quillock]\n"
            "Dlg1=10,20\n"
            "Dlg2=10,x,30,40\n"
            "Dlg3=1,2,3,4,xyz\n"
            "Dlg4=1,2,3,4,ry\n"
            "List=5,6,oops,8,\n"
            "Empty=\n"
            "MainFrame=1,2,3,4,5,6,7,8,9,\n"
            "\xFF\xFF garbage line\n");
  PPositionFile positions(dir / "pos.ini");
  EXPECT_FALSE(positions.ReadDialogPosition(u"Dlg1").has_value());  // centred
  EXPECT_FALSE(positions.ReadDialogPosition(u"Dlg2").has_value());
  EXPECT_EQ(positions.ReadDialogPosition(u"Dlg3"), (DialogPosition{1, 2, 3, 4}));
  EXPECT_EQ(positions.ReadDialogPosition(u"Dlg4"), (DialogPosition{1, 2, 3, 4, true, false, true}));
  EXPECT_FALSE(positions.ReadDialogPosition(u"Missing").has_value());
  EXPECT_EQ(positions.ReadNumberList(u"List"), (std::vector<int32_t>{5, 6}));
  EXPECT_TRUE(positions.ReadNumberList(u"Empty").empty());
  EXPECT_FALSE(positions.ReadWindowPlacement(u"MainFrame").has_value());
}

// Without an owner, the rectangle becomes its origin plus size: 700-300 = 400 by 500-200 = 300.
// With an owner at 100,100, the origin becomes 200,100 and the first flag is set. The second and
// third flags say whether the dialog lies within one work area horizontally and vertically.
TEST(DialogGeometry, SavingMakesPositionsRelativeToAnOwnerAndFlagsWorkAreas) {
  const PRect areas[] = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1080}};
  PRect dialog{300, 200, 700, 500};
  EXPECT_EQ(DialogPositionToSave(dialog, std::nullopt, areas),
            (DialogPosition{300, 200, 400, 300}));
  EXPECT_EQ(DialogPositionToSave(dialog, PRect{100, 100, 1000, 800}, areas),
            (DialogPosition{200, 100, 400, 300, true, true, true}));
  // Across the two monitors: within neither horizontally, within the second vertically.
  EXPECT_EQ(DialogPositionToSave({1800, 900, 2000, 1060}, PRect{0, 0, 10, 10}, areas),
            (DialogPosition{1800, 900, 200, 160, true, false, true}));
}

// A fixed-size dialog keeps its current 320x240 at the stored place: 10+320 = 330, 20+240 = 260. A
// resizable one with a 300x200 minimum takes width 500 but height max(100, 200): bottom 20+200 =
// 220.
TEST(DialogGeometry, RestoringFollowsTheOwnerKeepsFixedSizesAndStaysVisible) {
  const PRect areas[] = {{0, 0, 1920, 1040}};
  PRect current{0, 0, 320, 240};
  // A fixed-size dialog keeps its size and moves.
  EXPECT_EQ(
      RestoredDialogRect({10, 20, 500, 400}, current, false, std::nullopt, std::nullopt, areas),
      (PRect{10, 20, 330, 260}));
  // A resizable one takes the stored size, raised to the minimum.
  EXPECT_EQ(
      RestoredDialogRect({10, 20, 500, 100}, current, true, PPoint{300, 200}, std::nullopt, areas),
      (PRect{10, 20, 510, 220}));
  // Zero width keeps the current size.
  EXPECT_EQ(RestoredDialogRect({10, 20, 0, 400}, current, true, std::nullopt, std::nullopt, areas),
            (PRect{10, 20, 330, 260}));
  // Relative to an owner that has moved since: same offset from its new place.
  DialogPosition relative{50, 40, 320, 240, true, true, true};
  // 500+50 = 550 and 300+40 = 340, plus the stored 320x240.
  EXPECT_EQ(
      RestoredDialogRect(relative, current, true, std::nullopt, PRect{500, 300, 1300, 900}, areas),
      (PRect{550, 340, 870, 580}));
  // Flagged within the work area: pulled completely back in.
  EXPECT_EQ(RestoredDialogRect(relative, current, true, std::nullopt, PRect{1800, 900, 2000, 1000},
                               areas),
            (PRect{1600, 800, 1920, 1040}));
  // Not flagged: only the caption row must be inside.
  DialogPosition loose{1800, 1030, 320, 240};
  // With a caption height of 24, the row 1030..1054 passes 1040, so top becomes 1040-24 = 1016.
  // Left stays 1800 although the right edge lies outside.
  EXPECT_EQ(RestoredDialogRect(loose, current, true, std::nullopt, std::nullopt, areas, 24),
            (PRect{1800, 1016, 2120, 1256}));
  DialogPosition farAway{-5000, -5000, 320, 240};
  PRect back = RestoredDialogRect(farAway, current, true, std::nullopt, std::nullopt, areas, 24);
  EXPECT_EQ(back.top, 0);
  EXPECT_GT(back.right, 0);
}

// The maximised point is always reset to -1,-1. A show command of -1 keeps the stored one, and any
// other value replaces it.
TEST(WindowPlacementRestore, ResetsTheMaximisedPositionAndTakesTheCallersShowCommand) {
  WindowPlacement stored;
  stored.showCommand = kShowMaximized;
  stored.maxPosition = {5, 6};
  WindowPlacement applied = PlacementToRestore(stored, -1);
  EXPECT_EQ(applied.maxPosition, (PPoint{-1, -1}));
  EXPECT_EQ(applied.showCommand, kShowMaximized);
  EXPECT_EQ(PlacementToRestore(stored, kShowMinimized).showCommand, kShowMinimized);
}

}  // namespace
}  // namespace quillock
