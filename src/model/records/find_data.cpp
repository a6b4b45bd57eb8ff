#include "model/records/find_data.h"

#include <unicode/uchar.h>

#include "model/records/record_io.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CFindData, CObject, 1)

void CFindData::SetKeyObject(CCryptObject* key) {
  if (key == m_pCrypt) return;
  if (!m_pCrypt && key) {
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

bool CFindData::FindInText(std::u16string_view text, int32_t& start, int32_t& end) const {
  const SecureString pattern = GetSearchText();
  const size_t m = pattern.size();
  const size_t n = text.size();
  if (m == 0) {
    if (start < 0 || end < 0) start = end = 0;
    return true;
  }
  const bool matchCase = (m_options & kMatchCase) != 0;
  const bool wholeWord = (m_options & kWholeWord) != 0;
  const auto fold = [matchCase](char16_t c) -> char16_t {
    return matchCase ? c : static_cast<char16_t>(u_tolower(c));
  };
  const auto isAlnum = [](char16_t c) { return u_isalnum(c) != 0; };
  const bool patternEndsInWord = isAlnum(pattern[m - 1]);
  const auto matchesAt = [&](size_t pos) {
    if (pos + m > n) return false;
    if (wholeWord && pos > 0 && isAlnum(text[pos - 1])) return false;
    for (size_t k = 0; k < m; ++k) {
      if (fold(text[pos + k]) != fold(pattern[k])) return false;
    }
    return !(wholeWord && patternEndsInWord && pos + m < n && isAlnum(text[pos + m]));
  };

  if (m_direction == kUp) {
    const size_t limit = start < 0 ? n : static_cast<size_t>(start);
    if (limit > n || limit < m) return false;
    for (size_t pos = limit - m + 1; pos-- > 0;) {
      if (matchesAt(pos)) {
        start = static_cast<int32_t>(pos);
        end = static_cast<int32_t>(pos + m);
        return true;
      }
    }
    return false;
  }
  const size_t from = end < 0 ? 0 : static_cast<size_t>(end);
  if (from > n) return false;
  for (size_t pos = from; pos + m <= n; ++pos) {
    if (matchesAt(pos)) {
      start = static_cast<int32_t>(pos);
      end = static_cast<int32_t>(pos + m);
      return true;
    }
  }
  return false;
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
