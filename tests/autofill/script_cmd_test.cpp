/*
 * Tests the script reader and writer. Each command is written to one text line and read back into
 * an equal command. Further tests cover the reader's tolerance for loosely written or damaged
 * lines, its error reporting, the stability of a read-and-write round trip, the line and argument
 * limits, and the helpers that turn line breaks into escapes and back.
 */
#include "autofill/script_cmd.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/unicode.h"

namespace quillock {
namespace {

// SCOPED_TRACE takes narrow text, so lines are converted to UTF-8 for the trace.
std::string Utf8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

std::u16string Text(const SecureString& text) {
  return text.ToU16String();
}

TEST(ScriptCmd, ReadsEveryCommandTheWayTheWriterWritesIt) {
  struct Case {
    CScriptCmd command;
    std::u16string line;
  };
  // Each case pairs a command, built from type, first and second argument, quote flag and disabled
  // flag, with its line. The disabled flag writes a leading '#', and the quote flag decides
  // whether the first argument of EnterText and ClickButton is quoted. A backslash and a double
  // quote are escaped by a backslash, and an empty comment writes an empty line.
  const Case cases[] = {
      {{kCmdSendKeys, u"{User}{TAB}{Password}{ENTER}"},
       u"SendKeys \"{User}{TAB}{Password}{ENTER}\""},
      // Disabled, with a double quote and a backslash inside.
      {{kCmdSendKeys, u"a\"b\\c", u"", false, true}, u"#SendKeys \"a\\\"b\\\\c\""},
      {{kCmdSleep, u"250"}, u"Sleep 250"},
      {{kCmdMsgBox, u"Hello\\nWorld", u"5"}, u"MsgBox \"Hello\\\\nWorld\" 5"},
      {{kCmdEnterText, u"User name", u"{User}", true}, u"EnterText \"User name\" \"{User}\""},
      {{kCmdEnterText, u"1001", u"{CHARS}"}, u"EnterText 1001 \"{CHARS}\""},
      {{kCmdClickButton, u"Edit#2"}, u"ClickButton Edit#2"},
      {{kCmdClickButton, u"OK", u"", true}, u"ClickButton \"OK\""},
      {{kCmdComment, u"Fill the login form"}, u"; Fill the login form"},
      {{kCmdComment, u""}, u""},
      {{kCmdSelectEntry, u"Internet | Mail", u"42"}, u"SelectEntry \"Internet | Mail\" 42"},
      {{kCmdSelectEntry, u"Internet | Mail", u"42", true},
       u"SelectEntry \"Internet | Mail\" \"42\""},
      {{kCmdSelectChar, u"{PIN}", u"3"}, u"SelectChar \"{PIN}\" 3"},
      {{kCmdSubScript, u"echo hi\\nexit", u"sh"}, u"SubScript \"echo hi\\\\nexit\" sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.line));
    EXPECT_EQ(Text(c.command.Write()), c.line);
    CScriptCmdArray parsed;
    // The reader gets the line with its line break, as it would inside a file.
    parsed.Parse(c.line + u"\r\n");
    ASSERT_EQ(parsed.size(), 1u);
    CScriptCmd expected = c.command;
    // The reader takes the quote flag of SelectEntry from its first argument,
    // which the writer always quotes.
    if (expected.m_type == kCmdSelectEntry) expected.m_quoted = true;
    EXPECT_EQ(parsed[0], expected);
    EXPECT_EQ(parsed.ErrorText(), u"");
  }
}

TEST(ScriptCmd, ReaderRules) {
  struct Case {
    std::u16string line;
    int type;
    std::u16string first, second;
    bool quoted, disabled;
  };
  // Shows the reader's leniency. Keywords ignore case and surrounding blanks. Unquoted arguments
  // end at a blank unless it is escaped, and a quote left open runs to the end of the line. A lone
  // backslash at the end is dropped. REM and ';' both start comments whose text is trimmed and
  // unescaped, and arguments after the second are ignored.
  const Case cases[] = {
      {u"sleep 250", kCmdSleep, u"250", u"", false, false},  // keywords ignore case
      {u"  SENDKEYS   \"abc\"  ", kCmdSendKeys, u"abc", u"", false, false},
      {u"SendKeys abc def", kCmdSendKeys, u"abc", u"def", false, false},
      {u"SendKeys \"unterminated {TAB}", kCmdSendKeys, u"unterminated {TAB}", u"", false, false},
      {u"SendKeys a\\ b", kCmdSendKeys, u"a b", u"", false, false},  // escaped blank
      {u"SendKeys \"ends with\\", kCmdSendKeys, u"ends with", u"", false, false},
      {u"#EnterText \"Pass word\" x", kCmdEnterText, u"Pass word", u"x", true, true},
      {u"ClickButton Button#3 extra", kCmdClickButton, u"Button#3", u"extra", false, false},
      {u"REM  a remark  ", kCmdComment, u"a remark", u"", false, false},
      {u";no blank \\\"quoted\\\"", kCmdComment, u"no blank \"quoted\"", u"", false, false},
      {u"   ", kCmdComment, u"", u"", false, false},
      {u"SubScript \"x\" sh \"ignored third\"", kCmdSubScript, u"x", u"sh", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.line));
    CScriptCmdArray parsed;
    parsed.Parse(c.line);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].m_type, c.type);
    EXPECT_EQ(Text(parsed[0].m_first), c.first);
    EXPECT_EQ(Text(parsed[0].m_second), c.second);
    EXPECT_EQ(parsed[0].m_quoted, c.quoted);
    EXPECT_EQ(parsed[0].m_disabled, c.disabled);
  }
}

