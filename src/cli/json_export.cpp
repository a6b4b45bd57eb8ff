/*
 * Turns a whole CMainDoc into JSON text appended to the caller's string. JsonWriter is a small
 * streaming writer: callers emit keys, brackets and scalar values in order, and it inserts every
 * comma itself, driven by one flag. WriteObject, WriteAutoFill and WriteSearch each write one
 * complete object. WriteTree walks the entry tree without recursion, wrapping each entry's
 * children array between OpenNode and CloseNode. ExportJson writes the header fields, the tree and
 * then the document-wide lists, in a fixed key order.
 */
#include "cli/json_export.h"

#include <cstdio>
#include <vector>

#include "model/file_object.h"
#include "model/records/autofill_data.h"
#include "model/ref_object.h"
#include "model/tan_list.h"
#include "model/text_objects.h"

namespace quillock::cli {
namespace {

// Writes straight into the referenced string, so that string must outlive the writer. It does not
// check nesting: every Open needs a Close with the matching bracket, and every Key must be
// followed by exactly one value or Open.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : m_out(out) {}

  void Raw(std::string_view text) { m_out.append(text); }
  // The flag is cleared after the colon so that the value which follows gets no comma in front of
  // it.
  void Key(std::string_view key) {
    Separator();
    String8(key);
    m_out += ':';
    m_needComma = false;
  }
  // Cleared here so that the first member of the new object or array gets no leading comma.
  void Open(char bracket) {
    Separator();
    m_out += bracket;
    m_needComma = false;
  }
  // No separator goes before a closing bracket. Afterwards the closed container counts as a
  // finished value, so whatever follows it at the outer level gets a comma.
  void Close(char bracket) {
    m_out += bracket;
    m_needComma = true;
  }
  void Text(std::u16string_view text) {
    Separator();
    // The value passes through UTF-8 because String8 escapes byte by byte.
    SecureVector<char> utf8 = SecureUtf16ToUtf8(text);
    String8(std::string_view(utf8.data(), utf8.size()));
    m_needComma = true;
  }
  void Number(int64_t value) {
    Separator();
    m_out += std::to_string(value);
    m_needComma = true;
  }
  void Unsigned(uint64_t value) {
    Separator();
    m_out += std::to_string(value);
    m_needComma = true;
  }
  void Bool(bool value) {
    Separator();
    m_out += value ? "true" : "false";
    m_needComma = true;
  }
  void Null() {
    Separator();
    m_out += "null";
    m_needComma = true;
  }
  template <class T>
  void Field(std::string_view key, const T& value) {
    Key(key);
    // bool is tested first because std::is_unsigned_v<bool> is true, so a bool would otherwise be
    // written as 0 or 1. Anything that is not integral must convert to std::u16string_view, which
    // is why callers pass .view() or a u16string.
    if constexpr (std::is_same_v<T, bool>) {
      Bool(value);
    } else if constexpr (std::is_unsigned_v<T>) {
      // Unsigned values take their own path, so a uint64_t above INT64_MAX is not printed as a
      // negative number, as Number would print it.
      Unsigned(value);
    } else if constexpr (std::is_integral_v<T>) {
      Number(value);
    } else {
      Text(value);
    }
  }

 private:
  void Separator() {
    if (m_needComma) m_out += ',';
  }
  void String8(std::string_view text) {
    m_out += '"';
    for (char c : text) {
      // u is the byte as unsigned. Where char is signed, UTF-8 continuation and lead bytes (0x80
      // and up) are therefore not taken for controls and are copied unchanged.
      auto u = static_cast<unsigned char>(c);
      switch (c) {
        case '"':
          m_out += "\\\"";
          break;
        case '\\':
          m_out += "\\\\";
          break;
        case '\n':
          m_out += "\\n";
          break;
        case '\r':
          m_out += "\\r";
          break;
        case '\t':
          m_out += "\\t";
          break;
        default:
          if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            m_out += escaped;
          } else {
            m_out += c;
          }
      }
    }
    m_out += '"';
  }

  std::string& m_out;
  bool m_needComma = false;
};

uint64_t Id64(const CFileId& id) {
  return id.AsUInt64();
}

