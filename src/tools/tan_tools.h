#pragma once
// The procedures on a TAN list that need no window: which TAN to hand out
// (plain lists: the first free one; iTAN lists: the free one with the index
// the bank asks for), marking a TAN as used, adding TANs from pasted text,
// numbering and releasing them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_time.h"

namespace quillock {

class CTAN;
class CTANList;

// "Values are" of "Add new TANs": the fields of each group of tokens.
enum class TanFields : int32_t {
  kTan = 0,          // "TAN only"
  kIndexTan = 1,     // "Index TAN"
  kTanBen = 2,       // "TAN BEN"
  kIndexTanBen = 3,  // "Index TAN BEN"
};

// Longest token taken from pasted text.
constexpr size_t kMaxTanToken = 79;

// Splits pasted text at tabs, line feeds, carriage returns, spaces and commas.
// A token may be enclosed in double quotes (then these characters are part of
// it); empty tokens are dropped and every token is cut to 79 characters.
std::vector<std::u16string> SplitTanTokens(std::u16string_view text);

struct TanFieldValues {
  std::u16string index;
  std::u16string tan;
  std::u16string ben;
  bool operator==(const TanFieldValues&) const = default;
};

// The tokens in groups of 1, 2, 2 or 3 by `fields`; a group that runs past the
// last token gets empty texts for the missing fields.
std::vector<TanFieldValues> GroupTanTokens(std::span<const std::u16string> tokens,
                                           TanFields fields);

// Appends one free TAN per group of the text; returns how many were added.
size_t AddTansFromText(CTANList& list, std::u16string_view text, TanFields fields);

// The first free TAN in list order, or null.
CTAN* FirstFreeTan(CTANList& list);

// iTAN: the first free TAN whose index matches the typed text (blanks
// trimmed; null for an empty text). A stored index of digits only matches by
// number (the typed text read as a decimal number, 0 when it does not begin
// with digits); any other index matches the text without regard to case.
CTAN* FindFreeTanByIndex(CTANList& list, std::u16string_view typed);

// Get TAN's OK: the TAN is used from `now` on, with the amount and the note.
void MarkTanUsed(CTAN& tan, FileTime now, std::u16string_view amount, std::u16string_view note);

// "Index TANs": which TANs receive a number.
enum class TanIndexOption : int32_t {
  kEveryTan = 0,
  kWithoutIndex = 1,
  kSelected = 2,
};

// Gives the chosen TANs, in list order, the numbers counter, counter + 1, ...
// and leaves counter after the last number given. `selected` holds the
// selected positions (for kSelected). Returns the positions numbered.
std::vector<size_t> IndexTans(std::vector<CTAN>& tans, TanIndexOption option,
                              std::span<const size_t> selected, int32_t& counter);

// The start number "Index TANs" proposes: kept for the program's run time,
// from 1 on, continuing after the last number given.
int32_t& TanIndexCounter();

// "&Release": usage time 0 for the used TANs among `positions`. Returns the
// positions released (empty: none of them was used).
std::vector<size_t> ReleaseTans(std::vector<CTAN>& tans, std::span<const size_t> positions);

// "&Delete": removes the TANs at `positions`, from the last to the first.
void DeleteTans(std::vector<CTAN>& tans, std::span<const size_t> positions);

// A note as one row shows it: carriage returns removed, line feeds as spaces.
std::u16string TanNoteForRow(std::u16string_view note);

}  // namespace quillock
