// Byte layouts and error handling of the archive.
#include "storage/archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/code_page.h"

namespace quillock {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the left operand by value and appends the right one, so chains such as kNodeClass +
// Bytes{...} + Ascii(...) build an expected stream left to right without changing any named
// constant.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies each character as one byte, with no length prefix and no terminator. The tests write each
// class name's length as a separate word just before it.
Bytes Ascii(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// --- classes used by the tests -------------------------------------------------

class CTestNode : public CObject {
  // Registered with schema 5 (see the IMPLEMENT line). Storing writes value and then the child
  // through WriteObject, so a missing child shows up in the expected streams as the null tag 00
  // 00. Loading reads the schema first, then the same two fields in the same order.
  QUILLOCK_DECLARE_SERIAL(CTestNode)
 public:
  CTestNode() = default;
  explicit CTestNode(uint32_t v) : value(v) {}
  uint32_t value = 0;
  std::unique_ptr<CTestNode> child;
  // Set only while loading, from the schema the stream's class record carried. This lets tests
  // check that a CTestNode record yields 5 and a CTestLeaf record yields 3.
  uint32_t seenSchema = 0;

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteDword(value);
      ar.WriteObject(child.get());
    } else {
      // Asked before any field is read. ObjectSchemaIsAnsweredOnce shows the archive returns
      // kNoSchema once the object is done.
      seenSchema = ar.GetObjectSchema();
      value = ar.ReadDword();
      // ReadOwnedObject hands back ownership, so the loaded child is freed with its parent.
      child = ar.ReadOwnedObject<CTestNode>();
    }
  }
};
QUILLOCK_IMPLEMENT_SERIAL(CTestNode, CObject, 5)

class CTestLeaf : public CTestNode {
  // Adds no members and inherits CTestNode::Serialize. It only differs by class record, name and
  // schema 3, which lets tests check derived-class records read through a base-class call.
  QUILLOCK_DECLARE_SERIAL(CTestLeaf)
};
QUILLOCK_IMPLEMENT_SERIAL(CTestLeaf, CTestNode, 3)

// Holds a reference to another object (possibly itself).
class CTestRef : public CObject {
  QUILLOCK_DECLARE_SERIAL(CTestRef)
 public:
  CObject* target = nullptr;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteObject(target);
    } else {
      // ReadObjectRef returns a plain pointer without ownership. The target may be the object
      // being loaded itself, as AnObjectGetsItsIndexBeforeItsRecord shows.
      target = ar.ReadObjectRef<CObject>();
    }
  }
};
QUILLOCK_IMPLEMENT_SERIAL(CTestRef, CObject, 1)

// Registered under a name with a four-letter short form.
class CTestQuick : public CObject {
 public:
  // Builds its class info by hand instead of through the macros: name "CQuickAccess", schema 2,
  // base CObject and a factory lambda. The function-local static gives every caller the same
  // address, which ShortClassNamesAreAccepted compares against FindClass.
  static const CRuntimeClass& ClassInfo() {
    static const CRuntimeClass info{
        "CQuickAccess", 2, &CObject::ClassInfo(),
        []() -> std::unique_ptr<CObject> { return std::make_unique<CTestQuick>(); }};
    return info;
  }
  const CRuntimeClass& GetRuntimeClass() const override { return ClassInfo(); }
  uint32_t id = 0;
  // XferDword reads or writes depending on the archive's direction, so one body serves both
  // storing and loading.
  void Serialize(CArchive& ar) override { ar.XferDword(id); }
};

// An element record (no CObject base needed).
struct TestElement {
  uint32_t a = 0;
  std::u16string text;
  uint32_t seenSchema = 0;
  void Serialize(CArchive& ar) {
    // Only a load asks for the schema. ElementListAndOptionalObject expects kNoSchema here because
    // element records carry no class record.
    if (ar.IsLoading()) seenSchema = ar.GetObjectSchema();
    ar.XferDword(a);
    ar.XferText(text);
  }
};

class ArchiveTest : public ::testing::Test {
 protected:
  // Runs once before the suite. Every class a test reads back must be registered so its name in a
  // class record can be resolved. CTestChain is registered inside the two tests that use it.
  static void SetUpTestSuite() {
    RegisterClass(CTestNode::ClassInfo());
    RegisterClass(CTestLeaf::ClassInfo());
    RegisterClass(CTestRef::ClassInfo());
    RegisterClass(CTestQuick::ClassInfo());
  }
};

// Loads data into a fresh archive and runs read on it, returning the kind of the CArchiveException
// thrown. If nothing is thrown, the test is marked failed and Generic is returned. Other exception
// types are not caught and escape to the test.
template <class F>
CArchiveException::Kind ErrorKindOf(const Bytes& data, F&& read) {
  CArchive ar(data);
  try {
    read(ar);
  } catch (const CArchiveException& e) {
    // Every archive error must also carry a non-empty message.
    EXPECT_NE(std::string(e.what()), "");
    return e.GetKind();
  }
  ADD_FAILURE() << "no archive error";
  return CArchiveException::Kind::Generic;
}

