// libFuzzer target for the HTML template expander: the input (as UTF-8) is a
// template; its first line, if it starts with "=", gives variable values
// separated by "|" (set as PROMPT0, CONTENT0, ... and DATACOUNT). Loops are
// bounded by the writer's line limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/unicode.h"
#include "interchange/html_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillock;
  std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  CHTMLWriter writer;
  writer.SetLineLimit(20000);
  std::u16string_view body = text;
  if (body.starts_with(u"=")) {
    size_t end = body.find(u'\n');
    std::u16string_view values = body.substr(1, end == std::u16string_view::npos ? end : end - 1);
    body = end == std::u16string_view::npos ? std::u16string_view() : body.substr(end + 1);
    int index = 0;
    for (size_t start = 0; start <= values.size() && index < 64; ++index) {
      size_t bar = values.find(u'|', start);
      if (bar == std::u16string_view::npos) bar = values.size();
      std::u16string_view value = values.substr(start, bar - start);
      writer.SetIndexed(index % 2 ? u"CONTENT" : u"PROMPT", index / 2, value, index % 3 != 0);
      start = bar + 1;
    }
    writer.SetNumber(u"DATACOUNT", index / 2);
  }
  SecureString output;
  writer.WriteTemplateText(body, output, static_cast<uint32_t>(size & 3));
  writer.WriteTemplateText(body, output, CHTMLWriter::kHead | CHTMLWriter::kAppend);
  return 0;
}