void WriteSearch(JsonWriter& w, const CFindData& search) {
  w.Open('{');
  w.Field("text", search.GetSearchText().view());
  w.Field("options", search.GetOptions());
  w.Field("filter", search.GetFilterText().view());
  w.Close('}');
}

void WriteObject(JsonWriter& w, const CDataObject& object) {
  w.Open('{');
  w.Field("id", object.GetId());
  w.Field("class", std::u16string(object.GetRuntimeClass().Name().begin(),
                                  object.GetRuntimeClass().Name().end()));
  w.Field("kind", object.GetKind());
  w.Field("label", object.GetLabel().view());
  w.Field("value", object.GetValue().view());
  // DynamicDowncast yields null for any other class, so password is false for every object that is
  // not a CSingleText.
  auto* text = DynamicDowncast<CSingleText>(&object);
  w.Field("password", text != nullptr && text->IsPassword());
  w.Field("visible", object.IsVisible());
  w.Field("quickAccess", object.GetQuickAccessText().view());
  w.Field("learnTitle", object.GetLearnTitle().view());
  w.Field("learnLevel", object.GetLearnLevel());
  // Extra keys appear only for TAN lists, file objects and references; other objects carry just
  // the common fields above.
  if (auto* list = DynamicDowncast<CTANList>(&object)) {
    w.Field("itan", list->IsITAN());
    w.Key("tans");
    w.Open('[');
    for (const CTAN& tan : list->GetTANs()) {
      w.Open('{');
      w.Field("index", tan.GetIndex().view());
      w.Field("tan", tan.GetTAN().view());
      w.Field("ben", tan.GetBEN().view());
      w.Field("used", tan.GetUsageTime());
      w.Field("amount", tan.GetAmount().view());
      w.Field("note", tan.GetNote().view());
      w.Close('}');
    }
    w.Close(']');
  }
  if (auto* file = DynamicDowncast<CFileObject>(&object)) {
    w.Key("file");
    w.Open('{');
    w.Field("name", file->GetFile().GetFileName().view());
    w.Field("size", file->GetFile().GetSize());
    w.Close('}');
  }
  if (auto* ref = DynamicDowncast<CRefObject>(&object)) {
    w.Key("ref");
    w.Open('{');
    w.Field("entry", ref->GetRefEntryId());
    w.Field("object", ref->GetRefObjectId());
    w.Close('}');
  }
  w.Close('}');
}

void WriteAutoFill(JsonWriter& w, const CAutoFillData& setting) {
  w.Open('{');
  w.Field("name", setting.GetName().view());
  w.Field("flags", setting.m_flags);
  w.Field("action", setting.m_action);
  w.Field("delay", setting.m_delay);
  w.Field("computer", setting.GetComputer().view());
  w.Field("title", setting.GetTitle().view());
  w.Field("class", setting.GetClass().view());
  w.Field("application", setting.GetApplication().view());
  w.Field("url", setting.GetUrl().view());
  w.Field("script", setting.GetScript().view());
  w.Key("controls");
  w.Open('[');
  for (const auto& control : setting.m_controls) {
    w.Open('{');
    w.Field("id", control->m_controlId);
    w.Field("occurrence", control->m_occurrence);
    w.Field("class", control->GetClassName().view());
    w.Field("text", control->GetText().view());
    w.Close('}');
  }
  w.Close(']');
  w.Close('}');
}

// Everything of a node up to and including the opening of its children array.
void OpenNode(JsonWriter& w, const CEntry& node) {
  // The data objects and auto-fill settings are written in full here, so only the child entries
  // remain for the caller to fill in before CloseNode.
  w.Open('{');
  w.Field("id", node.GetId());
  w.Field("name", node.GetName().view());
  w.Field("folder", node.IsFolder());
  w.Field("symbol", node.GetSymbol());
  w.Field("created", node.GetCreated());
  w.Field("modified", node.GetModified());
  w.Field("synchronised", node.GetSynchronised());
  w.Field("expiryDays", node.GetExpiryPeriod());
  w.Field("expiry", node.GetExpiryDate());
  w.Key("objects");
  w.Open('[');
  for (const auto& object : node.GetDataObjects()) WriteObject(w, *object);
  w.Close(']');
  w.Key("autofill");
  w.Open('[');
  for (const auto& setting : node.GetAutoFill()) WriteAutoFill(w, *setting);
  w.Close(']');
  w.Key("search");
  // An entry without a search gets an explicit null, so the key is always present.
  if (node.GetSearch()) {
    WriteSearch(w, *node.GetSearch());
  } else {
    w.Null();
  }
  w.Key("children");
  w.Open('[');
}

