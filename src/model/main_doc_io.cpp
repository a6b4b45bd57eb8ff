// CMainDoc: reading and writing the password file.
#include <algorithm>

#include "framework/string_table.h"
#include "framework/unicode.h"
#include "model/entry_io.h"
#include "model/main_doc.h"
#include "model/string_ids.h"
#include "model/tan_list.h"
#include "storage/archive.h"

namespace quillock {

namespace {

// Any other first version word is itself the version.
constexpr uint32_t kVersionEscape = 0xFFFFFF39u;  // -199: the real version follows
// Files below this version are refused in ReadHeader.
constexpr int32_t kOldestVersion = 7;
// The first piece of a file that is read to check its header.
constexpr size_t kHeaderPiece = 64 * 1024;

std::string PathText(const std::filesystem::path& path) {
  // An empty path still gives a readable name in messages.
  return path.empty() ? std::string("(password file)") : path.string();
}

std::string Utf8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

[[noreturn]] void ThrowDamaged(const std::filesystem::path& path, const CArchiveException& e,
                               size_t position) {
  // The message gives the archive's position when it failed, to show where in the file reading
  // stopped.
  throw CDocumentException(CDocumentException::Kind::Damaged, path,
                           "Cannot open \"" + PathText(path) + "\": the file is damaged (" +
                               e.what() + " near byte " + std::to_string(position) + ").");
}

[[noreturn]] void ThrowFile(const PFileException& e) {
  throw CDocumentException(CDocumentException::Kind::File, e.GetPath(), e.what(), e.GetKind());
}

}  // namespace

// --- reading ----------------------------------------------------------------------------

void CMainDoc::ReadHeader(CArchive& ar, const std::filesystem::path& path) {
  // The key object is first in the file. It is read into the document's existing m_key, not a
  // fresh one.
  if (!ar.ReadObjectInto(*m_key)) {
    throw CArchiveException(CArchiveException::Kind::BadClass, "the file has no key object");
  }
  m_headerText = ar.ReadText();
  uint32_t version = ar.ReadDword();
  if (version == kVersionEscape) version = ar.ReadDword();
  // The checks compare signed values, so a word with the top bit set counts as negative and is
  // reported as too old, not as newer.
  auto signedVersion = static_cast<int32_t>(version);
  if (signedVersion > static_cast<int32_t>(kCurrentFileVersion)) {
    throw CDocumentException(CDocumentException::Kind::NewerFormat, path,
                             "Cannot open \"" + PathText(path) + "\": " +
                                 Utf8(ids::Text(ids::kNewDataFormat,
                                                u"This file has a new data format.\nPlease use the "
                                                u"latest version of Tarnwick Quillock.")));
  }
  if (signedVersion < kOldestVersion) {
    throw CDocumentException(
        CDocumentException::Kind::OldFormat, path,
        "Cannot open \"" + PathText(path) + "\": the file has format version " +
            std::to_string(signedVersion) + ", which this program cannot read.");
  }
  m_versionRead = version;
  m_formatVersion = version;
  // A file older than the current format is marked for the upgrade that AfterLoad performs.
  m_converted = version < kCurrentFileVersion;
  m_fileId.first = ar.ReadDword();
  m_fileId.second = ar.ReadDword();
  // From version 35 on, the header holds the main file id and the sync flags; older files get
  // zeros.
  if (version >= 35) {
    m_mainFileId.first = ar.ReadDword();
    m_mainFileId.second = ar.ReadDword();
    m_syncFlags = ar.ReadDword();
  } else {
    m_mainFileId = {};
    m_syncFlags = 0;
  }
  m_formatFlag = ar.ReadDword();
  // WriteInto always writes 1 here, so a 0 marks a layout this code does not read.
  if (m_formatFlag == 0) {
    throw CDocumentException(
        CDocumentException::Kind::OldFormat, path,
        "Cannot open \"" + PathText(path) +
            "\": the file is of an older layout that this program cannot read.");
  }
  m_reservedA = ar.ReadDword();
  m_entryCounter = ar.ReadDword();
  m_reservedB = ar.ReadDword();
}

void CMainDoc::Read(CArchive& ar, const std::filesystem::path& path) {
  ReadHeader(ar, path);
  // The context gives the records the key object, this document for looking up entries, and the
  // file version, for as long as scope lives.
  CDocArchiveContext context;
  context.keyObject = m_key.get();
  context.entries = this;
  context.fileVersion = m_versionRead;
  CArchiveContextScope scope(context);
  ar.SetContext(&context);

  CEntryTable table = ReadEntryTable(ar);
  // The rows stay alive until the whole file is read: later records may
  // refer to their objects by index.
  m_root = ReadEntryTree(ar, table, m_rows, m_key.get());
  m_quickAccess = ar.ReadObjectArray<CQuickAccess>();
  m_fileOptions.Serialize(ar);
  m_embeddedFiles = ar.ReadObjectArray<CEmbeddedFile>();
  // Each list is read only from the version that stores it. For an older file, Read leaves that
  // member untouched.
  if (m_versionRead >= 33) m_syncRecords = ar.ReadElementList<CSyncData>();
  if (m_versionRead >= 35) m_autoFillLog = ar.ReadElementList<CAutoFillLog>();
  if (m_versionRead >= 40) m_savedSearches = ar.ReadElementList<CFindData>();

  // The records point at the document's key object themselves (see the archive context).
}

std::unique_ptr<CMainDoc> CMainDoc::ReadHeaderOnly(std::span<const uint8_t> bytes,
                                                   const std::filesystem::path& path) {
  auto doc = std::make_unique<CMainDoc>();
  // Such a document has only its header read: it serves for checking a password, not for editing.
  doc->m_headerOnly = true;
  doc->m_path = path;
  CArchive ar(bytes);
  try {
    doc->ReadHeader(ar, path);
  } catch (const CArchiveException& e) {
    // Every archive error becomes a Damaged error that carries the byte position.
    ThrowDamaged(path, e, ar.Position());
  }
  return doc;
}

std::unique_ptr<CMainDoc> CMainDoc::ReadHeaderPiece(std::span<const uint8_t> piece, bool wholeFile,
                                                    const std::filesystem::path& path) {
  auto doc = std::make_unique<CMainDoc>();
  doc->m_headerOnly = true;
  doc->m_path = path;
  CArchive ar(piece);
  try {
    doc->ReadHeader(ar, path);
  } catch (const CArchiveException& e) {
    // Running out of bytes is damage only when the piece is the whole file. For a cut-off piece,
    // null tells the caller to read more.
    if (!wholeFile && e.GetKind() == CArchiveException::Kind::EndOfFile) return nullptr;
    ThrowDamaged(path, e, ar.Position());
  }
  return doc;
}

std::unique_ptr<CMainDoc> CMainDoc::ReadHeaderOnly(const std::filesystem::path& path) {
  std::vector<uint8_t> piece;
  try {
    // At most the first 64 KiB are read; the file may be shorter.
    piece = ReadFileStart(path, kHeaderPiece);
  } catch (const PFileException& e) {
    ThrowFile(e);
  }
  // A short piece is the whole file. For example, a 10,000-byte file gives 10,000 < 65,536, so
  // running out there is damage.
  if (auto doc = ReadHeaderPiece(piece, piece.size() < kHeaderPiece, path)) return doc;
  // A header text longer than the piece: the key object before it is sound.
  return ReadHeaderOnly(ReadChecked(path, nullptr), path);
}

std::vector<uint8_t> CMainDoc::ReadChecked(const std::filesystem::path& path, CFileLock* lock) {
  try {
    // With a lock, the file is acquired and read through the lock; without one, plain reads are
    // used.
    if (lock) lock->Acquire(path);
    // The header comes first: a file that is no password file (a huge one, a
    // damaged one) is refused before it is read whole.
    std::vector<uint8_t> piece =
        lock ? lock->ReadContents(kHeaderPiece) : ReadFileStart(path, kHeaderPiece);
    // A file shorter than the piece is already fully read. Its header is checked as a whole file,
    // and the same bytes are returned without a second read.
    if (piece.size() < kHeaderPiece) {
      ReadHeaderPiece(piece, true, path);
      return piece;
    }
    // The result is not kept: only the exceptions count here, and a null (a header longer than the
    // piece) lets the full read go on.
    ReadHeaderPiece(piece, false, path);
    // The piece's memory is given back before the whole file is read, so the two buffers are not
    // held at once.
    piece.clear();
    piece.shrink_to_fit();
    return lock ? lock->ReadContents() : ReadWholeFile(path);
  } catch (const PFileException& e) {
    ThrowFile(e);
  }
}

std::unique_ptr<CMainDoc> CMainDoc::ReadWithoutKey(const std::filesystem::path& path) {
  // No password is checked and AfterLoad is not run, so the key is never activated and the
  // document is opened read-only.
  std::vector<uint8_t> bytes = ReadChecked(path, nullptr);
  auto doc = std::make_unique<CMainDoc>();
  CArchive ar(bytes);
  try {
    doc->Read(ar, path);
  } catch (const CArchiveException& e) {
    ThrowDamaged(path, e, ar.Position());
  }
  doc->EnsureRoot();
  doc->m_path = path;
  doc->m_readOnly = true;
  return doc;
}

bool CMainDoc::NeedsNoPassword() const {
  // Only an unencrypted file already in the current format needs no password. An unencrypted older
  // file still goes through VerifyPassword.
  return m_key->GetType() == kCipherNone && m_formatVersion == kCurrentFileVersion;
}

CMasterKey CMainDoc::VerifyPassword(std::u16string_view password,
                                    std::optional<CMasterKey>* conversionKey) {
  CMasterKey masterKey;
  bool ok = NeedsNoPassword() ? m_key->VerifyMasterKey(CMasterKey::Make(kCipherNone, u""))
                              : m_key->VerifyPassword(password, &masterKey);
  // In the no-password case the master key is built here, because the VerifyMasterKey call fills
  // none.
  if (NeedsNoPassword() && ok) masterKey = CMasterKey::Make(kCipherNone, u"");
  if (!ok) {
    throw CDocumentException(
        CDocumentException::Kind::WrongPassword, m_path,
        Utf8(ids::Text(ids::kPasswordNotCorrect, u"Password is not correct.")));
  }
  if (conversionKey) {
    // Only a kCipherBlowfishAnsi file yields a conversion key, made as kCipherBlowfish from the
    // same password. Any other type clears the optional.
    if (m_key->GetType() == kCipherBlowfishAnsi) {
      *conversionKey = CMasterKey::Make(kCipherBlowfish, password);
    } else {
      conversionKey->reset();
    }
  }
  return masterKey;
}

void CMainDoc::LoadFromBytes(std::span<const uint8_t> bytes, const CMasterKey& masterKey,
                             const std::optional<CMasterKey>& conversionKey,
                             const std::filesystem::path& nameForErrors) {
  CBulkChange bulk(*this);  // the listeners see the new tree once, also after a failure
  DeleteContents();
  // The input size later sizes the write buffer in Write.
  m_streamSizeHint = bytes.size();
  m_pendingMessage.clear();
  CArchive ar(bytes);
  try {
    Read(ar, nameForErrors);
  } catch (const CArchiveException& e) {
    // The position is taken first. After any failure the document is left emptied rather than
    // half-read.
    size_t position = ar.Position();
    DeleteContents();
    ThrowDamaged(nameForErrors, e, position);
  } catch (...) {
    DeleteContents();
    throw;
  }
  AfterLoad(masterKey, conversionKey);
}

void CMainDoc::AfterLoad(const CMasterKey& masterKey,
                         const std::optional<CMasterKey>& conversionKey) {
  // The tree is completed and ids assigned before the key is activated, and quick access is built
  // from the decrypted texts afterwards.
  EnsureRoot();
  AssignMissingIds();
  m_key->Activate(masterKey);
  // The master key record is stored at once. A successful conversion overwrites it below.
  m_masterKeyRecord = m_key->StoreMasterKey(masterKey);
  RebuildQuickAccess();
  if (!m_converted) return;

  if (conversionKey && m_key->GetType() == kCipherBlowfishAnsi) {
    CCryptObject converted;
    converted.NewSalt();
    converted.Activate(*conversionKey);
    try {
      // ReKeyAll re-encrypts everything under a newly salted key. On a CCMPException the document
      // becomes a placeholder carrying the message, the upgrade stops, and m_formatVersion keeps
      // the old version.
      ReKeyAll(converted);
    } catch (const CCMPException&) {
      std::u16string message = ids::Text(ids::kCouldNotConvert, u"Could not convert data.");
      BecomePlaceholder(message);
      return;
    }
    // Quick access is rebuilt again because its texts were re-encrypted under the converted key.
    RebuildQuickAccess();
    m_masterKeyRecord = m_key->StoreMasterKey(*conversionKey);
  }
  // Files before version 35 get their TAN lists' indices converted.
  if (m_versionRead < 35) {
    for (CEntry* node = m_root.get(); node; node = node->GetNextInTree()) {
      for (auto& object : node->GetDataObjects()) {
        if (auto* list = DynamicDowncast<CTANList>(object.get())) list->ConvertOldIndices();
      }
    }
  }
  // After the upgrade the document counts as modified, which Open then passes on through
  // SetModifiedFlag.
  m_formatVersion = kCurrentFileVersion;
  m_modified = true;
}

void CMainDoc::Open(const std::filesystem::path& path, const CMasterKey& masterKey, bool readOnly,
                    const std::optional<CMasterKey>& conversionKey) {
  // This bulk change encloses LoadFromBytes's own, so listeners hear once, after the path and
  // read-only flag are set too.
  CBulkChange bulk(*this);
  CFileLock lock;
  // A read-only open takes no lock. Otherwise the file is acquired in ReadChecked, and the lock is
  // kept below.
  std::vector<uint8_t> bytes = ReadChecked(path, readOnly ? nullptr : &lock);
  LoadFromBytes(bytes, masterKey, conversionKey, path);
  m_path = path;
  m_readOnly = readOnly;
  if (m_placeholder) return;  // a failed conversion keeps no lock
  m_lock = std::move(lock);
  // m_modified is reset and handed to SetModifiedFlag, so the flag goes through its announcing
  // path. An upgraded file stays modified.
  bool modified = m_modified;
  m_modified = false;
  SetModifiedFlag(modified);
}

void CMainDoc::OpenWithPassword(const std::filesystem::path& path, std::u16string_view password,
                                bool readOnly) {
  // The header alone is read and checked first, so a wrong password fails before Open reads and
  // locks the whole file.
  std::unique_ptr<CMainDoc> header = ReadHeaderOnly(path);
  std::optional<CMasterKey> conversionKey;
  CMasterKey masterKey = header->VerifyPassword(password, &conversionKey);
  Open(path, masterKey, readOnly, conversionKey);
}

// --- writing ---------------------------------------------------------------------------------

void CMainDoc::WriteInto(CArchive& ar, bool mobileCopy, const CFileId& mobileId) const {
  // The same context as in Read, but for the current version and marking a mobile copy.
  CDocArchiveContext context;
  context.keyObject = m_key.get();
  context.entries = this;
  context.fileVersion = kCurrentFileVersion;
  context.mobileCopy = mobileCopy;
  CArchiveContextScope scope(context);
  ar.SetContext(&context);

  ar.WriteObject(m_key.get());
  ar.WriteText(m_headerText);
  // The current version is written plainly, without the escape word; ReadHeader accepts both
  // forms.
  ar.WriteDword(kCurrentFileVersion);
  ar.WriteDword(m_fileId.first);
  ar.WriteDword(m_fileId.second);
  // A mobile copy carries the caller's id in the main file id fields instead of the document's
  // own.
  const CFileId& mainId = mobileCopy ? mobileId : m_mainFileId;
  ar.WriteDword(mainId.first);
  ar.WriteDword(mainId.second);
  ar.WriteDword(m_syncFlags);
  ar.WriteDword(1);  // format flag
  ar.WriteDword(m_reservedA);
  ar.WriteDword(m_entryCounter);
  ar.WriteDword(m_reservedB);
  WriteEntryTableAndTree(ar, m_root.get(), mobileCopy);
  ar.WriteObjectArray(m_quickAccess);
  const_cast<CFileOptions&>(m_fileOptions).Serialize(ar);
  ar.WriteObjectArray(m_embeddedFiles);
  if (mobileCopy) {
    // A mobile copy writes a single 0 word where the sync records go.
    ar.WriteDword(0);
  } else {
    ar.WriteElementList(m_syncRecords);
  }
  ar.WriteDword(0);  // the AutoFill log is not kept in the file
  ar.WriteElementList(m_savedSearches);
  ar.Flush();
  // The size written is remembered, so the next Write can reserve ahead.
  m_streamSizeHint = ar.StoredSize();
}

std::vector<uint8_t> CMainDoc::Write(bool mobileCopy, const CFileId& mobileId) const {
  CArchive ar;
  // The reserve is the hint plus a sixteenth plus 4096 bytes. For example, a hint of 160,000
  // reserves 160,000 + 10,000 + 4,096 = 174,096.
  if (m_streamSizeHint > 0) ar.Reserve(m_streamSizeHint + m_streamSizeHint / 16 + 4096);
  WriteInto(ar, mobileCopy, mobileId);
  return ar.TakeBuffer();
}

void CMainDoc::WriteTo(PFileSink& sink) const {
  // Pieces of 1 MiB: the same buffer is filled again and again, so a large
  // file costs no more memory (nor fresh pages) than a small one.
  CArchive ar([&sink](std::span<const uint8_t> piece) { sink.Write(piece); }, size_t{1} << 20);
  WriteInto(ar, false, {});
}

std::vector<uint8_t> CMainDoc::WriteToBytes() const {
  return Write(false, {});
}

std::vector<uint8_t> CMainDoc::WriteMobileCopyBytes(const CFileId& mobileId) const {
  return Write(true, mobileId);
}

void CMainDoc::WriteMobileCopyFile(const std::filesystem::path& path,
                                   const CFileId& mobileId) const {
  std::vector<uint8_t> bytes = WriteMobileCopyBytes(mobileId);
  try {
    // File errors are turned into CDocumentException, as on every write path here.
    WriteSecretFile(path, bytes, SecretFileKind::PasswordFile);
  } catch (const PFileException& e) {
    ThrowFile(e);
  }
}

void CMainDoc::WriteCopy(const std::filesystem::path& path) const {
  try {
    WriteSecretFile(
        path, [this](PFileSink& sink) { WriteTo(sink); }, SecretFileKind::PasswordFile);
  } catch (const PFileException& e) {
    ThrowFile(e);
  }
}

bool CMainDoc::Save() {
  // Nothing is saved without a path or when CanSave refuses. The flag is cleared only after the
  // atomic save returned without throwing.
  if (!CanSave() || m_path.empty()) return false;
  try {
    SaveFileAtomically(
        m_path, [this](PFileSink& sink) { WriteTo(sink); }, &m_lock);
  } catch (const PFileException& e) {
    ThrowFile(e);
  }
  SetModifiedFlag(false);
  return true;
}

bool CMainDoc::SaveAs(const std::filesystem::path& path) {
  if (!CanSave()) return false;
  // Saving under the current path is a plain Save and keeps the current lock.
  if (!m_path.empty() && path == m_path) return Save();
  CFileLock lock;
  try {
    SaveFileAtomically(
        path, [this](PFileSink& sink) { WriteTo(sink); }, &lock);
  } catch (const PFileException& e) {
    ThrowFile(e);
  }
  // The new lock and path replace the old ones only after success. A failed save leaves the
  // document on its old file.
  m_lock = std::move(lock);
  m_path = path;
  SetModifiedFlag(false);
  return true;
}

}  // namespace quillock
