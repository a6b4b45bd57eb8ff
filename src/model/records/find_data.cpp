/*
 * Holds a search definition whose search and filter texts are kept either encrypted under a key
 * object or as plain strings, and matches the search text inside one text at a time. Each text
 * accessor branches on m_pCrypt, and SetKeyObject moves the texts between the two forms.
 * FindInText folds the pattern once and scans forwards or backwards from the previous match that
 * the caller passes in. Serialize writes only the encrypted forms, and loading resets the plain
 * texts, the direction and the last match.
 */
#include "model/records/find_data.h"

#include <unicode/uchar.h>

#include "model/records/record_io.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CFindData, CObject, 1)

void CFindData::SetKeyObject(CCryptObject* key) {
  // When switching from one key object to another, neither branch below runs: the stored bytes
  // stay as they are and only the reference changes.
  if (key == m_pCrypt) return;
  if (!m_pCrypt && key) {
    // Empty plain texts are not encrypted, so their stored forms keep what they held. Both plain
    // copies are cleared so that each text exists in one form only.
    if (!m_plainSearch.empty()) m_search.SetText(*key, m_plainSearch);
    if (!m_plainFilter.empty()) m_filter.SetText(*key, m_plainFilter);
    m_plainSearch.clear();
    m_plainFilter.clear();
  } else if (m_pCrypt && !key) {
    m_plainSearch = m_search.GetText(*m_pCrypt);
    m_plainFilter = m_filter.GetText(*m_pCrypt);
    m_search.Clear();
    m_filter.Clear();
  }
  m_pCrypt = key;
}

SecureString CFindData::GetSearchText() const {
  return m_pCrypt ? m_search.GetText(*m_pCrypt) : m_plainSearch;
}

void CFindData::SetSearchText(std::u16string_view text) {
  if (m_pCrypt) {
    m_search.SetText(*m_pCrypt, text);
  } else {
    m_plainSearch = text;
    // Clearing the stored bytes means that a search without a key object, written later, stores
    // empty bytes instead of the bytes it was read with.
    m_search.Clear();
  }
}

SecureString CFindData::GetFilterText() const {
  return m_pCrypt ? m_filter.GetText(*m_pCrypt) : m_plainFilter;
}

void CFindData::SetFilterText(std::u16string_view text) {
  if (m_pCrypt) {
    m_filter.SetText(*m_pCrypt, text);
  } else {
    m_plainFilter = text;
    m_filter.Clear();
  }
}

void CFindData::ResetLastMatch() {
  m_lastEntry = nullptr;
  m_lastObject = 0;
  m_lastStart = -1;
  m_lastEnd = -1;
}

void CFindData::CopyFrom(const CFindData& other) {
  if (&other == this) return;
  m_options = other.m_options;
  m_direction = other.m_direction;
  // Without its own key object, this search takes over the other's key reference and both stored
  // forms verbatim. With a key object, the texts pass through plain form and are re-encrypted
  // under this key.
  if (!m_pCrypt) {
    m_pCrypt = other.m_pCrypt;
    m_search = other.m_search;
    m_filter = other.m_filter;
    m_plainSearch = other.m_plainSearch;
    m_plainFilter = other.m_plainFilter;
  } else {
    SetSearchText(other.GetSearchText());
    SetFilterText(other.GetFilterText());
  }
}

bool CFindData::Equals(const CFindData& other) const {
  return m_options == other.m_options && m_direction == other.m_direction &&
         GetSearchText() == other.GetSearchText() && GetFilterText() == other.GetFilterText();
}

void CFindData::ReKey(const CCryptObject& newKey) {
  records::ReKeyText(m_search, m_pCrypt, newKey);
  records::ReKeyText(m_filter, m_pCrypt, newKey);
}

namespace {

// The lower-case mapping of one UTF-16 unit (ICU's simple case mapping; the
// ASCII range without a call).
inline char16_t Lower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return static_cast<char16_t>(u_tolower(c));
}

inline bool IsWordChar(char16_t c) {
  if (c < 0x80)
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  return u_isalnum(c) != 0;
}

}  // namespace

