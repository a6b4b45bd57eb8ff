#pragma once
// What the records of a password file need to know about the document while
// it is read or written: its key object, the format version of the file, and
// whether a mobile copy is being written. The document's reader and writer set
// it for their thread for the duration of the operation.
#include <cstdint>

namespace quillock {

class CCryptObject;
class IEntryLookup;

constexpr uint32_t kCurrentFileVersion = 43;

struct CDocArchiveContext {
  CCryptObject* keyObject = nullptr;
  const IEntryLookup* entries = nullptr;
  uint32_t fileVersion = kCurrentFileVersion;
  bool mobileCopy = false;
};

// The context of the operation running on this thread, or null.
const CDocArchiveContext* CurrentArchiveContext();

class CArchiveContextScope {
 public:
  explicit CArchiveContextScope(const CDocArchiveContext& context);
  ~CArchiveContextScope();
  CArchiveContextScope(const CArchiveContextScope&) = delete;
  CArchiveContextScope& operator=(const CArchiveContextScope&) = delete;

 private:
  const CDocArchiveContext* m_previous;
};

// The file version of the running operation (current version when none).
inline uint32_t CurrentFileVersion() {
  const CDocArchiveContext* context = CurrentArchiveContext();
  return context ? context->fileVersion : kCurrentFileVersion;
}

}  // namespace quillock
