#include "interchange/keepass_xml_import.h"

#include <botan/secmem.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "framework/file_exception.h"
#include "framework/format.h"
#include "framework/paths.h"
#include "framework/string_table.h"
#include "interchange/import_limits.h"
#include "interchange/interchange_ids.h"
#include "storage/secure_buffer.h"

namespace quillock {

namespace {

// The XML tree is charged against the import's memory allowance: pugixml
// allocates through these functions, which refuse (pugixml then reports "out
// of memory") when the budget of the parse on this thread is spent. Freed
// memory is wiped (the tree may hold converted copies of the texts).
thread_local CImportBudget* t_treeBudget = nullptr;
constexpr size_t kAllocationHeader = 16;  // the size, keeping malloc's alignment

void* AllocateCounted(size_t size) {
  if (t_treeBudget) {
    try {
      t_treeBudget->Charge(size + kAllocationHeader);
    } catch (const CImportLimitError&) {
      return nullptr;
    }
  }
  auto* base = static_cast<unsigned char*>(std::malloc(size + kAllocationHeader));
  if (!base) return nullptr;
  std::memcpy(base, &size, sizeof size);
  return base + kAllocationHeader;
}

void FreeCounted(void* memory) {
  if (!memory) return;
  auto* base = static_cast<unsigned char*>(memory) - kAllocationHeader;
  size_t size = 0;
  std::memcpy(&size, base, sizeof size);
  SecureWipe(std::span(static_cast<uint8_t*>(memory), size));
  std::free(base);
}

// Installed before main: every tree of the program (the update check's too)
// must be allocated and freed by the same pair of functions.
[[maybe_unused]] const bool g_countedAllocation = [] {
  pugi::set_memory_management_functions(AllocateCounted, FreeCounted);
  return true;
}();

// Counts what pugixml allocates on this thread while it lives.
class CTreeBudgetScope {
 public:
  explicit CTreeBudgetScope(CImportBudget& budget) { t_treeBudget = &budget; }
  ~CTreeBudgetScope() { t_treeBudget = nullptr; }
  CTreeBudgetScope(const CTreeBudgetScope&) = delete;
  CTreeBudgetScope& operator=(const CTreeBudgetScope&) = delete;
};

bool Named(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// All text inside a node (usually its one text child).
void AppendText(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node child = node.first_child(); child;) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    }
    // Depth first without recursion.
    if (child.type() == pugi::node_element && child.first_child()) {
      child = child.first_child();
      continue;
    }
    while (child && !child.next_sibling() && child != node) child = child.parent();
    if (!child || child == node) break;
    child = child.next_sibling();
  }
}

SecureString TextOf(const pugi::xml_node& node) {
  if (!node) return {};
  pugi::xml_node only = node.first_child();
  if (only && !only.next_sibling() &&
      (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata)) {
    return SecureUtf8ToUtf16(only.value());
  }
  std::string text;
  AppendText(node, text);
  SecureString result = SecureUtf8ToUtf16(text);
  SecureWipe(text);
  return result;
}

pugi::xml_node LastChildNamed(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
    if (Named(child, name)) return child;
  }
  return {};
}

std::u16string NameOrNoName(std::u16string_view name) {
  return name.empty() ? LoadString(xids::kNoName) : std::u16string(name);
}

// A value of the file within the bounds, else CImportLimitError (its line is
// found by the caller from the node's offset).
SecureString ValueOf(const pugi::xml_node& node) {
  SecureString text = TextOf(node);
  CheckImportValue(text.view(), 0);
  return text;
}

struct Walk {
  CImportBuilder& builder;
  const ImportProgress& progress;
  size_t bufferSize;
  CImportResult result;
  size_t entries = 0;
  // The byte offset of the group or entry being read.
  size_t offset = 0;

  void Entry(const pugi::xml_node& element, CImportBuilder::Folder folder) {
    offset = static_cast<size_t>(element.offset_debug());
    SecureString title;
    for (pugi::xml_node child : element.children()) {
      if (!Named(child, "String")) continue;
      if (TextOf(LastChildNamed(child, "Key")) == u"Title")
        title = ValueOf(LastChildNamed(child, "Value"));
    }
    CEntry& entry = builder.AddEntry(folder, NameOrNoName(title.view()));
    for (pugi::xml_node child : element.children()) {
      if (Named(child, "String")) {
        offset = static_cast<size_t>(child.offset_debug());
        SecureString key = ValueOf(LastChildNamed(child, "Key"));
        SecureString value = ValueOf(LastChildNamed(child, "Value"));
        if (key == u"Title") continue;
        if (key == u"URL") {
          builder.AddUrl(entry, u"URL", value.view(), true);
        } else if (key == u"Notes" || value.view().find(u'\n') != std::u16string_view::npos) {
          builder.AddMemo(entry, key.view(), value.view(), true);
        } else {
          builder.AddText(entry, key.view(), value.view(), key == u"Password", true);
        }
      } else if (Named(child, "Binary")) {
        SecureString key = TextOf(LastChildNamed(child, "Key"));
        result.notes.push_back(
            FormText(xids::kAttachmentSkipped, "%s%s", key.view(), NameOrNoName(title.view())));
      }
    }
  }

