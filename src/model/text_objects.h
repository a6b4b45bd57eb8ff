/*
 * CValueObject keeps one value in m_value and routes display and value text through GetValue, so
 * its subclasses differ mostly in kind, actions and options. CSingleText adds a password flag,
 * generator settings it owns, and a transient time until which the password is shown. CMultiText
 * and CURLText add no fields. CMessageText adds one stored integer, and deleting is its default
 * action. The subclasses with extra state also override CopyFrom, ResetOptions and SerializeOwn so
 * that state travels with copies and archives.
 */
#pragma once
// The data objects that hold one protected text value: single-line text
// (user names, passwords), memo, URL and message.
#include <memory>

#include "model/data_object.h"

namespace quillock {

// A forward declaration is enough here because CSingleText only holds CPWGenData through a
// unique_ptr and hands out pointers to it.
class CPWGenData;

// Shared part of the classes with one protected value.
class CValueObject : public CDataObject {
  QUILLOCK_DECLARE_DYNAMIC(CValueObject)

 public:
  SecureString GetValue() const override;
  void SetValue(std::u16string_view value);
  // Gives the stored CCryptString as it is, without going through GetValue. SetValueBytes replaces
  // it whole by moving the argument in.
  const CCryptString& GetValueBytes() const { return m_value; }
  void SetValueBytes(CCryptString bytes) { m_value = std::move(bytes); }
  void ClearValue() override { m_value.Clear(); }
  // Display and value text both come from GetValue, so a subclass that overrides GetValue changes
  // all three.
  SecureString GetDisplayText() const override { return GetValue(); }
  SecureString GetValueText() const override { return GetValue(); }

  void CopyFrom(const CDataObject& other) override;
  // Same class, base fields and equal values.
  bool Equals(const CDataObject& other, uint32_t flags = 0) const override;
  void ReKey(const CCryptObject& newKey) override;
  // Visible objects with the "Data" option: the label, and the value unless
  // it is a password and "Passwords" is not set.
  bool MatchesSearch(CFindData& criteria) const override;
  // In the shown classes only CSingleText overrides this. MatchesSearch reads it to decide whether
  // the value may be searched.
  virtual bool IsPassword() const { return false; }

 protected:
  // Protected, so a CValueObject exists only as the base of a concrete subclass.
  CValueObject() = default;
  void SerializeOwn(CArchive& ar, uint32_t schema) override;

  CCryptString m_value;
};

class CSingleText : public CValueObject {
  QUILLOCK_DECLARE_SERIAL(CSingleText)

 public:
  // The constructor and destructor are defined out of line because destroying m_genData needs
  // CPWGenData to be a complete type, and it is only declared in this header.
  CSingleText();
  ~CSingleText() override;

  // The kind follows the password flag, so SetPassword turns a text object into a password object
  // and back.
  int32_t GetKind() const override { return m_password ? kKindPassword : kKindText; }
  bool IsPassword() const override { return m_password != 0; }
  // Stores 1 or 0. IsPassword treats any nonzero value as set, including one read from an archive.
  void SetPassword(bool password) { m_password = password ? 1 : 0; }

  // Non-owning pointer; null when no settings were given.
  const CPWGenData* GetGeneratorSettings() const { return m_genData.get(); }
  void SetGeneratorSettings(std::unique_ptr<CPWGenData> settings);

  // Transient display of the password: until this time (UTC), or
  // kDisplayUntilSwitchedOff; 0 = masked.
  FileTime GetDisplayUntil() const { return m_displayUntil; }
  void SetDisplayUntil(FileTime until) { m_displayUntil = until; }
  bool IsPasswordShown(FileTime now = NowFileTime()) const;

  void ResetOptions() override;
  void CopyFrom(const CDataObject& other) override;
  bool Equals(const CDataObject& other, uint32_t flags = 0) const override;
  // Resets the display time to 0, which masks the password again.
  void ClearTransient() override { m_displayUntil = 0; }
  std::u16string GetDefaultCommandText() const override;
  int32_t GetDefaultAction() const override { return kActionCopy; }
  std::vector<int32_t> GetActions(bool withoutShow = false) const override;
  int32_t GetActionImage(int32_t action) const override;
  int32_t GetButtonBitmap(int32_t state) const override;
  // Only editing counts as changing data. The default copy action does not.
  bool ActionChangesData(int32_t action) const override { return action == kActionEdit; }
  int32_t DoAction(int32_t action, IDataObjectHost& host) override;
  int32_t GetDisplayState() const override;
  std::u16string GetActionTip(int32_t action) const override;

 protected:
  void SerializeOwn(CArchive& ar, uint32_t schema) override;

 private:
  // Kept as int32_t rather than bool, and read through IsPassword and GetKind.
  int32_t m_password = 0;
  std::unique_ptr<CPWGenData> m_genData;
  // 0 means masked. The object does not reset it by itself; ClearTransient does.
  FileTime m_displayUntil = 0;
};

class CMultiText : public CValueObject {
  QUILLOCK_DECLARE_SERIAL(CMultiText)

 public:
  CMultiText() = default;
  int32_t GetKind() const override { return kKindMemo; }
  std::u16string GetDefaultCommandText() const override;
  int32_t GetDefaultAction() const override { return kActionCopy; }
  std::vector<int32_t> GetActions(bool withoutShow = false) const override;
  int32_t GetButtonBitmap(int32_t state) const override;
  bool ActionChangesData(int32_t action) const override { return action == kActionEdit; }
  int32_t DoAction(int32_t action, IDataObjectHost& host) override;
};

class CURLText : public CValueObject {
  QUILLOCK_DECLARE_SERIAL(CURLText)

 public:
  CURLText() = default;
  int32_t GetKind() const override { return kKindURL; }
  std::u16string GetDefaultCommandText() const override;
  int32_t GetDefaultAction() const override { return kActionOpenURL; }
  std::vector<int32_t> GetActions(bool withoutShow = false) const override;
  int32_t GetButtonBitmap(int32_t state) const override;
  bool ActionChangesData(int32_t action) const override { return action == kActionEdit; }
  int32_t DoAction(int32_t action, IDataObjectHost& host) override;
};

class CMessageText : public CValueObject {
  QUILLOCK_DECLARE_SERIAL(CMessageText)

 public:
  CMessageText() = default;
  int32_t GetKind() const override { return kKindMessage; }
  int32_t GetStoredValue() const { return m_storedValue; }
  void SetStoredValue(int32_t value) { m_storedValue = value; }

  void ResetOptions() override;
  void CopyFrom(const CDataObject& other) override;
  int32_t GetDefaultAction() const override { return kActionDelete; }
  std::vector<int32_t> GetActions(bool withoutShow = false) const override;
  // Deleting is both the default action and the only one reported as changing data.
  bool ActionChangesData(int32_t action) const override { return action == kActionDelete; }
  int32_t DoAction(int32_t action, IDataObjectHost& host) override;

 protected:
  void SerializeOwn(CArchive& ar, uint32_t schema) override;

 private:
  int32_t m_storedValue = 0;
};

}  // namespace quillock