// --- primitives ------------------------------------------------------------------

TEST_F(ArchiveTest, PrimitivesAreLittleEndian) {
  // A default-constructed archive is storing and collects its output in Buffer().
  CArchive out;
  out.WriteByte(0xAB);
  out.WriteWord(0x1234);
  out.WriteDword(0x89ABCDEF);
  out.WriteInt32(-2);
  out.WriteFiletime(0x0102030405060708ull);
  // Worked example: WriteWord(0x1234) gives 34 12, and WriteInt32(-2) gives FE FF FF FF (two's
  // complement, low byte first). That makes 1 + 2 + 4 + 4 + 8 = 19 bytes in all.
  const Bytes expected = {0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF,
                          0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(out.Buffer(), expected);

  // An archive built over bytes is loading and reads them back in the order they were written.
  CArchive in(expected);
  EXPECT_EQ(in.ReadByte(), 0xAB);
  EXPECT_EQ(in.ReadWord(), 0x1234);
  EXPECT_EQ(in.ReadDword(), 0x89ABCDEFu);
  EXPECT_EQ(in.ReadInt32(), -2);
  EXPECT_EQ(in.ReadFiletime(), 0x0102030405060708ull);
  EXPECT_TRUE(in.AtEnd());
}

// With a sink the bytes arrive in pieces of at most the piece size (one value
// larger than a piece comes whole) and add up to the buffered stream.
TEST_F(ArchiveTest, PiecesToASinkAddUpToTheBufferedStream) {
  // Mixes dwords with texts of 0 to 6 units. At i = 999, 1999 and 2999 it adds a 10000-byte block,
  // larger than the 4096 piece size, to test the whole-value rule.
  auto writeAll = [](CArchive& ar) {
    for (uint32_t i = 0; i < 3000; ++i) {
      ar.WriteDword(i);
      ar.WriteText(std::u16string(i % 7, u'q'));
      if (i % 1000 == 999) ar.WriteBytes(Bytes(10000, uint8_t(i)));
    }
  };
  CArchive buffered;
  writeAll(buffered);
  Bytes joined;
  std::vector<size_t> sizes;
  // The sink constructor passes output to the callback in pieces instead of keeping it. The second
  // argument is the piece size.
  CArchive streamed(
      [&](std::span<const uint8_t> piece) {
        sizes.push_back(piece.size());
        joined.insert(joined.end(), piece.begin(), piece.end());
      },
      4096);
  writeAll(streamed);
  // Flush hands over the bytes still held back. Without it the last piece would be missing from
  // joined and the comparison would fail.
  streamed.Flush();
  EXPECT_EQ(joined, buffered.Buffer());
  // StoredSize counts every byte handed to the sink, which must equal the length of the buffered
  // stream.
  EXPECT_EQ(streamed.StoredSize(), buffered.Buffer().size());
  // More than ten pieces proves the output really was split, not passed as one block at the end.
  EXPECT_GT(sizes.size(), 10u);
  for (size_t size : sizes) EXPECT_TRUE(size <= 4096 || size == 10000) << size;
}

// Counts below 0xFFFF take one word. 0xFFFF is the escape value, followed by the count as a dword.
// So 0xFFFF itself is written as FF FF, then FF FF 00 00, which is six bytes.
TEST_F(ArchiveTest, CountUsesWordUpToFFFE) {
  const struct {
    uint32_t count;
    Bytes bytes;
  } cases[] = {
      {0, {0x00, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
  };
  for (const auto& c : cases) {
    CArchive out;
    out.WriteCount(c.count);
    EXPECT_EQ(out.Buffer(), c.bytes) << c.count;
    CArchive in(c.bytes);
    EXPECT_EQ(in.ReadCount(), c.count);
  }
}

// WriteBytes prefixes the payload with a count. A payload of exactly 0xFFFF bytes needs the
// escaped form, so the header is 6 bytes, not 2.
TEST_F(ArchiveTest, BytesOf0xFFFFUseTheLongCount) {
  const Bytes payload(0xFFFF, 0x5A);
  CArchive out;
  out.WriteBytes(payload);
  const Bytes& buf = out.Buffer();
  ASSERT_EQ(buf.size(), 6u + 0xFFFF);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 6), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
  CArchive in(buf);
  EXPECT_EQ(in.ReadBytes(), payload);
  EXPECT_TRUE(in.AtEnd());
}

// UTF-16 text starts with FF FE FF, then a length: one byte up to 254, FF plus a word up to
// 0xFFFD, or FF FF FF plus a dword. Worked example: 255 becomes FF, then FF 00. 0xFFFE becomes FF,
// FF FF, then FE FF 00 00.
TEST_F(ArchiveTest, TextLengthForms) {
  const struct {
    size_t length;
    Bytes header;
  } cases[] = {
      {0, {0xFF, 0xFE, 0xFF, 0x00}},
      {1, {0xFF, 0xFE, 0xFF, 0x01}},
      {254, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {0x10000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    std::u16string text(c.length, u'x');
    // 0x20AC has a non-zero high byte, so the checks below prove each unit is stored low byte
    // first (AC, then 20).
    if (c.length > 0) text[0] = u'\x20AC';  // one unit with a high byte
    CArchive out;
    out.WriteText(text);
    const Bytes& buf = out.Buffer();
    // Each UTF-16 unit takes two bytes after the header, with no terminator.
    ASSERT_EQ(buf.size(), c.header.size() + 2 * c.length) << c.length;
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + c.header.size()), c.header) << c.length;
    if (c.length > 0) {
      EXPECT_EQ(buf[c.header.size()], 0xAC);
      EXPECT_EQ(buf[c.header.size() + 1], 0x20);
    }
    CArchive in(buf);
    EXPECT_EQ(in.ReadText(), text) << c.length;
    EXPECT_TRUE(in.AtEnd());
  }
}

// Without the FF FE FF prefix, the length counts 8-bit characters that are mapped through the ANSI
// code page. Here 0xE9 becomes U+00E9.
TEST_F(ArchiveTest, EightBitTextIsReadInTheAnsiCodePage) {
  const Bytes shortForm = {0x03, 'a', 'b', 0xE9};
  CArchive in1(shortForm);
  EXPECT_EQ(in1.ReadText(), u"ab\u00E9");

  Bytes longForm = {0xFF, 0x2C, 0x01};  // 300 characters
  longForm.resize(3 + 300, 0x80);       // Euro sign in Windows-1252
  CArchive in2(longForm);
  EXPECT_EQ(in2.ReadText(), std::u16string(300, u'\x20AC'));

  // A single length byte of zero gives the empty text.
  const Bytes empty = {0x00};
  CArchive in3(empty);
  EXPECT_EQ(in3.ReadText(), u"");
}

// Every case promises more than the data holds. Examples: a byte count of 3 followed by only 2
// bytes; an escaped byte count of FFFFFFFF; a text length with no units after it; a new-class tag
// with no schema; a list, optional or array header with nothing after it. Each must end in
// EndOfFile.
TEST_F(ArchiveTest, ReadsPastTheEndRaiseEndOfFile) {
  using Read = void (*)(CArchive&);
  const struct {
    Bytes data;
    Read read;
  } cases[] = {
      {{}, [](CArchive& ar) { ar.ReadByte(); }},
      {{0x01}, [](CArchive& ar) { ar.ReadWord(); }},
      {{0x01, 0x02, 0x03}, [](CArchive& ar) { ar.ReadDword(); }},
      {{1, 2, 3, 4, 5, 6, 7}, [](CArchive& ar) { ar.ReadFiletime(); }},
      {{0xFF, 0xFF, 0x01}, [](CArchive& ar) { ar.ReadCount(); }},
      {{0x03, 0x00, 0xAA, 0xBB}, [](CArchive& ar) { ar.ReadBytes(); }},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, [](CArchive& ar) { ar.ReadBytes(); }},
      {{0xFF, 0xFE, 0xFF, 0x02, 'a', 0}, [](CArchive& ar) { ar.ReadText(); }},
      {{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
       [](CArchive& ar) { ar.ReadText(); }},
      {{0x05, 'a'}, [](CArchive& ar) { ar.ReadText(); }},
      {{0xFF, 0xFF}, [](CArchive& ar) { ar.ReadObjectRef<CObject>(); }},
      {{0xFF, 0xFF, 0x05, 0x00, 0x09, 0x00, 'C', 'T'},
       [](CArchive& ar) { ar.ReadObjectRef<CObject>(); }},
      {{0x05, 0x00, 0x00, 0x00}, [](CArchive& ar) { ar.ReadElementList<TestElement>(); }},
      {{0x01, 0x00, 0x00, 0x00}, [](CArchive& ar) { ar.ReadOptional<TestElement>(); }},
      {{0x10, 0x00, 0x00, 0x00}, [](CArchive& ar) { ar.ReadObjectArray<CTestNode>(); }},
  };
  // The case index in the message identifies which truncated stream failed.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ErrorKindOf(cases[i].data, cases[i].read), CArchiveException::Kind::EndOfFile)
        << "case " << i;
  }
}

// Reading from a storing archive and writing to a loading one both throw CArchiveException. The
// direction stays as constructed.
TEST_F(ArchiveTest, WrongDirectionIsRefused) {
  CArchive out;
  EXPECT_THROW(out.ReadByte(), CArchiveException);
  const Bytes data = {1, 2};
  CArchive in(data);
  EXPECT_THROW(in.WriteByte(1), CArchiveException);
  EXPECT_TRUE(in.IsLoading());
  EXPECT_TRUE(out.IsStoring());
}

// --- objects ------------------------------------------------------------------------

const Bytes kNodeClass = Bytes{0xFF, 0xFF, 0x05, 0x00, 0x09, 0x00} + Ascii("CTestNode");

// Worked example. The first WriteObject writes the class record (index 1), then object a (index
// 2). For b, the tag 01 80 is class index 1 with the high bit marking a class back-reference, and
// b takes index 3. The second a becomes back-reference 02 00. Null is 00 00. That gives three
// indices in all.
TEST_F(ArchiveTest, ClassRecordFirstThenBackReferences) {
  CTestNode a(7), b(8);
  CArchive out;
  out.WriteObject(&a);       // class 1, object 2
  out.WriteObject(&b);       // class back-reference, object 3
  out.WriteObject(&a);       // back-reference to object 2
  out.WriteObject(nullptr);  // null
  const Bytes expected = kNodeClass + Bytes{0x07, 0, 0, 0, 0x00, 0x00} +  // a, no child
                         Bytes{0x01, 0x80, 0x08, 0, 0, 0, 0x00, 0x00} +   // b
                         Bytes{0x02, 0x00} + Bytes{0x00, 0x00};
  EXPECT_EQ(out.Buffer(), expected);
  EXPECT_EQ(out.IndexCount(), 3u);

  CArchive in(expected);
  // Reads must follow the write order. New records need ReadOwnedObject; the back-reference is
  // read with ReadObjectRef and resolves to the object ra already owns.
  auto ra = in.ReadOwnedObject<CTestNode>();
  auto rb = in.ReadOwnedObject<CTestNode>();
  CTestNode* again = in.ReadObjectRef<CTestNode>();
  EXPECT_EQ(in.ReadObjectRef<CTestNode>(), nullptr);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->value, 7u);
  EXPECT_EQ(rb->value, 8u);
  EXPECT_EQ(again, ra.get());
  // Both objects report schema 5: b's record carries no schema, so it comes from the class index
  // it refers to.
  EXPECT_EQ(ra->seenSchema, 5u);
  EXPECT_EQ(rb->seenSchema, 5u);
  EXPECT_TRUE(in.AtEnd());
}

