/*
 * Writes the HTML export by feeding CHTMLWriter. The file name and date fill the head template.
 * Each entry sets its path, object count and numbered PROMPT and CONTENT variables before the
 * entry template is appended, and the end template closes the page. TAN lists become preformatted
 * tables, and the finished text becomes windows-1252 bytes with decimal character references.
 */
#include "interchange/html_export.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <memory>

#include "framework/paths.h"
#include "interchange/html_writer.h"
#include "model/find.h"
#include "model/tan_list.h"

namespace quillock {

namespace {

// Template resource ids; WriteTemplate loads them as "html/<id>.htm".
constexpr int kTemplateEnd = 209;
constexpr int kTemplateEntry = 210;
constexpr int kTemplateHead = 211;

void Pad(SecureString& out, size_t count) {
  for (size_t i = 0; i < count; ++i) out.push_back(u' ');
}

// The date of use when it is set, then the amount and the note, one blank between the parts, with
// empty parts left out.
SecureString UseInformation(const CTAN& tan) {
  SecureString text;
  if (tan.GetUsageTime() != 0) text.append(FormatShortDate(tan.GetUsageTime()));
  for (const SecureString& part : {tan.GetAmount(), tan.GetNote()}) {
    if (part.empty()) continue;
    if (!text.empty()) text.push_back(u' ');
    text.append(part.view());
  }
  return text;
}

}  // namespace

SecureString HtmlTanTable(const CTANList& list) {
  struct Cell {
    SecureString number, value, use;
    bool used;
  };
  std::vector<Cell> cells;
  size_t w1 = 0, w2 = 0, w3 = 0;
  for (const CTAN& tan : list.GetTANs()) {
    // The three texts are escaped here, so the widths below are those of the escaped text.
    Cell cell{HtmlEscape(tan.GetIndex().view()), HtmlEscape(tan.GetTAN().view()),
              HtmlEscape(UseInformation(tan).view()), !tan.IsFree()};
    w1 = std::max(w1, cell.number.size());
    w2 = std::max(w2, cell.value.size());
    w3 = std::max(w3, cell.use.size());
    cells.push_back(std::move(cell));
  }
  // Longest length plus two; a column without any text takes no room.
  w1 = w1 ? w1 + 2 : 0;
  w2 = w2 ? w2 + 2 : 0;
  w3 = w3 ? w3 + 2 : 0;
  size_t width = w1 + w2 + w3;
  // For example, widths 5 + 8 + 12 = 25 give 80 / 25 = 3 columns. A width over 80, or no text at
  // all, gives one column.
  size_t columns = std::max<size_t>(1, width ? 80 / width : 1);
  // Rows round up, and cells fill column by column: 7 TANs in 3 columns make 3 rows, with row 0
  // holding cells 0, 3 and 6.
  size_t rows = (cells.size() + columns - 1) / columns;
  SecureString table(u"<pre>");
  for (size_t row = 0; row < rows; ++row) {
    if (row > 0) table.push_back(u'\n');
    for (size_t column = 0; column < columns; ++column) {
      size_t index = row + column * rows;
      if (index >= cells.size()) break;
      const Cell& cell = cells[index];
      // The number is right-aligned in its column width less the two blanks that follow it; value
      // and use are padded on the right.
      Pad(table, w1 >= 2 + cell.number.size() ? w1 - 2 - cell.number.size() : 0);
      table.append(cell.number.view());
      table.append(u"  ");
      if (cell.used) table.append(u"<strike>");
      table.append(cell.value.view());
      if (cell.used) table.append(u"</strike>");
      Pad(table, w2 > cell.value.size() ? w2 - cell.value.size() : 0);
      if (cell.used) table.append(u"<strike>");
      table.append(cell.use.view());
      if (cell.used) table.append(u"</strike>");
      Pad(table, w3 > cell.use.size() ? w3 - cell.use.size() : 0);
    }
  }
  table.append(u"</pre>");
  return table;
}

SecureBytes ToWindows1252WithReferences(std::u16string_view text) {
  SecureBytes bytes;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open("windows-1252", &status),
                                                               ucnv_close);
  // A converter that cannot be opened gives no bytes.
  if (U_FAILURE(status)) return bytes;
  // The converter's escape callback writes unmappable characters as decimal references.
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr,
                        nullptr, &status);
  // Enough for the worst case: every unit a reference "&#1114111;".
  constexpr size_t kPiece = 4096;
  size_t start = 0;
  while (start < text.size()) {
    size_t length = std::min(kPiece, text.size() - start);
    // Keep a surrogate pair together.
    if (start + length < text.size() && length > 1 && U16_IS_LEAD(text[start + length - 1]))
      --length;
    // A reference takes at most 10 bytes, so 12 per unit plus 16 leaves room.
    SecureBytes piece(length * 12 + 16);
    int32_t written = ucnv_fromUChars(converter.get(), reinterpret_cast<char*>(piece.data()),
                                      static_cast<int32_t>(piece.size()), text.data() + start,
                                      static_cast<int32_t>(length), &status);
    // ICU reports this warning when the output fills the buffer with no room for a terminating
    // zero; the length written is still right.
    if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    if (U_FAILURE(status)) break;
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + written);
    start += length;
  }
  return bytes;
}

SecureBytes WriteHtmlExport(std::span<const CEntry* const> entries,
                            const std::filesystem::path& documentPath, std::u16string_view date) {
  CHTMLWriter writer;
  SecureString output;
  writer.SetVariable(u"FILENAME", FromFsPath(documentPath), true);
  writer.SetVariable(u"DATE", date, true);
  writer.WriteTemplate(kTemplateHead, output, CHTMLWriter::kHead);
  for (const CEntry* entry : entries) {
    writer.SetVariable(u"ENTRYPATH", EntryPath(*entry).view(), true);
    const CDataObjects& objects = entry->GetDataObjects();
    writer.SetNumber(u"DATACOUNT", static_cast<int64_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
      const CDataObject& object = *objects[i];
      writer.SetIndexed(u"PROMPT", static_cast<int>(i), object.GetLabel().view(), true);
      // HtmlTanTable escapes its own texts and adds tags, so its result is not escaped again.
      if (auto* list = DynamicDowncast<CTANList>(&object)) {
        writer.SetIndexed(u"CONTENT", static_cast<int>(i), HtmlTanTable(*list).view(), false);
      } else {
        writer.SetIndexed(u"CONTENT", static_cast<int>(i), ObjectText(object).view(), true);
      }
    }
    // kAppend skips the template up to its <body> line and kHead stops at </body>, so only the
    // entry's body part is added.
    writer.WriteTemplate(kTemplateEntry, output, CHTMLWriter::kHead | CHTMLWriter::kAppend);
  }
  writer.WriteTemplate(kTemplateEnd, output, CHTMLWriter::kAppend);
  return ToWindows1252WithReferences(output.view());
}

}  // namespace quillock
