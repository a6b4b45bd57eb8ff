/*
 * Builds the plain-text and tab-separated exports in memory. Each entry's path and data-object
 * texts pass through AppendCrLf or AppendOneLine into a reused SecureString, which goes to a
 * CTextEncoder whose bytes are returned. Value objects are decrypted into one shared
 * DecryptScratch and other objects go through a holder string, so a single scratch and holder
 * serve the whole export. The CSV writer makes two passes over the entries: the first settles the
 * column headers, the second writes one row per entry against them.
 */
#include "interchange/text_export.h"

#include <optional>

#include "framework/paths.h"
#include "framework/string_table.h"
#include "interchange/interchange_ids.h"
#include "interchange/secure_index.h"
#include "model/protected_value.h"
#include "model/text_objects.h"

namespace quillock {

namespace {

// The text of an object; value objects are read into the scratch without a
// copy (an export reads every value of the file once).
std::u16string_view TextView(const CDataObject& object, DecryptScratch& scratch,
                             SecureString& holder) {
  // The view points into scratch or holder, so callers append it before reading the next object or
  // label through them.
  if (auto* value = DynamicDowncast<CValueObject>(&object))
    return DecryptTextView(value->GetKeyObject(), value->GetValueBytes(), scratch);
  holder = ObjectText(object);
  return holder.view();
}

// Appends text with every line end (CR LF or a lone line feed) as CR LF: the
// lines of a memo go on over the following lines of the file.
void AppendCrLf(SecureString& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is skipped here and put back by the LF branch, so "a\r\nb" and "a\nb"
    // both give "a\r\nb"; a lone CR is kept as it is.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (text[i] == u'\n') out.push_back(u'\r');
    out.push_back(text[i]);
  }
}

// Appends text with line ends (CR LF, then lone LF) replaced by spaces.
void AppendOneLine(SecureString& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\r\nb" becomes "a b" with a single space, because the LF is consumed along with the CR; a
    // lone CR is kept.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out.push_back(u' ');
      ++i;
    } else if (text[i] == u'\n') {
      out.push_back(u' ');
    } else {
      out.push_back(text[i]);
    }
  }
}

}  // namespace

SecureBytes WriteTextExport(std::span<const CEntry* const> entries,
                            const std::filesystem::path& documentPath) {
  CTextEncoder encoder(ExportEncoding::kUtf8, false);
  // 256 bytes per entry is a starting size; reserving spares the self-wiping buffer repeated
  // grow-copy-wipe rounds.
  encoder.Reserve(entries.size() * 256);
  std::u16string header = LoadString(xids::kTextExportHeader);
  // Only the first %1 in the header string is replaced with the document path; without one, the
  // header is used unchanged.
  size_t mark = header.find(u"%1");
  if (mark != std::u16string::npos) header.replace(mark, 2, FromFsPath(documentPath));
  header.append(u"\r\n\r\n");
  encoder.Append(header);
  DecryptScratch scratch;
  SecureString holder;
  SecureString text;
  for (const CEntry* entry : entries) {
    // One buffer is reused for every entry, and each entry goes to the encoder in a single Append.
    text.clear();
    AppendCrLf(text, EntryPath(*entry).view());
    text.append(u"\r\n");
    for (const auto& object : entry->GetDataObjects()) {
      AppendCrLf(text, object->GetLabelView(scratch));
      text.push_back(u'\t');
      AppendCrLf(text, TextView(*object, scratch, holder));
      text.append(u"\r\n");
    }
    text.append(u"\r\n");
    encoder.Append(text.view());
  }
  return std::move(encoder.Bytes());
}

SecureBytes WriteCsvExport(std::span<const CEntry* const> entries, int columnMode,
                           ExportEncoding encoding, size_t* unmappable) {
  DecryptScratch scratch;
  SecureString holder;
  // Pass 1: the column headers.
  std::vector<SecureString> headers;
  std::vector<bool> mixed;
  CSecureIndex uniqueColumns;
  for (const CEntry* entry : entries) {
    const CDataObjects& objects = entry->GetDataObjects();
    for (size_t k = 0; k < objects.size(); ++k) {
      std::u16string_view prompt = objects[k]->GetLabelView(scratch);
      // Each distinct prompt gets a column in the order it is first seen; the index maps the
      // prompt to its column number.
      if (columnMode == kColumnsUniqueHeaders) {
        if (!uniqueColumns.Find(prompt)) {
          uniqueColumns.Add(prompt, headers.size());
          headers.emplace_back(prompt);
        }
      } else if (k >= headers.size()) {
        headers.emplace_back(prompt);
        mixed.push_back(false);
      } else if (!mixed[k] && headers[k].view() != prompt) {
        mixed[k] = true;
      }
    }
  }
  // mixed stays empty in unique-header mode, so this loop only acts in prompt-and-content mode.
  for (size_t k = 0; k < mixed.size(); ++k) {
    if (mixed[k]) headers[k] = SecureString(u"...");
  }

  CTextEncoder encoder(encoding);
  encoder.Reserve(entries.size() * 256);
  SecureString line;
  // The header line starts with the entry-header string and then has one tab-led cell per column,
  // matching the layout of the rows.
  line.append(LoadString(xids::kExportEntryHeader));
  for (const SecureString& header : headers) {
    line.push_back(u'\t');
    AppendOneLine(line, header.view());
  }
  line.append(u"\r\n");
  encoder.Append(line.view());

  // Pass 2: one line per entry.
  std::vector<std::optional<size_t>> cellObject;  // column -> object index (unique headers)
  for (const CEntry* entry : entries) {
    line.clear();
    AppendOneLine(line, EntryPath(*entry).view());
    const CDataObjects& objects = entry->GetDataObjects();
    if (columnMode == kColumnsUniqueHeaders) {
      // Reset for each entry. When an entry has several objects with one prompt, the later object
      // overwrites the earlier, so the cell shows the last one.
      cellObject.assign(headers.size(), std::nullopt);
      for (size_t k = 0; k < objects.size(); ++k) {
        if (std::optional<size_t> column = uniqueColumns.Find(objects[k]->GetLabelView(scratch)))
          cellObject[*column] = k;
      }
      for (size_t column = 0; column < headers.size(); ++column) {
        line.push_back(u'\t');
        // A column the entry has no object for stays empty but still gets its tab, so the later
        // cells stay in line with their headers.
        if (cellObject[column])
          AppendOneLine(line, TextView(*objects[*cellObject[column]], scratch, holder));
      }
    } else {
      for (size_t k = 0; k < headers.size(); ++k) {
        line.push_back(u'\t');
        // An entry with fewer objects than columns gets empty trailing cells.
        if (k >= objects.size()) continue;
        AppendOneLine(line, objects[k]->GetLabelView(scratch));
        line.append(u": ");
        AppendOneLine(line, TextView(*objects[k], scratch, holder));
      }
    }
    line.append(u"\r\n");
    encoder.Append(line.view());
  }
  // The count only grows for ANSI; the other encodings report 0.
  if (unmappable) *unmappable = encoder.Unmappable();
  return std::move(encoder.Bytes());
}

}  // namespace quillock
