/*
 * Computes an import's memory allowances from the source size, builds and words CImportLimitError,
 * and applies the per-value, per-line and budget bounds. Every calculation on allowances saturates
 * at UINT64_MAX instead of wrapping.
 */
#include "interchange/import_limits.h"

#include <sys/stat.h>

#include <algorithm>

#include "framework/format.h"
#include "interchange/interchange_ids.h"
#include "storage/secure_buffer.h"

namespace quillock {

// A 1 MiB file scales to 16 MiB and is lifted to the 64 MiB floor; a 10 MiB file gets 160 MiB.
uint64_t ImportMemoryAllowance(uint64_t sourceBytes) {
  const uint64_t scaled = sourceBytes > UINT64_MAX / kImportMemoryFactor
                              ? UINT64_MAX
                              : sourceBytes * kImportMemoryFactor;
  return std::max(scaled, kImportMemoryFloor);
}

uint64_t ImportEntriesAllowance(uint64_t sourceBytes) {
  const uint64_t allowance = ImportMemoryAllowance(sourceBytes);
  return allowance > UINT64_MAX / 2 ? UINT64_MAX : 2 * allowance;
}

uint64_t ImportSourceSize(const std::filesystem::path& path) {
  struct stat info {};
  // A failing stat, or anything but a regular file such as a directory or pipe, yields 0.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<uint64_t>(info.st_size);
}

CImportLimitError::CImportLimitError(Kind kind, uint64_t line, uint64_t limit)
    : std::runtime_error("import limit"), m_kind(kind), m_line(line), m_limit(limit) {}

CImportLimitError CImportLimitError::AtLine(uint64_t line) const {
  // A line that is already set is kept over the one given.
  return {m_kind, m_line != 0 ? m_line : line, m_limit};
}

std::u16string CImportLimitError::Message() const {
  switch (m_kind) {
    case kField:
      return FormText(xids::kImportFieldTooLong, "%I64u%s", m_line, FormNumber(m_limit));
    case kLine:
      return FormText(xids::kImportLineTooLong, "%I64u%s", m_line, FormNumber(m_limit));
    case kNul:
      return FormText(xids::kImportNulCharacter, "%I64u", m_line);
    case kMemory:
      // A password file has no lines.
      if (m_line == 0)
        return FormText(xids::kImportTooMuchMemoryFile, "%s", FormNumber(m_limit >> 20));
      // The limit is shown in whole MiB, truncated by the shift.
      return FormText(xids::kImportTooMuchMemory, "%I64u%s", m_line, FormNumber(m_limit >> 20));
  }
  return {};
}

void CheckImportValue(std::u16string_view value, uint64_t line) {
  // Length is tested before NUL, so an overlong value that also holds a NUL reports kField.
  if (value.size() > kMaxImportField)
    throw CImportLimitError(CImportLimitError::kField, line, kMaxImportField);
  if (value.find(u'\0') != std::u16string_view::npos)
    throw CImportLimitError(CImportLimitError::kNul, line, 0);
}

void CImportBudget::Charge(uint64_t bytes) {
  // The bytes stay added when it throws; a total equal to the allowance passes.
  m_used += bytes;
  if (m_used > m_allowance) throw CImportLimitError(CImportLimitError::kMemory, 0, m_allowance);
}

uint64_t CImportBudget::TextCost(size_t characters) {
  // The object, its characters with the terminator, and the allocator's share.
  return sizeof(SecureString) + 2 * (static_cast<uint64_t>(characters) + 1) + 16;
}

bool ReadImportLine(PTextFile& file, std::u16string& text, uint64_t& line) {
  // One character more than a line may hold, and its line feed.
  if (!file.ReadString(text, kMaxImportLine + 2)) return false;
  // The counter advances before the check so that the error names this line, and an overlong read
  // is wiped before the exception leaves.
  ++line;
  if (!text.empty() && text.back() == u'\n') {
    text.pop_back();
  } else if (text.size() > kMaxImportLine) {
    SecureWipe(text);
    throw CImportLimitError(CImportLimitError::kLine, line, kMaxImportLine);
  }
  return true;
}

}  // namespace quillock
