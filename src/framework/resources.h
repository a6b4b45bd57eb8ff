#pragma once
// Files from resources/ compiled into the program, looked up by their path
// relative to resources/ ("strings.txt", "html/export.html", ...).
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quillock {

// The bytes of a compiled-in resource file, or nothing when there is none.
std::optional<std::string_view> FindResource(std::string_view path);

// Every compiled-in resource path, sorted.
std::vector<std::string_view> ListResources();

}  // namespace quillock
