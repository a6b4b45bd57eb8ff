/*
 * Registers the storage classes and then the class info of each listed model class, once per
 * process, however often RegisterModelClasses is called.
 */
#include "model/file_object.h"
#include "model/main_doc.h"
#include "model/quick_access.h"
#include "model/records/autofill_data.h"
#include "model/ref_object.h"
#include "model/tan_list.h"
#include "model/text_objects.h"

namespace quillock {

void RegisterModelClasses() {
  // The lambda runs once, as the initializer of a function-local static, on the first call. The
  // language makes concurrent first calls wait for it, and later calls skip it.
  static const bool registered = [] {
    RegisterStorageClasses();
    RegisterClass(CEntry::ClassInfo());
    RegisterClass(CSingleText::ClassInfo());
    RegisterClass(CMultiText::ClassInfo());
    RegisterClass(CURLText::ClassInfo());
    RegisterClass(CMessageText::ClassInfo());
    RegisterClass(CTANList::ClassInfo());
    RegisterClass(CTAN::ClassInfo());
    RegisterClass(CFileObject::ClassInfo());
    RegisterClass(CRefObject::ClassInfo());
    RegisterClass(CQuickAccess::ClassInfo());
    RegisterClass(CEmbeddedFile::ClassInfo());
    RegisterClass(CAutoFillData::ClassInfo());
    RegisterClass(CAFControl::ClassInfo());
    return true;
  }();
  (void)registered;
}

}  // namespace quillock
