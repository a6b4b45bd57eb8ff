// CMainDoc: the AutoFill log.
#include "model/main_doc.h"

namespace quillock {

void CMainDoc::AddAutoFillLog(const CAutoFillData& setting, const CEntry& entry, FileTime now) {
  const SecureString name = setting.GetName();
  AddAutoFillLogRecord(
      m_autoFillLog, std::make_unique<CAutoFillLog>(m_key.get(), entry.GetId(), now, name.view()));
  PartChanged(CDocPart::AutoFillLog);
}

}  // namespace quillock
