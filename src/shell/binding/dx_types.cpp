/*
 * Shared helpers for the binding sets. They classify binding data types and store control ids on
 * widgets as a dynamic Qt property, which FindControl looks up among a dialog's descendants. They
 * also build check messages from numbered templates, show them in a warning box, and locate and
 * clean the label that names a control.
 */
#include "shell/binding/dx_types.h"

#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include "framework/format.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {

namespace {
constexpr const char* kIdProperty = "quillockControlId";
}

bool DXIsValidType(uint32_t type) {
  // The valid types form one contiguous block, kDXInt..kDXDateTime.
  return type >= kDXInt && type <= kDXDateTime;
}

bool DXIsWholeNumber(DXDataType type) {
  switch (type) {
    case kDXInt:
    case kDXShort:
    case kDXUShort:
    case kDXLong:
    case kDXULong:
    case kDXInt64:
    case kDXUInt64:
    case kDXInt2:
      return true;
    default:
      return false;
  }
}

bool DXIsSigned(DXDataType type) {
  return type == kDXInt || type == kDXShort || type == kDXLong || type == kDXInt64 ||
         type == kDXInt2;
}

bool DXIsFloat(DXDataType type) {
  return type == kDXFloat || type == kDXDouble;
}

bool DXIsString(DXDataType type) {
  return type == kDXCharBuffer || type == kDXString || type == kDXSubclassString;
}

void SetControlId(QWidget* control, int id) {
  control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control) {
  const QVariant id = control->property(kIdProperty);
  // A widget without the property reports 0, so 0 means "no id", and FindControl refuses to search
  // for it.
  return id.isValid() ? id.toInt() : 0;
}

QWidget* FindControl(const QWidget* dialog, int id) {
  if (!dialog || id == 0) return nullptr;
  // The dialog itself may carry the id and is checked before its descendants.
  if (ControlId(dialog) == id) return const_cast<QWidget*>(dialog);
  // The search is recursive over all descendants. When ids repeat, the first widget in
  // findChildren order wins.
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    if (ControlId(child) == id) return child;
  }
  return nullptr;
}

QString DXFormatMessage(uint32_t templateId, const QString& label, const QString& min,
                        const QString& max) {
  // %1 is the field's label, %2 and %3 the limits.
  return ToQString(
      FormText(templateId, "%s%s%s", FromQString(label), FromQString(min), FromQString(max)));
}

void DXShowMessage(QWidget* parent, const QString& text) {
  MessageBox(parent, text, QMessageBox::Ok, QMessageBox::Warning);
}

QWidget* FindLabelWindow(const QWidget* dialog, const QWidget* control) {
  if (!control) return nullptr;
  // Without a dialog, the search covers the control's top-level window.
  const QWidget* root = dialog ? dialog : control->window();
  // A label whose buddy is the control names it.
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->buddy() == control) return label;
  }
  // The label of its form row.
  if (QWidget* parent = control->parentWidget()) {
    for (QFormLayout* form : parent->findChildren<QFormLayout*>()) {
      // Forms are searched among the parent's descendants, where the layout objects live.
      if (QWidget* label = form->labelForField(const_cast<QWidget*>(control))) return label;
    }
    // The nearest label before it among its siblings.
    const QObjectList& siblings = parent->children();
    const qsizetype at = siblings.indexOf(const_cast<QWidget*>(control));
    // Scans backwards from the control. If the control is not among the children, the index is -1
    // and nothing is scanned.
    for (qsizetype i = at - 1; i >= 0; --i) {
      if (auto* label = qobject_cast<QLabel*>(siblings[i])) return label;
    }
  }
  return nullptr;
}

QString CleanLabelText(const QString& text) {
  QString cleaned;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // A doubled "&&" keeps one "&" and a single "&" is dropped. For example, "&Size && Color:"
      // becomes "Size & Color".
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        cleaned += u'&';
        ++i;
      }
      continue;
    }
    cleaned += text[i];
  }
  cleaned = cleaned.trimmed();
  // Only one trailing colon is removed, so "Name::" becomes "Name:".
  if (cleaned.endsWith(u':')) cleaned.chop(1);
  return cleaned;
}

}  // namespace quillock
