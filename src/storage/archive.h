#pragma once
// The archive: the byte encoding of password files.
//
// Primitives are little-endian without padding. Objects are written with a
// class record the first time their class occurs and as a back-reference the
// second time the object occurs; classes and objects share one index table per
// stream (index 0 = null, then 1, 2, ... in the order of appearance).
//
// A storing archive writes into memory (Buffer()/TakeBuffer()); a loading
// archive reads from a byte span that the caller keeps alive. Every read past
// the end throws CArchiveException(EndOfFile); damaged object tags throw
// BadIndex or BadClass. No read ever allocates more than the bytes that remain
// in the stream could fill.
//
// Reading a record that nests the next one inside itself without recursion
// (a folder's children chain through next-sibling references) is done with the
// two-step object interface: ReadObjectHeader() reads the class record /
// back-reference / null and tells what follows; for a new object the caller
// creates the object, calls BeginLoadedObject() to give it its index, and reads
// the record's fields with its own explicit stack instead of Serialize().
// WriteObjectHeader() is the storing counterpart.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/error.h"
#include "storage/object.h"

namespace quillock {

// Bytes that break the archive format (error kind Damaged); GetKind() says how.
class CArchiveException : public PError {
 public:
  enum class Kind {
    Generic,    // malformed data that is none of the below (e.g. a value out of range)
    EndOfFile,  // read past the end of the stream
    BadIndex,   // object/class index that does not exist or has the wrong kind
    BadClass,   // unknown class name, or a class other than the one expected
    BadSchema,  // a record written with a schema this program cannot read
  };
  CArchiveException(Kind kind, const std::string& message)
      : PError(ErrorKind::Damaged, message), m_kind(kind) {}
  Kind GetKind() const { return m_kind; }

 private:
  Kind m_kind;
};

class CArchive {
 public:
  enum class Mode { Store, Load };

  // Storing archive; the bytes collect in memory.
  CArchive();
  // Storing archive that hands its bytes to `sink` in pieces of about
  // `piece` bytes as they collect (a large stream never sits in memory
  // whole); Flush hands over the rest.
  using Sink = std::function<void(std::span<const uint8_t>)>;
  CArchive(Sink sink, size_t piece);
  // Loading archive over bytes that must outlive it.
  explicit CArchive(std::span<const uint8_t> data);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return m_mode == Mode::Load; }
  bool IsStoring() const { return m_mode == Mode::Store; }

  // Storing: the bytes written so far (with a sink: those not handed over yet).
  const std::vector<uint8_t>& Buffer() const { return m_out; }
  // Storing: the number of bytes written so far, handed over or not.
  size_t StoredSize() const { return m_handedOver + m_out.size(); }
  // Storing with a sink: hands the bytes collected so far to it.
  void Flush();
  std::vector<uint8_t> TakeBuffer() { return std::move(m_out); }
  // Storing: room for this many bytes in all, so a large stream grows once.
  void Reserve(size_t bytes) { m_out.reserve(bytes); }