// WriteOwnedObjectArray must produce the same bytes as WriteObjectArray and use up the same
// indices, so later tags still line up.
TEST_F(ArchiveTest, OwnedObjectsWriteAlikeButAreNotRecorded) {
  // The same stream as WriteObject, the same indices for what follows; only a
  // later back-reference to an owned object is impossible (it is written anew).
  std::vector<std::unique_ptr<CTestNode>> owned;
  owned.push_back(std::make_unique<CTestNode>(1));
  owned.push_back(std::make_unique<CTestLeaf>());
  owned.push_back(nullptr);
  CTestNode shared(9);
  CArchive plain;
  plain.WriteObjectArray(owned);
  plain.WriteObject(&shared);
  plain.WriteObject(&shared);
  CArchive quick;
  quick.WriteOwnedObjectArray(owned);
  quick.WriteObject(&shared);
  quick.WriteObject(&shared);
  EXPECT_EQ(quick.Buffer(), plain.Buffer());
  // Owned objects still take an index each, which keeps numbering equal between the two forms.
  EXPECT_EQ(quick.IndexCount(), plain.IndexCount());

  CArchive again;
  again.WriteOwnedObject(owned[0].get());
  const size_t once = again.Buffer().size();
  again.WriteOwnedObject(owned[0].get());
  // Because an owned object is not remembered, writing it again repeats the full record. It does
  // not use a two-byte back-reference tag, so the buffer grows by more than 2 bytes.
  EXPECT_GT(again.Buffer().size(), once + 2) << "written as a new object, not as a back-reference";
}

