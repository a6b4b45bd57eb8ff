/*
 * Reads and writes the line-based script format of autofill commands. kCommands ties each command
 * type to its keyword and to whether its first and second arguments are required. Parse splits the
 * script into lines, reads a keyword and up to two tokens per line and builds CScriptCmd entries.
 * Write turns each entry back into a line, with the quoting and escapes that ReadToken reads back.
 * Parsing never stops at a bad line: it goes on and remembers the last error and its line number
 * for FormatError.
 */
#include "autofill/script_cmd.h"

#include <array>

#include "framework/format.h"

namespace quillock {
namespace {

// Fields in order: type, keyword, whether the first and second arguments are required, then two
// further numbers; the comment entry has an empty keyword, so Parse never matches it by name.
constexpr std::array<ScriptCmdInfo, 9> kCommands = {{
    {kCmdSendKeys, u"SendKeys", true, false, 32850, 0},
    {kCmdSleep, u"Sleep", true, false, 32858, 4},
    {kCmdMsgBox, u"MsgBox", true, false, 32857, 3},
    {kCmdEnterText, u"EnterText", true, true, 32851, 1},
    {kCmdClickButton, u"ClickButton", true, false, 32852, 2},
    {kCmdComment, u"", false, false, 32853, 5},
    {kCmdSelectEntry, u"SelectEntry", false, false, 32861, 6},
    {kCmdSelectChar, u"SelectChar", true, false, 32862, 7},
    {kCmdSubScript, u"SubScript", true, false, 32863, 8},
}};

// Line feed is absent because Parse splits lines at it before any token is read.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Folds ASCII letters only, so keywords compare case-insensitively in ASCII and other characters
// must match exactly.
char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

struct Token {
  SecureString text;
  bool quoted = false;
  std::size_t start = 0;  // where the token begins in the line (after white space)
  std::size_t end = 0;    // the position after it
};

// Reads one token from pos; characters beyond limit are skipped.
Token ReadToken(std::u16string_view line, std::size_t pos, std::size_t limit) {
  Token token;
  while (pos < line.size() && IsSpace(line[pos])) ++pos;
  token.start = pos;
  // A token opened by a quote runs to the next unescaped quote or the end of the line; an unquoted
  // one stops at white space, which is left for the next ReadToken to skip.
  token.quoted = pos < line.size() && line[pos] == u'"';
  if (token.quoted) ++pos;
  while (pos < line.size()) {
    char16_t c = line[pos];
    if (token.quoted ? c == u'"' : IsSpace(c)) {
      if (token.quoted) ++pos;  // the closing quote is consumed, white space is not
      break;
    }
    // A backslash takes the next character literally in both forms, so an escaped quote inside
    // quotes or an escaped space outside them keeps the token going.
    if (c == u'\\') {
      if (pos + 1 >= line.size()) {
        ++pos;  // a backslash at the very end ends the token
        break;
      }
      c = line[++pos];
    }
    // Characters past limit are still consumed, so an overlong token is cut without shifting where
    // the next token starts.
    if (token.text.size() < limit) token.text.push_back(c);
    ++pos;
  }
  // end lies after the closing quote when there is one; e.g. for "Sleep 500" the keyword ends at 5
  // and the argument spans 6 to 9.
  token.end = pos;
  return token;
}

// The rest of a comment line: white space skipped and trimmed, escapes resolved.
SecureString CommentText(std::u16string_view line, std::size_t pos) {
  while (pos < line.size() && IsSpace(line[pos])) ++pos;
  std::size_t end = line.size();
  while (end > pos && IsSpace(line[end - 1])) --end;
  SecureString text;
  for (std::size_t i = pos; i < end; ++i) {
    if (line[i] == u'\\') {
      // A backslash keeps the character after it; a backslash that is the last character is
      // dropped.
      if (++i >= end) break;
    }
    text.push_back(line[i]);
  }
  return text;
}

// A line cut to the limit, never inside a surrogate pair.
std::u16string_view CutLine(std::u16string_view line) {
  if (line.size() <= kMaxScriptLine) return line;
  std::size_t length = kMaxScriptLine;
  // If the last kept unit is a high surrogate it is dropped too, so the cut line is one unit
  // shorter.
  if ((line[length - 1] & 0xFC00) == 0xD800) --length;
  return line.substr(0, length);
}

// An argument in a place where the writer gives it no quotes: white space
// is escaped so that the argument stays one token, and an empty argument
// that another one follows is written as "".
SecureString UnquotedArgument(std::u16string_view text, bool followed) {
  // Only EnterText's first argument is followed by another; writing "" there keeps an empty first
  // argument from letting the second one take its place.
  if (text.empty() && followed) return SecureString(u"\"\"");
  SecureString escaped;
  for (char16_t c : EscapeScriptArgument(text)) {
    // Escaping white space keeps the argument one token for ReadToken, e.g. "Cancel all" is
    // written as Cancel, backslash, space, all.
    if (IsSpace(c)) escaped.push_back(u'\\');
    escaped.push_back(c);
  }
  return escaped;
}

SecureString QuotedArgument(std::u16string_view text) {
  SecureString quoted(u"\"");
  quoted += EscapeScriptArgument(text);
  quoted += u'"';
  return quoted;
}

}  // namespace

// Linear search over the table; an unknown type gives nullptr, which Write turns into an empty
// line.
const ScriptCmdInfo* FindScriptCmdInfo(int type) {
  for (const ScriptCmdInfo& info : kCommands) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

SecureString EscapeScriptArgument(std::u16string_view text) {
  SecureString escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A line break cannot be part of a line: it is kept as the editor keeps
    // the line breaks of messages, as backslash n.
    if (c == u'\r') continue;
    if (c == u'\n') {
      escaped += u"\\\\n";
      continue;
    }
    // Backslash and quote are escaped, matching ReadToken, which drops the backslash and keeps the
    // next character.
    if (c == u'\\' || c == u'"') escaped.push_back(u'\\');
    escaped.push_back(c);
  }
  return escaped;
}

// Drops carriage returns and writes each line feed as backslash n; e.g. "a\r\nb" becomes a,
// backslash, n, b, and EscapesToLineBreaks turns that into "a\nb".
SecureString LineBreaksToEscapes(std::u16string_view text) {
  SecureString out;
  for (char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u'\n') {
      out += u"\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

SecureString EscapesToLineBreaks(std::u16string_view text) {
  SecureString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash followed by any other character is copied as it is.
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      out.push_back(u'\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

CScriptCmd::CScriptCmd(int type, std::u16string_view first, std::u16string_view second, bool quoted,
                       bool disabled)
    : m_type(type), m_first(first), m_quoted(quoted), m_second(second), m_disabled(disabled) {}

SecureString CScriptCmd::Write() const {
  const ScriptCmdInfo* info = FindScriptCmdInfo(m_type);
  if (info == nullptr) return {};
  // A comment is written as "; " plus its text; one with empty text, such as a blank line read by
  // Parse, is written as an empty line.
  if (m_type == kCmdComment) {
    if (m_first.empty()) return {};
    SecureString line(u"; ");
    line += EscapeScriptArgument(m_first);
    return line;
  }
  // The "#" prefix is the same marker Parse strips to set m_disabled.
  SecureString line(m_disabled ? u"#" : u"");
  line += info->keyword;
  line += u' ';
  switch (m_type) {
    case kCmdSendKeys:
      line += QuotedArgument(m_first);
      break;
    case kCmdSleep:
      line += UnquotedArgument(m_first, false);
      break;
    case kCmdEnterText:
      // m_quoted, set by Parse from the first token, decides whether the first argument is written
      // back quoted or escaped.
      line += m_quoted ? QuotedArgument(m_first) : UnquotedArgument(m_first, true);
      line += u' ';
      line += QuotedArgument(m_second);
      break;
    case kCmdClickButton:
      line += m_quoted ? QuotedArgument(m_first) : UnquotedArgument(m_first, false);
      break;
    case kCmdSelectEntry:
      line += QuotedArgument(m_first);
      line += u' ';
      line += m_quoted ? QuotedArgument(m_second) : UnquotedArgument(m_second, false);
      break;
    default:  // MsgBox, SelectChar, SubScript: quoted text, unquoted second
      line += QuotedArgument(m_first);
      line += u' ';
      line += UnquotedArgument(m_second, false);
      break;
  }
  return line;
}

void CScriptCmdArray::Parse(std::u16string_view script) {
  // Earlier commands and error state are cleared, so each Parse starts fresh.
  m_commands.clear();
  m_error.clear();
  m_errorLine = 0;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < script.size()) {
    std::size_t end = script.find(u'\n', pos);
    if (end == std::u16string_view::npos) end = script.size();
    // The line is cut to kMaxScriptLine before a trailing carriage return is removed, so LF and
    // CRLF scripts of normal length read the same.
    std::u16string_view line = CutLine(script.substr(pos, end - pos));
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);

    // A leading "#" marks a disabled command; disabled lines skip the missing-argument check.
    const bool disabled = !line.empty() && line.front() == u'#';
    if (disabled) line.remove_prefix(1);
    Token keyword = ReadToken(line, 0, kMaxKeyword);
    const std::u16string_view word = keyword.text.view();

    // Blank lines, lines starting with ";" and REM lines all become comments, so they survive a
    // Parse and Write round trip.
    if (word.empty() || word.front() == u';' || EqualsNoCase(word, u"REM")) {
      const bool semicolon = !word.empty() && word.front() == u';' && !keyword.quoted;
      CScriptCmd& comment = m_commands.emplace_back();
      comment.m_type = kCmdComment;
      comment.m_disabled = disabled;
      // For an unquoted ";" the text starts right after the semicolon, so ";note here" keeps "note
      // here"; for REM it starts after the keyword token.
      comment.m_first = CommentText(line, semicolon ? keyword.start + 1 : keyword.end);
      continue;
    }

    const ScriptCmdInfo* info = nullptr;
    for (const ScriptCmdInfo& candidate : kCommands) {
      if (!candidate.keyword.empty() && EqualsNoCase(word, candidate.keyword)) info = &candidate;
    }
    // An unknown keyword is not kept as a command and only records the error; later lines are
    // still read.
    if (info == nullptr) {
      m_error = FormText(kMsgUnknownCommand, "%s", word);
      // A later error overwrites this one, so only the last error line is reported.
      m_errorLine = lineNumber;
      continue;
    }
    Token first = ReadToken(line, keyword.end, kMaxArgument);
    Token second = ReadToken(line, first.end, kMaxArgument);
    CScriptCmd& command = m_commands.emplace_back();
    command.m_type = info->type;
    command.m_disabled = disabled;
    command.m_first = std::move(first.text);
    command.m_second = std::move(second.text);
    // Only these three types write m_quoted back; for the others it keeps its default.
    if (info->type == kCmdEnterText || info->type == kCmdClickButton ||
        info->type == kCmdSelectEntry) {
      command.m_quoted = first.quoted;
    }
    if (!disabled && ((info->firstRequired && command.m_first.empty()) ||
                      (info->secondRequired && command.m_second.empty()))) {
      m_error = FormText(kMsgMissingArgument);
      m_errorLine = lineNumber;
    }
  }
}

SecureString CScriptCmdArray::Write() const {
  SecureString script;
  for (const CScriptCmd& command : m_commands) {
    script += command.Write();
    // Every line, the last one included, ends with CRLF.
    script += u"\r\n";
  }
  return script;
}

CScriptCmd& CScriptCmdArray::Append(int type, std::u16string_view first,
                                    std::u16string_view second) {
  return m_commands.emplace_back(type, first, second);
}

// Empty when the last Parse found no error.
std::u16string CScriptCmdArray::FormatError() const {
  if (m_error.empty()) return {};
  return FormText(kMsgScriptError, "%d%s", m_errorLine, std::u16string_view(m_error));
}

}  // namespace quillock
