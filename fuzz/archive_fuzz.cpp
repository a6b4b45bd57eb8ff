// libFuzzer target for the archive reader: the input is read as a stream of
// archive operations, each chosen by a byte of the input itself, so that
// primitives, texts, object graphs, arrays, element lists and the value forms
// of the key object are all fed damaged data. Only CArchiveException may
// escape a read; anything else (crash, sanitizer report, other exception) is
// a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "storage/archive.h"
#include "storage/byte_array.h"
#include "storage/crypt_object.h"

namespace quillock {
namespace {

// A record with owned children and a reference, like the entry records.
class CFuzzNode : public CObject {
  QUILLOCK_DECLARE_SERIAL(CFuzzNode)
 public:
  std::vector<std::unique_ptr<CObject>> children;
  CObject* ref = nullptr;
  void Serialize(CArchive& ar) override {
    const uint32_t schema = ar.GetObjectSchema();
    ar.ReadText();
    ref = ar.ReadObjectRef<CObject>();
    if (schema > 1) children = ar.ReadObjectArray<CObject>();
    if (schema > 2) child = ar.ReadOwnedObject<CFuzzNode>();
  }
  std::unique_ptr<CFuzzNode> child;
};
QUILLOCK_IMPLEMENT_SERIAL(CFuzzNode, CObject, 3)

struct FuzzElement {
  void Serialize(CArchive& ar) {
    ar.ReadDword();
    ar.ReadBytes();
    auto optional = ar.ReadOptional<FuzzElement>();
  }
};

const CCryptObject& Key() {
  static const CCryptObject* key = [] {
    auto* k = new CCryptObject;
    k->SetSalt(1);
    k->Activate(CMasterKey::Make(kCipherAES, u"fuzz"));
    return k;
  }();
  return *key;
}

void Run(std::span<const uint8_t> data) {
  CArchive ar(data);
  CCryptObject header;
  std::vector<std::unique_ptr<CObject>> kept;
  while (!ar.AtEnd()) {
    switch (ar.ReadByte() % 16) {
      case 0:
        ar.ReadWord();
        break;
      case 1:
        ar.ReadDword();
        break;
      case 2:
        ar.ReadFiletime();
        break;
      case 3:
        ar.ReadCount();
        break;
      case 4:
        ar.ReadBytes();
        break;
      case 5:
        ar.ReadText();
        break;
      case 6:
        ar.ReadObjectRef<CObject>();
        break;
      case 7:
        if (auto obj = ar.ReadOwnedObject<CObject>()) kept.push_back(std::move(obj));
        break;
      case 8:
        for (auto& obj : ar.ReadObjectArray<CObject>()) kept.push_back(std::move(obj));
        break;
      case 9:
        ar.ReadElementList<FuzzElement>();
        break;
      case 10:
        ar.ReadOptional<FuzzElement>();
        break;
      case 11:
        ar.ReadObjectInto(header);
        break;
      case 12: {
        const auto h = ar.ReadObjectHeader(CFuzzNode::ClassInfo());
        if (h.kind == CArchive::HeaderKind::NewObject) {
          auto node = std::make_unique<CFuzzNode>();
          ar.SerializeLoadedObject(*node, h);
          kept.push_back(std::move(node));
        }
        break;
      }
      case 13: {
        const std::vector<uint8_t> value = ar.ReadBytes();
        Key().DecryptText(value);
        Key().DecryptBytes(value);
        CMasterKey mk;
        Key().LoadMasterKey(value, mk);
        break;
      }
      case 14:
        ar.NextIsNewObjectOf(CFuzzNode::ClassInfo());
        break;
      default:
        ar.Peek(ar.ReadByte());
        break;
    }
  }
}

}  // namespace
}  // namespace quillock

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillock;
  static const bool registered = [] {
    RegisterClass(CFuzzNode::ClassInfo());
    RegisterClass(CCryptObject::ClassInfo());
    RegisterClass(CByteArray::ClassInfo());
    return true;
  }();
  (void)registered;
  try {
    Run(std::span<const uint8_t>(data, size));
  } catch (const CArchiveException&) {
    // Damaged input is reported this way.
  }
  return 0;
}
