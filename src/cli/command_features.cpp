// quillock-cli: search, embedded and attached files, expiry.
#include <cstdio>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/terminal_output.h"
#include "model/embedded_files.h"
#include "model/expiry.h"
#include "model/file_object.h"
#include "model/find.h"

namespace quillock::cli {
namespace {

void Print(const std::string& line) {
  OutLine(line);
}

void Save(CMainDoc& doc) {
  // A failed save becomes a user error naming the file, so the command exits with status 1.
  if (!doc.Save()) throw UserError("\"" + doc.GetPath().string() + "\" cannot be saved");
}

std::string PathOf(const CEntry& entry) {
  return ToUtf8(entry.GetPath().view());
}

void PrintExpiryList(const std::u16string& title, const std::u16string& columns,
                     const std::vector<CExpiryItem>& items) {
  Print(ToUtf8(title));
  Print(ToUtf8(columns));
  // One line per item: the entry's path, a tab, then the item's text.
  for (const CExpiryItem& item : items) Print(PathOf(*item.entry) + "\t" + ToUtf8(item.text));
}

int CmdSearch(const Args& raw) {
  Arguments args(raw, {}, {"--data", "--passwords", "--case", "--word", "--no-password"});
  args.ExpectPositional(2, 2);
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  CFindData search;
  search.SetSearchText(FromUtf8(args.Positional()[1]));
  // Entry names are always searched; the flags below add more places or matching rules.
  search.m_options = CFindData::kEntries;
  if (args.Flag("--data")) search.m_options |= CFindData::kData;
  // --passwords also turns on the data search, so it works without --data.
  if (args.Flag("--passwords")) search.m_options |= CFindData::kData | CFindData::kPasswords;
  if (args.Flag("--case")) search.m_options |= CFindData::kMatchCase;
  if (args.Flag("--word")) search.m_options |= CFindData::kWholeWord;
  // Paths are printed in the order FindAll returns them.
  for (const CEntry* entry : FindAll(*doc, search)) Print(PathOf(*entry));
  return kExitOk;
}

int CmdEmbed(const Args& raw) {
  Arguments args(raw, {}, {"--no-password"});
  args.ExpectPositional(2, 2);
  // Opened for writing, so the in-use check runs before the password is asked for.
  auto doc = OpenDocument(args.Positional()[0], false, args.Flag("--no-password"));
  const std::filesystem::path source = args.Positional()[1];
  if (!EmbedFile(*doc, source)) throw UserError("\"" + source.string() + "\" cannot be read");
  Save(*doc);
  return kExitOk;
}

int CmdExtract(const Args& raw) {
  Arguments args(raw, {"-o"}, {"--no-password"});
  args.ExpectPositional(2, 2);
  const std::optional<std::string> out = args.Value("-o");
  // -o is checked before the document is opened, so a usage error never prompts for a password.
  if (!out || out->empty()) throw UsageError("extract needs -o OUT");
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  const std::string& name = args.Positional()[1];
  const CEmbeddedFile* file = FindEmbeddedFile(*doc, FromUtf8(name));
  if (!file) throw UserError("no embedded file \"" + name + "\"");
  // An existing folder receives the file under its stored name.
  std::error_code error;
  // If the check fails with an error, the result is false and OUT is treated as a file path.
  const bool intoFolder = std::filesystem::is_directory(*out, error);
  std::optional<PFileException> failure;
  if (!file->GetFile().Extract(*out, intoFolder, &failure))
    throw UserError(failure ? failure->what() : "\"" + *out + "\" cannot be written");
  return kExitOk;
}

int CmdAttach(const Args& raw) {
  Arguments args(raw, {}, {"--no-password"});
  args.ExpectPositional(3, 3);
  auto doc = OpenDocument(args.Positional()[0], false, args.Flag("--no-password"));
  CEntry* entry = FindNode(*doc, args.Positional()[1]);
  if (entry->IsFolder()) throw UserError("\"" + args.Positional()[1] + "\" is a folder");
  auto object = std::make_unique<CFileObject>();
  // The new file object gets the document's key object before the file is loaded into it.
  object->SetKeyObject(&doc->GetKeyObject());
  const std::filesystem::path source = args.Positional()[2];
  if (!LoadFile(*object, source)) throw UserError("\"" + source.string() + "\" cannot be read");
  doc->InsertDataObject(*entry, std::move(object));
  Save(*doc);
  return kExitOk;
}

int CmdExpiring(const Args& raw) {
  Arguments args(raw, {}, {"--no-password"});
  args.ExpectPositional(1, 1);
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  // Both lists use the same moment, so an entry falls into one list or the other consistently.
  const FileTime now = NowFileTime();
  PrintExpiryList(ExpiredEntriesTitle(), ExpiredEntriesColumns(),
                  ExpiredEntries(doc->GetRoot(), now));
  Print("");
  PrintExpiryList(ExpiringEntriesTitle(), ExpiringEntriesColumns(),
                  ExpiringEntries(doc->GetRoot(), now));
  return kExitOk;
}

const CliCommand kFeatureCommands[] = {
    {"search", "FILE TEXT [--data] [--passwords] [--case] [--word]",
     "paths of the matching entries, in tree order", CmdSearch},
    {"embed", "FILE SOURCE", "store a file among the embedded files", CmdEmbed},
    {"extract", "FILE NAME -o OUT", "write an embedded file to OUT (a folder: under its name)",
     CmdExtract},
    {"attach", "FILE PATH SOURCE", "attach a file to an entry as a file field", CmdAttach},
    {"expiring", "FILE", "the expired and expiring entries", CmdExpiring},
};

}  // namespace

std::span<const CliCommand> FeatureCommands() {
  return kFeatureCommands;
}

}  // namespace quillock::cli
