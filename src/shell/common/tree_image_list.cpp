/*
 * Numbers an entry tree's images so that custom icons follow the built-in images. Entry images are
 * resolved lazily, and any index without an icon falls back to the first symbol.
 */
#include "shell/common/tree_image_list.h"

#include "shell/common/images.h"

namespace quillock {

int32_t CTreeImageList::AddIcon(const SecureBytes& iconResource) {
  QIcon icon = IconFromResource(std::span<const uint8_t>(iconResource.data(), iconResource.size()));
  if (icon.isNull()) return -1;
  m_custom << icon;
  // The first custom icon added returns kBuiltInCount and the next returns kBuiltInCount + 1. An
  // unreadable icon returns -1 and adds nothing.
  return image::kBuiltInCount + static_cast<int32_t>(m_custom.size()) - 1;
}

QIcon CTreeImageList::Icon(int index) const {
  if (index >= image::kBuiltInCount) {
    const int c = index - image::kBuiltInCount;
    return c < m_custom.size() ? m_custom[c] : BuiltInImage(image::kFirstSymbol);
  }
  return BuiltInImage(index);
}

QIcon CTreeImageList::EntryIcon(CEntry& entry, bool expanded) {
  if (!entry.IsFolder() && entry.GetSymbol() == kSymbolCustom &&
      entry.GetImageIndex(false) == kSymbolCustom + image::kFirstSymbol) {
    // First use since the entry was loaded or its icon changed.
    entry.ResolveImage(*this);
  }
  int32_t index = entry.GetImageIndex(false);
  // A folder shows as open only while it is expanded and is not the root, a search folder or a
  // custom symbol.
  if (entry.IsFolder() && !entry.IsRoot() && !entry.IsSearchFolder() && expanded &&
      entry.GetSymbol() != kSymbolCustom)
    index = image::kOpenFolder;
  if (index >= image::kBuiltInCount && index - image::kBuiltInCount >= m_custom.size())
    index = image::kFirstSymbol;
  return Icon(index);
}

}  // namespace quillock
