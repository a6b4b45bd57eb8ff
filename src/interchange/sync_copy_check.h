#pragma once
// What a mobile copy may bring into the main file. The password-file format
// encrypts every value but does not protect the file's structure: whoever can
// write a copy can, without the master password, move encrypted values
// between fields and entries, give a field another type or number, or turn a
// folder into an entry. Before the synchronisation takes over an entry of the
// copy it therefore compares the entry with what Quillock itself can have
// written there:
//
//   - an entry stays an entry and a folder a folder (no command changes it);
//   - a data object keeps its class and its password mark under its number
//     (the number is given once, by the entry, and a field never changes
//     class; the mark is changed in the main file only, see below);
//   - a data object appears under a new number only as a new field: never
//     with exactly the label and value of another field of the entry that is
//     gone from its own number or changed there (renumbered or exchanged),
//     never under the number and with the value of an object of another
//     entry (the program gives a copied or moved field a new number), and two
//     fields never exchange their labels;
//   - a value that the file keeps behind a password mark only never appears
//     in plain view: as an entry name, a label, the value of a text, memo or
//     URL field, a quick-access name or an AutoFill script.
//
// Ordinary edits made on another computer pass: changed values (also a
// password set to one that another entry uses), labels, new and deleted
// fields, kept copies of old values, AutoFill settings, new entries and
// copies of entries. Values are compared as their encrypted bytes (equal
// texts under one key are equal bytes), so nothing is decrypted here. The
// checks catch the moves that are visibly not edits; a copy that someone
// else can write can still be changed in ways no check can tell from an
// edit, which is why mobile copies belong where only their user can write.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/main_doc.h"

namespace quillock {

struct CFieldIndex;  // one entry's fields, indexed (sync_copy_check.cpp)

// Encrypted bytes as a hash key.
struct CBytesHash {
  size_t operator()(const std::vector<uint8_t>& bytes) const {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};

enum class CopyRefusal {
  kNone,
  kFolderChanged,  // an entry became a folder or a folder an entry
  kKindChanged,    // a field changed its class or password mark
  kFieldsMoved,    // fields renumbered, exchanged, relabelled or taken from another entry
  kPasswordShown,  // a masked value of the file would be in plain view
};

class CCopyCheck {
 public:
  // Takes what it needs of both documents now (under the main file's key;
  // the copy re-keyed); later changes of either do not matter.
  CCopyCheck(const CMainDoc& main, const CMainDoc& copy);

  // The structure alone, for every entry the main file has as well: only a
  // folder-flag change (which no version of an entry can bring).
  CopyRefusal CheckStructure(const CEntry& copy, const CEntry& main) const;
  // Everything, for an entry whose copy version would be taken over. main:
  // the main file's version (null for an entry new in the copy);
  // mainChanged: it changed since the last synchronisation too (then a field
  // the copy has and main lacks may simply have been deleted in main).
  CopyRefusal CheckChanged(const CEntry& copy, const CEntry* main, bool mainChanged) const;
  // The text is a value kept behind a password mark (a name the log must not show).
  bool IsMaskedText(const CCryptString& text) const {
    return !text.IsEmpty() && m_masked.count(text.Encrypted()) != 0;
  }

 private:
  struct CPlacedValue {
    int32_t entryId;
    int32_t kind;
    std::vector<uint8_t> value;
  };

  bool ShowsMaskedValue(const CEntry& copy) const;
  bool TakesForeignObject(const CEntry& copy, const CFieldIndex& mainFields) const;

  // Encrypted values kept behind a password mark and nowhere in plain view.
  std::unordered_set<std::vector<uint8_t>, CBytesHash> m_masked;
  // Non-empty values of the main file under the numbers of fields that
  // changed entries of the copy added.
  std::unordered_map<int32_t, std::vector<CPlacedValue>> m_values;
};

}  // namespace quillock
