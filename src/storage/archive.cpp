/*
 * Reads and writes the class library's little-endian binary stream. One CArchive is either a store
 * or a load archive, and each call first checks the mode. Storing collects bytes in a buffer that
 * an optional sink takes over piece by piece. Loading reads from a fixed span, and every read
 * checks the remaining length first. Objects and classes share one running index sequence, which
 * both directions advance in the same order. This lets later tags refer back to an earlier class
 * or object. The current object's schema is saved and restored around each nested Serialize call.
 */
#include "storage/archive.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/code_page.h"
#include "framework/unicode.h"

namespace quillock {

namespace {

// Tags that start an object record: a null pointer, a new class record, the high bit that marks a
// class reference, and the word after which a 32-bit tag follows.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kBigObjectTag = 0x7FFF;
// More indexed classes and objects than this in one stream is an error.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
// Longest class name accepted when reading.
constexpr size_t kMaxClassNameLength = 63;

// Every failure in this file is reported as a CArchiveException of the given kind.
[[noreturn]] void Fail(CArchiveException::Kind kind, const std::string& message) {
  throw CArchiveException(kind, message);
}

}  // namespace

// A store archive without a sink keeps the whole stream in m_out.
CArchive::CArchive() : m_mode(Mode::Store) {
  m_out.reserve(4096);
}

// With a sink, the piece size is at least 4096 bytes; a requested 100 becomes 4096.
CArchive::CArchive(Sink sink, size_t piece)
    : m_mode(Mode::Store), m_sink(std::move(sink)), m_piece(std::max<size_t>(piece, 4096)) {
  m_out.reserve(m_piece);
}

// Hands the collected bytes to the sink and adds them to m_handedOver. Without a sink, or with
// nothing collected, it does nothing.
void CArchive::Flush() {
  if (!m_sink || m_out.empty()) return;
  m_sink(m_out);
  m_handedOver += m_out.size();
  m_out.clear();  // the capacity stays for the next piece
}

// Slot 0 of the load table is reserved because a tag of 0 means a null pointer; real indices start
// above it.
CArchive::CArchive(std::span<const uint8_t> data) : m_mode(Mode::Load), m_in(data) {
  m_loadTable.resize(1);  // index 0 = null
}

CArchive::~CArchive() = default;

void CArchive::ThrowEndOfFile() const {
  Fail(CArchiveException::Kind::EndOfFile, "unexpected end of file");
}

// Rejects an element count that the remaining bytes cannot hold. Dividing, rather than multiplying
// count by minBytes, cannot overflow; for example 1000 elements of 4 bytes against 3000 remaining
// gives 1000 > 750, which fails. minBytes must not be zero.
void CArchive::RequireElements(uint32_t count, size_t minBytes) const {
  if (count > Remaining() / minBytes)
    Fail(CArchiveException::Kind::EndOfFile,
         "a count of " + std::to_string(count) + " that the rest of the file cannot hold");
}

// Written as a subtraction so that a huge n cannot wrap around; m_pos stays within the span after
// each read.
void CArchive::Need(size_t n) const {
  if (n > m_in.size() - m_pos) ThrowEndOfFile();
}

void CArchive::RequireLoading() const {
  if (m_mode != Mode::Load) {
    Fail(CArchiveException::Kind::Generic, "reading from an archive that is being written");
  }
}

void CArchive::RequireStoring() const {
  if (m_mode != Mode::Store) {
    Fail(CArchiveException::Kind::Generic, "writing to an archive that is being read");
  }
}

// Counts the zero bytes from the read position up to the first non-zero byte or the end, without
// moving the position.
size_t CArchive::ZeroBytesAhead() const {
  RequireLoading();
  const auto rest = m_in.subspan(std::min(m_pos, m_in.size()));
  return static_cast<size_t>(
      std::find_if(rest.begin(), rest.end(), [](uint8_t b) { return b != 0; }) - rest.begin());
}

void CArchive::Skip(size_t n) {
  RequireLoading();
  Need(n);
  m_pos += n;
}

// Returns fewer than n bytes near the end, and an empty span on a store archive, instead of
// failing.
std::span<const uint8_t> CArchive::Peek(size_t n) const {
  if (m_mode != Mode::Load) return {};
  return m_in.subspan(m_pos, std::min(n, m_in.size() - m_pos));
}

// Counts are stored in 32 bits at most; anything larger fails instead of being truncated.
uint32_t CArchive::CheckedCount(size_t n) {
  if (n > 0xFFFFFFFFu) Fail(CArchiveException::Kind::Generic, "too many elements to store");
  return static_cast<uint32_t>(n);
}

// --- primitives ---------------------------------------------------------------

// Makes sure `n` more bytes may be stored: with a sink, the bytes collected
// so far are handed over first when the piece would grow past its size.
void CArchive::MakeRoom(size_t n) {
  // A value larger than the piece still goes into one piece: after the flush, m_out is empty and
  // then grows past m_piece.
  RequireStoring();
  if (m_sink && m_out.size() + n > m_piece) Flush();
}

// Room for `n` more bytes at the end of the stream, for values written in
// place (texts).
uint8_t* CArchive::Append(size_t n) {
  // The returned pointer is valid only until the next write, because a later resize may move the
  // buffer.
  MakeRoom(n);
  const size_t start = m_out.size();
  m_out.resize(start + n);
  return m_out.data() + start;
}

// The small values go in byte by byte: push_back inlines to a store, where a
// range insert or a resize calls memmove or memset for each value.
void CArchive::WriteByte(uint8_t v) {
  MakeRoom(1);
  m_out.push_back(v);
}

void CArchive::WriteWord(uint16_t v) {
  MakeRoom(2);
  m_out.push_back(static_cast<uint8_t>(v));
  m_out.push_back(static_cast<uint8_t>(v >> 8));
}

void CArchive::WriteDword(uint32_t v) {
  MakeRoom(4);
  m_out.push_back(static_cast<uint8_t>(v));
  m_out.push_back(static_cast<uint8_t>(v >> 8));
  m_out.push_back(static_cast<uint8_t>(v >> 16));
  m_out.push_back(static_cast<uint8_t>(v >> 24));
}

// A FILETIME is stored as two dwords, the low half first.
void CArchive::WriteFiletime(uint64_t v) {
  WriteDword(static_cast<uint32_t>(v));
  WriteDword(static_cast<uint32_t>(v >> 32));
}

// Counts below 0xFFFF take one word. Larger ones take the marker 0xFFFF followed by a dword; 70000
// becomes FF FF 70 11 01 00.
void CArchive::WriteCount(uint32_t count) {
  if (count < 0xFFFF) {
    WriteWord(static_cast<uint16_t>(count));
  } else {
    WriteWord(0xFFFF);
    WriteDword(count);
  }
}

void CArchive::WriteRaw(std::span<const uint8_t> bytes) {
  MakeRoom(bytes.size());
  m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

// A byte block is its count followed by the raw bytes; ReadBytes reads the same layout back.
void CArchive::WriteBytes(std::span<const uint8_t> bytes) {
  WriteCount(CheckedCount(bytes.size()));
  WriteRaw(bytes);
}

// Texts are always written as UTF-16: FF, then the word FFFE, then the length in the
// byte/word/dword notation. A text of 300 units gives FF FE FF FF 2C 01, followed by 600 bytes of
// little-endian code units.
void CArchive::WriteText(std::u16string_view text) {
  const uint32_t length = CheckedCount(text.size());
  WriteByte(0xFF);
  WriteWord(0xFFFE);
  if (length < 0xFF) {
    WriteByte(static_cast<uint8_t>(length));
  } else if (length < 0xFFFE) {
    WriteByte(0xFF);
    WriteWord(static_cast<uint16_t>(length));
  } else {
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDword(length);
  }
  // Room for all code units is taken at once, and the units are written through the pointer in
  // place.
  uint8_t* p = Append(2 * static_cast<size_t>(length));
  for (char16_t unit : text) {
    *p++ = static_cast<uint8_t>(unit);
    *p++ = static_cast<uint8_t>(unit >> 8);
  }
}

uint8_t CArchive::ReadByte() {
  RequireLoading();
  Need(1);
  return m_in[m_pos++];
}

uint16_t CArchive::ReadWord() {
  RequireLoading();
  Need(2);
  const uint16_t v = static_cast<uint16_t>(m_in[m_pos] | (m_in[m_pos + 1] << 8));
  m_pos += 2;
  return v;
}

uint32_t CArchive::ReadDword() {
  RequireLoading();
  Need(4);
  const uint32_t v = static_cast<uint32_t>(m_in[m_pos]) |
                     (static_cast<uint32_t>(m_in[m_pos + 1]) << 8) |
                     (static_cast<uint32_t>(m_in[m_pos + 2]) << 16) |
                     (static_cast<uint32_t>(m_in[m_pos + 3]) << 24);
  m_pos += 4;
  return v;
}

uint64_t CArchive::ReadFiletime() {
  const uint64_t low = ReadDword();
  const uint64_t high = ReadDword();
  return low | (high << 32);
}

// Mirrors WriteCount: a word other than 0xFFFF is the count itself.
uint32_t CArchive::ReadCount() {
  const uint16_t w = ReadWord();
  if (w != 0xFFFF) return w;
  return ReadDword();
}

void CArchive::ReadRaw(std::span<uint8_t> out) {
  RequireLoading();
  Need(out.size());
  if (!out.empty()) std::memcpy(out.data(), m_in.data() + m_pos, out.size());
  m_pos += out.size();
}

// Need runs before the vector is built, so a count larger than the rest of the input fails without
// allocating.
std::vector<uint8_t> CArchive::ReadBytes() {
  const uint32_t n = ReadCount();
  Need(n);
  std::vector<uint8_t> bytes(m_in.begin() + m_pos, m_in.begin() + m_pos + n);
  m_pos += n;
  return bytes;
}

// Without the FFFE marker, the length counts single bytes in the ANSI code page, which AnsiToUtf16
// converts.
std::u16string CArchive::ReadText() {
  // Length notation of the class library: BYTE < 0xFF, else WORD; a WORD
  // 0xFFFE the first time marks UTF-16 and the length starts again; WORD
  // 0xFFFF is followed by a DWORD.
  bool wide = false;
  uint32_t length = ReadByte();
  if (length == 0xFF) {
    uint16_t w = ReadWord();
    if (w == 0xFFFE) {
      wide = true;
      length = ReadByte();
      if (length == 0xFF) w = ReadWord();
    }
    // Whether or not the marker came first, a final 0xFF byte means the word holds the length,
    // unless that word is 0xFFFF, in which case a dword follows.
    if (length == 0xFF) length = (w == 0xFFFF) ? ReadDword() : w;
  }
  if (!wide) {
    Need(length);
    std::string_view bytes(reinterpret_cast<const char*>(m_in.data() + m_pos), length);
    m_pos += length;
    return AnsiToUtf16(bytes);
  }
  // Compares against half the remaining bytes, so 2 * length is never computed for an oversized
  // count before the check.
  if (length > (m_in.size() - m_pos) / 2) ThrowEndOfFile();
  std::u16string text(length, u'\0');
  const uint8_t* p = m_in.data() + m_pos;
  for (uint32_t i = 0; i < length; ++i, p += 2) {
    text[i] = static_cast<char16_t>(p[0] | (p[1] << 8));
  }
  m_pos += 2 * static_cast<size_t>(length);
  return text;
}

// --- schema -------------------------------------------------------------------

uint32_t CArchive::GetObjectSchema() {
  // The schema can be read once per object: each read resets it to kNoSchema.
  const uint32_t schema = m_objectSchema;
  m_objectSchema = kNoSchema;
  return schema;
}

// --- objects: storing -----------------------------------------------------------

uint32_t CArchive::NewIndex() {
  // Each class record and each object takes one index from the same counter, on both the storing
  // and the loading side.
  if (m_nextIndex > kMaxMapCount) {
    Fail(CArchiveException::Kind::BadIndex, "too many objects in one file");
  }
  return m_nextIndex++;
}

// Indices below 0x7FFF fit a word, with 0x8000 marking a class (class 5 becomes 0x8005). Larger
// ones are written as 0x7FFF followed by a dword whose top bit marks a class.
void CArchive::WriteTag(uint32_t index, bool isClass) {
  if (index < kBigObjectTag) {
    WriteWord(static_cast<uint16_t>(isClass ? (kClassTag | index) : index));
  } else {
    WriteWord(kBigObjectTag);
    WriteDword(isClass ? (kBigClassTag | index) : index);
  }
}

// A class already written is referred to by its tag. Otherwise the full record is written
// (new-class tag, schema, name length, name) and takes the next index.
void CArchive::WriteClass(const CRuntimeClass& cls) {
  auto it = m_storeMap.find(&cls);
  if (it != m_storeMap.end()) {
    WriteTag(it->second, true);
    return;
  }
  const std::string_view name = cls.Name();
  WriteWord(kNewClassTag);
  WriteWord(static_cast<uint16_t>(cls.schema));
  WriteWord(static_cast<uint16_t>(name.size()));
  WriteRaw(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  m_storeMap.emplace(&cls, NewIndex());
}

bool CArchive::WriteObjectHeader(const CObject* obj) {
  RequireStoring();
  if (!obj) {
    WriteWord(kNullTag);
    return false;
  }
  // One look-up for both cases; a new object's index is given after its class
  // record, which may take an index of its own. (References to map elements
  // stay valid when the map grows.)
  auto [it, isNew] = m_storeMap.try_emplace(obj, 0);
  if (!isNew) {
    WriteTag(it->second, false);
    return false;
  }
  uint32_t& index = it->second;
  const CRuntimeClass& cls = obj->GetRuntimeClass();
  // The placeholder entry is erased before failing, so the map does not keep an object with index
  // 0.
  if (!cls.IsSerial()) {
    m_storeMap.erase(obj);
    Fail(CArchiveException::Kind::BadClass,
         "class " + std::string(cls.Name()) + " cannot be stored");
  }
  WriteClass(cls);
  index = NewIndex();
  return true;
}

// The outer object's schema is restored after the nested Serialize, so a nested object cannot
// change it for the object that contains it.
void CArchive::WriteObject(const CObject* obj) {
  if (WriteObjectHeader(obj)) {
    const uint32_t saved = m_objectSchema;
    const_cast<CObject*>(obj)->Serialize(*this);
    m_objectSchema = saved;
  }
}

// The object is never entered in the store map, so it cannot be referred back to. Its index is
// still drawn, so that the reader's BeginLoadedObject numbers later objects the same way.
void CArchive::WriteOwnedObject(const CObject* obj) {
  RequireStoring();
  if (!obj) {
    WriteWord(kNullTag);
    return;
  }
  const CRuntimeClass& cls = obj->GetRuntimeClass();
  if (!cls.IsSerial()) {
    Fail(CArchiveException::Kind::BadClass,
         "class " + std::string(cls.Name()) + " cannot be stored");
  }
  WriteClass(cls);
  NewIndex();
  const uint32_t saved = m_objectSchema;
  const_cast<CObject*>(obj)->Serialize(*this);
  m_objectSchema = saved;
}

// --- objects: loading ------------------------------------------------------------

CArchive::ObjectHeader CArchive::ReadObjectHeader(const CRuntimeClass& expected) {
  RequireLoading();
  ObjectHeader header;
  const uint16_t w = ReadWord();
  if (w == kNullTag) return header;

  // A new class record takes the next index here, in the same order as WriteClass did when
  // storing.
  if (w == kNewClassTag) {
    // The test for a new class is made on the WORD as read.
    const uint16_t schema = ReadWord();
    const uint16_t nameLength = ReadWord();
    if (nameLength > kMaxClassNameLength) {
      Fail(CArchiveException::Kind::BadClass, "class name too long");
    }
    Need(nameLength);
    const std::string name(reinterpret_cast<const char*>(m_in.data() + m_pos), nameLength);
    m_pos += nameLength;
    const CRuntimeClass* cls = FindClass(name);
    if (!cls || !cls->IsSerial()) {
      // The name comes from the file: shown escaped, never as raw bytes.
      Fail(CArchiveException::Kind::BadClass, "unknown class \"" + EscapeForMessage(name) + "\"");
    }
    const uint32_t index = NewIndex();
    m_loadTable.resize(index + 1);
    m_loadTable[index].cls = cls;
    m_loadTable[index].schema = schema;
    header.cls = cls;
    header.schema = schema;
  } else {
    uint32_t tag;
    if (w == kBigObjectTag) {
      tag = ReadDword();
    } else {
      // Moves the word's class bit to bit 31, so that short and long tags are decoded the same way
      // (0x8005 becomes 0x80000005).
      tag = (static_cast<uint32_t>(w & kClassTag) << 16) | (w & ~kClassTag);
    }
    const uint32_t index = tag & ~kBigClassTag;
    if (index == 0 || index >= m_loadTable.size()) {
      Fail(CArchiveException::Kind::BadIndex,
           "reference to an unknown object (index " + std::to_string(index) + ")");
    }
    const LoadSlot& slot = m_loadTable[index];
    // A tag without the class bit refers back to an object already loaded, which must be of the
    // expected kind.
    if (!(tag & kBigClassTag)) {
      if (!slot.object) {
        Fail(CArchiveException::Kind::BadIndex,
             "index " + std::to_string(index) + " does not denote an object");
      }
      if (!slot.object->IsKindOf(expected)) {
        Fail(CArchiveException::Kind::BadClass,
             "object of class " + std::string(slot.object->GetRuntimeClass().Name()) + " where " +
                 std::string(expected.Name()) + " was expected");
      }
      header.kind = HeaderKind::BackReference;
      header.object = slot.object;
      return header;
    }
    if (!slot.cls) {
      Fail(CArchiveException::Kind::BadIndex,
           "index " + std::to_string(index) + " does not denote a class");
    }
    header.cls = slot.cls;
    header.schema = slot.schema;
  }
  // A new object, given by a class record or by a class reference, must be of a class derived from
  // the expected one.
  if (!header.cls->IsDerivedFrom(expected)) {
    Fail(CArchiveException::Kind::BadClass, "object of class " + std::string(header.cls->Name()) +
                                                " where " + std::string(expected.Name()) +
                                                " was expected");
  }
  header.kind = HeaderKind::NewObject;
  return header;
}

// Registers the object before its Serialize runs, so that its members can refer back to it by
// index.
void CArchive::BeginLoadedObject(CObject& obj) {
  RequireLoading();
  const uint32_t index = NewIndex();
  m_loadTable.resize(index + 1);
  m_loadTable[index].object = &obj;
}

void CArchive::SerializeLoadedObject(CObject& obj, const ObjectHeader& header) {
  BeginLoadedObject(obj);
  const uint32_t saved = m_objectSchema;
  m_objectSchema = header.schema;
  obj.Serialize(*this);
  m_objectSchema = saved;
}

// An owned pointer may not point at an object already loaded, because that object already has an
// owner.
std::unique_ptr<CObject> CArchive::ReadOwnedObject(const CRuntimeClass& expected) {
  const ObjectHeader header = ReadObjectHeader(expected);
  if (header.kind == HeaderKind::Null) return nullptr;
  if (header.kind == HeaderKind::BackReference) {
    Fail(CArchiveException::Kind::BadIndex,
         "an object of class " + std::string(header.object->GetRuntimeClass().Name()) +
             " is referenced a second time where it is owned");
  }
  std::unique_ptr<CObject> obj = header.cls->CreateObject();
  SerializeLoadedObject(*obj, header);
  return obj;
}

// New objects read through a reference are owned by the archive in m_orphans; the caller gets a
// pointer that it does not own.
CObject* CArchive::ReadObjectRef(const CRuntimeClass& expected) {
  const ObjectHeader header = ReadObjectHeader(expected);
  if (header.kind != HeaderKind::NewObject) return header.object;
  std::unique_ptr<CObject> obj = header.cls->CreateObject();
  CObject* raw = obj.get();
  m_orphans.push_back(std::move(obj));
  SerializeLoadedObject(*raw, header);
  return raw;
}

// Loads into an existing object; the stream must start a new object of exactly that object's
// class, not a derived one.
bool CArchive::ReadObjectInto(CObject& obj) {
  const ObjectHeader header = ReadObjectHeader(obj.GetRuntimeClass());
  if (header.kind == HeaderKind::Null) return false;
  if (header.kind == HeaderKind::BackReference || header.cls != &obj.GetRuntimeClass()) {
    Fail(CArchiveException::Kind::BadClass,
         "a new object of class " + std::string(obj.GetRuntimeClass().Name()) + " was expected");
  }
  SerializeLoadedObject(obj, header);
  return true;
}

// Looks ahead without consuming anything. In a new-class record, the name length is at bytes 4 and
// 5 and the name starts at byte 6. A class reference matches only when its load-table slot holds
// this exact class.
bool CArchive::NextIsNewObjectOf(const CRuntimeClass& cls) const {
  if (m_mode != Mode::Load) return false;
  const std::span<const uint8_t> head = Peek(6);
  if (head.size() < 2) return false;
  const uint16_t w = static_cast<uint16_t>(head[0] | (head[1] << 8));
  if (w == kNewClassTag) {
    if (head.size() < 6) return false;
    const uint16_t nameLength = static_cast<uint16_t>(head[4] | (head[5] << 8));
    if (nameLength > kMaxClassNameLength || nameLength > Remaining() - 6) return false;
    const std::string_view name(reinterpret_cast<const char*>(m_in.data() + m_pos + 6), nameLength);
    return ExpandShortClassName(name) == cls.Name();
  }
  uint32_t tag;
  if (w == kBigObjectTag) {
    if (head.size() < 6) return false;
    tag = static_cast<uint32_t>(head[2]) | (static_cast<uint32_t>(head[3]) << 8) |
          (static_cast<uint32_t>(head[4]) << 16) | (static_cast<uint32_t>(head[5]) << 24);
  } else {
    tag = (static_cast<uint32_t>(w & kClassTag) << 16) | (w & ~kClassTag);
  }
  if (!(tag & kBigClassTag)) return false;
  const uint32_t index = tag & ~kBigClassTag;
  return index != 0 && index < m_loadTable.size() && m_loadTable[index].cls == &cls;
}

}  // namespace quillock
