#pragma once
// CTreeImageList: the image list of an entry tree: the built-in images
// (see images.h) and the custom entry icons appended when a tree is built.
#include <QIcon>
#include <QVector>

#include "model/entry.h"

namespace quillock {

class CTreeImageList : public IImageList {
 public:
  // Drops the custom icons (a rebuild appends them again).
  void ResetCustom() { m_custom.clear(); }
  int32_t AddIcon(const SecureBytes& iconResource) override;
  QIcon Icon(int index) const;

  // The image of an entry: its custom icon resolved on first use, a folder
  // shown open while `expanded`.
  QIcon EntryIcon(CEntry& entry, bool expanded);

 private:
  QVector<QIcon> m_custom;
};

}  // namespace quillock
