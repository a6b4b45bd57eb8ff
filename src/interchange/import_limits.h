#pragma once
// What an import reads at most. A foreign file comes from anywhere: a value,
// a line or an import beyond these bounds is refused with a message that names
// the line, and nothing of the file goes into the document.
//
//   kMaxImportField  1 MiB characters   one value: a CSV field, an XML text,
//                                       an EWallet memo, a Password Tresor value
//   kMaxImportLine  16 MiB characters   one line of a text file; a CSV record
//                                       whose quoted fields go on over line ends
//                                       counts as one line
//   memory          ImportMemoryAllowance(size of the file) for what the import
//                   holds while it runs (the records read, the XML tree), and
//                   ImportEntriesAllowance (twice that: every entry and data
//                   object has a cost of its own however short its texts) for
//                   the folders and entries it makes; estimated from the sizes
//                   of the texts and the number of things
//
// A NUL character in a value of a text file is refused as well (it would cut
// the value where it is shown or exported).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/text_file.h"

namespace quillock {

inline constexpr size_t kMaxImportField = size_t{1} << 20;
inline constexpr size_t kMaxImportLine = size_t{16} << 20;
inline constexpr uint64_t kImportMemoryFactor = 16;
inline constexpr uint64_t kImportMemoryFloor = uint64_t{64} << 20;

// kImportMemoryFactor times the source's size, at least kImportMemoryFloor.
uint64_t ImportMemoryAllowance(uint64_t sourceBytes);
// Twice ImportMemoryAllowance.
uint64_t ImportEntriesAllowance(uint64_t sourceBytes);
// The size of a file; 0 when it cannot be told.
uint64_t ImportSourceSize(const std::filesystem::path& path);

// An import that went beyond a bound. line: 1-based, 0 while unknown (the
// importer that knows it fills it in with AtLine).
class CImportLimitError : public std::runtime_error {
 public:
  enum Kind { kField, kLine, kNul, kMemory };
  CImportLimitError(Kind kind, uint64_t line, uint64_t limit);

  Kind GetKind() const { return m_kind; }
  uint64_t GetLine() const { return m_line; }
  uint64_t GetLimit() const { return m_limit; }
  // The same error at the given line, when it had none.
  CImportLimitError AtLine(uint64_t line) const;
  // The text for the user (from the string table).
  std::u16string Message() const;

 private:
  Kind m_kind;
  uint64_t m_line;
  uint64_t m_limit;
};

// Throws kField or kNul (at line) when value is longer than kMaxImportField
// or holds a NUL character.
void CheckImportValue(std::u16string_view value, uint64_t line);

// A running total of the memory an import holds, against its allowance.
class CImportBudget {
 public:
  explicit CImportBudget(uint64_t allowance = UINT64_MAX) : m_allowance(allowance) {}
  void SetAllowance(uint64_t allowance) { m_allowance = allowance; }
  uint64_t Allowance() const { return m_allowance; }
  uint64_t Used() const { return m_used; }
  // Adds bytes; kMemory (line 0) when the total goes beyond the allowance.
  void Charge(uint64_t bytes);
  // What a text of this many characters costs where it is kept on its own.
  static uint64_t TextCost(size_t characters);

 private:
  uint64_t m_allowance;
  uint64_t m_used = 0;
};

// Reads the next line of an import text without its line end, at most
// kMaxImportLine characters (else kLine at the line's number). line counts
// the lines read. False at the end of the file.
bool ReadImportLine(PTextFile& file, std::u16string& text, uint64_t& line);

}  // namespace quillock