// The child's class record sits inside the root's record, right after the root's value. The
// child's own record ends with its null child tag, and the root writes nothing after its child.
TEST_F(ArchiveTest, NestedObjectsAndDerivedClasses) {
  CTestNode root(1);
  root.child = std::make_unique<CTestLeaf>();
  root.child->value = 2;
  CArchive out;
  out.WriteObject(&root);
  const Bytes expected = kNodeClass + Bytes{0x01, 0, 0, 0} +
                         Bytes{0xFF, 0xFF, 0x03, 0x00, 0x09, 0x00} + Ascii("CTestLeaf") +
                         Bytes{0x02, 0, 0, 0, 0x00, 0x00};
  EXPECT_EQ(out.Buffer(), expected);

  CArchive in(expected);
  auto read = in.ReadOwnedObject<CTestNode>();
  ASSERT_TRUE(read && read->child);
  // The record names CTestLeaf, so the registered factory builds a CTestLeaf even though a
  // CTestNode was asked for.
  EXPECT_EQ(read->child->GetRuntimeClass().Name(), "CTestLeaf");
  EXPECT_EQ(read->child->seenSchema, 3u);
  EXPECT_EQ(read->child->value, 2u);
}

// The object gets index 2 before its Serialize runs. Its pointer to itself is therefore written as
// back-reference 02 00 inside its own record. On load, read->target equals read.get(), which needs
// the reader to know the object before reading its fields.
TEST_F(ArchiveTest, AnObjectGetsItsIndexBeforeItsRecord) {
  CTestRef self;
  self.target = &self;
  CArchive out;
  out.WriteObject(&self);
  const Bytes expected =
      Bytes{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00} + Ascii("CTestRef") + Bytes{0x02, 0x00};
  EXPECT_EQ(out.Buffer(), expected);
  CArchive in(expected);
  auto read = in.ReadOwnedObject<CTestRef>();
  EXPECT_EQ(read->target, read.get());
}

