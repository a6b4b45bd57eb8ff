#pragma once
// CHTMLWriter: expands HTML templates. Variables "%NAME%" are substituted,
// "<!--HTMLWRITER LOOP name count-->" ... "<!--HTMLWRITER ENDLOOP-->" repeats
// the lines between (the loop variable counts from 0 and is substituted first,
// so "%PROMPT%I%%" becomes "%PROMPT0%", "%PROMPT1%", ...), and the part flags
// let one document be made of several templates: kHead stops before the
// "</body>" line, kAppend adds to the output and starts after the "<body>"
// line.
//
// Inserted values are never expanded again: a value that happens to contain
// "%FILENAME%" stays as it is. Escaped values are HTML-safe, ampersands and
// quotes included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/secure_buffer.h"

namespace quillock {

// "<" -> "&lt;", ">" -> "&gt;", "&" -> "&amp;", '"' -> "&quot;", each line end
// (CR LF or LF) -> "<br>".
SecureString HtmlEscape(std::u16string_view text);

class CHTMLWriter {
 public:
  static constexpr uint32_t kHead = 1;
  static constexpr uint32_t kAppend = 2;

  void SetVariable(std::u16string_view name, std::u16string_view value, bool escape);
  void SetNumber(std::u16string_view name, int64_t value);
  // The variable name + index ("PROMPT" and 3: "PROMPT3").
  void SetIndexed(std::u16string_view name, int index, std::u16string_view value, bool escape);

  // Expands the template resource "html/<id>.htm" into output (cleared first
  // unless kAppend); false when there is no such template.
  bool WriteTemplate(int templateId, SecureString& output, uint32_t parts);
  // The same with the template's text.
  void WriteTemplateText(std::u16string_view text, SecureString& output, uint32_t parts);

  // Guards against templates that loop without end: at most this many lines
  // are processed per template.
  void SetLineLimit(size_t lines) { m_lineLimit = lines; }

 private:
  struct Variable {
    std::u16string key;  // "%NAME%", upper case
    SecureString value;
    bool loop = false;
  };
  struct LoopTag {
    size_t position;  // the line after the LOOP line
    std::u16string name;
    long count;
    long counter;
  };
  Variable* Find(const std::u16string& key);
  void Set(std::u16string_view name, std::u16string_view value, bool loop);
  SecureString Substitute(std::u16string_view line) const;
  // Runs a directive; may move the next line to read.
  void Directive(std::u16string_view text, size_t& next);

  std::vector<Variable> m_variables;
  std::vector<LoopTag> m_loops;
  std::vector<bool> m_conditions;  // false: output suppressed
  size_t m_lineLimit = 100'000'000;
};

}  // namespace quillock
