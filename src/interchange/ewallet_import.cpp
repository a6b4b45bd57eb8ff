/*
 * Imports a text export in which "Category: " lines start folders, "Card Name " lines start
 * entries, "Card Type " lines set the card's kind, and other lines are label and value fields.
 * ImportEWallet reads every line under a memory budget, and ImportEWalletLines sets the builder's
 * allowance before ImportCards walks the lines. ImportCards shares its line index with the caller,
 * so a limit error can be reported at the current line. ParseEWalletField matches a line against
 * the longest known label in kLabels, and the label's kind chooses plain text, protected text,
 * memo or URL.
 */
#include "interchange/ewallet_import.h"

#include <vector>

#include "framework/format.h"
#include "interchange/import_limits.h"
#include "interchange/text_source.h"

namespace quillock {

namespace {

// kind, as ImportCards reads it: 1 is protected text, 2 a memo, 4 a URL, and 0 plain text.
struct Label {
  std::u16string_view text;
  int kind;
};

// Order does not matter because the longest match wins. For "Left Base Curve 8.6", both "Left
// Base" and "Left Base Curve" match, and the longer one is taken.
constexpr Label kLabels[] = {
    {u"Password", 1},
    {u"Site Password", 1},
    {u"PIN", 1},
    {u"PIN2", 1},
    {u"Card Notes", 2},
    {u"Text", 2},
    {u"URL", 4},
    {u"Web Site", 4},
    {u"3-digit CVC#", 0},
    {u"ABA/Routing #", 0},
    {u"Access Number", 0},
    {u"Access Phone Number", 0},
    {u"Account Number", 0},
    {u"Account Type", 0},
    {u"Bank Name", 0},
    {u"Card Number", 0},
    {u"Card Provider", 0},
    {u"Card Title", 0},
    {u"Code of issuing state", 0},
    {u"Country or Organization", 0},
    {u"Credit Card Type", 0},
    {u"Date Issued", 0},
    {u"Date Started", 0},
    {u"Date Stopped", 0},
    {u"Date of birth", 0},
    {u"Date of expiration", 0},
    {u"Date of issue", 0},
    {u"Default Gateway", 0},
    {u"Doctor's Name", 0},
    {u"Doctor's Phone #", 0},
    {u"Doctor's Phone", 0},
    {u"Driver's License Number", 0},
    {u"Drug Name", 0},
    {u"Expiration Date", 0},
    {u"Expires on", 0},
    {u"Frame Type", 0},
    {u"Generic For", 0},
    {u"Given names", 0},
    {u"Help Phone Number", 0},
    {u"ID Number", 0},
    {u"IP Address", 0},
    {u"Incoming Pop Server", 0},
    {u"Inspection Expires on", 0},
    {u"Insurance Company", 0},
    {u"Insurance Telephone", 0},
    {u"Issue Date", 0},
    {u"Left (O.S.) Power", 0},
    {u"Left (O.S.) SPH", 0},
    {u"Left AXIS", 0},
    {u"Left Add", 0},
    {u"Left Base Curve", 0},
    {u"Left Base", 0},
    {u"Left CYL", 0},
    {u"Left Diameter", 0},
    {u"Left Prism", 0},
    {u"Lens Type", 0},
    {u"Library Card Number", 0},
    {u"Library Name", 0},
    {u"License Number", 0},
    {u"Mail Server", 0},
    {u"Model Number", 0},
    {u"Name Server", 0},
    {u"Name on Card", 0},
    {u"News Server", 0},
    {u"Notes and Instructions", 0},
    {u"Number of Refills", 0},
    {u"Other Information", 0},
    {u"Other Info", 0},
    {u"Other", 0},
    {u"Outgoing SMTP Server", 0},
    {u"Part Number", 0},
    {u"Passport No.", 0},
    {u"Pharmacy Phone Number", 0},
    {u"Phone Number", 0},
    {u"Place of birth", 0},
    {u"Plan Sponsor", 0},
    {u"Points/Miles to Date", 0},
    {u"Policy Number", 0},
    {u"Pupil Distance", 0},
    {u"Purchase Date", 0},
    {u"Purchase Location", 0},
    {u"Purchased From", 0},
    {u"Registered Name", 0},
    {u"Right (O.D.) Power", 0},
    {u"Right (O.D.) SPH", 0},
    {u"Right AXIS", 0},
    {u"Right Add", 0},
    {u"Right Base Curve", 0},
    {u"Right Base", 0},
    {u"Right CYL", 0},
    {u"Right Diameter", 0},
    {u"Right Prism", 0},
    {u"Rx Number", 0},
    {u"SWIFT Code", 0},
    {u"Security Code", 0},
    {u"Serial Number", 0},
    {u"Site Name", 0},
    {u"Sizes For", 0},
    {u"Social Security Number", 0},
    {u"Sort Code", 0},
    {u"Start Date", 0},
    {u"State Rep.", 0},
    {u"State Senate", 0},
    {u"Support Information", 0},
    {u"Support Phone Number", 0},
    {u"Support URL", 0},
    {u"Support email", 0},
    {u"Telephone 1", 0},
    {u"Telephone 2", 0},
    {u"Telephone 3", 0},
    {u"User Name", 0},
    {u"Vehicle Number", 0},
    {u"Voter Number", 0},
    {u"Voting Location", 0},
    {u"When to Take", 0},
};
static_assert(std::size(kLabels) == 115);

// "General Purpose" cards carry the pairs Label1 to Label10 and Info1 to Info10.
constexpr size_t kGeneralPurposePairs = 10;

// Only the letters A to Z are folded; every other character must match exactly.
char16_t FoldAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
  }
  return true;
}

