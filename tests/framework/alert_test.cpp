/*
 * Tests ParseAlert, which turns a bracketed alert text into an AlertDescription of items (caption,
 * icon, text lines, controls and buttons), and FormAlert, which parses a text and passes the
 * result to the installed handlers. Groups are written in square brackets and split into lines at
 * "|"; the last group holds the buttons, where "!", "~" and "?" expand to OK, Cancel and &Help.
 * The expected control ids run from 101 for controls, 201 for buttons and 301 for text lines.
 * FormAlert returns -1 and calls the invalid handler both for a text the parser refuses and for an
 * argument list shorter than the controls need.
 */
#include "framework/alert.h"

#include <gtest/gtest.h>

#include "framework/string_table.h"

namespace quillock {
namespace {

TEST(ParseAlert, RenamePromptWithCaptionEditFieldAndTwoButtons) {
  SetStringSource(nullptr);
  // Everything below depends on string 20095 having exactly this text when no string source is
  // set.
  ASSERT_EQ(LoadString(20095), u"[Rename AutoFill Settings][?,24SName:][!|~]");
  auto alert = ParseAlert(20095, false);
  ASSERT_TRUE(alert.has_value());
  // There are four items: the caption, one edit, and two buttons. In "?,24S" the number after the
  // comma sets the edit width, and S yields an edit with kAlertUpperCase.
  ASSERT_EQ(alert->items.size(), 4u);
  ASSERT_NE(alert->Caption(), nullptr);
  EXPECT_EQ(alert->Caption()->text, u"Rename AutoFill Settings");
  EXPECT_EQ(alert->Icon(), nullptr);

  const AlertItem& edit = alert->items[1];
  EXPECT_EQ(edit.kindFlags, kAlertEdit | kAlertUpperCase);
  EXPECT_EQ(edit.text, u"Name:");
  EXPECT_EQ(AlertEditWidth(edit), 24);
  EXPECT_EQ(edit.controlId, 101);
  // ParseAlert is called with false here, so no control is bound to an argument. The third test
  // passes true and gets data indices 0, 1, 2 and onward.
  EXPECT_EQ(edit.dataArgument, -1);

  auto buttons = alert->Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(buttons[0]->IsDefaultButton());
  EXPECT_EQ(buttons[0]->text, u"OK");
  EXPECT_EQ(buttons[0]->controlId, 201);
  EXPECT_TRUE(buttons[1]->IsCancelButton());
  EXPECT_EQ(buttons[1]->text, u"Cancel");
  // DefaultButton and EscapeResult are 1-based button numbers: OK is 1 and Cancel is 2.
  EXPECT_EQ(alert->DefaultButton(), 1);
  EXPECT_EQ(alert->EscapeResult(), 2);
  // Focus is off the default button in this alert, which has an edit field. The next test, which
  // has none, expects it on.
  EXPECT_FALSE(alert->FocusOnDefaultButton());
}

TEST(ParseAlert, IconsLinesAndButtonDefaults) {
  struct Case {
    std::u16string_view text;
    uint16_t icon;  // 0: no icon item
  } cases[] = {
      {u"[!][a][OK]", kAlertIconExclamation},
      {u"[?][a][OK]", kAlertIconQuestion},
      {u"[*][a][OK]", kAlertIconStop},
      {u"[i][a][OK]", kAlertIconInformation},
      {u"[128][a][OK]", 128},
      {u"[0][a][OK]", 0},
      {u"[][a][OK]", 0},
  };
  // A mark character maps to its kAlertIcon constant and a number is used as the icon number
  // directly. "[0]" and "[]" create no icon item, so Icon() is null and 0 is compared.
  for (const Case& c : cases) {
    auto alert = ParseAlert(c.text, false);
    ASSERT_TRUE(alert.has_value());
    const AlertItem* icon = alert->Icon();
    EXPECT_EQ(icon ? icon->number1 : 0, c.icon);
    if (icon) {
      // Icon items all share the fixed kAlertIconId instead of a running id.
      EXPECT_EQ(icon->controlId, kAlertIconId);
    }
  }

  // Four groups always have a caption group; three only when the first is no icon.
  EXPECT_EQ(ParseAlert(u"[Title][x][a][OK]", false)->Icon(), nullptr);
  EXPECT_EQ(ParseAlert(u"[Title][x][a][OK]", false)->Caption()->text, u"Title");
  EXPECT_EQ(ParseAlert(u"[x][a][OK]", false)->Caption()->text, u"x");
  EXPECT_EQ(ParseAlert(u"[?][a][OK]", false)->Caption(), nullptr);
  // Both the empty caption group and the empty icon group add no item, which leaves only the text
  // line "a" and OK.
  EXPECT_EQ(ParseAlert(u"[][][a][OK]", false)->items.size(), 2u);

  // The text group splits at "|" and at CR LF, and the empty piece between "||" is dropped. That
  // makes "third" the third line, with id 303 counting from 301. A button text that is not a mark
  // becomes a plain button; it is the fourth button, so its id is 204.
  auto alert = ParseAlert(u"[first line|second\r\n||third][!|~|?|Plain]", false);
  ASSERT_TRUE(alert.has_value());
  ASSERT_EQ(alert->items.size(), 7u);
  EXPECT_EQ(alert->items[0].text, u"first line");
  EXPECT_EQ(alert->items[1].text, u"second");
  EXPECT_EQ(alert->items[2].text, u"third");
  EXPECT_EQ(alert->items[2].controlId, 303);
  auto buttons = alert->Buttons();
  EXPECT_EQ(buttons[0]->text, u"OK");
  EXPECT_EQ(buttons[1]->text, u"Cancel");
  EXPECT_EQ(buttons[2]->text, u"&Help");
  EXPECT_TRUE(buttons[2]->IsHelpButton());
  EXPECT_EQ(buttons[3]->text, u"Plain");
  EXPECT_EQ(buttons[3]->controlId, 204);
  EXPECT_TRUE(alert->FocusOnDefaultButton());
  EXPECT_EQ(alert->EscapeResult(), 2);
}

TEST(ParseAlert, ControlLettersKindsArgumentsAndNumbers) {
  // With true, each control takes the next argument index in order. An upper-case control letter
  // adds kAlertUpperCase and a lower-case one (d, l, r) does not. The sized (A) and wide (B)
  // controls take two arguments each, a label and data, so five edits, A, B, C and r use 5 + 2 + 2
  // + 1 + 1 = 11. The T line takes none.
  auto alert =
      ParseAlert(u"[?S a|?5,30d b|?l c|?W d|?F e|?2,3A f|?40B g|?C h|?r i|?9T left %1][OK]", true);
  ASSERT_TRUE(alert.has_value());
  struct Expected {
    uint32_t kindFlags;
    int label, data, id;
  } expected[] = {
      {kAlertEdit | kAlertUpperCase, -1, 0, 101},
      {kAlertEdit | 0x20, -1, 1, 102},
      {kAlertEdit | 0x40, -1, 2, 103},
      {kAlertEdit | 0x50 | kAlertUpperCase, -1, 3, 104},
      {kAlertEdit | 0x70 | kAlertUpperCase, -1, 4, 105},
      {kAlertSizedControl | kAlertUpperCase, 5, 6, 106},
      {kAlertWideControl | kAlertUpperCase, 7, 8, 107},
      {kAlertCheckBox | kAlertUpperCase, -1, 9, 108},
      {kAlertRadioButton, -1, 10, 109},
      {kAlertTextLine | kAlertCountDown | kAlertUpperCase, -1, -1, 301},
  };
  ASSERT_EQ(alert->items.size(), std::size(expected) + 1);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(alert->items[i].kindFlags, expected[i].kindFlags) << i;
    EXPECT_EQ(alert->items[i].labelArgument, expected[i].label) << i;
    EXPECT_EQ(alert->items[i].dataArgument, expected[i].data) << i;
    EXPECT_EQ(alert->items[i].controlId, expected[i].id) << i;
  }
  EXPECT_EQ(alert->argumentCount, 11);
  // The text keeps the space that follows the control letter.
  EXPECT_EQ(alert->items[1].text, u" b");
  // Without numbers an edit is 8 wide, while "?5,30d" gives 30.
  EXPECT_EQ(AlertEditWidth(alert->items[0]), 8);
  EXPECT_EQ(AlertEditWidth(alert->items[1]), 30);
  EXPECT_EQ(alert->items[5].number1, 2);
  EXPECT_EQ(alert->items[5].number2, 3);
  // The T line counts down from the number before T, here 9. Its template is the text after T, and
  // the button it triggers is the only one.
  EXPECT_EQ(AlertCountDownSeconds(alert->items[9]), 9);
  EXPECT_EQ(AlertCountDownTemplate(alert->items[9]), u" left %1");
  EXPECT_EQ(AlertCountDownButton(*alert, alert->items[9]), 1);
  EXPECT_EQ(alert->EscapeResult(), 1);  // one button
}

TEST(ParseAlert, CountDownTemplatesOfButtonsAndLines) {
  // The button is built by hand, without parsing. A countdown button text without %1 gets " (%1)"
  // appended, and one that already holds %1 is kept unchanged.
  AlertItem button;
  button.kindFlags = kAlertButton | kAlertCountDown;
  button.text = u"Close";
  button.buttonNumber = 3;
  EXPECT_EQ(AlertCountDownTemplate(button), u"Close (%1)");
  button.text = u"Close in %1 s";
  EXPECT_EQ(AlertCountDownTemplate(button), u"Close in %1 s");
  AlertItem line;
  line.kindFlags = kAlertTextLine | kAlertCountDown;
  // A countdown line with no text uses the bare "%1". With no seconds set, it counts from 60.
  EXPECT_EQ(AlertCountDownTemplate(line), u"%1");
  EXPECT_EQ(AlertCountDownSeconds(line), 60);
  AlertDescription alert;
  // A countdown button returns its own buttonNumber, even against an empty description.
  EXPECT_EQ(AlertCountDownButton(alert, button), 3);
}

TEST(ParseAlert, InvalidTexts) {
  std::u16string tooMany = u"[";
  for (int i = 0; i < 38; ++i) tooMany += u"line|";
  tooMany += u"][OK]";  // 38 lines and a button fit, 39 lines and a button do not
  EXPECT_TRUE(ParseAlert(tooMany, false).has_value());
  tooMany.insert(1, u"one more|");
  // Rejected texts include an empty text, a single group, text without brackets, the unknown
  // letter X, a number with no control letter, a comma with no second number, "-x", five groups
  // and an unclosed group.
  std::u16string_view invalid[] = {
      u"",          u"[only one group]", u"no groups at all", u"[text][?1,2Xlabel][OK]",
      u"[?5][OK]",  u"[?5,][OK]",        u"[?-x][OK]",        u"[a][b][c][d][e]",
      u"[text][OK",
  };
  for (std::u16string_view text : invalid)
    EXPECT_FALSE(ParseAlert(text, false).has_value()) << std::string(text.begin(), text.end());
  EXPECT_FALSE(ParseAlert(tooMany, false).has_value());
}

TEST(FormAlert, InvalidTextsReportAndReturnMinusOneValidOnesAreRendered) {
  int invalidCalls = 0;
  std::vector<int> rendered;
  // The render handler records the item count and argument count, and returns the help id.
  // FormAlert's result therefore shows that the help id was passed through. The second handler
  // counts refused texts.
  SetAlertHandlers({[&](const AlertDescription& alert, std::span<const AlertArgument> args,
                        const void*, uint32_t helpId) {
                      rendered.push_back(static_cast<int>(alert.items.size()));
                      rendered.push_back(static_cast<int>(args.size()));
                      return static_cast<int>(helpId);
                    },
                    [&] { ++invalidCalls; }});
  EXPECT_EQ(FormAlert(u"[single]"), -1);
  EXPECT_EQ(invalidCalls, 1);
  EXPECT_EQ(FormAlert(u"[?Q bad][OK]"), -1);
  EXPECT_EQ(invalidCalls, 2);

  std::u16string name;
  const AlertArgument args[] = {&name};
  // This alert has no caption, so it has three items (edit, OK, Cancel) and one argument, the
  // string for the edit. Help id 2 comes back as the result.
  EXPECT_EQ(FormAlert(u"[?S Name:][!|~]", nullptr, std::span<const AlertArgument>(args), 2), 2);
  EXPECT_EQ(rendered, (std::vector<int>{3, 1}));
  // An argument list shorter than the controls need is refused.
  EXPECT_EQ(FormAlert(u"[?S a|?S b][!]", nullptr, std::span<const AlertArgument>(args)), -1);
  EXPECT_EQ(invalidCalls, 3);
  SetAlertHandlers({});
  // With empty handlers, a valid alert is not rendered and FormAlert returns 0.
  EXPECT_EQ(FormAlert(u"[a][OK]"), 0);
}

}  // namespace
}  // namespace quillock