void CloseNode(JsonWriter& w) {
  w.Close(']');
  w.Close('}');
}

void WriteTree(JsonWriter& w, const CEntry* root) {
  if (!root) {
    w.Null();
    return;
  }
  // open holds the entries whose children array is still open, from the root down to the last
  // entry written. The loop relies on GetNextInTree visiting a parent before its children and each
  // subtree in one run. Example: R has children A and B, and A has child A1, giving the order R,
  // A, A1, B. Pushes yield [R], [R,A], [R,A,A1]. At B, whose parent is R, A1 and A are closed and
  // then B is pushed, giving [R,B].
  std::vector<const CEntry*> open;
  for (const CEntry* node = root; node; node = node->GetNextInTree()) {
    // Closes every open entry that is not the current node's parent, so the node lands inside its
    // parent's children array.
    while (!open.empty() && open.back() != node->GetParent()) {
      CloseNode(w);
      open.pop_back();
    }
    OpenNode(w, *node);
    open.push_back(node);
  }
  // After the last node, the stack is the path from the root to that node, and each entry on it
  // still needs its array and object closed.
  for (size_t i = 0; i < open.size(); ++i) CloseNode(w);
}

}  // namespace

void ExportJson(const CMainDoc& doc, std::string& out) {
  JsonWriter w(out);
  w.Open('{');
  w.Field("format", doc.GetFormatVersion());
  w.Field("cipher", doc.GetKeyObject().GetType());
  w.Field("salt", doc.GetKeyObject().GetSalt());
  w.Field("fileId", Id64(doc.GetFileId()));
  w.Field("mainFileId", Id64(doc.GetMainFileId()));
  w.Field("syncFlags", doc.GetSyncFlags());
  w.Field("entryCounter", doc.GetEntryCounter());
  // The header text is passed as a u16string_view, because Field sends every non-integral value to
  // Text.
  w.Field("headerText", std::u16string_view(doc.GetHeaderText()));
  w.Key("root");
  WriteTree(w, doc.GetRoot());
  w.Key("embeddedFiles");
  w.Open('[');
  for (const auto& file : doc.GetEmbeddedFiles()) {
    w.Open('{');
    w.Field("id", file->GetId());
    w.Field("name", file->GetFile().GetFileName().view());
    w.Field("size", file->GetFile().GetSize());
    w.Field("created", file->GetCreated());
    w.Field("modified", file->GetModified());
    w.Field("synchronised", file->GetSynchronised());
    w.Close('}');
  }
  w.Close(']');
  w.Key("quickAccess");
  w.Open('[');
  for (const auto& item : doc.GetQuickAccess()) {
    w.Open('{');
    w.Field("entry", item->GetEntryId());
    w.Field("object", item->GetObjectId());
    w.Field("text", item->GetMenuText().view());
    w.Close('}');
  }
  w.Close(']');
  w.Key("syncRecords");
  w.Open('[');
  for (const auto& record : doc.GetSyncRecords()) {
    w.Open('{');
    // Packs first into the high 32 bits and second into the low 32 bits; for example, first 1 and
    // second 2 give 4294967298.
    w.Field("id", (static_cast<uint64_t>(record->m_id.first) << 32) | record->m_id.second);
    w.Field("computer", record->GetComputerName().view());
    w.Field("path", record->GetPath().view());
    w.Field("lastSync", record->m_lastSync);
    w.Close('}');
  }
  w.Close(']');
  w.Key("savedSearches");
  w.Open('[');
  for (const auto& search : doc.GetSavedSearches()) WriteSearch(w, *search);
  w.Close(']');
  w.Close('}');
  // The JSON ends with a line feed, after the outermost object is closed.
  out += '\n';
}

}  // namespace quillock::cli