// Besides ASCII white space, this includes the no-break space 0xA0 and the byte order mark 0xFEFF.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0 || c == 0xFEFF;
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The value behind a label: the blanks and one colon that separate it go.
std::u16string_view ValueBehind(std::u16string_view rest) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  // Only one colon goes: for the rest ":: 12" the value is ": 12".
  if (!rest.empty() && rest.front() == u':') rest.remove_prefix(1);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  return rest;
}

bool IsKeyword(std::u16string_view trimmed, std::u16string_view keyword) {
  return StartsWithNoCase(trimmed, keyword);
}

bool StartsCardOrCategory(std::u16string_view line) {
  std::u16string_view trimmed = Trim(line);
  // Both keywords end in a space and the line is trimmed first, so a bare "Card Name" with nothing
  // after it does not start a card.
  return IsKeyword(trimmed, u"Category: ") || IsKeyword(trimmed, u"Card Name ");
}

// The decimal number at the start of text (as atoi reads it; 0 when none).
int LeadingNumber(std::u16string_view text) {
  int value = 0;
  for (char16_t c : text) {
    // The digits stop at the first non-digit or once the value passes 1000, so the value cannot
    // overflow: "12x" gives 12, and "" gives 0.
    if (c < u'0' || c > u'9' || value > 1000) break;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

// A known label must end at a blank, a colon or the end of the line: in "PIN2: 1234", "PIN" is
// rejected because "2" follows it, and "PIN2" matches. The label and value are views into line or
// into the table, so they are valid only as long as line is.
bool ParseEWalletField(std::u16string_view line, CEWalletField& field) {
  const Label* best = nullptr;
  for (const Label& label : kLabels) {
    if (!StartsWithNoCase(line, label.text)) continue;
    // The label must end where a word ends.
    if (line.size() > label.text.size()) {
      char16_t next = line[label.text.size()];
      if (!IsBlank(next) && next != u':') continue;
    }
    if (!best || label.text.size() > best->text.size()) best = &label;
  }
  if (best) {
    field.label = best->text;  // as the table spells it
    field.value = ValueBehind(line.substr(best->text.size()));
    field.kind = best->kind;
    return true;
  }
  // Without a known label, the first word is the label and a line with no space is not a field.
  size_t blank = line.find(u' ');
  if (blank == std::u16string_view::npos) return false;
  field.label = line.substr(0, blank);
  // The size check keeps a label that is just ":".
  if (field.label.size() > 1 && field.label.back() == u':') field.label.remove_suffix(1);
  field.value = ValueBehind(line.substr(blank + 1));
  field.kind = 0;
  return true;
}

namespace {

// The cards of the lines; i is the index of the line being read.
CImportResult ImportCards(std::span<const SecureString> lines, CImportBuilder& builder,
                          const ImportProgress& progress, size_t& i) {
  // Cards that come before any Category line go into the target folder itself.
  CImportBuilder::Folder category = CImportBuilder::Target();
  CEntry* card = nullptr;
  std::u16string cardType;
  while (i < lines.size()) {
    // Progress is reported every 4096 lines, but not before the first; a false return cancels the
    // import.
    if (progress && (i % 4096) == 0 && i > 0 && !progress(i, lines.size()))
      return CImportResult::Cancelled();
    std::u16string_view raw = lines[i].view();
    std::u16string_view line = Trim(raw);
    // After this increment, i is the 1-based number of the line being checked, which is what
    // CheckImportValue and the limit errors report.
    ++i;
    CheckImportValue(line, i);
    if (IsKeyword(line, u"Category: ")) {
      // Each of the three keywords is 10 characters long, which is why substr(10) follows each of
      // them.
      category = builder.AddFolder(CImportBuilder::Target(), Trim(line.substr(10)));
      // Fields between a category line and the next card have no card to go to and are skipped.
      card = nullptr;
      continue;
    }
    if (IsKeyword(line, u"Card Name ")) {
      card = &builder.AddEntry(category, Trim(line.substr(10)));
      continue;
    }
    if (!card) continue;
    if (IsKeyword(line, u"Card Type ")) {
      cardType = Trim(line.substr(10));
      continue;
    }
    CEWalletField field;
    if (cardType == u"General Purpose") {
      // This line and the rest of the card are label / info pairs.
      std::vector<SecureString> labels(kGeneralPurposePairs + 1), infos(kGeneralPurposePairs + 1);
      // The scan starts at the current line and runs to the next card or category line. Index 0 of
      // labels and infos is never used. An Info without its Label, such as "Info3: abc", is named
      // from "Label" and 3, and lines that are not Label or Info pairs are dropped.
      size_t at = i - 1;
      for (; at < lines.size() && (at == i - 1 || !StartsCardOrCategory(lines[at].view())); ++at) {
        if (!ParseEWalletField(Trim(lines[at].view()), field)) continue;
        // at + 1 is the 1-based number of the line the value came from.
        CheckImportValue(field.value, at + 1);
        if (StartsWithNoCase(field.label, u"Label")) {
          int n = LeadingNumber(field.label.substr(5));
          if (n >= 1 && n <= static_cast<int>(kGeneralPurposePairs)) labels[n].assign(field.value);
        } else if (StartsWithNoCase(field.label, u"Info")) {
          int n = LeadingNumber(field.label.substr(4));
          if (n >= 1 && n <= static_cast<int>(kGeneralPurposePairs)) {
            infos[n].assign(field.value);
            if (labels[n].empty()) labels[n].assign(FormText(u"Label%1", "%d", n));
          }
        }
      }
      // A pair is added when either half is set, so a label with no info gives a field with an
      // empty value.
      for (size_t n = 1; n <= kGeneralPurposePairs; ++n) {
        if (!labels[n].empty() || !infos[n].empty())
          builder.AddText(*card, labels[n].view(), infos[n].view());
      }
      // The main loop resumes at the card or category line that ended the scan.
      i = at;
      continue;
    }
    if (!ParseEWalletField(line, field)) continue;
    switch (field.kind) {
      case 2: {
        // The memo takes in the rest of the card as it is.
        SecureString memo(field.value);
        // i is already the index of the next line, which equals the 1-based number of the memo's
        // own line; a field error is reported there.
        const size_t first = i;
        while (i < lines.size() && !StartsCardOrCategory(lines[i].view())) {
          CheckImportValue(lines[i].view(), i + 1);
          // The 2 counts the line break added before each line; the lines are appended untrimmed.
          if (memo.size() + 2 + lines[i].size() > kMaxImportField)
            throw CImportLimitError(CImportLimitError::kField, first, kMaxImportField);
          memo.append(u"\r\n");
          memo.append(lines[i].view());
          ++i;
        }
        // Trimming removes blank lines and blanks at the end of the joined memo.
        builder.AddMemo(*card, field.label, Trim(memo.view()));
        break;
      }
      case 4:
        builder.AddUrl(*card, field.label, field.value);
        break;
      default:
        builder.AddText(*card, field.label, field.value, field.kind == 1);
        break;
    }
  }
  CImportResult result;
  // These counts come from the builder, so they cover everything it holds and not only what this
  // call added.
  result.entries = builder.EntryCount();
  result.folders = builder.FolderCount();
  return result;
}

}  // namespace

CImportResult ImportEWalletLines(std::span<const SecureString> lines, CImportBuilder& builder,
                                 const ImportProgress& progress) {
  uint64_t characters = 0;
  // One extra character is counted for each line's line end.
  for (const SecureString& line : lines) characters += line.size() + 1;
  builder.SetMemoryAllowance(ImportEntriesAllowance(characters));
  size_t i = 0;
  try {
    return ImportCards(lines, builder, progress, i);
  } catch (const CImportLimitError& e) {
    // The line is kept at 1 or more so that a failure before the first line is read still names a
    // line.
    return CImportResult::Failed(e.AtLine(std::max<size_t>(i, 1)).Message());
  }
}

CImportResult ImportEWallet(const std::filesystem::path& path, CImportBuilder& builder,
                            const ImportProgress& progress) {
  std::vector<SecureString> lines;
  try {
    PTextFile file;
    OpenImportText(file, path);
    // Every line is read before any card is built; the budget follows the file's length, and each
    // line is charged before it is kept.
    CImportBudget budget(ImportMemoryAllowance(file.GetLength()));
    std::u16string line;
    uint64_t lineNumber = 0;
    while (ReadImportLine(file, line, lineNumber)) {
      try {
        budget.Charge(CImportBudget::TextCost(line.size()));
      } catch (const CImportLimitError& e) {
        // The exception skips the wipe after the loop, so the buffer holding the line that broke
        // the budget is wiped here before the error is given its line number.
        SecureWipe(line);
        throw e.AtLine(lineNumber);
      }
      lines.emplace_back(line);
    }
    SecureWipe(line);
  } catch (const PFileException& e) {
    return CImportResult::Failed(e.GetErrorMessage());
  } catch (const CImportLimitError& e) {
    return CImportResult::Failed(e.Message());
  }
  return ImportEWalletLines(lines, builder, progress);
}

}  // namespace quillock
