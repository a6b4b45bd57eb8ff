/*
 * Produces and writes exports. RunExport first asks ExportTargetRefusal about the target. It then
 * writes the password-file format from a separate document holding only the scoped entries, and
 * every other format from the bytes ExportContents builds. File and CMP exceptions become the
 * error text.
 */
#include "interchange/export_run.h"

#include "framework/secret_file.h"
#include "framework/string_table.h"
#include "framework/unicode.h"
#include "interchange/export_target.h"
#include "interchange/html_export.h"
#include "interchange/interchange_ids.h"
#include "interchange/kvault_export.h"
#include "interchange/text_export.h"
#include "model/find.h"

namespace quillock {

SecureBytes ExportContents(const CMainDoc& doc, const CEntry* chosen, const CExportRequest& request,
                           size_t* unmappable) {
  // Reset first, so formats that do not count unmappable characters report zero.
  if (unmappable) *unmappable = 0;
  std::vector<const CEntry*> entries = ScopeEntries(doc, chosen, request.scope);
  switch (request.format) {
    case kExportText:
      return WriteTextExport(entries, doc.GetPath());
    case kExportHtml:
      return WriteHtmlExport(entries, doc.GetPath(),
                             FormatShortDate(StartOfLocalDay(NowFileTime())));
    case kExportCsv:
      return WriteCsvExport(entries, request.columnMode, request.encoding, unmappable);
    default:
      // The password-file format and unknown formats give no bytes; RunExport writes the password
      // file itself.
      return {};
  }
}

bool RunExport(const CMainDoc& doc, const CEntry* chosen, const CExportRequest& request,
               std::u16string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = LoadString(xids::kCannotOpenFile) + u"\n\n" + Utf8ToUtf16(reason);
    return false;
  };
  // Checked before anything is built, so a refused target is left untouched.
  if (std::u16string refusal = ExportTargetRefusal(doc.GetPath(), request); !refusal.empty()) {
    if (error) *error = std::move(refusal);
    return false;
  }
  try {
    if (request.format == kExportKVault) {
      std::unique_ptr<CMainDoc> copy =
          MakeExportDocument(doc, ScopeEntries(doc, chosen, request.scope));
      SecureBytes bytes;
      {
        std::vector<uint8_t> plain = copy->WriteToBytes();  // encrypted values only
        bytes.assign(plain.begin(), plain.end());
      }
      WriteSecretFile(request.target, bytes, SecretFileKind::PasswordFile);
      return true;
    }
    SecureBytes contents = ExportContents(doc, chosen, request);
    WriteSecretFile(request.target, contents);
    return true;
  } catch (const PFileException& e) {
    return fail(e.what());
  } catch (const CCMPException& e) {
    return fail(e.what());
  }
}

}  // namespace quillock
