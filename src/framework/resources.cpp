/*
 * Looks up compiled-in files in the extern kEntries table of path, data pointer and size, scanning
 * it from the first entry each time.
 */
#include "framework/resources.h"

namespace quillock::resources_data {
struct Entry {
  std::string_view path;
  const unsigned char* data;
  std::size_t size;
};
extern const Entry kEntries[];
extern const std::size_t kEntryCount;
}  // namespace quillock::resources_data

namespace quillock {

std::optional<std::string_view> FindResource(std::string_view path) {
  using namespace resources_data;
  for (std::size_t i = 0; i < kEntryCount; ++i) {
    // A byte-for-byte match of the whole path; the first matching entry wins.
    if (kEntries[i].path == path)
      return std::string_view(reinterpret_cast<const char*>(kEntries[i].data), kEntries[i].size);
  }
  return std::nullopt;
}

std::vector<std::string_view> ListResources() {
  using namespace resources_data;
  std::vector<std::string_view> paths;
  // Paths come back in table order.
  for (std::size_t i = 0; i < kEntryCount; ++i) paths.push_back(kEntries[i].path);
  return paths;
}

}  // namespace quillock
