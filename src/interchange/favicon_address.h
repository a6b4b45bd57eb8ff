#pragma once
// The address of a web site's "favicon.ico", made from the site address a
// user typed into the symbol chooser.
#include <optional>
#include <string>
#include <string_view>

namespace quillock {

// The typed address (blanks around it ignored) must contain "/" and start
// with "http://", "https://" or "www." ("http://" is put in front of the
// latter). The query and fragment are dropped, trailing "/"s removed and
// "/favicon.ico" appended. Nothing for any other address (another scheme, no
// host), so only web servers are ever asked. The result is UTF-8.
std::optional<std::string> FaviconAddress(std::u16string_view typed);

}  // namespace quillock