  bool Groups(const pugi::xml_node& root) {
    // (element, folder, next child to visit) without recursion: groups nest
    // as deep as the file says.
    struct Frame {
      pugi::xml_node element;
      CImportBuilder::Folder folder;
      pugi::xml_node next;
    };
    std::vector<Frame> stack;
    stack.push_back({root, CImportBuilder::Target(), root.first_child()});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (!frame.next) {
        stack.pop_back();
        continue;
      }
      pugi::xml_node child = frame.next;
      frame.next = child.next_sibling();
      CImportBuilder::Folder folder = frame.folder;
      if (Named(child, "Group")) {
        offset = static_cast<size_t>(child.offset_debug());
        // A folder takes the first non-empty name of its group.
        SecureString name;
        for (pugi::xml_node n : child.children()) {
          if (!Named(n, "Name")) continue;
          name = ValueOf(n);
          if (!name.empty()) break;
        }
        CImportBuilder::Folder sub = builder.AddFolder(folder, NameOrNoName(name.view()));
        stack.push_back({child, sub, child.first_child()});
      } else if (Named(child, "Entry")) {
        Entry(child, folder);
        if (progress && (++entries % 512) == 0 &&
            !progress(static_cast<uint64_t>(child.offset_debug()), bufferSize)) {
          return false;
        }
      }
    }
    return true;
  }
};

// Line and position (1-based, in characters) of a byte offset.
std::pair<int, int> LineAndColumn(std::span<const char> text, size_t offset) {
  int line = 1;
  int column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

// Parses in place (the texts stay in the buffer) and walks the document.
// original gives the bytes as they were, for the position of a parse error.
CImportResult Run(std::span<char> buffer, const std::function<std::vector<char>()>& original,
                  CImportBuilder& builder, const ImportProgress& progress) {
  auto lineOf = [&](size_t offset) {
    std::vector<char> bytes = original();
    int line = LineAndColumn(bytes, offset).first;
    SecureWipe(std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    return static_cast<uint64_t>(line);
  };
  const uint64_t allowance = ImportMemoryAllowance(buffer.size());
  builder.SetMemoryAllowance(ImportEntriesAllowance(buffer.size()));
  CImportBudget treeBudget(allowance);
  CTreeBudgetScope scope(treeBudget);
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer_inplace(
      buffer.data(), buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (parsed.status == pugi::status_out_of_memory) {
    return CImportResult::Failed(CImportLimitError(CImportLimitError::kMemory,
                                                   lineOf(static_cast<size_t>(parsed.offset)),
                                                   allowance)
                                     .Message());
  }
  if (!parsed || !doc.document_element()) {
    const char* reason = parsed ? "No document element" : parsed.description();
    size_t offset = parsed ? buffer.size() : static_cast<size_t>(parsed.offset);
    std::vector<char> bytes = original();
    auto [line, column] = LineAndColumn(bytes, offset);
    SecureWipe(std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    return CImportResult::Failed(FormText(xids::kXmlInvalid, "%s%d%d", reason, line, column));
  }
  Walk walk{builder, progress, buffer.size(), {}};
  try {
    for (pugi::xml_node child : doc.document_element().children()) {
      if (!Named(child, "Root")) continue;
      if (!walk.Groups(child)) return CImportResult::Cancelled();
      break;
    }
  } catch (const CImportLimitError& e) {
    return CImportResult::Failed(e.AtLine(lineOf(walk.offset)).Message());
  }
  walk.result.entries = builder.EntryCount();
  walk.result.folders = builder.FolderCount();
  return walk.result;
}

// The whole file in a self-wiping buffer (sized once: growing it would copy
// and wipe the text again and again).
bool ReadFile(const std::filesystem::path& path, Botan::secure_vector<char>& buffer,
              std::u16string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    error = PFileException::FromErrno(errno, FromFsPath(path)).GetErrorMessage();
    if (fd >= 0) ::close(fd);
    return false;
  }
  constexpr size_t kPiece = 1024 * 1024;
  buffer.assign(static_cast<size_t>(info.st_size) + kPiece, '\0');
  size_t used = 0;
  for (;;) {
    if (used == buffer.size()) buffer.resize(buffer.size() * 2);  // the file grew
    ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = PFileException::FromErrno(errno, FromFsPath(path)).GetErrorMessage();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  buffer.resize(used);
  return true;
}

}  // namespace

CImportResult ImportKeePassXmlBuffer(std::span<char> buffer, CImportBuilder& builder,
                                     const ImportProgress& progress) {
  std::vector<char> copy(buffer.begin(), buffer.end());
  CImportResult result = Run(
      buffer, [&] { return copy; }, builder, progress);
  SecureWipe(std::span(reinterpret_cast<uint8_t*>(copy.data()), copy.size()));
  return result;
}

CImportResult ImportKeePassXml(const std::filesystem::path& path, CImportBuilder& builder,
                               const ImportProgress& progress) {
  Botan::secure_vector<char> buffer;
  std::u16string error;
  if (!ReadFile(path, buffer, error)) return CImportResult::Failed(error);
  auto original = [&] {
    Botan::secure_vector<char> again;
    std::u16string ignored;
    ReadFile(path, again, ignored);
    return std::vector<char>(again.begin(), again.end());
  };
  return Run(buffer, original, builder, progress);
}

}  // namespace quillock