bool CFindData::FindInText(std::u16string_view text, int32_t& start, int32_t& end) const {
  // The pattern without a copy when it is kept plain; decrypted once otherwise.
  SecureString decrypted;
  if (m_pCrypt) decrypted = m_search.GetText(*m_pCrypt);
  const std::u16string_view pattern = m_pCrypt ? decrypted.view() : m_plainSearch.view();
  const size_t m = pattern.size();
  const size_t n = text.size();
  if (m == 0) {
    // An empty pattern leaves a previous match in place. When there is no previous match, both
    // ends become 0.
    if (start < 0 || end < 0) start = end = 0;
    return true;
  }
  const bool matchCase = (m_options & kMatchCase) != 0;
  const bool wholeWord = (m_options & kWholeWord) != 0;
  // The pattern folded once (short patterns on the stack, wiped afterwards).
  constexpr size_t kInline = 64;
  char16_t inlineFolded[kInline];
  SecureString longFolded;
  char16_t* folded = inlineFolded;
  if (m > kInline) {
    longFolded.resize(m);
    folded = longFolded.data();
  }
  for (size_t k = 0; k < m; ++k) folded[k] = matchCase ? pattern[k] : Lower(pattern[k]);
  const auto fold = [matchCase](char16_t c) { return matchCase ? c : Lower(c); };
  // With whole word, a match preceded by a word character is rejected. The following character is
  // checked only when the pattern ends in a word character, so a pattern ending in punctuation may
  // run straight into a word.
  const bool patternEndsInWord = IsWordChar(pattern[m - 1]);
  const auto matchesAt = [&](size_t pos) {
    if (pos + m > n) return false;
    if (wholeWord && pos > 0 && IsWordChar(text[pos - 1])) return false;
    for (size_t k = 0; k < m; ++k) {
      if (fold(text[pos + k]) != folded[k]) return false;
    }
    return !(wholeWord && patternEndsInWord && pos + m < n && IsWordChar(text[pos + m]));
  };

  bool found = false;
  size_t at = 0;
  if (m_direction == kUp) {
    const size_t limit = start < 0 ? n : static_cast<size_t>(start);
    if (limit <= n && limit >= m) {
      // The match must end at or before limit. With start 5 and m 3, the first position tested is
      // 2 (ending at 5), then 1, then 0.
      for (size_t pos = limit - m + 1; pos-- > 0;) {
        if (matchesAt(pos)) {
          found = true;
          at = pos;
          break;
        }
      }
    }
  } else {
    const size_t from = end < 0 ? 0 : static_cast<size_t>(end);
    // Positions run from the previous match's end while the pattern still fits. With end 4, m 3
    // and n 10, they are 4 through 7.
    for (size_t pos = from; from <= n && pos + m <= n; ++pos) {
      if (matchesAt(pos)) {
        found = true;
        at = pos;
        break;
      }
    }
  }
  // The stack copy is wiped on every path after folding. The empty-pattern return happens before
  // it is filled.
  if (folded == inlineFolded)
    SecureWipe(std::span<uint8_t>(reinterpret_cast<uint8_t*>(inlineFolded), sizeof inlineFolded));
  if (!found) return false;
  start = static_cast<int32_t>(at);
  end = static_cast<int32_t>(at + m);
  return true;
}

void CFindData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDword(kRecordVersion);
    ar.WriteObject(m_pCrypt);
    ar.WriteBytes(m_search.Encrypted());
    ar.WriteDword(m_options);
    ar.WriteBytes(m_filter.Encrypted());
    return;
  }
  // The direction is not part of the record, so a loaded search falls back to kDown.
  ar.ReadDword();  // record format
  m_pCrypt = records::ReadKeyObject(ar);
  m_search.Serialize(ar);
  m_options = ar.ReadDword();
  m_filter.Serialize(ar);
  m_plainSearch.clear();
  m_plainFilter.clear();
  m_direction = kDown;
  ResetLastMatch();
}

}  // namespace quillock
