// Encryption of short protected texts per cipher, key activation, and the
// archive reading and writing a file's worth of small records.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {
namespace {

// Gives the label shown beside each result for the cipher constant passed as the benchmark
// argument; any other value shows "?".
const char* CipherName(uint32_t type) {
  switch (type) {
    case kCipherBlowfish:
      return "Blowfish";
    case kCipherTwofish:
      return "Twofish";
    case kCipherAES:
      return "AES";
    default:
      return "?";
  }
}

// Each iteration encrypts one short address-like text and decrypts it again with a key made from a
// fixed password, so the result is one round trip per cipher chosen by Arg.
void BM_TextRoundTrip(benchmark::State& state) {
  const auto type = static_cast<uint32_t>(state.range(0));
  CCryptObject key;
  key.SetSalt(0x1234);
  key.Activate(CMasterKey::Make(type, u"benchmark password"));
  const std::u16string text = u"user.name@example.com";
  for (auto _ : state) {
    std::vector<uint8_t> value = key.EncryptText(text);
    SecureString plain = key.DecryptText(value);
    // Using the decrypted data keeps the round trip from being dropped as unused work.
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetLabel(CipherName(type));
  // Items processed equals the iteration count, so the report also gives round trips per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextRoundTrip)->Arg(kCipherBlowfish)->Arg(kCipherTwofish)->Arg(kCipherAES);

// Times only the password check against a key already activated with that same password, once per
// cipher.
void BM_VerifyPassword(benchmark::State& state) {
  const auto type = static_cast<uint32_t>(state.range(0));
  CCryptObject key;
  key.SetSalt(0x1234);
  key.Activate(CMasterKey::Make(type, u"benchmark password"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(key.VerifyPassword(u"benchmark password"));
  }
  state.SetLabel(CipherName(type));
}
BENCHMARK(BM_VerifyPassword)->Arg(kCipherBlowfish)->Arg(kCipherTwofish)->Arg(kCipherAES);

// A record like an entry's: a few DWORDs, times, protected texts and a
// back-reference to the key object.
class CBenchRecord : public CObject {
  QUILLOCK_DECLARE_SERIAL(CBenchRecord)
 public:
  CCryptObject* key = nullptr;
  std::vector<uint8_t> name, value;
  uint32_t id = 0;
  uint64_t created = 0;
  // The same four transfers run in the same order for storing and loading, so both directions read
  // what the other wrote. Only the key reference differs: it is written as an object when storing
  // and resolved as a reference when loading.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteObject(key);
    } else {
      ar.GetObjectSchema();
      key = ar.ReadObjectRef<CCryptObject>();
    }
    ar.XferDword(id);
    ar.XferFiletime(created);
    ar.XferBytes(name);
    ar.XferBytes(value);
  }
};
QUILLOCK_IMPLEMENT_SERIAL(CBenchRecord, CObject, 1)

std::vector<uint8_t> WriteRecords(CCryptObject& key, size_t count) {
  // Builds `count` records that all point at one key, each with an encrypted name and value and
  // its index as id, then writes the key followed by the whole array and hands back the buffer.
  std::vector<std::unique_ptr<CBenchRecord>> records;
  for (size_t i = 0; i < count; ++i) {
    auto r = std::make_unique<CBenchRecord>();
    r->key = &key;
    r->id = static_cast<uint32_t>(i);
    r->name = key.EncryptText(u"Entry name");
    r->value = key.EncryptText(u"secret value");
    records.push_back(std::move(r));
  }
  CArchive ar;
  // The key goes in before the records; readers must take it first, as BM_ArchiveRead100k does.
  ar.WriteObject(&key);
  ar.WriteObjectArray(records);
  return ar.TakeBuffer();
}

// The 100,000 records are built and encrypted before timing starts, with ids left at 0. Each
// iteration serializes the key and all records into a new archive.
void BM_ArchiveWrite100k(benchmark::State& state) {
  CCryptObject key;
  key.Activate(CMasterKey::Make(kCipherAES, u"x"));
  std::vector<std::unique_ptr<CBenchRecord>> records;
  for (size_t i = 0; i < 100000; ++i) {
    auto r = std::make_unique<CBenchRecord>();
    r->key = &key;
    r->name = key.EncryptText(u"Entry name");
    r->value = key.EncryptText(u"secret value");
    records.push_back(std::move(r));
  }
  for (auto _ : state) {
    CArchive ar;
    ar.WriteObject(&key);
    ar.WriteObjectArray(records);
    benchmark::DoNotOptimize(ar.Buffer().data());
  }
}
BENCHMARK(BM_ArchiveWrite100k)->Unit(benchmark::kMillisecond);

void BM_ArchiveRead100k(benchmark::State& state) {
  // Registers the record type's class information before any archive reads records back.
  RegisterClass(CBenchRecord::ClassInfo());
  CCryptObject key;
  key.Activate(CMasterKey::Make(kCipherAES, u"x"));
  // The input is written once. Each iteration reads the key into a fresh object and then the
  // record array, in the order WriteRecords wrote them.
  const std::vector<uint8_t> bytes = WriteRecords(key, 100000);
  for (auto _ : state) {
    CArchive ar(bytes);
    CCryptObject loaded;
    ar.ReadObjectInto(loaded);
    auto records = ar.ReadObjectArray<CBenchRecord>();
    benchmark::DoNotOptimize(records.data());
  }
  // Bytes processed is the iteration count times the buffer size, so throughput is reported in
  // bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ArchiveRead100k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillock

BENCHMARK_MAIN();
