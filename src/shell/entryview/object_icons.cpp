/*
 * Maps data-object kinds and row action ids to theme icons by fixed icon names. Any value not
 * listed gets the help-hint icon. Both functions are plain switches and keep no state.
 */
#include "shell/entryview/object_icons.h"

#include "model/data_object.h"
#include "shell/common/theme_icons.h"

namespace quillock {

QIcon DataKindIcon(int32_t kind) {
  switch (kind) {
    case kKindText:
      return ThemeIcon("insert-text");
    case kKindPassword:
      return ThemeIcon("document-encrypt");
    case kKindMemo:
      return ThemeIcon("text-plain");
    case kKindTANList:
      return ThemeIcon("view-list-details");
    case kKindURL:
      return ThemeIcon("applications-internet");
    case kKindFile:
      return ThemeIcon("mail-attachment");
    case kKindReference:
      return ThemeIcon("insert-link");
    case kKindMessage:
      return ThemeIcon("dialog-information");
    default:
      return ThemeIcon("help-hint");
  }
}

QIcon ActionIcon(int32_t action, bool shown) {
  switch (action) {
    case kActionCopy:
      return ThemeIcon("edit-copy");
    case kActionEdit:
      return ThemeIcon("document-edit");
    case kActionDrag:
    // Both drag actions share the same picture.
    case kActionDragFile:
      return ThemeIcon("transform-move");
    case kActionShowPassword:
      // Only this action depends on `shown`: it picks one of two pictures depending on whether the
      // password is visible now.
      return ThemeIcon(shown ? "layer-visible-on" : "layer-visible-off");
    case kActionOpenURL:
      return ThemeIcon("internet-web-browser");
    case kActionDelete:
      return ThemeIcon("edit-delete");
    case kActionExtractFile:
      return ThemeIcon("archive-extract");
    case kActionOpenFile:
      return ThemeIcon("document-open");
    case kActionGoToReference:
      return ThemeIcon("go-jump");
    default:
      return ThemeIcon("help-hint");
  }
}

}  // namespace quillock
