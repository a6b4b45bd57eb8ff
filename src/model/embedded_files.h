#pragma once
// Whole files stored in a password file: the document's list of embedded
// files and the file data objects of entries. Both keep a CFileRecord.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillock {

class CEmbeddedFile;
class CFileObject;
class CFileRecord;
class CMainDoc;

// A stored file name made safe to use as one name inside a folder: only the
// part after the last "/" or "\" counts (names written elsewhere may carry a
// folder), control characters are dropped, "." and ".." and an empty result
// become "file", and the name is cut (keeping its extension where possible)
// to 255 bytes of UTF-8. The result never leaves the folder it is put in.
std::u16string SafeFileName(std::u16string_view storedName);

// Reads the whole file into a new embedded file of the document: a fresh ID
// (shared with entries), the document's key object, name = the last path
// component, size and content, and the icon of a program or library
// (model/file_icon.h). Appends it and marks the document modified. Null (and
// nothing changes) when the file cannot be opened or fully read.
CEmbeddedFile* EmbedFile(CMainDoc& doc, const std::filesystem::path& source);

// The same steps into a file data object's record (the object must have its
// key object); the object's label becomes "File". False when the file cannot
// be read (nothing changes then).
bool LoadFile(CFileObject& object, const std::filesystem::path& source);

// The first embedded file whose (decrypted) name is exactly `name`; null when none.
CEmbeddedFile* FindEmbeddedFile(const CMainDoc& doc, std::u16string_view name);

// The save dialog of "Extract file": its filter and the proposed name.
std::u16string_view ExtractFileFilter();  // "All File Types(*.*)|*.*||"
std::u16string ProposedExtractName(const CFileRecord& file);

// Removes the embedded file with this ID and marks the document modified;
// false when there is none.
bool DeleteEmbeddedFile(CMainDoc& doc, int32_t id);

}  // namespace quillock
