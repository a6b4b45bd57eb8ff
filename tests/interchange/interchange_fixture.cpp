/*
 * Helpers shared by the import and merge tests. AddObject builds entries, and Fixture locates test
 * files. Dump turns a subtree into one line per node and data object, so a whole document can be
 * compared as a single string. Encode turns UTF-8 into the byte encodings the importers must read.
 */
#include "interchange_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "framework/code_page.h"
#include "framework/unicode.h"
#include "model/data_object_factory.h"
#include "model/text_objects.h"

namespace quillock::test {

// The new object shares the entry's key object and is cast to CValueObject, so kind must be one
// whose factory object is a value object.
void AddObject(CEntry& entry, int32_t kind, std::u16string_view label, std::u16string_view value) {
  std::unique_ptr<CDataObject> object = CreateDataObjectOfKind(kind);
  object->SetKeyObject(entry.GetKeyObject());
  object->SetLabel(label);
  static_cast<CValueObject&>(*object).SetValue(value);
  entry.AddDataObject(std::move(object));
}

std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(QUILLOCK_TEST_DATA_DIR) / "interchange" / name;
}

namespace {

// CR and LF become the two-character sequences \r and \n, so a multi-line value stays on its dump
// line. Tabs and other characters pass through unchanged.
std::string Escaped(std::u16string_view text) {
  std::string out;
  for (char c : Utf16ToUtf8(text)) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Kinds outside the list print as "other" rather than failing.
const char* KindName(int32_t kind) {
  switch (kind) {
    case kKindText:
      return "text";
    case kKindPassword:
      return "password";
    case kKindMemo:
      return "memo";
    case kKindURL:
      return "url";
    case kKindTANList:
      return "tan";
    case kKindFile:
      return "file";
    case kKindReference:
      return "ref";
    default:
      return "other";
  }
}

}  // namespace

// Walks the subtree in tree order, with GetNextInTree bounded by node, and indents by depth
// relative to node. With node at depth 0, a child at depth 1 gets no indent and a grandchild gets
// two spaces.
std::string Dump(const CEntry& node) {
  std::string out;
  const int base = node.GetDepth();
  for (const CEntry* n = node.GetNextInTree(&node); n; n = n->GetNextInTree(&node)) {
    std::string indent(static_cast<size_t>(2 * (n->GetDepth() - base - 1)), ' ');
    out += indent + (n->IsFolder() ? "[F] " : "[E] ") + Escaped(n->GetName().view()) + "\n";
    for (const auto& object : n->GetDataObjects()) {
      out += indent + "  " + KindName(object->GetKind()) + " " +
             Escaped(object->GetLabel().view()) + "=" + Escaped(object->GetValue().view()) + "\n";
    }
  }
  return out;
}

// The UTF-8 forms return the input as is, with or without a BOM. cp1252 goes through the code-page
// conversion. Any other name is written as UTF-16: "utf16le" little-endian and every other name
// big-endian.
std::string Encode(std::string_view utf8, std::string_view encoding) {
  std::u16string text = Utf8ToUtf16(utf8);
  if (encoding == "utf8") return std::string(utf8);
  if (encoding == "utf8bom") return "\xEF\xBB\xBF" + std::string(utf8);
  if (encoding == "cp1252") return *Utf16ToCodePage(text, 1252);
  bool little = encoding == "utf16le";
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  // Each UTF-16 code unit becomes two bytes, so 'A' (0x0041) is 41 00 in little-endian and 00 41
  // in big-endian. A surrogate pair is written as two code units.
  for (char16_t c : text) {
    char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

}  // namespace quillock::test
