/*
 * Pasted text goes through SplitTanTokens and GroupTanTokens into one AddTAN call per group. The
 * other functions pick, mark, number, release or delete TANs in a list. IndexTans reads its start
 * number from a counter the caller holds, such as TanIndexCounter's, and writes the next free
 * number back through that reference.
 */
#include "tools/tan_tools.h"

#include <algorithm>

#include "framework/blanks.h"
#include "framework/ini_file.h"
#include "framework/number_text.h"
#include "model/tan_list.h"

namespace quillock {

namespace {

bool IsTanSeparator(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u',';
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool AllDigits(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Numbers too long to matter stop growing instead of overflowing.
constexpr uint64_t kNumberCap = uint64_t{1} << 60;

// This is a linear search per TAN, so kSelected costs tans × selected comparisons.
bool IsSelected(std::span<const size_t> positions, size_t i) {
  return std::find(positions.begin(), positions.end(), i) != positions.end();
}

}  // namespace

std::vector<std::u16string> SplitTanTokens(std::u16string_view text) {
  std::vector<std::u16string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsTanSeparator(text[i])) ++i;
    if (i >= text.size()) break;
    std::u16string token;
    // Quotes count only at the start of a token. An unclosed quote takes the rest of the text, and
    // text right after a closing quote starts a new token, so `"a b"c` gives "a b" and "c". A
    // quote inside an unquoted token stays in it.
    if (text[i] == u'"') {
      const size_t close = text.find(u'"', i + 1);
      const size_t end = close == std::u16string_view::npos ? text.size() : close;
      token = text.substr(i + 1, end - i - 1);
      i = end == text.size() ? end : end + 1;
    } else {
      const size_t start = i;
      while (i < text.size() && !IsTanSeparator(text[i])) ++i;
      token = text.substr(start, i - start);
    }
    // A quoted empty pair "" yields an empty token, which is dropped here.
    if (token.empty()) continue;
    if (token.size() > kMaxTanToken) token.resize(kMaxTanToken);
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::vector<TanFieldValues> GroupTanTokens(std::span<const std::u16string> tokens,
                                           TanFields fields) {
  const bool withIndex = fields == TanFields::kIndexTan || fields == TanFields::kIndexTanBen;
  const bool withBen = fields == TanFields::kTanBen || fields == TanFields::kIndexTanBen;
  std::vector<TanFieldValues> groups;
  size_t next = 0;
  // Past the last token take() still advances `next`, so the loop ends after the group it is
  // filling. For example, 5 tokens with kIndexTanBen give one full group and one with an empty
  // ben.
  auto take = [&]() -> std::u16string {
    return next < tokens.size() ? tokens[next++] : (++next, std::u16string());
  };
  while (next < tokens.size()) {
    TanFieldValues& group = groups.emplace_back();
    if (withIndex) group.index = take();
    group.tan = take();
    if (withBen) group.ben = take();
  }
  return groups;
}

size_t AddTansFromText(CTANList& list, std::u16string_view text, TanFields fields) {
  std::vector<std::u16string> tokens = SplitTanTokens(text);
  const std::vector<TanFieldValues> groups = GroupTanTokens(tokens, fields);
  for (const TanFieldValues& group : groups) list.AddTAN(group.index, group.tan, group.ben);
  // The tokens are wiped only after every AddTAN call has read its group.
  for (std::u16string& token : tokens) SecureWipe(token);
  return groups.size();
}

CTAN* FirstFreeTan(CTANList& list) {
  for (CTAN& tan : list.GetTANs()) {
    if (tan.IsFree()) return &tan;
  }
  return nullptr;
}

CTAN* FindFreeTanByIndex(CTANList& list, std::u16string_view typed) {
  typed = TrimBlanks(typed);
  if (typed.empty()) return nullptr;
  // Example: typed " 012 " trims to "012" and reads as 12, which matches a stored index "12". A
  // stored "A3" matches typed "a3" as text without regard to case.
  const uint64_t typedNumber = LeadingNumber(typed, kNumberCap);
  for (CTAN& tan : list.GetTANs()) {
    if (!tan.IsFree()) continue;
    const SecureString index = tan.GetIndex();
    const bool match = AllDigits(index.view())
                           ? LeadingNumber(index.view(), kNumberCap) == typedNumber
                           : EqualsIgnoringCase(index.view(), typed);
    if (match) return &tan;
  }
  return nullptr;
}

void MarkTanUsed(CTAN& tan, FileTime now, std::u16string_view amount, std::u16string_view note) {
  tan.SetUsageTime(now);
  tan.SetAmount(amount);
  tan.SetNote(note);
}

std::vector<size_t> IndexTans(std::vector<CTAN>& tans, TanIndexOption option,
                              std::span<const size_t> selected, int32_t& counter) {
  std::vector<size_t> numbered;
  for (size_t i = 0; i < tans.size(); ++i) {
    CTAN& tan = tans[i];
    // Skipped TANs take no number, so the counter grows by exactly the count returned.
    if (option == TanIndexOption::kWithoutIndex && !tan.GetIndex().empty()) continue;
    if (option == TanIndexOption::kSelected && !IsSelected(selected, i)) continue;
    const std::string digits = std::to_string(counter++);
    tan.SetIndex(std::u16string(digits.begin(), digits.end()));
    numbered.push_back(i);
  }
  return numbered;
}

int32_t& TanIndexCounter() {
  // This function-local static starts at 1 once and keeps, for later calls, whatever IndexTans
  // left in it.
  static int32_t counter = 1;
  return counter;
}

std::vector<size_t> ReleaseTans(std::vector<CTAN>& tans, std::span<const size_t> positions) {
  std::vector<size_t> released;
  for (size_t i : positions) {
    // Positions past the end and TANs that are already free are skipped without notice and are
    // absent from the result.
    if (i < tans.size() && !tans[i].IsFree()) {
      tans[i].SetUsageTime(0);
      released.push_back(i);
    }
  }
  return released;
}

void DeleteTans(std::vector<CTAN>& tans, std::span<const size_t> positions) {
  // Duplicates are removed and erasing goes from the highest position down, so each erase leaves
  // the positions still to go valid. For example, {1, 3, 1} erases 3, then 1, and never a second
  // TAN at 1.
  std::vector<size_t> sorted(positions.begin(), positions.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    if (*it < tans.size()) tans.erase(tans.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

std::u16string TanNoteForRow(std::u16string_view note) {
  std::u16string row;
  row.reserve(note.size());
  for (char16_t c : note) {
    // "a\r\nb" becomes "a b": the pair turns into one space.
    if (c == u'\r') continue;
    row += c == u'\n' ? u' ' : c;
  }
  return row;
}

}  // namespace quillock
