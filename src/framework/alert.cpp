/*
 * Parses a bracketed alert text into an AlertDescription and passes it to the shell's installed
 * handlers. BracketGroups splits the text into two to four groups, and ParseAlert decides which
 * group is the caption and which the icon. Tokens then splits the text and button groups, and each
 * token becomes one AlertItem with its own control id and argument slot. The AlertDescription
 * queries and the count-down helpers read the finished item list. FormAlert copies the
 * process-wide handlers under a mutex, parses the text, checks the argument count, and calls
 * either the renderer or the error handler.
 */
#include "framework/alert.h"

#include <mutex>

namespace quillock {
namespace {

// String-table ids of the default button labels; LoadText falls back to the English text given
// beside them.
constexpr uint32_t kIdsOk = 32560;
constexpr uint32_t kIdsCancel = 32561;
constexpr uint32_t kIdsHelp = 32562;

// Text between each '[' and the next ']' forms one group, so a '[' inside a group stays in its
// text. Text outside groups is ignored, and an unclosed '[' ends the scan: "[a][b" gives only "a".
std::vector<std::u16string_view> BracketGroups(std::u16string_view text) {
  std::vector<std::u16string_view> groups;
  std::size_t pos = 0;
  while ((pos = text.find(u'[', pos)) != std::u16string_view::npos) {
    std::size_t close = text.find(u']', pos + 1);
    if (close == std::u16string_view::npos) break;
    groups.push_back(text.substr(pos + 1, close - pos - 1));
    pos = close + 1;
  }
  return groups;
}

// Splits on '|', CR and LF and drops empty pieces, so "a||b" and "a\r\nb" both give "a" and "b".
// Callers can therefore read token[0] without checking for an empty token.
std::vector<std::u16string_view> Tokens(std::u16string_view group) {
  std::vector<std::u16string_view> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= group.size(); ++i) {
    if (i == group.size() || group[i] == u'|' || group[i] == u'\r' || group[i] == u'\n') {
      if (i > start) tokens.push_back(group.substr(start, i - start));
      start = i + 1;
    }
  }
  return tokens;
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Decimal digits at pos (none: 0); values beyond 16 bits are kept at 65535.
uint16_t ReadNumber(std::u16string_view token, std::size_t& pos) {
  uint32_t value = 0;
  while (pos < token.size() && IsDigit(token[pos])) {
    value = std::min<uint32_t>(0xFFFF, value * 10 + static_cast<uint32_t>(token[pos] - u'0'));
    ++pos;
  }
  return static_cast<uint16_t>(value);
}

// "!", "?", "*", "i" or a decimal number (0 included): the group names an icon,
// or explicitly none.
bool IsIconGroup(std::u16string_view group) {
  if (group.empty()) return true;
  if (group == u"!" || group == u"?" || group == u"*" || group == u"i") return true;
  for (char16_t c : group)
    if (!IsDigit(c)) return false;
  return true;
}

// One entry per control letter: the item's kind and variant flags, and how many argument-list
// slots it uses for its label and its bound value.
struct ControlLetter {
  char16_t letter;
  uint32_t kindFlags;
  int labelArguments;  // 1 when the first argument replaces the label
  int dataArguments;
};

constexpr ControlLetter kControlLetters[] = {
    {u'S', kAlertEdit, 0, 1},        {u'D', kAlertEdit | 0x20, 0, 1},
    {u'L', kAlertEdit | 0x40, 0, 1}, {u'W', kAlertEdit | 0x50, 0, 1},
    {u'F', kAlertEdit | 0x70, 0, 1}, {u'A', kAlertSizedControl, 1, 1},
    {u'B', kAlertWideControl, 1, 1}, {u'C', kAlertCheckBox, 0, 1},
    {u'R', kAlertRadioButton, 0, 1}, {u'T', kAlertTextLine | kAlertCountDown, 0, 0},
};

// Function-local statics, created on first use; every read or write of the handlers goes through
// HandlersMutex.
AlertHandlers& Handlers() {
  static AlertHandlers handlers;
  return handlers;
}

std::mutex& HandlersMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

bool AlertItem::IsDataControl() const {
  switch (Kind()) {
    case kAlertEdit:
    case kAlertSizedControl:
    case kAlertWideControl:
    case kAlertCheckBox:
    case kAlertRadioButton:
    case kAlertWideControl7:
      return true;
    default:
      return false;
  }
}

const AlertItem* AlertDescription::Caption() const {
  for (const AlertItem& item : items)
    if (item.Kind() == kAlertCaption) return &item;
  return nullptr;
}

const AlertItem* AlertDescription::Icon() const {
  for (const AlertItem& item : items)
    if (item.Kind() == kAlertIcon) return &item;
  return nullptr;
}

std::vector<const AlertItem*> AlertDescription::Buttons() const {
  std::vector<const AlertItem*> buttons;
  for (const AlertItem& item : items)
    if (item.IsButton()) buttons.push_back(&item);
  return buttons;
}

int AlertDescription::DefaultButton() const {
  for (const AlertItem& item : items)
    if (item.IsDefaultButton()) return item.buttonNumber;
  return 0;
}

int AlertDescription::CancelButton() const {
  for (const AlertItem& item : items)
    if (item.IsCancelButton()) return item.buttonNumber;
  return 0;
}

// Any edit field, check box, radio button or sized control in the items keeps the focus away from
// the default button.
bool AlertDescription::FocusOnDefaultButton() const {
  for (const AlertItem& item : items)
    if (item.IsDataControl()) return false;
  return true;
}

std::optional<int> AlertDescription::EscapeResult() const {
  // Zero or one button gives 1, so "[Done][OK]" closes with 1 on Escape.
  if (Buttons().size() <= 1) return 1;
  if (int cancel = CancelButton()) return cancel;
  return std::nullopt;
}

int AlertEditWidth(const AlertItem& item) {
  if (item.number2 != 0) return item.number2;
  if (item.number1 != 0) return item.number1;
  return 8;
}

int AlertCountDownSeconds(const AlertItem& item) {
  return item.number1 != 0 ? item.number1 : 60;
}

std::u16string AlertCountDownTemplate(const AlertItem& item) {
  if (item.IsButton()) {
    if (item.text.find(u"%1") != std::u16string::npos) return item.text;
    return item.text + u" (%1)";
  }
  return item.text.empty() ? u"%1" : item.text;
}

int AlertCountDownButton(const AlertDescription& alert, const AlertItem& item) {
  if (item.IsButton()) return item.buttonNumber;
  int defaultButton = alert.DefaultButton();
  return defaultButton != 0 ? defaultButton : 1;
}

std::optional<AlertDescription> ParseAlert(FormTemplate text, bool withArgumentList) {
  std::u16string source = text.Resolve();
  std::vector<std::u16string_view> groups = BracketGroups(source);
  // Fewer than two or more than four groups is invalid. With four groups the caption is groups[0];
  // with three or four, the icon is the third group from the end, which is groups[0] for three
  // groups and groups[1] for four.
  if (groups.size() < 2 || groups.size() > 4) return std::nullopt;
  std::u16string_view captionGroup, iconGroup;
  if (groups.size() == 4) captionGroup = groups[0];
  if (groups.size() >= 3) iconGroup = groups[groups.size() - 3];
  if (groups.size() == 3 && !IsIconGroup(iconGroup)) {
    // "[Rename AutoFill Settings][?,24SName:][!|~]": a first group that
    // cannot name an icon is the caption.
    captionGroup = iconGroup;
    iconGroup = {};
  }
  std::u16string_view textGroup = groups[groups.size() - 2];
  std::u16string_view buttonGroup = groups[groups.size() - 1];

  AlertDescription alert;
  if (!captionGroup.empty()) {
    AlertItem caption;
    caption.kindFlags = kAlertCaption;
    caption.text = std::u16string(captionGroup);
    alert.items.push_back(std::move(caption));
  }

  uint16_t iconId = 0;
  if (iconGroup == u"!")
    iconId = kAlertIconExclamation;
  else if (iconGroup == u"?")
    iconId = kAlertIconQuestion;
  else if (iconGroup == u"*")
    iconId = kAlertIconStop;
  else if (iconGroup == u"i")
    iconId = kAlertIconInformation;
  else if (!iconGroup.empty() && iconGroup.size() <= 5) {
    std::size_t pos = 0;
    uint16_t number = ReadNumber(iconGroup, pos);
    if (pos == iconGroup.size()) iconId = number;
  }
  if (iconId != 0) {
    AlertItem icon;
    icon.kindFlags = kAlertIcon;
    icon.number1 = iconId;
    icon.controlId = kAlertIconId;
    alert.items.push_back(std::move(icon));
  }

  int nextData = kAlertFirstDataControlId;
  int nextLine = kAlertFirstTextLineId;
  int nextArgument = 0;
  for (std::u16string_view token : Tokens(textGroup)) {
    AlertItem item;
    // Only tokens starting with '?' are controls; anything else is a text line, numbered from
    // kAlertFirstTextLineId.
    if (token[0] != u'?') {
      item.kindFlags = kAlertTextLine;
      item.text = std::u16string(token);
      item.controlId = nextLine++;
      alert.items.push_back(std::move(item));
      continue;
    }
    std::size_t pos = 1;
    item.number1 = ReadNumber(token, pos);
    if (pos < token.size() && token[pos] == u',') {
      ++pos;
      item.number2 = ReadNumber(token, pos);
    }
    // A control with no letter after its numbers, as in "?24", makes the whole alert invalid.
    if (pos >= token.size()) return std::nullopt;
    char16_t letter = token[pos];
    bool upper = letter >= u'A' && letter <= u'Z';
    // Maps a lower-case letter to its upper-case table key. The check in the loop accepts the
    // lower-case form only for 'a' to 'z', so other characters never match the table.
    char16_t key = upper ? letter : static_cast<char16_t>(letter - u'a' + u'A');
    const ControlLetter* control = nullptr;
    for (const ControlLetter& candidate : kControlLetters)
      if (candidate.letter == key && (upper || (letter >= u'a' && letter <= u'z')))
        control = &candidate;
    if (!control) return std::nullopt;
    item.kindFlags = control->kindFlags | (upper ? kAlertUpperCase : 0);
    item.text = std::u16string(token.substr(pos + 1));
    // Slots are handed out in token order, label first. "?AName" then "?SX" gives A label 0 and
    // data 1, S data 2, and argumentCount 3. Without an argument list both fields stay -1.
    if (withArgumentList) {
      if (control->labelArguments) item.labelArgument = nextArgument++;
      if (control->dataArguments) item.dataArgument = nextArgument++;
    }
    // Data controls count from 101, while 'T' count-down lines and other non-data controls share
    // the text-line sequence from 301.
    item.controlId = item.IsDataControl() ? nextData++ : nextLine++;
    alert.items.push_back(std::move(item));
  }
  alert.argumentCount = nextArgument;

  int buttonNumber = 0;
  for (std::u16string_view token : Tokens(buttonGroup)) {
    AlertItem button;
    button.kindFlags = kAlertButton;
    std::u16string_view label = token;
    uint32_t fallbackId = 0;
    // One leading '!', '~' or '?' sets the default, cancel or help role and is removed from the
    // label. "[!|~]" gives button 1 "OK" with id 201 and button 2 "Cancel" with id 202.
    if (token[0] == u'!') {
      button.kindFlags |= kAlertDefaultButton;
      fallbackId = kIdsOk;
    } else if (token[0] == u'~') {
      button.kindFlags |= kAlertCancelButton;
      fallbackId = kIdsCancel;
    } else if (token[0] == u'?') {
      button.kindFlags |= kAlertHelpButton;
      fallbackId = kIdsHelp;
    }
    if (fallbackId) label.remove_prefix(1);
    if (label.empty() && fallbackId) {
      const char16_t* english = fallbackId == kIdsOk       ? u"OK"
                                : fallbackId == kIdsCancel ? u"Cancel"
                                                           : u"&Help";
      button.text = LoadText(fallbackId, english);
    } else {
      button.text = std::u16string(label);
    }
    button.buttonNumber = ++buttonNumber;
    button.controlId = 200 + button.buttonNumber;
    alert.items.push_back(std::move(button));
  }
  // Limits are checked after building, and the item count includes the caption, icon and text
  // lines as well as the buttons.
  if (buttonNumber > static_cast<int>(kAlertMaxButtons) || alert.items.size() > kAlertMaxItems)
    return std::nullopt;
  return alert;
}

void SetAlertHandlers(AlertHandlers handlers) {
  std::lock_guard lock(HandlersMutex());
  Handlers() = std::move(handlers);
}

int FormAlert(FormTemplate text, const void* parent,
              std::optional<std::span<const AlertArgument>> args, uint32_t helpId) {
  // The handlers are copied out under the lock, so the mutex is not held while a dialog is shown,
  // and a handler may call SetAlertHandlers without deadlocking.
  AlertHandlers handlers;
  {
    std::lock_guard lock(HandlersMutex());
    handlers = Handlers();
  }
  std::optional<AlertDescription> alert = ParseAlert(text, args.has_value());
  // An argument list shorter than the controls need is treated like an invalid text, so the user
  // sees the error box and the caller gets -1.
  if (alert && args && args->size() < static_cast<std::size_t>(alert->argumentCount)) alert.reset();
  if (!alert) {
    if (handlers.invalid) handlers.invalid();
    return -1;
  }
  if (!handlers.render) return 0;
  // Without an argument list the renderer gets an empty span and binds controls through parent by
  // control id.
  return handlers.render(*alert, args.value_or(std::span<const AlertArgument>()), parent, helpId);
}

}  // namespace quillock
