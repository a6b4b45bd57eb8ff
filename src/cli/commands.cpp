/*
 * Document commands for creating, inspecting, listing, showing, adding entries and changing the
 * master password. Each command parses its words with Arguments and checks the positional count.
 * All but create and info then open the file through OpenDocument, read-only unless they change
 * it. Output goes through Print, or through PrintValue for secret values, and commands that change
 * the document call Save last. The command table is handed out by DocumentCommands.
 */
#include "cli/commands.h"

#include <unistd.h>

#include <cstdio>

#include "cli/cli_common.h"
#include "cli/terminal_output.h"
#include "model/data_object_factory.h"
#include "model/file_object.h"
#include "model/tan_list.h"
#include "model/text_objects.h"

namespace quillock::cli {
namespace {

// The mask has a fixed length, so the length of the hidden value is not shown.
constexpr const char* kMask = "********";

void Print(const std::string& line) {
  OutLine(line);
}

std::string Hex(uint64_t value, int digits) {
  char text[32];
  // Lowercase hex, zero-padded to the given width: Hex(0x1f, 8) gives "0000001f".
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

void Save(CMainDoc& doc) {
  if (!doc.Save()) throw UserError("\"" + doc.GetPath().string() + "\" cannot be saved");
}

// Writes a secret value to stdout, continuation lines indented.
void PrintValue(const std::string& label, const SecureString& value) {
  SecureVector<char> utf8 = SecureUtf16ToUtf8(value.view());
  Out(label + ": ");
  std::string_view rest(utf8.data(), utf8.size());
  // Every newline in the value is followed by four spaces. For example, "a\nb" prints as "label:
  // a" and then "    b".
  for (size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
    Out(rest.substr(0, end + 1));
    Out("    ");
    rest.remove_prefix(end + 1);
  }
  OutLine(rest);
}

// "LABEL=VALUE", or "LABEL" alone: the value is read like a password (so that
// secrets need not appear on the command line).
std::pair<std::u16string, SecureString> SplitField(const std::string& field, bool secret) {
  // Only the first '=' splits, so "pin=a=b" gives label "pin" and value "a=b".
  size_t eq = field.find('=');
  if (eq == std::string::npos) {
    if (field.empty()) throw UsageError("empty field label");
    std::string prompt = "Value of " + field + ": ";
    (void)secret;
    // A field without '=' has its value prompted for through ReadSecret, whether it came from
    // --field or --password.
    return {FromUtf8(field), ReadSecret(prompt.c_str())};
  }
  if (eq == 0) throw UsageError("empty field label in '" + field + "'");
  return {FromUtf8(field.substr(0, eq)), SecureUtf8ToUtf16(std::string_view(field).substr(eq + 1))};
}

int CmdCreate(const Args& raw) {
  Arguments args(raw, {"--cipher"}, {"--samples", "--no-password"});
  args.ExpectPositional(1, 1);
  std::filesystem::path path = args.Positional()[0];
  uint32_t cipher = CipherFromName(args.Value("--cipher"));
  if (args.Flag("--no-password")) {
    // --no-password forces the none cipher and conflicts only with an explicit different cipher.
    if (args.Value("--cipher") && cipher != kCipherNone) {
      throw UsageError("--no-password goes with --cipher none only");
    }
    cipher = kCipherNone;
  }
  std::error_code ec;
  // Checked before the password is asked for. If the existence check itself fails, the file is
  // treated as absent.
  if (std::filesystem::exists(path, ec))
    throw UserError("\"" + path.string() + "\" already exists");
  SecureString password;
  // For the none cipher the password stays empty.
  if (cipher != kCipherNone) password = ReadNewPassword();
  CMainDoc doc;
  doc.NewDocument(cipher, password.view(), args.Flag("--samples"));
  if (!doc.SaveAs(path)) throw UserError("\"" + path.string() + "\" cannot be saved");
  return kExitOk;
}

int CmdInfo(const Args& raw) {
  Arguments args(raw, {}, {});
  args.ExpectPositional(1, 1);
  // Only what can be read without the key is used, so no password is asked for.
  std::unique_ptr<CMainDoc> doc = CMainDoc::ReadWithoutKey(args.Positional()[0]);
  int entries = 0;
  int folders = 0;
  // The walk starts after the root, so the root itself is not counted as a folder.
  for (const CEntry* node = doc->GetRoot()->GetNextInTree(); node; node = node->GetNextInTree()) {
    (node->IsFolder() ? folders : entries)++;
  }
  const CCryptObject& key = doc->GetKeyObject();
  Print("format version: " + std::to_string(doc->GetVersionRead()));
  Print("cipher: " + std::to_string(key.GetType()) + " (" + CipherName(key.GetType()) + ")");
  // The salt is printed as 8 hex digits.
  Print("salt: 0x" + Hex(key.GetSalt(), 8));
  Print("file identifier: " + Hex(doc->GetFileId().AsUInt64(), 16));
  Print("main-file identifier: " + Hex(doc->GetMainFileId().AsUInt64(), 16));
  Print("entries: " + std::to_string(entries));
  Print("folders: " + std::to_string(folders));
  Print("embedded files: " + std::to_string(doc->GetEmbeddedFiles().size()));
  Print("synchronisation records: " + std::to_string(doc->GetSyncRecords().size()));
  return kExitOk;
}

int CmdLs(const Args& raw) {
  Arguments args(raw, {}, {"-R", "--no-password"});
  args.ExpectPositional(1, 2);
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  CEntry* folder =
      FindNode(*doc, args.Positional().size() > 1 ? args.Positional()[1] : std::string());
  if (!args.Flag("-R")) {
    // Without -R, only the folder's direct children are listed, each with its own name.
    for (const CEntry* child = folder->GetFirstChild(); child; child = child->GetNextSibling()) {
      Print(std::string(child->IsFolder() ? "folder" : "entry") + "\t" +
            ToUtf8(child->GetName().view()));
    }
    return kExitOk;
  }
  // Paths below the folder, in tree order.
  size_t prefix = folder->GetPath().size();
  for (const CEntry* node = folder->GetNextInTree(folder); node;
       node = node->GetNextInTree(folder)) {
    SecureString path = node->GetPath();
    // The folder's path plus the 3-character separator is cut off. For example, with folder "A"
    // (size 1), "A | B" becomes "B". For the root, whose path is empty, nothing is cut.
    std::u16string_view relative = path.view().substr(prefix == 0 ? 0 : prefix + 3);
    Print(std::string(node->IsFolder() ? "folder" : "entry") + "\t" + ToUtf8(relative));
  }
  return kExitOk;
}

int CmdShow(const Args& raw) {
  Arguments args(raw, {}, {"--reveal", "--no-password"});
  args.ExpectPositional(2, 2);
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  CEntry* node = FindNode(*doc, args.Positional()[1]);
  bool reveal = args.Flag("--reveal");
  Print("Path: " + ToUtf8(node->GetPath(u" | ", true).view()));
  Print(std::string("Type: ") + (node->IsFolder() ? "folder" : "entry"));
  if (node->GetExpiryDate() != 0)
    Print("Expires in days: " + std::to_string(node->DaysUntilExpiry()));
  for (const auto& object : node->GetDataObjects()) {
    std::string label = ToUtf8(object->GetLabel().view());
    const CDataObject* shown = object.get();
    bool secret = false;
    // Single texts are secret when marked as passwords.
    if (auto* text = DynamicDowncast<CSingleText>(shown)) secret = text->IsPassword();
    if (object->GetKind() == kKindReference) {
      // The value of a reference is its target's: masked like the target.
      for (int32_t action : object->GetActions()) secret |= action == kActionShowPassword;
    }
    // A TAN list always shows its display text. The remaining TANs are printed only with --reveal
    // and when at least one is still free.
    if (auto* list = DynamicDowncast<CTANList>(shown)) {
      Print(label + ": " + ToUtf8(list->GetDisplayText().view()));
      if (reveal && list->CountFree() > 0) PrintValue("  TANs", list->GetValue());
      continue;
    }
    // For a file field only its name and size are printed, never its content.
    if (auto* file = DynamicDowncast<CFileObject>(shown)) {
      Print(label + ": file \"" + ToUtf8(file->GetFile().GetFileName().view()) + "\" (" +
            std::to_string(file->GetFile().GetSize()) + " bytes)");
      continue;
    }
    if (secret && !reveal) {
      Print(label + ": " + kMask);
    } else {
      PrintValue(label, object->GetValue());
    }
  }
  if (node->IsFolder()) Print("Children: " + std::to_string(node->CountChildren()));
  return kExitOk;
}

int CmdAdd(const Args& raw) {
  Arguments args(raw, {"--field", "--password"}, {"--folder", "--no-password"});
  args.ExpectPositional(2, 2);
  std::string path = args.Positional()[1];
  bool folder = args.Flag("--folder");
  // Checked before opening, so a usage error never prompts for a password.
  if (folder && (!args.Values("--field").empty() || !args.Values("--password").empty())) {
    throw UsageError("a folder has no fields");
  }
  auto doc = OpenDocument(args.Positional()[0], false, args.Flag("--no-password"));
  // " / " separates like " | ".
  std::u16string fullPath = FromUtf8(path);
  for (size_t pos; (pos = fullPath.find(u" / ")) != std::u16string::npos;)
    fullPath.replace(pos, 3, u" | ");
  if (doc->FindEntryByPath(fullPath)) throw UserError("\"" + path + "\" already exists");
  // The name is the text after the last separator. For example, "Mail / Work" becomes "Mail |
  // Work" with name "Work". A separator at the very start is not split.
  size_t sep = fullPath.rfind(u" | ");
  std::u16string name =
      sep == std::u16string::npos || sep == 0 ? fullPath : fullPath.substr(sep + 3);
  if (name.empty()) throw UsageError("empty entry name");
  auto node = doc->CreateEntry(name, folder);
  CCryptObject* key = &doc->GetKeyObject();
  // Fields in the order given: --field and --password interleaved as on the command line.
  for (size_t i = 0; i < raw.size(); ++i) {
    bool isPassword = raw[i] == "--password" || raw[i].rfind("--password=", 0) == 0;
    bool isField = raw[i] == "--field" || raw[i].rfind("--field=", 0) == 0;
    if (!isPassword && !isField) continue;
    std::string fieldText;
    if (raw[i] == "--password" || raw[i] == "--field") {
      // A trailing "--field" with no value gives empty text, which SplitField rejects as an empty
      // label.
      fieldText = i + 1 < raw.size() ? raw[++i] : "";
    } else {
      fieldText = raw[i].substr(raw[i].find('=') + 1);
    }
    auto [label, value] = SplitField(fieldText, isPassword);
    // Each text field is created with the document's key object.
    auto text = CreateDataObject<CSingleText>(key, label);
    text->SetValue(value.view());
    text->SetPassword(isPassword);
    node->AddDataObject(std::move(text));
  }
  // The entry with its fields is placed at the full path only after all its fields are added, and
  // the file is saved last.
  doc->CreateFolderPath(fullPath, std::move(node));
  Save(*doc);
  return kExitOk;
}

int CmdPasswd(const Args& raw) {
  Arguments args(raw, {"--cipher"}, {"--no-password"});
  args.ExpectPositional(1, 1);
  auto doc = OpenDocument(args.Positional()[0], false, args.Flag("--no-password"));
  // Without --cipher the document keeps its current cipher.
  uint32_t cipher = CipherFromName(args.Value("--cipher"), doc->GetKeyObject().GetType());
  // The older Blowfish password form is replaced by plain Blowfish when the password changes.
  if (cipher == kCipherBlowfishAnsi) cipher = kCipherBlowfish;
  SecureString password;
  if (cipher != kCipherNone) password = ReadNewPassword();
  std::u16string message;
  if (!doc->ChangeMasterPassword(CMasterKey::Make(cipher, password.view()), &message)) {
    throw UserError(ToUtf8(message));
  }
  Save(*doc);
  return kExitOk;
}

const CliCommand kDocumentCommands[] = {
    {"create", "FILE [--cipher blowfish|twofish|aes|none] [--samples]",
     "make a new password file (default cipher aes)", CmdCreate},
    {"info", "FILE", "format, cipher, identifiers and counts (no password)", CmdInfo},
    {"ls", "FILE [PATH] [-R]", "list a folder (PATH with \" | \" or \" / \")", CmdLs},
    {"show", "FILE PATH [--reveal]", "show an entry; passwords masked unless --reveal", CmdShow},
    {"add", "FILE PATH [--field LABEL=VALUE]... [--password LABEL[=VALUE]]... [--folder]",
     "add an entry or folder (a --password without a value\nis read like the master password)",
     CmdAdd},
    {"passwd", "FILE [--cipher ...]", "change the master password", CmdPasswd},
};

}  // namespace

std::span<const CliCommand> DocumentCommands() {
  return kDocumentCommands;
}

}  // namespace quillock::cli
