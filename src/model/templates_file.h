#pragma once
// Where templates are kept: the section "Templates" of the application
// settings, and template export files ("Templates.dat").
//
// Settings: "Count" = number of templates, "Template%d" (0-based) = the text
// form, and for symbol 9999 with icon bytes the binary value "Symbol%d" (with
// its "Symbol%d_Size" companion in the settings file).
//
// Export file: a text file (UTF-8 with byte-order mark, lines ending in CR LF):
// line 1 "Tarnwick Quillock Templates", then per template its text form and,
// when it has icon bytes, a line "Symbol=" with the bytes as lower-case hex
// pairs. Reading takes every encoding framework/text_file.h knows (files
// without byte-order mark as ANSI).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/template.h"

namespace quillock {

class PSettingsStore;

// Reads the templates (the array is replaced). "Count" <= 0 or absent: the
// four defaults, m_defaultsCreated set. Otherwise every template text that
// parses is taken (others are dropped), symbol 9999 takes its icon (symbol 0
// when the icon is missing or damaged), then the missing defaults are added.
void LoadTemplates(CTemplateArray& templates, const PSettingsStore& settings);
// Writes the templates; values of positions beyond the new count that were
// there before are removed. False when the settings file could not be saved.
bool SaveTemplates(const CTemplateArray& templates, PSettingsStore& settings);

// --- export and import -------------------------------------------------------------

// "Tarnwick Quillock Templates"
std::u16string_view TemplateFileHeader();
// "Templates.dat"
std::u16string_view ProposedTemplateFileName();
// "Template Files(*.dat)|*.dat|All Files (*.*)|*.*||"
std::u16string_view TemplateFileFilter();
// "Select file to export %1 template[||s]" for count.
std::u16string ExportTemplatesTitle(int32_t count);
// "This is not a valid template file."
std::u16string NotATemplateFileMessage();
// "Cannot open file."
std::u16string CannotOpenTemplateFileMessage();

// Writes the templates to path. False with a message when the file cannot be
// written.
bool ExportTemplates(const std::filesystem::path& path,
                     const std::vector<const CTemplate*>& templates,
                     std::u16string* message = nullptr);

// A template read from an export file, as the import list shows it.
struct CImportedTemplate {
  std::unique_ptr<CTemplate> tmpl;
  // The display name, with " (+)" appended when a template of the same
  // display name exists already.
  std::u16string listName;
  bool replacesExisting = false;
};

// Reads an export file. Nothing (with the message "Cannot open file." or
// "This is not a valid template file.") when it cannot be read or its first
// line is not the header.
std::optional<std::vector<CImportedTemplate>> ReadTemplateFile(const std::filesystem::path& path,
                                                               const CTemplateArray& existing,
                                                               std::u16string* message = nullptr);

// Takes the chosen templates: one whose display name exists already replaces
// that template in place; the others are appended while fewer than 64
// templates exist and silently skipped afterwards. Returns how many were taken.
int32_t ImportTemplates(CTemplateArray& templates, std::vector<std::unique_ptr<CTemplate>> chosen);

}  // namespace quillock