// The word tag 0x7FFF is an escape followed by a dword, where bit 31 marks a class. Worked example
// from the expected tail: object 0x7FFF is written FF 7F FF 7F 00 00. The class back-reference to
// 0x8000 is FF 7F 00 80 00 80. Object 0x8001 is FF 7F 01 80 00 00. Object 2 and object 0x7FFE
// still fit a word.
TEST_F(ArchiveTest, IndicesAbove7FFEUseTheDwordForms) {
  // 0x7FFE objects of one class fill indices 2..0x7FFF; the next class record
  // takes 0x8000 and its objects follow.
  std::vector<std::unique_ptr<CTestNode>> nodes;
  for (uint32_t i = 0; i < 0x7FFE; ++i) nodes.push_back(std::make_unique<CTestNode>(i));
  CTestLeaf leaf1, leaf2;
  CArchive out;
  for (const auto& n : nodes) out.WriteObject(n.get());
  // Everything before mark is the 0x7FFE fresh records, which are checked only by reading them
  // back.
  const size_t mark = out.Buffer().size();
  out.WriteObject(nodes.back().get());   // object index 0x7FFF
  out.WriteObject(&leaf1);               // class 0x8000, object 0x8001
  out.WriteObject(&leaf2);               // class back-reference to 0x8000
  out.WriteObject(&leaf1);               // object back-reference 0x8001
  out.WriteObject(nodes[0].get());       // object 2
  out.WriteObject(nodes[0x7FFC].get());  // object 0x7FFE: still the WORD form
  const Bytes tail(out.Buffer().begin() + mark, out.Buffer().end());
  const Bytes expected = Bytes{0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00} +
                         Bytes{0xFF, 0xFF, 0x03, 0x00, 0x09, 0x00} + Ascii("CTestLeaf") +
                         Bytes{0, 0, 0, 0, 0x00, 0x00} + Bytes{0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80} +
                         Bytes{0, 0, 0, 0, 0x00, 0x00} + Bytes{0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00} +
                         Bytes{0x02, 0x00} + Bytes{0xFE, 0x7F};
  EXPECT_EQ(tail, expected);

  CArchive in(out.Buffer());
  std::vector<std::unique_ptr<CTestNode>> read;
  // Each node is read as a new owned object in write order. That restores the index table, so the
  // later back-references land on the right objects.
  for (uint32_t i = 0; i < 0x7FFE; ++i) read.push_back(in.ReadOwnedObject<CTestNode>());
  EXPECT_EQ(in.ReadObjectRef<CTestNode>(), read.back().get());
  auto l1 = in.ReadOwnedObject<CTestNode>();
  auto l2 = in.ReadOwnedObject<CTestNode>();
  EXPECT_EQ(l2->GetRuntimeClass().Name(), "CTestLeaf");
  EXPECT_EQ(in.ReadObjectRef<CTestNode>(), l1.get());
  EXPECT_EQ(in.ReadObjectRef<CTestNode>(), read[0].get());
  EXPECT_EQ(in.ReadObjectRef<CTestNode>(), read[0x7FFC].get());
  EXPECT_TRUE(in.AtEnd());
}

// The stream names the class by the short form "ccqq". Its second object uses class back-reference
// 0x8001. NextIsNewObjectOf answers true only when the next tag is a new object of the given
// class, and false for another class or at the end. The reads after it still find the same tag.
TEST_F(ArchiveTest, ShortClassNamesAreAccepted) {
  const Bytes data = Bytes{0xFF, 0xFF, 0x02, 0x00, 0x04, 0x00} + Ascii("ccqq") +
                     Bytes{0x2A, 0, 0, 0} + Bytes{0x01, 0x80, 0x2B, 0, 0, 0};
  CArchive in(data);
  EXPECT_TRUE(in.NextIsNewObjectOf(CTestQuick::ClassInfo()));
  auto a = in.ReadOwnedObject<CTestQuick>();
  EXPECT_TRUE(in.NextIsNewObjectOf(CTestQuick::ClassInfo()));
  EXPECT_FALSE(in.NextIsNewObjectOf(CTestNode::ClassInfo()));
  auto b = in.ReadOwnedObject<CTestQuick>();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id, 42u);
  EXPECT_EQ(b->id, 43u);
  EXPECT_FALSE(in.NextIsNewObjectOf(CTestQuick::ClassInfo()));  // at the end
  // FindClass resolves the short form to the same class info CTestQuick registered.
  EXPECT_EQ(FindClass("ccqq"), &CTestQuick::ClassInfo());

  // Writers always write the full name.
  CTestQuick q;
  CArchive out;
  out.WriteObject(&q);
  // Even for a class with a short form, the record holds the 12-letter full name with schema 2,
  // followed by id 0.
  const Bytes full =
      Bytes{0xFF, 0xFF, 0x02, 0x00, 0x0C, 0x00} + Ascii("CQuickAccess") + Bytes{0, 0, 0, 0};
  EXPECT_EQ(out.Buffer(), full);
}