  // Loading: read position, bytes left, and a look at the next bytes without
  // consuming them (fewer when the stream ends earlier).
  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_in.size() - m_pos; }
  bool AtEnd() const { return m_pos >= m_in.size(); }
  std::span<const uint8_t> Peek(size_t n) const;
  // Loading: how many zero bytes follow, and skipping bytes unread.
  size_t ZeroBytesAhead() const;
  void Skip(size_t n);

  // --- primitives ---------------------------------------------------------
  void WriteByte(uint8_t v);
  void WriteWord(uint16_t v);
  void WriteDword(uint32_t v);
  void WriteInt32(int32_t v) { WriteDword(static_cast<uint32_t>(v)); }
  void WriteFiletime(uint64_t v);   // low DWORD, then high DWORD
  void WriteCount(uint32_t count);  // WORD when <= 0xFFFE, else WORD 0xFFFF + DWORD
  void WriteRaw(std::span<const uint8_t> bytes);
  void WriteBytes(std::span<const uint8_t> bytes);  // COUNT, then the bytes
  // FF FE FF, length (BYTE < 255 | FF + WORD < 0xFFFE | FF FFFF + DWORD), UTF-16LE units.
  void WriteText(std::u16string_view text);

  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  int32_t ReadInt32() { return static_cast<int32_t>(ReadDword()); }
  uint64_t ReadFiletime();
  uint32_t ReadCount();
  void ReadRaw(std::span<uint8_t> out);
  std::vector<uint8_t> ReadBytes();
  // A text without the FF FE FF marker is 8-bit in the ANSI code page.
  std::u16string ReadText();

  // Both directions in one call, for Serialize functions.
  void XferByte(uint8_t& v) { IsLoading() ? void(v = ReadByte()) : WriteByte(v); }
  void XferWord(uint16_t& v) { IsLoading() ? void(v = ReadWord()) : WriteWord(v); }
  void XferDword(uint32_t& v) { IsLoading() ? void(v = ReadDword()) : WriteDword(v); }
  void XferInt32(int32_t& v) { IsLoading() ? void(v = ReadInt32()) : WriteInt32(v); }
  void XferFiletime(uint64_t& v) { IsLoading() ? void(v = ReadFiletime()) : WriteFiletime(v); }
  void XferBytes(std::vector<uint8_t>& v) { IsLoading() ? void(v = ReadBytes()) : WriteBytes(v); }
  void XferText(std::u16string& v) { IsLoading() ? void(v = ReadText()) : WriteText(v); }

  // --- schema ---------------------------------------------------------------
  // The schema of the class record that introduced the object being read;
  // answers once per object, then kNoSchema. Records read through an element
  // list or an optional object see kNoSchema (= current layout).
  uint32_t GetObjectSchema();
  void SetObjectSchema(uint32_t schema) { m_objectSchema = schema; }

  // --- objects, one step ----------------------------------------------------
  // Storing: null -> WORD 0; known -> back-reference; new -> class (record or
  // back-reference), index, then obj->Serialize(*this).
  void WriteObject(const CObject* obj);
  // The same for an object that only its owner refers to (nothing in the
  // stream points back to it): it is written as new and given its index, but
  // not recorded for back-references, which keeps the index map small.
  void WriteOwnedObject(const CObject* obj);

  // Loading an OBJECT whose new object the caller owns. Null stays null; a
  // back-reference is refused (BadIndex): an owned object appears once.
  template <class T>
  std::unique_ptr<T> ReadOwnedObject() {
    return std::unique_ptr<T>(static_cast<T*>(ReadOwnedObject(T::ClassInfo()).release()));
  }
  std::unique_ptr<CObject> ReadOwnedObject(const CRuntimeClass& expected);

  // Loading an OBJECT that refers to an object owned elsewhere (a parent, the
  // key object): null, a back-reference, or — in a file that does not follow
  // that order — a new object, which the archive keeps alive until it is
  // destroyed. The caller checks the result against what it expects.
  template <class T>
  T* ReadObjectRef() {
    return static_cast<T*>(ReadObjectRef(T::ClassInfo()));
  }
  CObject* ReadObjectRef(const CRuntimeClass& expected);

  // Loading an OBJECT that must be a new object of exactly obj's class (or
  // null, then false is returned); its record is read into obj, which gets the
  // object's index. Used for objects the reader already holds (the document's
  // key object).
  bool ReadObjectInto(CObject& obj);

  // --- objects, two steps (iterative readers and writers) --------------------
  enum class HeaderKind { Null, BackReference, NewObject };
  struct ObjectHeader {
    HeaderKind kind = HeaderKind::Null;
    CObject* object = nullptr;           // BackReference: the object
    const CRuntimeClass* cls = nullptr;  // NewObject: its class (already checked against expected)
    uint32_t schema = kNoSchema;         // NewObject: the schema of that class in this stream
  };
  // Reads null / back-reference / class of a new object; checks the class (or
  // the back-referenced object's class) against expected. For NewObject the
  // caller must call BeginLoadedObject next, before anything else is read.
  ObjectHeader ReadObjectHeader(const CRuntimeClass& expected);
  // Gives a new object the next index. The caller then reads its record (with
  // header.schema as the record's schema).
  void BeginLoadedObject(CObject& obj);
  // ReadObjectHeader's NewObject case done fully: BeginLoadedObject, make the
  // class schema current, obj.Serialize(*this), restore the previous schema.
  void SerializeLoadedObject(CObject& obj, const ObjectHeader& header);

  // Storing counterpart: writes WORD 0, a back-reference, or the class record
  // (or class back-reference) and gives the object its index. Returns true when
  // the object is new and its record must be written now by the caller.
  bool WriteObjectHeader(const CObject* obj);
  // Room for about n more stored objects and classes in the index map, so a
  // large tree is written without rehashing it again and again.
  void ReserveObjects(size_t n) { m_storeMap.reserve(m_storeMap.size() + n); }

  // True when the next OBJECT in the stream would be a new object of exactly
  // this class (class record with its full or short name, or a back-reference to
  // the class). Reads nothing.
  bool NextIsNewObjectOf(const CRuntimeClass& cls) const;

  // A count of elements that take at least minBytes each must fit in the rest
  // of the stream: a damaged count is refused at once (EndOfFile) instead of
  // being read up to the end.
  void RequireElements(uint32_t count, size_t minBytes) const;

  // --- arrays and lists -------------------------------------------------------
  // OBJECT ARRAY: COUNT n, then n OBJECTs. Reading takes ownership of new
  // objects of class T (or derived); null elements are dropped.
  template <class T>
  void WriteObjectArray(const std::vector<std::unique_ptr<T>>& items) {
    WriteCount(CheckedCount(items.size()));
    for (const auto& item : items) WriteObject(item.get());
  }
  template <class T>
  void WriteObjectArray(const std::vector<T*>& items) {
    WriteCount(CheckedCount(items.size()));
    for (const T* item : items) WriteObject(item);
  }
  // The same for objects that only this array refers to (WriteOwnedObject).
  template <class T>
  void WriteOwnedObjectArray(const std::vector<std::unique_ptr<T>>& items) {
    WriteCount(CheckedCount(items.size()));
    for (const auto& item : items) WriteOwnedObject(item.get());
  }
  template <class T>
  std::vector<std::unique_ptr<T>> ReadObjectArray() {
    std::vector<std::unique_ptr<T>> items;
    const uint32_t n = ReadCount();
    RequireElements(n, 2);  // every OBJECT takes at least its tag
    items.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      if (auto item = ReadOwnedObject<T>()) items.push_back(std::move(item));
    }
    return items;
  }

  // ELEMENT LIST: DWORD n, then n records written by T::Serialize with no class
  // record and no index; each record sees GetObjectSchema() == kNoSchema.
  // T needs a default constructor and Serialize(CArchive&).
  template <class T>
  void WriteElementList(const std::vector<std::unique_ptr<T>>& items) {
    WriteDword(CheckedCount(items.size()));
    for (const auto& item : items) WriteElement(*item);
  }
  template <class T>
  void WriteElementList(const std::vector<T>& items) {
    WriteDword(CheckedCount(items.size()));
    for (const auto& item : items) WriteElement(item);
  }
  template <class T>
  std::vector<std::unique_ptr<T>> ReadElementList() {
    std::vector<std::unique_ptr<T>> items;
    const uint32_t n = ReadDword();
    RequireElements(n, 1);
    for (uint32_t i = 0; i < n; ++i) {
      auto item = std::make_unique<T>();
      ReadElement(*item);
      items.push_back(std::move(item));
    }
    return items;
  }
  template <class T>
  std::vector<T> ReadElementListByValue() {
    std::vector<T> items;
    const uint32_t n = ReadDword();
    RequireElements(n, 1);
    for (uint32_t i = 0; i < n; ++i) {
      ReadElement(items.emplace_back());
    }
    return items;
  }
  // One element record (no count), schema "none" while it is read or written.
  template <class T>
  void WriteElement(const T& item) {
    m_objectSchema = kNoSchema;
    const_cast<T&>(item).Serialize(*this);
  }
  template <class T>
  void ReadElement(T& item) {
    if (AtEnd()) ThrowEndOfFile();
    m_objectSchema = kNoSchema;
    item.Serialize(*this);
  }

  // OPTIONAL OBJECT: DWORD 0, or DWORD 1 and the record (no class record, no
  // index). Reading: any value other than 0 counts as present.
  template <class T>
  void WriteOptional(const T* item) {
    WriteDword(item ? 1 : 0);
    if (item) WriteElement(*item);
  }
  template <class T>
  std::unique_ptr<T> ReadOptional() {
    if (ReadDword() == 0) return nullptr;
    auto item = std::make_unique<T>();
    ReadElement(*item);
    return item;
  }

  // A pointer the owner of the archive may hand to the records it reads or
  // writes (the document); the archive does not use it.
  void SetContext(void* context) { m_context = context; }
  void* GetContext() const { return m_context; }

  // Number of indices (classes and objects) assigned so far in this stream.
  uint32_t IndexCount() const { return m_nextIndex - 1; }

  // Refuses a count that does not fit the 32-bit encodings.
  static uint32_t CheckedCount(size_t n);

 private:
  struct LoadSlot {
    CObject* object = nullptr;           // set for objects
    const CRuntimeClass* cls = nullptr;  // set for classes
    uint32_t schema = kNoSchema;         // classes: stored schema
  };

  [[noreturn]] void ThrowEndOfFile() const;
  void Need(size_t n) const;
  void RequireLoading() const;
  void RequireStoring() const;
  void MakeRoom(size_t n);
  uint8_t* Append(size_t n);
  uint32_t NewIndex();
  void WriteClass(const CRuntimeClass& cls);
  void WriteTag(uint32_t index, bool isClass);

  Mode m_mode;
  std::vector<uint8_t> m_out;
  Sink m_sink;
  size_t m_piece = 0;
  size_t m_handedOver = 0;
  std::span<const uint8_t> m_in;
  size_t m_pos = 0;
  uint32_t m_objectSchema = kNoSchema;
  uint32_t m_nextIndex = 1;
  // Storing: index of each written object and class.
  std::unordered_map<const void*, uint32_t> m_storeMap;
  // Loading: slot per index (slot 0 = null).
  std::vector<LoadSlot> m_loadTable;
  // Loading: new objects met through ReadObjectRef, owned until the end.
  std::vector<std::unique_ptr<CObject>> m_orphans;
  void* m_context = nullptr;
};

}  // namespace quillock
