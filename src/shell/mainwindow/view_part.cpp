/*
 * Gives every part the same test for whether the view holds a document.
 */
#include "shell/mainwindow/view_part.h"

#include "shell/mainwindow/main_view.h"

namespace quillock {

bool CViewPart::HasDocument() const {
  return m_view.Document() != nullptr;
}

}  // namespace quillock
