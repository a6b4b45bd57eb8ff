/*
 * Puts the entry's values into script arguments and SendKeys sequences. Substitute scans the text
 * once from left to right. It copies unchanged stretches in one piece from the last copy point,
 * and appends inserted values without searching them again. SubstituteKeys first shortens an
 * overlong sequence at a placeholder boundary, then substitutes with the braces of values escaped.
 */
#include "autofill/script_values.h"

#include "model/entry.h"

namespace quillock {
namespace {

// The mark and eight digits.
constexpr std::size_t kLongestPlaceholder = 9;

SecureString Substitute(std::u16string_view text, const CEntry& entry,
                        std::u16string_view selectedChars, bool forKeys) {
  const std::vector<ScriptObjectRef> objects = ScriptObjectsOf(entry);
  const CDataObjects& dataObjects = entry.GetDataObjects();
  auto put = [forKeys](SecureString& out, std::u16string_view value) {
    if (forKeys) {
      out += EscapeKeyText(value);
    } else {
      out += value;
    }
  };
  SecureString out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Matched with exact case, so "{chars}" stays as it is.
    if (text.substr(i, kCharsToken.size()) == kCharsToken) {
      out += text.substr(copied, i - copied);
      put(out, selectedChars);
      i += kCharsToken.size();
      copied = i;
      continue;
    }
    if (text[i] == kPlaceholderMark) {
      if (const std::optional<PlaceholderHit> hit = PlaceholderAt(text, i, objects)) {
        out += text.substr(copied, i - copied);
        // hit->object indexes the data objects in the same order in which ScriptObjectsOf listed
        // them.
        const SecureString value = dataObjects[hit->object]->GetValueText();
        put(out, value.view());
        i += hit->length;
        copied = i;
        continue;
      }
    }
    ++i;
  }
  out += text.substr(copied);
  return out;
}

}  // namespace

std::vector<ScriptObjectRef> ScriptObjectsOf(const CEntry& entry) {
  std::vector<ScriptObjectRef> objects;
  objects.reserve(entry.GetDataObjects().size());
  for (const auto& object : entry.GetDataObjects()) {
    const SecureString label = object->GetLabel();
    objects.push_back({object->GetId(), label.ToU16String()});
  }
  return objects;
}

SecureString SubstituteArgument(std::u16string_view argument, const CEntry& entry,
                                std::u16string_view selectedChars) {
  return Substitute(argument, entry, selectedChars, false);
}

SecureString SubstituteKeys(std::u16string_view keys, const CEntry& entry,
                            std::u16string_view selectedChars) {
  if (keys.size() > kMaxSendKeys) {
    // A placeholder that the cut would split goes as a whole.
    const std::vector<ScriptObjectRef> objects = ScriptObjectsOf(entry);
    // With 1030 characters and a six-character placeholder at 1020, which reaches 1026, the cut
    // moves to 1020 and the placeholder is dropped; one that ends exactly at 1023 is kept.
    std::size_t cut = kMaxSendKeys;
    const std::size_t from = cut > kLongestPlaceholder ? cut - kLongestPlaceholder : 0;
    for (std::size_t mark = keys.find(kPlaceholderMark, from); mark < kMaxSendKeys;
         mark = keys.find(kPlaceholderMark, mark + 1)) {
      const std::optional<PlaceholderHit> hit = PlaceholderAt(keys, mark, objects);
      if (hit && mark + hit->length > kMaxSendKeys) {
        cut = mark;
        break;
      }
    }
    keys = keys.substr(0, cut);
  }
  return Substitute(keys, entry, selectedChars, true);
}

// Each brace becomes a one-character brace group: "a{b}" gives "a{{}b{}}".
SecureString EscapeKeyText(std::u16string_view text) {
  SecureString escaped;
  escaped.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'{') {
      escaped += u"{{}";
    } else if (c == u'}') {
      escaped += u"{}}";
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

}  // namespace quillock