// Each case breaks one rule of tags or class records. The table shows which error kind each must
// give: names that do not resolve or do not fit the requested class give BadClass; indices that
// are zero, not yet assigned, or of the wrong sort give BadIndex.
TEST_F(ArchiveTest, DamagedObjectTagsAreRejected) {
  using K = CArchiveException::Kind;
  // A valid record that assigns index 1 to the class and index 2 to the object. The following
  // cases append a bad second tag to it.
  const Bytes node = kNodeClass + Bytes{0x01, 0, 0, 0, 0x00, 0x00};  // class 1, object 2
  const auto readRef = [](CArchive& ar) { ar.ReadObjectRef<CTestNode>(); };
  const auto readTwo = [](CArchive& ar) {
    auto keep = ar.ReadOwnedObject<CTestNode>();
    ar.ReadObjectRef<CTestNode>();
  };
  // A second ReadOwnedObject that meets a back-reference to an object already handed out as owned
  // is refused with BadIndex.
  const auto readTwoOwned = [](CArchive& ar) {
    auto keep = ar.ReadOwnedObject<CTestNode>();
    auto second = ar.ReadOwnedObject<CTestNode>();
  };
  const struct {
    const char* what;
    Bytes data;
    // std::function lets captureless and ordinary lambdas share one field type.
    std::function<void(CArchive&)> read;
    K kind;
  } cases[] = {
      {"unknown class", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00} + Ascii("CNone"), readRef,
       K::BadClass},
      {"unknown short name", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00} + Ascii("cczz"), readRef,
       K::BadClass},
      {"name of 64 characters", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00} + Bytes(64, 'C'), readRef,
       K::BadClass},
      {"class not derived from expected",
       Bytes{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00} + Ascii("CTestRef"), readRef, K::BadClass},
      {"abstract class", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00} + Ascii("CObject"), readRef,
       K::BadClass},
      {"object index not yet assigned", {0x05, 0x00}, readRef, K::BadIndex},
      {"class index not yet assigned", {0x05, 0x80}, readRef, K::BadIndex},
      {"class index 0", {0x00, 0x80}, readRef, K::BadIndex},
      {"big tag index 0", {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00}, readRef, K::BadIndex},
      {"big tag beyond the table", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, readRef, K::BadIndex},
      {"object tag naming a class", node + Bytes{0x01, 0x00}, readTwo, K::BadIndex},
      {"class tag naming an object", node + Bytes{0x02, 0x80}, readTwo, K::BadIndex},
      {"owned object referenced twice", node + Bytes{0x02, 0x00}, readTwoOwned, K::BadIndex},
      {"back-reference of another class",
       Bytes{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00} + Ascii("CTestRef") +
           Bytes{0x00, 0x00, 0x02, 0x00},
       [](CArchive& ar) {
         // Reads the CTestRef record and its null target. The following tag 02 00 points back at
         // that CTestRef, which is not a CTestNode, so the typed reference read gives BadClass.
         ar.ReadObjectRef<CTestRef>();
         ar.ReadObjectRef<CTestNode>();
       },
       K::BadClass},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorKindOf(c.data, c.read), c.kind) << c.what;
  }
}

// The stream's class record says schema 7 while the class is registered with 5. The object sees
// the stream's value, and GetObjectSchema returns kNoSchema once the read is over.
TEST_F(ArchiveTest, ObjectSchemaIsAnsweredOnce) {
  const Bytes data =
      Bytes{0xFF, 0xFF, 0x07, 0x00, 0x09, 0x00} + Ascii("CTestNode") + Bytes{1, 0, 0, 0, 0, 0};
  CArchive in(data);
  auto node = in.ReadOwnedObject<CTestNode>();
  EXPECT_EQ(node->seenSchema, 7u);
  EXPECT_EQ(in.GetObjectSchema(), kNoSchema);
}

