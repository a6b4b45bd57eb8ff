/*
 * A small template engine for HTML resources. Variables are kept as "%NAME%" keys in setting
 * order, with loop variables in front. Substitute replaces them in one line. WriteTemplateText
 * walks the template line by line: it skips to after <body> when appending, stops at </body> for a
 * head, and runs LOOP and ENDLOOP directives by jumping back to the loop's first line. Loop and
 * condition state is cleared before and after each template.
 */
#include "interchange/html_writer.h"

#include <unicode/ustring.h>

#include <algorithm>

#include "framework/resources.h"
#include "framework/unicode.h"

namespace quillock {

namespace {

// Upper case uses ICU's root locale. A result longer than the 8 spare units (each "ß" becomes
// "SS") is redone at its exact length, and a failure leaves the text as it is.
std::u16string Upper(std::u16string_view text) {
  std::u16string upper(text.size() + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), text.data(),
                                static_cast<int32_t>(text.size()), "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    upper.assign(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    length = u_strToUpper(upper.data(), length, text.data(), static_cast<int32_t>(text.size()), "",
                          &status);
  }
  if (U_FAILURE(status)) return std::u16string(text);
  upper.resize(static_cast<size_t>(length));
  return upper;
}

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Lengths are compared first, so "ß" never equals "SS".
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// A count as the directive gives it: its leading decimal digits (0 when none).
long Count(std::u16string_view text) {
  long value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // Digits past 100,000,000 are read but ignored, so "1234567890" gives 123456789 and the long
    // cannot overflow.
    if (value < 100'000'000) value = value * 10 + (c - u'0');
  }
  return value;
}

// Words are split at blanks only; runs of blanks make no empty words.
std::vector<std::u16string_view> Words(std::u16string_view text) {
  std::vector<std::u16string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

constexpr std::u16string_view kDirectiveStart = u"<!--HTMLWRITER ";
constexpr std::u16string_view kDirectiveEnd = u"-->";

}  // namespace

// Besides the four markup characters, LF becomes <br>. A CR before an LF is dropped, and a lone CR
// is kept.
SecureString HtmlEscape(std::u16string_view text) {
  SecureString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    switch (char16_t c = text[i]) {
      case u'<':
        out.append(u"&lt;");
        break;
      case u'>':
        out.append(u"&gt;");
        break;
      case u'&':
        out.append(u"&amp;");
        break;
      case u'"':
        out.append(u"&quot;");
        break;
      case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') break;  // the LF makes the break
        out.push_back(c);
        break;
      case u'\n':
        out.append(u"<br>");
        break;
      default:
        out.push_back(c);
        break;
    }
  }
  return out;
}

CHTMLWriter::Variable* CHTMLWriter::Find(const std::u16string& key) {
  for (Variable& variable : m_variables) {
    if (variable.key == key) return &variable;
  }
  return nullptr;
}

void CHTMLWriter::Set(std::u16string_view name, std::u16string_view value, bool loop) {
  // Names are case-insensitive: "Prompt0" and "PROMPT0" share the key "%PROMPT0%".
  std::u16string key = u"%" + Upper(name) + u"%";
  if (loop) {
    // A loop variable goes to the front, so that it is substituted first.
    std::erase_if(m_variables, [&](const Variable& v) { return v.key == key; });
    m_variables.insert(m_variables.begin(), Variable{key, SecureString(value), true});
    return;
  }
  // A plain variable keeps its place when set again, and a new one goes last. Plain variables are
  // therefore substituted in the order they were first set.
  if (Variable* variable = Find(key)) {
    variable->value.assign(value);
    return;
  }
  m_variables.push_back(Variable{key, SecureString(value), false});
}

void CHTMLWriter::SetVariable(std::u16string_view name, std::u16string_view value, bool escape) {
  if (escape) {
    SecureString escaped = HtmlEscape(value);
    Set(name, escaped.view(), false);
  } else {
    Set(name, value, false);
  }
}

void CHTMLWriter::SetNumber(std::u16string_view name, int64_t value) {
  std::string digits = std::to_string(value);
  SetVariable(name, std::u16string(digits.begin(), digits.end()), true);
}

void CHTMLWriter::SetIndexed(std::u16string_view name, int index, std::u16string_view value,
                             bool escape) {
  std::string digits = std::to_string(index);
  std::u16string indexed(name);
  // The index follows the name directly: "PROMPT" and 3 give "PROMPT3".
  indexed.append(digits.begin(), digits.end());
  SetVariable(indexed, value, escape);
}

