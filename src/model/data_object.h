#pragma once
// CDataObject: one typed field of an entry (text, password, memo, URL, TAN
// list, message, attached file, reference to another entry's field). Every
// text is kept encrypted with the document's key object and decrypted only on
// demand into a self-wiping SecureString.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/file_time.h"
#include "storage/crypt_object.h"
#include "storage/crypt_string.h"
#include "storage/object.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;
class CFindData;
class CEntry;
class CFileRecord;
class IDataObjectHost;

// GetKind values.
enum DataObjectKind : int32_t {
  kKindNone = -1,
  kKindText = 0,
  kKindPassword = 1,
  kKindMemo = 2,
  kKindTANList = 3,
  kKindURL = 4,
  kKindFile = 5,
  kKindReference = 6,
  kKindMessage = 99,
};

// Action bits; a list of actions is the order of the buttons.
enum DataObjectAction : int32_t {
  kActionCopy = 1,
  kActionEdit = 2,
  kActionDrag = 4,
  kActionShowPassword = 8,
  kActionOpenURL = 16,
  kActionDelete = 32,
  kActionDragFile = 64,
  kActionExtractFile = 128,
  kActionOpenFile = 256,
  kActionGoToReference = 512,
};

// Flags of Equals.
constexpr uint32_t kEqualsIgnoreLabel = 1;
constexpr uint32_t kEqualsIgnoreVisible = 2;
constexpr uint32_t kEqualsIgnoreQuickAccess = 4;

// Result bits of DoAction: what an action asks of the entry that holds the
// object. CMainDoc::ApplyActionResult carries them out, in this order.
constexpr int32_t kActionResultNone = 0;
constexpr int32_t kActionResultDeleteObject = 0x10;    // take the object out of its entry
constexpr int32_t kActionResultKeepCopy = 0x20;        // keep the handed-back old value after it
constexpr int32_t kActionResultValueChanged = 0x01;    // the entry changed: touch it
constexpr int32_t kActionResultRestartExpiry = 0x08;   // a password changed
constexpr int32_t kActionResultRedraw = 0x02;          // show the object anew
constexpr int32_t kActionResultDisplayChanged = 0x04;  // password display toggled
// What an editor or a TAN procedure returns for "changed".
constexpr int32_t kActionResultChanged = kActionResultValueChanged | kActionResultRedraw;

// Option word bit of a kept copy of an older value (kActionResultKeepCopy).
constexpr uint32_t kOptionKeptCopy = 0x1;

// Transient display-until time meaning "until switched off".
constexpr FileTime kDisplayUntilSwitchedOff = ~FileTime{0};

// Looks up entries of the document a reference points into.
class IEntryLookup {
 public:
  virtual ~IEntryLookup() = default;
  virtual CEntry* LookupEntry(int32_t id) const = 0;
};

class CDataObject : public CObject {
  QUILLOCK_DECLARE_DYNAMIC(CDataObject)

 public:
  ~CDataObject() override;

  // --- virtual operations -------------------------------------------------
  void Serialize(CArchive& ar) override;
  // visible = 1; id, option word, learn level and extra values 0; no key object.
  virtual void ResetOptions();
  virtual int32_t GetKind() const { return kKindNone; }
  // Copies label, visible, key object, id, option word, quick-access text and
  // learn title; not the learn level or the extra values.
  virtual void CopyFrom(const CDataObject& other);
  virtual bool Equals(const CDataObject& other, uint32_t flags = 0) const;
  virtual void ClearTransient() {}
  // "Copy %1", "Open %1", "Get TAN from %1" with the label; empty by default.
  virtual std::u16string GetDefaultCommandText() const { return {}; }
  virtual int32_t GetDefaultAction() const { return -1; }
  // Re-encrypts every protected value under newKey; each text is read back and
  // compared, a difference raises CCMPException. The key object reference
  // stays as it is (the caller re-points it, see SetKeyObject).
  virtual void ReKey(const CCryptObject& newKey);
  // withoutShow: the caller asks without action 8.
  virtual std::vector<int32_t> GetActions(bool withoutShow = false) const {
    (void)withoutShow;
    return {};
  }
  virtual int32_t GetActionImage(int32_t action) const;
  virtual int32_t GetButtonBitmap(int32_t state) const {
    (void)state;
    return -1;
  }
  virtual bool ActionChangesData(int32_t action) const {
    (void)action;
    return false;
  }
  virtual int32_t DoAction(int32_t action, IDataObjectHost& host);
  virtual int32_t GetDisplayState() const { return 0; }
  int32_t DoDefaultAction(IDataObjectHost& host) { return DoAction(GetDefaultAction(), host); }
  virtual SecureString GetDisplayText() const { return {}; }
  virtual const CFileRecord* GetFileRecord() const { return nullptr; }
  virtual bool CanCopyToEntry() const { return true; }
  virtual bool CanMoveToEntry() const { return true; }
  virtual std::u16string GetActionTip(int32_t action) const;
  virtual SecureString GetValueText() const { return {}; }
  virtual bool MatchesSearch(CFindData& criteria) const;
  virtual SecureString GetValue() const { return {}; }
  virtual void ClearValue() {}
  // A copy of the same class made with CopyFrom (deep; without learn level
  // and extra values).
  std::unique_ptr<CDataObject> Clone() const;

