// The template expander: variables, loops, conditions and the part flags.
#include "interchange/html_writer.h"

#include <gtest/gtest.h>

#include "framework/unicode.h"

namespace quillock::test {
namespace {

std::string Expand(CHTMLWriter& writer, const char* text, uint32_t parts = 0,
                   const char* before = "") {
  SecureString output(Utf8ToUtf16(before));
  writer.WriteTemplateText(Utf8ToUtf16(text), output, parts);
  return Utf16ToUtf8(output.view());
}

TEST(HtmlWriter, VariablesAreSubstitutedOnceAndEscapedOnRequest) {
  CHTMLWriter writer;
  writer.SetVariable(u"name", u"<b>Tom & \"Jerry\"</b>\r\nline 2", true);
  writer.SetVariable(u"RAW", u"<i>%NAME%</i>", false);
  writer.SetNumber(u"count", 42);
  writer.SetIndexed(u"prompt", 3, u"p3", true);
  EXPECT_EQ(Expand(writer, "%NAME%|%RAW%|%COUNT%|%PROMPT3%|%name%|%MISSING%\n"),
            "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;<br>line 2|<i>%NAME%</i>|42|p3|%name%|"
            "%MISSING%\n");
  writer.SetVariable(u"Name", u"replaced", false);
  EXPECT_EQ(Expand(writer, "%NAME%"), "replaced");
}

TEST(HtmlWriter, Loops) {
  CHTMLWriter writer;
  writer.SetNumber(u"N", 3);
  for (int i = 0; i < 3; ++i)
    writer.SetIndexed(u"P", i, Utf8ToUtf16("p" + std::to_string(i)), true);
  struct Case {
    const char* text;
    const char* output;
  } cases[] = {
      {"<!--HTMLWRITER LOOP I %N%-->\n[%P%I%%]\n<!--HTMLWRITER ENDLOOP-->\nafter %I%\n",
       "[p0]\n[p1]\n[p2]\nafter 2\n"},
      // Nested loops run innermost first.
      {"<!--HTMLWRITER LOOP A 2-->\n  <!--HTMLWRITER LOOP B 2-->\n%A%%B% \n"
       "<!--HTMLWRITER ENDLOOP-->\n<!--HTMLWRITER ENDLOOP-->\n",
       "00 \n01 \n10 \n11 \n"},
      // A count of 0 (or no number) writes nothing of the body.
      {"a\n<!--HTMLWRITER LOOP I x-->\nbody\n<!--HTMLWRITER ENDLOOP-->\nb\n", "a\nb\n"},
      // Malformed directives and an ENDLOOP without loop do nothing.
      {"<!--HTMLWRITER ENDLOOP-->\n<!--HTMLWRITER LOOP I-->\n<!--HTMLWRITER IF x-->\nz\n", "z\n"},
      // Not a directive: the line is written.
      {"<!--HTMLWRITER-->\n <!--HTMLWRITER LOOP I 2--> x\n",
       "<!--HTMLWRITER-->\n <!--HTMLWRITER LOOP I 2--> x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(writer, c.text), c.output) << c.text;

  // A loop without end is stopped by the line limit.
  writer.SetLineLimit(1000);
  std::string endless =
      Expand(writer,
             "<!--HTMLWRITER LOOP I 99999999-->\n<!--HTMLWRITER LOOP J "
             "99999999-->\nx\n<!--HTMLWRITER ENDLOOP-->\n<!--HTMLWRITER ENDLOOP-->\n");
  EXPECT_LE(endless.size(), 1000u);
}

TEST(HtmlWriter, HeadAndAppendParts) {
  CHTMLWriter writer;
  const char* page = "<html>\n<BODY>\nbody text\n </Body> \n</html>\n";
  EXPECT_EQ(Expand(writer, page, 0, "old"), "<html>\n<BODY>\nbody text\n </Body> \n</html>\n");
  EXPECT_EQ(Expand(writer, page, CHTMLWriter::kHead), "<html>\n<BODY>\nbody text\n");
  EXPECT_EQ(Expand(writer, page, CHTMLWriter::kAppend, "old|"),
            "old|body text\n </Body> \n</html>\n");
  EXPECT_EQ(Expand(writer, page, CHTMLWriter::kHead | CHTMLWriter::kAppend, "old|"),
            "old|body text\n");
  // A body line with attributes is not the body's start.
  EXPECT_EQ(Expand(writer, "<body class=x>\ntext\n", CHTMLWriter::kAppend, "old|"), "old|");
}

TEST(HtmlWriter, TemplatesOfTheProgram) {
  CHTMLWriter writer;
  SecureString output;
  for (int id : {209, 210, 211}) EXPECT_TRUE(writer.WriteTemplate(id, output, 0)) << id;
  EXPECT_FALSE(writer.WriteTemplate(212, output, 0));
}

}  // namespace
}  // namespace quillock::test
