#pragma once
// The AutoFill script language: the commands and their one-line text form.
//
// A script is text, one command per line (lines end with "\n"; the writer
// ends them with "\r\n"). A "#" as the very first character disables the
// line's command. The rest is read as up to three tokens, the keyword and two
// arguments: a token starting with a double quote runs to the next double
// quote (or the end of the line), any other to the next white space; in both
// a backslash takes the next character literally. Keywords ignore case; an
// empty keyword, one starting with ";" and "REM" make a comment.
//
// Reading never fails: a command that lacks a required argument is kept
// (the error "Missing argument" is noted), a line with an unknown keyword is
// dropped ("Unknown command '%1'" is noted). The last note and its line
// number stay with the array.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/secure_buffer.h"

namespace quillock {

enum ScriptCmdType : int {
  kCmdSendKeys = 1,
  kCmdSleep = 2,
  kCmdMsgBox = 3,
  kCmdEnterText = 4,
  kCmdClickButton = 5,
  kCmdComment = 6,
  kCmdSelectEntry = 7,
  kCmdSelectChar = 8,
  kCmdSubScript = 9,
};
constexpr int kFirstCmdType = kCmdSendKeys;
constexpr int kLastCmdType = kCmdSubScript;

// Limits of the text form.
constexpr std::size_t kMaxScriptLine = 9999;
constexpr std::size_t kMaxKeyword = 80;
constexpr std::size_t kMaxArgument = 10000;

// Messages of the parser.
constexpr uint32_t kMsgMissingArgument = 20062;  // "Missing argument"
constexpr uint32_t kMsgUnknownCommand = 20063;   // "Unknown command '%1'"
constexpr uint32_t kMsgScriptError = 20097;      // "Error in script.\nLine %1\n%2"

// What the table of command types says about one type.
struct ScriptCmdInfo {
  int type;
  std::u16string_view keyword;  // empty for the comment
  bool firstRequired;
  bool secondRequired;
  int editorCommand;  // the script editor's command that inserts one
  int icon;           // position in the editor's image strip
};
// The row of a type, or null for a number outside 1..9.
const ScriptCmdInfo* FindScriptCmdInfo(int type);

class CScriptCmd {
 public:
  CScriptCmd() = default;
  CScriptCmd(int type, std::u16string_view first, std::u16string_view second = {},
             bool quoted = false, bool disabled = false);

  int m_type = kCmdComment;
  SecureString m_first;
  // EnterText, ClickButton: the reference is a label, written in double
  // quotes; SelectEntry: the second argument is written in double quotes.
  bool m_quoted = false;
  SecureString m_second;
  bool m_disabled = false;

  // The command as one line, without the line end.
  SecureString Write() const;

  friend bool operator==(const CScriptCmd&, const CScriptCmd&) = default;
};

class CScriptCmdArray {
 public:
  // Replaces the commands by those of the script text. Always succeeds; see
  // the error note.
  void Parse(std::u16string_view script);
  // The script text: every command's line followed by "\r\n".
  SecureString Write() const;
  CScriptCmd& Append(int type, std::u16string_view first, std::u16string_view second = {});

  std::vector<CScriptCmd>& Commands() { return m_commands; }
  const std::vector<CScriptCmd>& Commands() const { return m_commands; }
  std::size_t size() const { return m_commands.size(); }
  bool empty() const { return m_commands.empty(); }
  const CScriptCmd& operator[](std::size_t i) const { return m_commands[i]; }
  CScriptCmd& operator[](std::size_t i) { return m_commands[i]; }

  // The last problem the parser noted ("" when none) and its 1-based line.
  const std::u16string& ErrorText() const { return m_error; }
  int ErrorLine() const { return m_errorLine; }
  // "Error in script.\nLine %1\n%2" for the last note; empty when none.
  std::u16string FormatError() const;

 private:
  std::vector<CScriptCmd> m_commands;
  std::u16string m_error;
  int m_errorLine = 0;
};

// Escapes an argument for the text form: every backslash doubled, then a
// backslash before every double quote. Braces are left alone.
SecureString EscapeScriptArgument(std::u16string_view text);

// The two-character sequence backslash n, as the editor stores line breaks
// of messages and sub scripts, and the line breaks themselves.
SecureString LineBreaksToEscapes(std::u16string_view text);
SecureString EscapesToLineBreaks(std::u16string_view text);

}  // namespace quillock
