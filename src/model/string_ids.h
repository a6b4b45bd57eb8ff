#pragma once
// String-table numbers of the texts the model shows.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillock::ids {

constexpr uint32_t kTanListEmpty = 20001;       // "TAN list is empty"
constexpr uint32_t kFreeTansAvailable = 20002;  // "%1 free TANs available"
constexpr uint32_t kEnterLabelHere = 20004;     // "<Enter label here>"
constexpr uint32_t kLabelPassword = 20005;      // "Password"
constexpr uint32_t kLabelURL = 20006;           // "URL"
constexpr uint32_t kLabelTANList = 20007;       // "TAN List"
constexpr uint32_t kLabelMemoField = 20035;     // "Memo field"
constexpr uint32_t kTipCopy = 20036;            // "Copy text to clipboard"
constexpr uint32_t kTipOpenURL = 20037;         // "Open URL in browser"
constexpr uint32_t kTipGetTAN = 20038;          // "Get TAN number"
constexpr uint32_t kTipEditTANList = 20039;     // "Edit TAN list"
constexpr uint32_t kTipDrag = 20054;            // "Drag and drop text to an input field..."
constexpr uint32_t kCommandCopyText = 20072;    // "Copy %1" (text)
constexpr uint32_t kCommandCopyMemo = 20073;    // "Copy %1" (memo)
constexpr uint32_t kCommandOpen = 20074;        // "Open %1"
constexpr uint32_t kCommandGetTAN = 20075;      // "Get TAN from %1"
constexpr uint32_t kTipEdit = 20200;            // "Edit this field"
constexpr uint32_t kTipShowPassword = 20223;    // "Click to display password for 5 seconds..."
constexpr uint32_t kTipHidePassword = 20224;    // "Click to switch off the password display."
constexpr uint32_t kTipDragTANList = 20225;  // "Drag this symbol to copy or move the TAN list..."
constexpr uint32_t kKeptCopyTill = 20230;    // " (till %1)"
constexpr uint32_t kLabelFile = 20301;       // "File"
constexpr uint32_t kTipDelete = 20302;       // "Delete"
constexpr uint32_t kTipDragFile = 20303;     // "Drag file to a folder"
constexpr uint32_t kTipExtractFile = 20304;  // "Extract file"
constexpr uint32_t kTipOpenFile = 20305;     // "Open file with the attached application"
constexpr uint32_t kRootName = 20308;        // "Passwords"
constexpr uint32_t kLabelCrossReference = 20355;  // "Cross-Reference"
constexpr uint32_t kTipGoToReference = 20363;     // "Go to the referenced entry"

// Document messages (requested for the string table, see the notes).
constexpr uint32_t kPasswordNotCorrect = 20400;  // "Password is not correct."
constexpr uint32_t kNewDataFormat = 20401;    // "This file has a new data format.\nPlease use..."
constexpr uint32_t kCouldNotConvert = 20402;  // "Could not convert data."
constexpr uint32_t kCouldNotChangePassword =
    20403;  // "Could not change master password.\nThe original..."
constexpr uint32_t kPasswordOnlyInMainFile =
    20404;  // "The master password can only be changed in the main file."
constexpr uint32_t kUnsupportedFormat = 20405;  // refusal of format flag 0 / versions below 7

// Sample tree of a new document.
constexpr uint32_t kSampleWebMailURL = 20203;
constexpr uint32_t kSampleEmailAddress = 20204;
constexpr uint32_t kSampleAuctionURL = 20207;
constexpr uint32_t kSampleBankURL = 20210;
constexpr uint32_t kSampleInternet = 20410;
constexpr uint32_t kSampleHotmail = 20411;
constexpr uint32_t kSampleEmailLabel = 20412;
constexpr uint32_t kSampleMemo = 20413;
constexpr uint32_t kSampleMemoText = 20414;
constexpr uint32_t kSampleEbay = 20415;
constexpr uint32_t kSampleEbayUserId = 20416;
constexpr uint32_t kSampleOnlineBanking = 20417;
constexpr uint32_t kSampleMyBank = 20418;
constexpr uint32_t kSampleAccess = 20419;
constexpr uint32_t kSampleUserName = 20420;
constexpr uint32_t kSamplePinCard = 20421;
constexpr uint32_t kSampleCardNumber = 20422;
constexpr uint32_t kSampleCardHolder = 20423;
constexpr uint32_t kSampleExpires = 20424;
constexpr uint32_t kSamplePin = 20425;

// The text of a string id; the English text when the table lacks the id.
std::u16string Text(uint32_t id, std::u16string_view english);

}  // namespace quillock::ids