// An element list is a dword count followed by each element's fields, with no tags. An optional is
// a dword 1 followed by the element, or a dword 0. Text "a" appears in its UTF-16 form FF FE FF 01
// 'a' 0.
TEST_F(ArchiveTest, ElementListAndOptionalObject) {
  std::vector<TestElement> list(2);
  list[0] = {1, u"a", 0};
  list[1] = {2, u"", 0};
  TestElement single{3, u"b", 0};
  CArchive out;
  out.WriteElementList(list);
  out.WriteOptional(&single);
  out.WriteOptional<TestElement>(nullptr);
  const Bytes expected =
      Bytes{0x02, 0, 0, 0} + Bytes{0x01, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0x01, 'a', 0} +
      Bytes{0x02, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0x00} +
      Bytes{0x01, 0, 0, 0, 0x03, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0x01, 'b', 0} + Bytes{0x00, 0, 0, 0};
  EXPECT_EQ(out.Buffer(), expected);

  CArchive in(expected);
  // Presets a leftover schema of 9. The elements below must still see kNoSchema, so list and
  // optional reads clear it before each element.
  in.SetObjectSchema(9);  // elements must not see a schema left over
  auto readList = in.ReadElementList<TestElement>();
  auto readSingle = in.ReadOptional<TestElement>();
  auto readNone = in.ReadOptional<TestElement>();
  ASSERT_EQ(readList.size(), 2u);
  EXPECT_EQ(readList[1]->a, 2u);
  EXPECT_EQ(readList[0]->text, u"a");
  EXPECT_EQ(readList[0]->seenSchema, kNoSchema);
  ASSERT_TRUE(readSingle);
  EXPECT_EQ(readSingle->text, u"b");
  EXPECT_EQ(readSingle->seenSchema, kNoSchema);
  EXPECT_FALSE(readNone);
  // Neither elements nor optionals take object indices.
  EXPECT_EQ(in.IndexCount(), 0u);

  CArchive again(expected);
  // Returns the elements by value instead of through pointers, so fields are read with a dot.
  auto byValue = again.ReadElementListByValue<TestElement>();
  ASSERT_EQ(byValue.size(), 2u);
  EXPECT_EQ(byValue[0].a, 1u);
}

TEST_F(ArchiveTest, ObjectArrayOfABaseClass) {
  std::vector<std::unique_ptr<CTestNode>> items;
  items.push_back(std::make_unique<CTestLeaf>());
  items.push_back(std::make_unique<CTestNode>(5));
  items.push_back(std::make_unique<CTestLeaf>());
  CArchive out;
  out.WriteObjectArray(items);
  CArchive in(out.Buffer());
  auto read = in.ReadObjectArray<CTestNode>();
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0]->GetRuntimeClass().Name(), "CTestLeaf");
  EXPECT_EQ(read[1]->GetRuntimeClass().Name(), "CTestNode");
  EXPECT_EQ(read[1]->value, 5u);
  EXPECT_EQ(read[2]->GetRuntimeClass().Name(), "CTestLeaf");

  // Null elements are dropped; an element of a foreign class is refused.
  const Bytes withNull = Bytes{0x02, 0x00, 0x00, 0x00} + kNodeClass + Bytes{1, 0, 0, 0, 0, 0};
  CArchive in2(withNull);
  EXPECT_EQ(in2.ReadObjectArray<CTestNode>().size(), 1u);
  const Bytes foreign =
      Bytes{0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00} + Ascii("CTestRef") + Bytes{0, 0};
  EXPECT_EQ(ErrorKindOf(foreign, [](CArchive& ar) { ar.ReadObjectArray<CTestNode>(); }),
            CArchiveException::Kind::BadClass);
}

TEST_F(ArchiveTest, ReadObjectIntoAndOrphans) {
  CTestNode mine;
  CTestRef ref;
  ref.target = &mine;
  CArchive out;
  out.WriteObject(&mine);
  out.WriteObject(&ref);
  CArchive in(out.Buffer());
  CTestNode existing;
  // ReadObjectInto fills an existing object and gives it the record's index. The later reference
  // in ref's record then resolves to &existing.
  EXPECT_TRUE(in.ReadObjectInto(existing));
  auto readRef = in.ReadOwnedObject<CTestRef>();
  EXPECT_EQ(readRef->target, &existing);

  // A new object where a reference was expected lives as long as the archive.
  CArchive in2(out.Buffer());
  // A new record read through ReadObjectRef is built and kept alive by the archive. The later
  // back-reference resolves to that same pointer.
  CTestNode* orphan = in2.ReadObjectRef<CTestNode>();
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(in2.ReadOwnedObject<CTestRef>()->target, orphan);

  // ReadObjectInto wants a new object of exactly that class.
  CArchive in3(out.Buffer());
  CTestLeaf leaf;
  // The stream holds a CTestNode record and leaf is a CTestLeaf. The class must match exactly, so
  // the call throws.
  EXPECT_THROW(in3.ReadObjectInto(leaf), CArchiveException);
}

// --- the two-step interface: a long chain read and written without recursion ------

