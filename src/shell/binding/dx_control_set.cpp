/*
 * Keeps a dialog's bindings in the order they were made and runs load, validate and store over all
 * of them or over one id. Bind and BindData build the data side, wrap it in a control, attach it
 * at once when a dialog is already set, and keep ownership. Show and disable requests made before
 * Attach are kept as id lists, which Attach replays after every binding has found its widget.
 */
#include "shell/binding/dx_control_set.h"

#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "shell/common/qt_text.h"

namespace quillock {

PDXControl* PDXControlSet::Bind(uint32_t code, int id, void* variable, int32_t extra) {
  std::unique_ptr<PDXData> data = CreateDXData(code, variable, extra);
  std::unique_ptr<PDXControl> control = CreateDXControl(id, code, std::move(data));
  // When no control comes back for the code, nothing is kept and null is returned.
  if (!control) return nullptr;
  // Bindings made after Attach find their widget here, and earlier ones find it when Attach runs.
  // A failed attach still keeps the binding.
  if (m_dialog) control->Attach(m_dialog);
  m_bindings.push_back(std::move(control));
  return m_bindings.back().get();
}

PDXControl* PDXControlSet::BindData(DXControlKind kind, int id, std::unique_ptr<PDXData> data) {
  if (!data) return nullptr;
  // Keeps bits 8 to 15 of the data's own code and puts the control kind in the low byte: data code
  // 0x0305 with kind 9 gives 0x0309.
  const uint32_t code = (data->Code() & 0xFF00) | static_cast<uint32_t>(kind);
  std::unique_ptr<PDXControl> control = CreateDXControl(id, code, std::move(data));
  if (!control) return nullptr;
  if (m_dialog) control->Attach(m_dialog);
  m_bindings.push_back(std::move(control));
  return m_bindings.back().get();
}

bool PDXControlSet::AddVariable(int id, void* variable) {
  PDXControl* control = Find(id);
  if (!control) return false;
  // Only the first binding with this id gets the variable.
  control->Data().AddVariable(variable);
  return true;
}

PDXControl* PDXControlSet::Find(int id) const {
  for (const auto& binding : m_bindings) {
    if (binding->GetId() == id) return binding.get();
  }
  return nullptr;
}

void PDXControlSet::SetRange(int id, int64_t min, int64_t max) {
  SetRange(id, QString::number(min), QString::number(max));
}

void PDXControlSet::SetRange(int id, double min, double max) {
  char low[64];
  char high[64];
  // %f prints six decimals, so 0.5 becomes "0.500000", a text the decimal reader takes back.
  std::snprintf(low, sizeof low, "%f", min);
  std::snprintf(high, sizeof high, "%f", max);
  SetRange(id, QString::fromLatin1(low), QString::fromLatin1(high));
}

void PDXControlSet::SetRange(int id, const QString& min, const QString& max) {
  if (PDXControl* control = Find(id)) {
    control->Data().SetRange(min, max);
    // Lets the control react to the new limits; the base does nothing.
    control->RangeChanged();
  }
}

void PDXControlSet::SetLabel(int id, const QString& label) {
  if (PDXControl* control = Find(id)) control->SetLabelText(label);
}

void PDXControlSet::SetLabel(int id, uint32_t stringId) {
  SetLabel(id, LoadQString(stringId));
}

void PDXControlSet::Attach(QWidget* dialog) {
  m_dialog = dialog;
  for (auto& binding : m_bindings) binding->Attach(dialog);
  // Replayed after every binding is attached, so bound controls are hidden or disabled through
  // their bindings, labels included.
  for (int id : m_hide) ShowControl(id, false);
  for (int id : m_disable) DisableControl(id, true);
}

template <class F>
bool PDXControlSet::ForEach(int id, F f) {
  for (auto& binding : m_bindings) {
    // Id 0 matches every binding, and several bindings with the same id are all visited.
    if (id != 0 && binding->GetId() != id) continue;
    if (!f(*binding)) return false;
  }
  return true;
}

bool PDXControlSet::LoadControls(int id) {
  return ForEach(id, [](PDXControl& control) {
    control.Load();
    return true;
  });
}

bool PDXControlSet::ValidateControls(int id) {
  // Only validation can return false, so only it stops early and leaves later bindings unchecked.
  return ForEach(id, [](PDXControl& control) { return control.Validate(); });
}

bool PDXControlSet::StoreControls(int id) {
  return ForEach(id, [](PDXControl& control) {
    control.Store();
    return true;
  });
}

namespace {
// Adds the id once, or removes it; adding a present id or removing an absent one changes nothing.
void Record(std::vector<int>& list, int id, bool add) {
  const auto it = std::find(list.begin(), list.end(), id);
  if (add && it == list.end()) list.push_back(id);
  if (!add && it != list.end()) list.erase(it);
}
}  // namespace

void PDXControlSet::ShowControl(int id, bool show) {
  if (!m_dialog) {
    // Hiding records the id and showing removes it, so the last call before Attach wins.
    Record(m_hide, id, !show);
    return;
  }
  bool bound = false;
  ForEach(id, [&](PDXControl& control) {
    control.Show(show);
    bound = true;
    return true;
  });
  // Controls without a binding are shown and hidden all the same.
  if (!bound && id != 0) {
    if (QWidget* window = FindControl(m_dialog, id)) window->setVisible(show);
  }
}

void PDXControlSet::DisableControl(int id, bool disable) {
  if (!m_dialog) {
    Record(m_disable, id, disable);
    return;
  }
  bool bound = false;
  ForEach(id, [&](PDXControl& control) {
    control.Disable(disable);
    bound = true;
    return true;
  });
  if (!bound && id != 0) {
    if (QWidget* window = FindControl(m_dialog, id)) window->setEnabled(!disable);
  }
}

}  // namespace quillock