  // --- fields ------------------------------------------------------------
  SecureString GetLabel() const;
  // The label as a view into scratch, for scans over many objects.
  std::u16string_view GetLabelView(DecryptScratch& scratch) const;
  void SetLabel(std::u16string_view label);
  const CCryptString& GetLabelBytes() const { return m_label; }

  bool IsVisible() const { return m_visible != 0; }
  void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
  int32_t GetId() const { return m_id; }
  void SetId(int32_t id) { m_id = id; }
  uint32_t GetOptionWord() const { return Extras().optionWord; }
  bool IsKeptCopy() const { return (GetOptionWord() & kOptionKeptCopy) != 0; }
  void SetOptionWord(uint32_t value) { MutableExtras().optionWord = value; }

  SecureString GetQuickAccessText() const;
  void SetQuickAccessText(std::u16string_view text);
  bool HasQuickAccessText() const { return !Extras().quickAccess.IsEmpty(); }
  const CCryptString& GetQuickAccessBytes() const { return Extras().quickAccess; }

  SecureString GetLearnTitle() const;
  void SetLearnTitle(std::u16string_view text);
  bool IsLearnItem() const { return !Extras().learnTitle.IsEmpty(); }
  int32_t GetLearnLevel() const { return Extras().learnLevel; }
  void SetLearnLevel(int32_t level) { MutableExtras().learnLevel = level; }
  void RaiseLearnLevel() {
    if (GetLearnLevel() < 4) SetLearnLevel(GetLearnLevel() + 1);
  }
  void LowerLearnLevel() {
    if (GetLearnLevel() > 0) SetLearnLevel(GetLearnLevel() - 1);
  }
  int32_t GetExtraValue1() const { return Extras().extra1; }
  int32_t GetExtraValue2() const { return Extras().extra2; }
  void SetExtraValues(int32_t v1, int32_t v2) {
    MutableExtras().extra1 = v1;
    MutableExtras().extra2 = v2;
  }

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  // Points the object (and what it owns) at another key object.
  virtual void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }

  // The encrypted form of a text under this object's key object.
  CCryptString Encrypt(std::u16string_view text) const;
  SecureString Decrypt(const CCryptString& bytes) const;

 protected:
  CDataObject();
  // The class's own fields after the base record; schema as the archive
  // reported it for this object (kNoSchema: current layout).
  virtual void SerializeOwn(CArchive& ar, uint32_t schema) {
    (void)ar;
    (void)schema;
  }
  // The same object with this class's default command text ("Copy %1" ...).
  std::u16string FormatWithLabel(uint32_t stringId) const;
  // The fields most objects leave at their defaults live apart, made on first
  // use: a file of half a million objects saves a good deal of memory.
  struct CExtras {
    CCryptString quickAccess;  // encrypted
    CCryptString learnTitle;   // encrypted
    uint32_t optionWord = 0;
    int32_t learnLevel = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
    bool IsDefault() const {
      return quickAccess.IsEmpty() && learnTitle.IsEmpty() && optionWord == 0 && learnLevel == 0 &&
             extra1 == 0 && extra2 == 0;
    }
  };
  const CExtras& Extras() const;
  CExtras& MutableExtras();

  CCryptString m_label;  // encrypted
  CCryptObject* m_pCrypt = nullptr;
  int32_t m_visible = 1;
  int32_t m_id = 0;
  std::unique_ptr<CExtras> m_extras;
};

// The owning, ordered list of an entry's data objects (display order).
using CDataObjects = std::vector<std::unique_ptr<CDataObject>>;

// What DoAction needs from the program around the model (clipboard, editors,
// browser, file handling, navigation). The desktop program implements it.
class IDataObjectHost {
 public:
  virtual ~IDataObjectHost() = default;
  virtual void CopyToClipboard(const SecureString& text) = 0;
  // The text editor on the object: result bits of DoAction (0 cancelled,
  // kActionResultChanged, with kActionResultKeepCopy when the editor hands
  // back the old value, kActionResultDeleteObject).
  virtual int32_t EditObject(CDataObject& object) = 0;
  virtual void OpenURL(const SecureString& url) = 0;
  // TAN list procedures; true when the list changed.
  virtual bool GetTAN(CDataObject& tanList) = 0;
  virtual bool EditTANList(CDataObject& tanList) = 0;
  // File record actions; true on success.
  virtual bool OpenFile(const CFileRecord& file) = 0;
  virtual bool ExtractFile(const CFileRecord& file) = 0;
  virtual bool DragFile(const CFileRecord& file) = 0;
  virtual void SelectEntry(int32_t entryId) = 0;
};

}  // namespace quillock