// next sibling nested in the record, as entries chain their siblings.
class CTestChain : public CObject {
  // Each record holds value, then the next node nested inside, then value * 2 as a trailer.
  // Recursive reading and writing therefore nest as deep as the chain is long.
  QUILLOCK_DECLARE_SERIAL(CTestChain)
 public:
  uint32_t value = 0;
  std::unique_ptr<CTestChain> next;
  // Recursive form (reference for small chains).
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteDword(value);
      ar.WriteObject(next.get());
      ar.WriteDword(value * 2);
    } else {
      // The result is not checked. The call only takes this record's schema, as CTestNode's load
      // does.
      ar.GetObjectSchema();
      value = ar.ReadDword();
      next = ar.ReadOwnedObject<CTestChain>();
      // The trailer shows whether the nested records consumed exactly their own bytes.
      if (ar.ReadDword() != value * 2) throw std::runtime_error("trailer");
    }
  }
};
QUILLOCK_IMPLEMENT_SERIAL(CTestChain, CObject, 1)

std::unique_ptr<CTestChain> MakeChain(uint32_t n) {
  // Builds from the tail toward the head, so values run 0, 1, …, n-1 from front to back without
  // recursion.
  std::unique_ptr<CTestChain> head;
  for (uint32_t i = n; i-- > 0;) {
    auto node = std::make_unique<CTestChain>();
    node->value = i;
    node->next = std::move(head);
    head = std::move(node);
  }
  return head;
}

// WriteObjectHeader writes the tag and class record for a node and returns false at the null that
// ends the chain. The first loop emits each header and value, down to the innermost node. The
// second loop then emits trailers innermost first. This reproduces the recursive order: v0, [v1,
// …, null], t1, t0.
void WriteChainIteratively(CArchive& ar, const CTestChain* head) {
  std::vector<const CTestChain*> open;
  const CTestChain* node = head;
  while (ar.WriteObjectHeader(node)) {
    ar.WriteDword(node->value);
    open.push_back(node);
    node = node->next.get();
  }
  while (!open.empty()) {
    ar.WriteDword(open.back()->value * 2);
    open.pop_back();
  }
}

// slot walks down the next pointers, so each new node is placed where its parent will own it.
// BeginLoadedObject gives the archive the object this record fills before its fields are read. A
// back-reference is refused because a chain built this way cannot point back.
std::unique_ptr<CTestChain> ReadChainIteratively(CArchive& ar) {
  std::unique_ptr<CTestChain> head;
  std::vector<CTestChain*> open;
  std::unique_ptr<CTestChain>* slot = &head;
  for (;;) {
    const CArchive::ObjectHeader h = ar.ReadObjectHeader(CTestChain::ClassInfo());
    if (h.kind == CArchive::HeaderKind::Null) break;
    if (h.kind == CArchive::HeaderKind::BackReference) throw std::runtime_error("cycle");
    EXPECT_EQ(h.schema, 1u);
    *slot = std::make_unique<CTestChain>();
    ar.BeginLoadedObject(**slot);
    (*slot)->value = ar.ReadDword();
    open.push_back(slot->get());
    slot = &(*slot)->next;
  }
  // Trailers arrive innermost first, matching the reverse order in which they were written.
  while (!open.empty()) {
    if (ar.ReadDword() != open.back()->value * 2) throw std::runtime_error("trailer");
    open.pop_back();
  }
  return head;
}

TEST_F(ArchiveTest, TwoStepObjectsMatchTheRecursiveForm) {
  RegisterClass(CTestChain::ClassInfo());
  auto chain = MakeChain(50);
  CArchive recursive, iterative;
  recursive.WriteObject(chain.get());
  WriteChainIteratively(iterative, chain.get());
  // Both write paths must give the same bytes; only the call depth differs.
  EXPECT_EQ(recursive.Buffer(), iterative.Buffer());

  CArchive in(recursive.Buffer());
  auto read = ReadChainIteratively(in);
  EXPECT_TRUE(in.AtEnd());
  uint32_t i = 0;
  for (const CTestChain* n = read.get(); n; n = n->next.get()) EXPECT_EQ(n->value, i++);
  EXPECT_EQ(i, 50u);

  CArchive in2(iterative.Buffer());
  // The recursive reader also accepts the iterative output; the second value is 1.
  EXPECT_EQ(in2.ReadOwnedObject<CTestChain>()->next->value, 1u);
}

// A million nested records would need a million Serialize frames. The two-step helpers loop
// instead, and the destructor loop below frees the nodes one at a time.
TEST_F(ArchiveTest, TwoStepObjectsHandleAMillionDeepChain) {
  RegisterClass(CTestChain::ClassInfo());
  constexpr uint32_t kDepth = 1'000'000;
  auto chain = MakeChain(kDepth);
  CArchive out;
  WriteChainIteratively(out, chain.get());
  CArchive in(out.Buffer());
  auto read = ReadChainIteratively(in);
  EXPECT_TRUE(in.AtEnd());
  uint32_t count = 0;
  for (const CTestChain* n = read.get(); n; n = n->next.get()) ++count;
  EXPECT_EQ(count, kDepth);
  // Both chains must be released without recursing through the destructors.
  for (auto* list : {&chain, &read}) {
    while (*list) *list = std::move((*list)->next);
  }
}

}  // namespace
}  // namespace quillock
