/*
 * Builds a modal form holding the entry's name plus one field per value object (a multi-line
 * editor for memos, a masked line for passwords; message objects are left out). If the user
 * confirms with a non-empty name, the edits are written back in one of two ways. A plain entry
 * that is in the tree is copied, edited and swapped in through CMainDoc::ReplaceEntry. Folders,
 * entries with children and entries not yet in the tree are changed in place.
 */
#include "shell/mainwindow/interim_views.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <vector>

#include "model/entry.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {

CEntry* InterimEditEntry(CMainDoc& doc, CEntry* entry, QWidget* parent) {
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("Quillock - Edit Entry"));
  auto* form = new QFormLayout;
  auto* name = new QLineEdit(ToQString(entry->GetName().view()));
  name->setObjectName(QStringLiteral("name"));
  name->setMaxLength(80);
  form->addRow(QObject::tr("&Name:"), name);
  std::vector<std::pair<CValueObject*, QWidget*>> fields;
  for (const auto& object : entry->GetDataObjects()) {
    auto* value = dynamic_cast<CValueObject*>(object.get());
    if (!value || object->GetKind() == kKindMessage) continue;
    QWidget* field = nullptr;
    if (object->GetKind() == kKindMemo) {
      auto* edit = new QPlainTextEdit(ToQString(value->GetValue().view()));
      field = edit;
    } else {
      auto* edit = new QLineEdit(ToQString(value->GetValue().view()));
      if (object->GetKind() == kKindPassword) edit->setEchoMode(QLineEdit::Password);
      field = edit;
    }
    // Each field gets an object name built from the object's identifier, so it can be found again
    // by name.
    field->setObjectName(QStringLiteral("value%1").arg(object->GetId()));
    form->addRow(ToQString(object->GetLabel().view()) + QLatin1Char(':'), field);
    fields.emplace_back(value, field);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addLayout(form);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
    // A blank or all-space name shows a warning and leaves the dialog open instead of accepting
    // it.
    if (name->text().trimmed().isEmpty()) {
      MessageBox(&dlg, 20022, QMessageBox::Ok, QMessageBox::Warning);
      return;
    }
    dlg.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  if (dlg.exec() != QDialog::Accepted) return nullptr;

  // The copy replaces the stored entry (entries), or the values are set in
  // place (folders and new entries not yet in the tree).
  auto apply = [&](CEntry& target) {
    QString text = name->text();
    // One character is replaced by "_" before the name is stored.
    text.replace(QChar(0x00B6), QLatin1Char('_'));
    target.SetName(FromQString(text));
    for (auto& [object, field] : fields) {
      // The copy holds objects in the same order: find by identifier.
      CDataObject* o = target.FindDataObject(object->GetId());
      auto* v = dynamic_cast<CValueObject*>(o);
      if (!v) continue;
      // Memo fields are QPlainTextEdit widgets and all others are QLineEdit, matching how they
      // were created above.
      QString value = qobject_cast<QPlainTextEdit*>(field) ? qobject_cast<QPlainTextEdit*>(field)->toPlainText()
                                                           : qobject_cast<QLineEdit*>(field)->text();
      v->SetValue(FromQString(value));
      // Overwrites this local copy of the value once it has been handed to SetValue.
      value.fill(QChar(0));
    }
    target.Touch();
  };
  const bool inTree = entry->GetParent() != nullptr;
  if (inTree && !entry->IsFolder() && !entry->GetFirstChild()) {
    std::unique_ptr<CEntry> copy = doc.CreateEntry(false);
    copy->CopyContents(*entry);
    apply(*copy);
    // The raw pointer is taken before the call, because ReplaceEntry receives the owning pointer
    // itself; if the replacement fails the result is null, the same as cancelling.
    CEntry* stored = copy.get();
    if (doc.ReplaceEntry(entry, copy)) return stored;
    return nullptr;
  }
  apply(*entry);
  // The in-place path marks the document modified here.
  doc.SetModifiedFlag();
  return entry;
}

}  // namespace quillock
