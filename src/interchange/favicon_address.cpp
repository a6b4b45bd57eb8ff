/*
 * Turns a typed site address into the address of its favicon. Blanks around it are trimmed, and
 * only http, https and www addresses containing a slash are accepted. The query, fragment and
 * trailing slashes are dropped, the host and characters are checked, and "/favicon.ico" is
 * appended.
 */
#include "interchange/favicon_address.h"

#include "framework/unicode.h"

namespace quillock {
namespace {

// Only text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::string> FaviconAddress(std::u16string_view typed) {
  std::string address = Utf16ToUtf8(typed);
  while (!address.empty() && IsBlank(address.back())) address.pop_back();
  size_t first = 0;
  while (first < address.size() && IsBlank(address[first])) ++first;
  address.erase(0, first);
  if (address.find('/') == std::string::npos) return std::nullopt;

  size_t hostStart = 0;
  if (StartsWithNoCase(address, "http://")) {
    hostStart = 7;
  } else if (StartsWithNoCase(address, "https://")) {
    hostStart = 8;
  } else if (StartsWithNoCase(address, "www.")) {
    address.insert(0, "http://");
    hostStart = 7;
  } else {
    return std::nullopt;
  }
  // The server is asked for the file itself: no query, and a fragment would
  // otherwise swallow the appended path.
  const size_t cut = address.find_first_of("?#", hostStart);
  if (cut != std::string::npos) address.erase(cut);
  while (address.size() > hostStart && address.back() == '/') address.pop_back();
  const size_t hostEnd = address.find('/', hostStart);
  const std::string_view host = std::string_view(address).substr(
      hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  if (host.empty()) return std::nullopt;
  for (const char c : address) {
    if (IsBlank(c) || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  return address + "/favicon.ico";
}

}  // namespace quillock