SecureString CHTMLWriter::Substitute(std::u16string_view line) const {
  // The line as pieces; values put in are fixed and never searched again,
  // except loop counters, which join the text around them.
  struct Piece {
    SecureString text;
    bool fixed;
  };
  std::vector<Piece> pieces;
  pieces.push_back({SecureString(line), false});
  for (const Variable& variable : m_variables) {
    // Most variables do not occur in a given line: leave the pieces alone.
    if (std::none_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
          return !piece.fixed && piece.text.view().find(variable.key) != std::u16string_view::npos;
        }))
      continue;
    std::vector<Piece> next;
    for (Piece& piece : pieces) {
      if (piece.fixed || piece.text.view().find(variable.key) == std::u16string_view::npos) {
        next.push_back(std::move(piece));
        continue;
      }
      std::u16string_view text = piece.text.view();
      size_t start = 0;
      for (size_t at; (at = text.find(variable.key, start)) != std::u16string_view::npos;
           start = at + variable.key.size()) {
        next.push_back({SecureString(text.substr(start, at - start)), false});
        // A fixed value is never searched again, so a value holding "%DATE%" is written as it
        // stands.
        next.push_back({variable.value, !variable.loop});
      }
      next.push_back({SecureString(text.substr(start)), false});
    }
    // Join neighbouring free pieces ("%PROMPT" "0" "%" become "%PROMPT0%").
    pieces.clear();
    for (Piece& piece : next) {
      if (!piece.fixed && !pieces.empty() && !pieces.back().fixed) {
        pieces.back().text.append(piece.text.view());
      } else {
        pieces.push_back(std::move(piece));
      }
    }
  }
  SecureString result;
  for (const Piece& piece : pieces) result.append(piece.text.view());
  return result;
}

void CHTMLWriter::Directive(std::u16string_view text, size_t& next) {
  std::vector<std::u16string_view> words = Words(text);
  if (words.empty()) return;
  // LOOP needs exactly a name and a count. The loop starts at the line after the directive, with
  // its variable at "0".
  if (EqualsNoCase(words[0], u"LOOP") && words.size() == 3) {
    long count = Count(words[2]);
    m_loops.push_back({next, std::u16string(words[1]), count, 0});
    Set(words[1], u"0", true);
    // A count of 0 pushes a false condition, so the body is read once but not written.
    if (count == 0) m_conditions.push_back(false);
    return;
  }
  // An ENDLOOP without an open loop is ignored.
  if (EqualsNoCase(words[0], u"ENDLOOP") && words.size() == 1 && !m_loops.empty()) {
    LoopTag& loop = m_loops.back();
    ++loop.counter;
    // With count 3 the body runs with 0, 1 and 2; the third ENDLOOP reaches 3 and ends the loop.
    if (loop.counter < loop.count) {
      next = loop.position;
      std::string digits = std::to_string(loop.counter);
      Set(loop.name, std::u16string(digits.begin(), digits.end()), true);
      return;
    }
    // Takes back the condition that a zero-count LOOP pushed.
    if (loop.count == 0 && !m_conditions.empty()) m_conditions.pop_back();
    m_loops.pop_back();
  }
  // IF, ELSE and ENDIF are known words without a condition language; the
  // templates do not use them.
}

void CHTMLWriter::WriteTemplateText(std::u16string_view text, SecureString& output,
                                    uint32_t parts) {
  if (!(parts & kAppend)) output.clear();
  // The template's lines, each with its line end.
  std::vector<std::u16string_view> lines;
  // Each line keeps its "\n", so the output has the template's line ends; a last line without one
  // is kept too.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u'\n', start);
    end = end == std::u16string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  m_loops.clear();
  m_conditions.clear();
  size_t next = 0;
  if (parts & kAppend) {
    while (next < lines.size() && !EqualsNoCase(Trim(lines[next]), u"<body>")) ++next;
    // With no <body> line, next passes the end and nothing is written.
    ++next;  // the <body> line itself is not written either
  }
  size_t processed = 0;
  // Every processed line counts, loop repeats included, so at most m_lineLimit lines are read
  // however large a count is.
  while (next < lines.size() && processed++ < m_lineLimit) {
    std::u16string_view raw = lines[next++];
    // Substitution comes before the directive test, so a directive may hold a variable, such as a
    // count taken from one.
    SecureString line = Substitute(raw);
    std::u16string_view trimmed = Trim(line.view());
    if ((parts & kHead) && EqualsNoCase(trimmed, u"</body>")) break;
    if (trimmed.size() >= kDirectiveStart.size() + kDirectiveEnd.size() &&
        trimmed.starts_with(kDirectiveStart) && trimmed.ends_with(kDirectiveEnd)) {
      Directive(trimmed.substr(kDirectiveStart.size(),
                               trimmed.size() - kDirectiveStart.size() - kDirectiveEnd.size()),
                next);
      continue;
    }
    // A line is written only outside conditions or when the innermost one holds; directive lines
    // are never written.
    if (m_conditions.empty() || m_conditions.back()) output.append(line.view());
  }
  // Cleared again so a loop left open does not reach the next template.
  m_loops.clear();
  m_conditions.clear();
}

bool CHTMLWriter::WriteTemplate(int templateId, SecureString& output, uint32_t parts) {
  std::optional<std::string_view> resource =
      FindResource("html/" + std::to_string(templateId) + ".htm");
  // A missing resource leaves output untouched.
  if (!resource) return false;
  WriteTemplateText(Utf8ToUtf16(*resource), output, parts);
  return true;
}

}  // namespace quillock
