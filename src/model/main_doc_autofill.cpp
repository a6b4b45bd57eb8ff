// CMainDoc: the AutoFill log.
#include "model/main_doc.h"

namespace quillock {

// The record is stamped with the caller's `now`, the entry's ID and the setting's name, and is
// encrypted under the document's key object.
void CMainDoc::AddAutoFillLog(const CAutoFillData& setting, const CEntry& entry, FileTime now) {
  const SecureString name = setting.GetName();
  AddAutoFillLogRecord(
      m_autoFillLog, std::make_unique<CAutoFillLog>(m_key.get(), entry.GetId(), now, name.view()));
  // Only the listeners hear of it; SetModifiedFlag is not called.
  PartChanged(CDocPart::AutoFillLog);
}

void CMainDoc::AddAutoFillRefusal(const CAutoFillData& setting, const CEntry& entry,
                                  std::u16string_view reason, FileTime now) {
  const SecureString name = setting.GetName();
  auto record = std::make_unique<CAutoFillLog>(m_key.get(), entry.GetId(), now, name.view());
  // The reason is set before the record is handed over, so the log never holds a refusal without
  // its reason.
  record->SetSecondText(reason);
  AddAutoFillLogRecord(m_autoFillLog, std::move(record));
  PartChanged(CDocPart::AutoFillLog);
}

}  // namespace quillock
