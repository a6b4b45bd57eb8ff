/*
 * Run-time class information and the name registry the archive uses to create objects. Each
 * class's CRuntimeClass points to its base's, forming the chain IsKindOf walks. RegisterClass
 * records classes by full name under a mutex; FindClass first makes sure the storage library's
 * classes are registered once, then expands a four-letter short name and looks it up.
 */
#include "storage/object.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass& other) const {
  // Compares addresses, not names: only the one static CRuntimeClass of a class matches it.
  for (const CRuntimeClass* cls = this; cls; cls = cls->base) {
    if (cls == &other) return true;
  }
  return false;
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const {
  return create ? create() : nullptr;
}

const CRuntimeClass& CObject::ClassInfo() {
  static const CRuntimeClass info{"CObject", kNoSchema, nullptr, nullptr};
  return info;
}

const CRuntimeClass& CObject::GetRuntimeClass() const {
  return ClassInfo();
}

void CObject::Serialize(CArchive&) {}

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, const CRuntimeClass*> byName;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterClass(const CRuntimeClass& cls) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Registering a name again replaces the stored pointer, so a duplicate leaves one entry.
  registry.byName[std::string(cls.Name())] = &cls;
}

std::string_view ExpandShortClassName(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kShortNames[] = {
      {"ccoo", "CCryptObject"}, {"ccee", "CEntry"},        {"ccss", "CSingleText"},
      {"ccmm", "CMultiText"},   {"ccuu", "CURLText"},      {"cctt", "CTANList"},
      {"ccta", "CTAN"},         {"ccaa", "CAutoFillData"}, {"ccqq", "CQuickAccess"},
  };
  // Only exact four-character matches expand, e.g. "ccee" becomes "CEntry"; "CEntry" or "cce" come
  // back unchanged.
  if (name.size() == 4) {
    for (const auto& [shortName, fullName] : kShortNames) {
      if (name == shortName) return fullName;
    }
  }
  return name;
}

const CRuntimeClass* FindClass(std::string_view name) {
  static std::once_flag storageClasses;
  // Runs RegisterStorageClasses exactly once before any lookup; concurrent first callers wait
  // until it finishes.
  std::call_once(storageClasses, RegisterStorageClasses);
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.byName.find(std::string(ExpandShortClassName(name)));
  return it == registry.byName.end() ? nullptr : it->second;
}

}  // namespace quillock
