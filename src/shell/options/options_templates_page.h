#pragma once
// COptionsTemplatesPage: the working copy of the template list with its
// toolbar (new, edit, copy, delete, defaults, move, export, import).
#include <QHash>
#include <functional>

#include "shell/options/options_sheet.h"

class QAction;
class QTreeWidget;

namespace quillock {

class COptionsTemplatesPage : public COptionsPage {
  Q_OBJECT
 public:
  enum : int {
    kIdList = 1222,
    kCmdNew = 32808,
    kCmdEdit = 32809,
    kCmdCopy = 32810,
    kCmdDelete = 32813,
    kCmdDefaults = 32814,
    kCmdExport = 32815,
    kCmdImport = 32816,
    kCmdMoveUp = 32823,
    kCmdMoveDown = 32824,
  };
  explicit COptionsTemplatesPage(COptionsData& data, QWidget* parent = nullptr);

  void Load() override;
  bool Store() override { return true; }

  QTreeWidget* List() const { return m_list; }
  QAction* Action(int id) const { return m_actions.value(id); }
  bool CanRun(int id) const;
  void Run(int id);

  // Edits a template through the entry editor; tests replace it. True for OK.
  using TemplateEditor = std::function<bool(CTemplate& tmpl, QWidget* parent)>;
  void SetTemplateEditor(TemplateEditor editor) { m_editor = std::move(editor); }
  // The file prompts of export and import; tests replace them.
  using FilePrompt = std::function<QString(const QString& title, bool open)>;
  void SetFilePrompt(FilePrompt prompt) { m_prompt = std::move(prompt); }

 private:
  void Fill(const std::vector<size_t>& select);
  std::vector<size_t> Selected() const;
  void UpdateActions();
  void Move(bool up);
  void Export();
  void Import();

  QTreeWidget* m_list;
  QHash<int, QAction*> m_actions;
  TemplateEditor m_editor;
  FilePrompt m_prompt;
};

}  // namespace quillock
