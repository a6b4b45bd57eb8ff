#pragma once
// Serialisable objects: the object base class, run-time class information and
// the registry through which the archive creates objects by class name.
//
// A serialisable class:
//
//   // header
//   class CQuickAccess : public CObject {
//     QUILLOCK_DECLARE_SERIAL(CQuickAccess)
//    public:
//     void Serialize(CArchive& ar) override;
//   };
//   // source
//   QUILLOCK_IMPLEMENT_SERIAL(CQuickAccess, CObject, 2)   // class name, base, schema written
//
// An abstract base of serialisable classes (never created by the archive,
// but named as the expected class when reading) uses QUILLOCK_DECLARE_DYNAMIC /
// QUILLOCK_IMPLEMENT_DYNAMIC(CDataObject, CObject).
//
// Classes become known to the archive through RegisterClass(CX::ClassInfo()).
// Registration is explicit (a static library drops unreferenced objects, so
// self-registering globals would silently miss classes): every library
// provides one function that registers all its serialisable classes, and the
// code that loads a file calls it first. Registering twice is harmless.
// CCryptObject and CByteArray are registered by the storage library itself.
#include <cstdint>
#include <memory>
#include <string_view>

namespace quillock {

class CArchive;
class CObject;

// Schema value meaning "no schema" (all bits set), see CArchive::GetObjectSchema.
constexpr uint32_t kNoSchema = 0xFFFFFFFFu;

struct CRuntimeClass {
  const char* className;                 // full class name, ASCII, e.g. "CEntry"
  uint32_t schema;                       // schema written; kNoSchema for abstract classes
  const CRuntimeClass* base;             // null only for CObject
  std::unique_ptr<CObject> (*create)();  // null for abstract classes

  std::string_view Name() const { return className; }
  bool IsDerivedFrom(const CRuntimeClass& other) const;
  bool IsSerial() const { return create != nullptr; }
  std::unique_ptr<CObject> CreateObject() const;  // null when abstract
};

class CObject {
 public:
  virtual ~CObject() = default;
  static const CRuntimeClass& ClassInfo();
  virtual const CRuntimeClass& GetRuntimeClass() const;
  // Writes or reads the object's record (ar.IsLoading() tells which).
  virtual void Serialize(CArchive& ar);
  bool IsKindOf(const CRuntimeClass& cls) const { return GetRuntimeClass().IsDerivedFrom(cls); }

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// Casts when the object is of the class or derived from it, else null.
template <class T>
T* DynamicDowncast(CObject* object) {
  return object && object->IsKindOf(T::ClassInfo()) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* DynamicDowncast(const CObject* object) {
  return object && object->IsKindOf(T::ClassInfo()) ? static_cast<const T*>(object) : nullptr;
}

// --- registry ---------------------------------------------------------------

void RegisterClass(const CRuntimeClass& cls);
// Finds a registered class by its full name or by one of the four-letter short
// names older files use ("ccoo", "ccee", "ccss", "ccmm", "ccuu", "cctt", "ccta",
// "ccaa", "ccqq"). Null when not registered.
const CRuntimeClass* FindClass(std::string_view name);
// The full name a short name stands for, or the name itself.
std::string_view ExpandShortClassName(std::string_view name);

}  // namespace quillock

#define QUILLOCK_DECLARE_DYNAMIC(class_name)           \
 public:                                               \
  static const ::quillock::CRuntimeClass& ClassInfo(); \
  const ::quillock::CRuntimeClass& GetRuntimeClass() const override;

#define QUILLOCK_DECLARE_SERIAL(class_name) QUILLOCK_DECLARE_DYNAMIC(class_name)

#define QUILLOCK_IMPLEMENT_RUNTIME_CLASS_(class_name, base_name, schema_value, factory) \
  const ::quillock::CRuntimeClass& class_name::ClassInfo() {                            \
    static const ::quillock::CRuntimeClass info{#class_name, schema_value,              \
                                                &base_name::ClassInfo(), factory};      \
    return info;                                                                        \
  }                                                                                     \
  const ::quillock::CRuntimeClass& class_name::GetRuntimeClass() const {                \
    return ClassInfo();                                                                 \
  }

#define QUILLOCK_IMPLEMENT_DYNAMIC(class_name, base_name) \
  QUILLOCK_IMPLEMENT_RUNTIME_CLASS_(class_name, base_name, ::quillock::kNoSchema, nullptr)

#define QUILLOCK_IMPLEMENT_SERIAL(class_name, base_name, schema_value) \
  QUILLOCK_IMPLEMENT_RUNTIME_CLASS_(                                   \
      class_name, base_name, schema_value,                             \
      []() -> std::unique_ptr<::quillock::CObject> { return std::make_unique<class_name>(); })