TEST(ScriptCmd, NotesProblemsWithTheirLineAndKeepsReading) {
  CScriptCmdArray parsed;
  // The second script line names an unknown command and the third lacks its text; the error kept
  // is the later one, on the third line.
  parsed.Parse(u"SendKeys \"a\"\r\nTypeKeys \"b\"\r\nEnterText \"User\"\r\nSleep 5\r\n");
  // The unknown command is dropped; the command without its text is kept.
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[1].m_type, kCmdEnterText);
  EXPECT_EQ(parsed.ErrorText(), u"Missing argument");
  EXPECT_EQ(parsed.ErrorLine(), 3);
  EXPECT_EQ(parsed.FormatError(), u"Error in script.\nLine 3\nMissing argument");

  // Each Parse starts afresh, replacing both the commands and the error of the one before, and
  // lines may end with a bare line feed.
  parsed.Parse(u"Sleep 1\nfoo bar\n");
  EXPECT_EQ(parsed.ErrorText(), u"Unknown command 'foo'");
  EXPECT_EQ(parsed.ErrorLine(), 2);

  // A disabled command may lack its arguments.
  parsed.Parse(u"#SendKeys\r\n");
  EXPECT_EQ(parsed.ErrorText(), u"");
  EXPECT_EQ(parsed.size(), 1u);

  // Empty input gives no commands and an empty formatted error.
  parsed.Parse(u"");
  EXPECT_TRUE(parsed.empty());
  EXPECT_EQ(parsed.FormatError(), u"");
}

TEST(ScriptCmd, WritingWhatWasReadIsStable) {
  // Scripts as users and other programs leave them, damaged ones included:
  // once read and written, reading and writing again changes nothing more.
  const std::u16string scripts[] = {
      u"SendKeys \"{User}{TAB}{Password}{ENTER}\"\r\nClickButton \"OK\"\r\n",
      u"\r\n\r\n; two empty lines above\r\nMsgBox \"Done\" 0\r\n",
      u"SendKeys \"no end quote\r\nSleep\r\nEnterText\r\nEnterText  \"text only\"\r\n",
      u"EnterText a\\ b \"x\"\r\nClickButton x\\\"y\r\nSelectEntry \"\" \"\"\r\n",
      u"garbage line\r\n#\r\n#REM disabled remark\r\nsubscript \"a\\\\nb\" vbs\r\n",
      u"Sleep \"2 5\"\r\nClickButton \"\"\r\n",
      u"Sleep 1\nSleep 2\rSleep 3\n\\\n\"\"\n",
      u"EnterText \"ends in backslash\\",
  };
  for (const std::u16string& script : scripts) {
    SCOPED_TRACE(Utf8(script.substr(0, 80)));
    CScriptCmdArray first;
    first.Parse(script);
    const SecureString written = first.Write();
    CScriptCmdArray second;
    second.Parse(written.view());
    // Only the second round is compared, since the first may still change a damaged script.
    EXPECT_EQ(Text(second.Write()), Text(written));
  }
}

TEST(ScriptCmd, LongLinesAndArgumentsAreCut) {
  CScriptCmdArray parsed;
  parsed.Parse(u"SendKeys \"" + std::u16string(20000, u'k') + u"\"");
  ASSERT_EQ(parsed.size(), 1u);
  // The line is cut to 9999 characters: keyword, blank and quote take 10.
  EXPECT_EQ(parsed[0].m_first.size(), kMaxScriptLine - 10);

  // An argument inside the line limit but with escapes still holds every character.
  std::u16string escaped;
  // The 100 escaped quotes take 200 characters of the line but give 100 characters of argument.
  for (int i = 0; i < 100; ++i) escaped += u"\\\"";
  parsed.Parse(u"SendKeys \"" + escaped + u"\"");
  EXPECT_EQ(Text(parsed[0].m_first), std::u16string(100, u'"'));

  // The cut does not split a surrogate pair.
  std::u16string line = u"SendKeys \"" + std::u16string(kMaxScriptLine - 11, u'a') + u"\U0001F600";
  parsed.Parse(line);
  EXPECT_EQ(parsed[0].m_first.size(), kMaxScriptLine - 11);
}

TEST(ScriptCmd, LineBreakEscapes) {
  // Both CR LF and a bare LF become the two-character escape, and a backslash not followed by n is
  // kept as it is.
  EXPECT_EQ(Text(LineBreaksToEscapes(u"one\r\ntwo\nthree")), u"one\\ntwo\\nthree");
  EXPECT_EQ(Text(EscapesToLineBreaks(u"one\\ntwo\\")), u"one\ntwo\\");
  // A line break that reaches the writer stays inside its line.
  CScriptCmd message(kCmdMsgBox, u"a\nb", u"");
  EXPECT_EQ(Text(message.Write()), u"MsgBox \"a\\\\nb\" ");
}

}  // namespace
}  // namespace quillock
