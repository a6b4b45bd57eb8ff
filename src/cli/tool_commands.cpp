// quillock-cli: the password tools: generating and rating passwords, TAN lists.
#include <cstdio>
#include <ctime>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/terminal_output.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "model/data_object_factory.h"
#include "model/records/pwgen_data.h"
#include "model/tan_list.h"
#include "tools/password_generator.h"
#include "tools/password_quality.h"
#include "tools/tan_tools.h"

namespace quillock::cli {
namespace {

constexpr uint32_t kIdBad = 20236;
constexpr uint32_t kIdGood = 20237;
constexpr uint32_t kIdVeryGood = 20238;
constexpr uint32_t kIdNoFreeTans = 21150;        // "No free TANs available"
constexpr uint32_t kIdTanIndexNotFound = 21161;  // "Cannot find free TAN with index %1."
// The upper bound for --count.
constexpr uint32_t kMaxCount = 1'000'000;

void Print(const std::string& line) {
  OutLine(line);
}

// A secret to standard output, then the rest of the line; the UTF-8 copy is wiped.
void PrintSecret(std::u16string_view secret, const std::string& rest = {}) {
  const SecureVector<char> utf8 = SecureUtf16ToUtf8(secret);
  Out(std::string_view(utf8.data(), utf8.size()));
  OutLine(rest);
}

// Texts longer than nine digits are rejected before the digits are summed, so value stays below
// 10^9 and fits a uint32_t after the range check. Leading zeros are accepted: "007" gives 7.
uint32_t ParseNumber(const std::string& option, const std::string& text, uint32_t min,
                     uint32_t max) {
  uint64_t value = 0;
  if (text.empty() || text.size() > 9) throw UsageError(option + " needs a number");
  for (char c : text) {
    if (c < '0' || c > '9') throw UsageError(option + " needs a number");
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value < min || value > max) {
    throw UsageError(option + " must be from " + std::to_string(min) + " to " +
                     std::to_string(max));
  }
  return static_cast<uint32_t>(value);
}

// "lower,upper,digits,punctuation" to generator flags.
uint32_t ParseClasses(const std::string& list) {
  // Empty names are skipped, so "lower,,digits" and a trailing comma are accepted, and an empty
  // list yields 0. Example with "lower,digits": the comma at 5 gives "lower" and start 6; find
  // returns npos, clamped to 12, which gives "digits" and start 13, ending the loop.
  uint32_t flags = 0;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    if (name == "lower") {
      flags |= CPWGenData::kLower;
    } else if (name == "upper") {
      flags |= CPWGenData::kUpper;
    } else if (name == "digits") {
      flags |= CPWGenData::kDigits;
    } else if (name == "punctuation") {
      flags |= CPWGenData::kPunctuation;
    } else if (!name.empty()) {
      throw UsageError("unknown class '" + name + "' (lower, upper, digits, punctuation)");
    }
    start = comma + 1;
  }
  return flags;
}

// The meter's word for a quality: as the tips rate it.
std::string RatingWord(int quality) {
  // A quality of 32 or less is rated kIdBad, 33 to 65 kIdGood, and anything higher kIdVeryGood;
  // for example, 50 gives kIdGood.
  const uint32_t id = quality <= 32 ? kIdBad : quality <= 65 ? kIdGood : kIdVeryGood;
  return ToUtf8(LoadString(id));
}

int CmdGenerate(const Args& raw) {
  Arguments args(raw, {"--length", "--classes", "--chars", "--count"}, {"--rate"});
  args.ExpectPositional(0, 0);
  CPWGenData settings;
  if (const auto length = args.Value("--length")) {
    settings.m_length =
        ParseNumber("--length", *length, CPWGenData::kMinLength, CPWGenData::kMaxLength);
  }
  const auto classes = args.Value("--classes");
  // --classes replaces the default flags entirely. --chars is handled after it and only ORs
  // kOwnCharacters in, so own characters add to the classes chosen; in the reverse order,
  // --classes would drop that flag.
  if (classes) settings.m_flags = ParseClasses(*classes);
  if (const auto chars = args.Value("--chars")) {
    settings.m_ownCharacters = FromUtf8(*chars);
    settings.m_flags |= CPWGenData::kOwnCharacters;
  }
  const uint32_t count =
      args.Value("--count") ? ParseNumber("--count", *args.Value("--count"), 1, kMaxCount) : 1;
  CPasswordGenerator generator;
  generator.SetSettings(settings);
  // Checked once before the loop, so a character set that cannot yield a password fails before
  // anything is printed.
  if (!generator.CanGenerate()) throw UserError("the character set is empty");
  for (uint32_t i = 0; i < count; ++i) {
    const SecureString password = generator.Generate(settings.m_length);
    if (!args.Flag("--rate")) {
      PrintSecret(password.view());
      continue;
    }
    const CPasswordQuality quality(password.view());
    PrintSecret(password.view(), "\t" + std::to_string(quality.GetQuality()) + "\t" +
                                     RatingWord(quality.GetQuality()));
  }
  return kExitOk;
}

int CmdRate(const Args& raw) {
  Arguments args(raw, {}, {});
  args.ExpectPositional(0, 0);
  const SecureString password = ReadSecret("Password: ");
  const CPasswordQuality quality(password.view());
  Print("quality: " + std::to_string(quality.GetQuality()) + " (" +
        RatingWord(quality.GetQuality()) + ")");
  for (const PasswordTipLine& line : quality.GetTips()) {
    Print((line.bullet ? "  - " : "") + ToUtf8(line.text));
  }
  return kExitOk;
}

// --- TAN lists -----------------------------------------------------------------------

CTANList& FindTanList(CEntry& entry, const std::optional<std::string>& label, bool create,
                      CMainDoc& doc) {
  // Returns the first TAN list of the entry whose label matches, or the first TAN list of all when
  // no label is given. A new list is created only when create is set, labelled with the given
  // label or with the loaded default.
  for (const auto& object : entry.GetDataObjects()) {
    auto* list = DynamicDowncast<CTANList>(object.get());
    if (list && (!label || list->GetLabel() == FromUtf8(*label))) return *list;
  }
  if (!create) {
    throw UserError("\"" + ToUtf8(entry.GetPath().view()) + "\" has no TAN list" +
                    (label ? " \"" + *label + "\"" : std::string()));
  }
  auto list = CreateDataObject<CTANList>(&doc.GetKeyObject(), label ? FromUtf8(*label) : u"");
  if (!label) list->SetLabel(LoadString(20007));  // "TAN List"
  // The cast relies on AddDataObject returning the object it was just given, which is a CTANList.
  return static_cast<CTANList&>(*entry.AddDataObject(std::move(list)));
}

std::string LocalTimeText(FileTime time) {
  const std::time_t seconds = static_cast<std::time_t>(FileTimeToUnixSeconds(time));
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // The 32-byte buffer easily holds "YYYY-MM-DD HH:MM:SS" (19 characters plus the terminator).
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// "index TAB tan TAB ben" of one TAN.
void PrintTan(const CTAN& tan) {
  // The line is built in a SecureString and sent through PrintSecret, because the TAN and BEN are
  // secrets.
  SecureString line = tan.GetIndex();
  line += u'\t';
  line += tan.GetTAN().view();
  line += u'\t';
  line += tan.GetBEN().view();
  PrintSecret(line.view());
}

TanFields ParseValues(const std::optional<std::string>& text) {
  // Without --values, the pasted text is read as bare TANs.
  if (!text || *text == "tan") return TanFields::kTan;
  if (*text == "index-tan") return TanFields::kIndexTan;
  if (*text == "tan-ben") return TanFields::kTanBen;
  if (*text == "index-tan-ben") return TanFields::kIndexTanBen;
  throw UsageError("unknown --values '" + *text + "' (tan, index-tan, tan-ben, index-tan-ben)");
}

// The rest of standard input (after the password line), wiped by the caller.
std::string ReadRestOfInput() {
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, n);
  // Only the stack buffer is wiped here; the returned copy is the caller's to wipe.
  SecureWipe(std::span(reinterpret_cast<uint8_t*>(buffer), sizeof buffer));
  return text;
}

void SaveDocument(CMainDoc& doc) {
  if (!doc.Save()) throw UserError("\"" + doc.GetPath().string() + "\" cannot be saved");
}

int CmdTan(const Args& raw) {
  Arguments args(raw, {"--label", "--amount", "--note", "--values"},
                 {"--use", "--itan", "--no-password"});
  const std::vector<std::string>& positional = args.Positional();
  // The positionals are FILE, PATH and the action, plus INDEX for use.
  if (positional.size() < 3) throw UsageError("missing argument");
  const std::string& action = positional[2];
  // changes is set for use, for add, and for next with --use. Negated, it goes to OpenDocument,
  // and it also decides below whether the chosen TAN is marked and the document saved.
  const bool changes =
      action == "use" || action == "add" || (action == "next" && args.Flag("--use"));
  if (action == "use") {
    args.ExpectPositional(4, 4);
  } else if (action == "next" || action == "list" || action == "add") {
    args.ExpectPositional(3, 3);
  } else {
    throw UsageError("unknown action '" + action + "' (next, use, list, add)");
  }
  auto doc = OpenDocument(positional[0], !changes, args.Flag("--no-password"));
  CEntry* entry = FindNode(*doc, positional[1]);
  if (entry->IsFolder()) throw UserError("\"" + positional[1] + "\" is a folder");
  // Only add may create a missing list; the other actions fail when no list matches.
  CTANList& list = FindTanList(*entry, args.Value("--label"), action == "add", *doc);
  const std::u16string amount = FromUtf8(args.Value("--amount").value_or(""));
  const std::u16string note = FromUtf8(args.Value("--note").value_or(""));

  if (action == "list") {
    Print(ToUtf8(LoadString(21163)));  // the column headers
    for (const CTAN& tan : list.GetTANs()) {
      SecureString line = tan.GetIndex();
      for (const SecureString& field : {tan.GetTAN(), tan.GetBEN()}) {
        line += u'\t';
        line += field.view();
      }
      line += u'\t';
      // A free TAN shows the loaded string in the usage column; a used one shows its usage time in
      // local time.
      line += tan.IsFree() ? LoadString(21171) : FromUtf8(LocalTimeText(tan.GetUsageTime()));
      line += u'\t';
      line += tan.GetAmount().view();
      line += u'\t';
      line += TanNoteForRow(tan.GetNote().view());
      PrintSecret(line.view());
    }
    return kExitOk;
  }
  if (action == "add") {
    std::string text = ReadRestOfInput();
    const std::u16string pasted = FromUtf8(text);
    // The UTF-8 input is wiped once it has been converted to UTF-16.
    SecureWipe(text);
    const size_t added = AddTansFromText(list, pasted, ParseValues(args.Value("--values")));
    // --itan can only set the flag; add never clears it.
    if (args.Flag("--itan")) list.SetITAN(true);
    // The entry is reported as changed before the save, for list and for add alike.
    doc->EntryChanged(*entry);
    SaveDocument(*doc);
    Print("added " + std::to_string(added) + " TANs; " + ToUtf8(list.GetDisplayText().view()));
    return kExitOk;
  }
  // Tested before either action picks a TAN, so FirstFreeTan is only reached with at least one
  // free TAN, and use fails early on a list with none.
  if (list.CountFree() == 0) throw UserError(ToUtf8(LoadString(kIdNoFreeTans)));
  CTAN* tan = nullptr;
  if (action == "next") {
    // next is refused for iTAN lists, where the bank names the index.
    if (list.IsITAN()) {
      throw UserError(
          "an iTAN list hands out the TAN the bank asks for: use 'tan FILE PATH use "
          "INDEX'");
    }
    tan = FirstFreeTan(list);
  } else {
    tan = FindFreeTanByIndex(list, FromUtf8(positional[3]));
    if (!tan) throw UserError(ToUtf8(FormText(kIdTanIndexNotFound, "%s", FromUtf8(positional[3]))));
  }
  // The TAN is printed first. Only when changes is set is it marked used, with the current time
  // and the --amount and --note values, and the document saved.
  PrintTan(*tan);
  if (!changes) return kExitOk;
  MarkTanUsed(*tan, NowFileTime(), amount, note);
  doc->EntryChanged(*entry);
  SaveDocument(*doc);
  return kExitOk;
}

// Each summary line break starts a new line of help output, which help indents to the summary
// column.
const CliCommand kToolCommands[] = {
    {"generate", "[--length N] [--classes LIST] [--chars TEXT] [--count K] [--rate]",
     "generate passwords, one a line (classes: lower,upper,\ndigits,punctuation; default the "
     "letters and digits,\nlength 16); --rate adds quality and rating",
     CmdGenerate},
    {"rate", "", "rate a password read like the master password", CmdRate},
    {"tan", "FILE PATH next|use INDEX|list|add [OPTIONS]",
     "TAN lists (--label L picks one): next shows the next\nfree TAN (--use marks it used), use "
     "INDEX marks the\nfree TAN of that index used (both with --amount A\n--note N), list shows "
     "them all, add takes TANs\npasted on standard input after the password\n(--values "
     "tan|index-tan|tan-ben|index-tan-ben, --itan)",
     CmdTan},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const CliCommand> ToolCommands() {
  return kToolCommands;
}

}  // namespace quillock::cli
