// Entry templates: defaults, the text form, applying to and taking from
// entries, the array's rules, the settings and export files.
#include "model/template.h"

#include <gtest/gtest.h>

#include "framework/settings.h"
#include "framework/text_file.h"
#include "model/file_object.h"
#include "model/model_fixture.h"
#include "model/tan_list.h"
#include "model/templates_file.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;

// The pilcrow ends each item in the text form; inside names and labels it is written twice.
constexpr char16_t kSep = u'\u00B6';

// Renders the fields as "kind:label;" pairs, for example "4:URL;0:User name;". Each kind is
// written as one digit character, which covers kinds 0 to 9.
std::u16string Fields(const CTemplate& t) {
  std::u16string out;
  for (size_t i = 0; i < t.m_kinds.size(); ++i) {
    out += static_cast<char16_t>(u'0' + t.m_kinds[i]);
    out += u':';
    out += t.m_labels[i];
    out += u';';
  }
  return out;
}

// Each default has its digit as m_name, the display name and fields from the table, symbol 0 and
// no expiry. Its list image is 10 plus the digit, so 11 to 14.
TEST(Template, TheFourDefaults) {
  struct Case {
    int32_t digit;
    const char16_t* name;
    const char16_t* fields;
  };
  const Case cases[] = {
      {1, u"Password Entry", u"4:URL;0:User name;1:Password;2:Memo field;"},
      {2, u"PIN card", u"0:Card number;0:Expires;1:PIN;2:Memo field;"},
      {3, u"Online Banking", u"4:URL;0:User name;1:Password;3:TAN List;2:Memo field;"},
      {4, u"Software License", u"0:User name;0:License string;4:Support URL;2:Memo field;"},
  };
  for (const Case& c : cases) {
    const auto t = CTemplate::CreateDefault(c.digit);
    EXPECT_TRUE(t->IsBuiltIn());
    EXPECT_EQ(t->m_name, std::u16string(1, static_cast<char16_t>(u'0' + c.digit)));
    EXPECT_EQ(t->GetDisplayName(), c.name);
    EXPECT_EQ(Fields(*t), c.fields);
    EXPECT_EQ(t->m_symbol, 0);
    EXPECT_EQ(t->m_expiryPeriod, 0);
    EXPECT_EQ(t->GetListImage(), 10 + c.digit);
  }
  // Any single digit is built-in; 5..9 have no display name.
  CTemplate seven;
  seven.m_name = u"7";
  EXPECT_TRUE(seven.IsBuiltIn());
  EXPECT_EQ(seven.GetDisplayName(), u"");
  // A two-digit name is an ordinary template whose display name is the name itself.
  CTemplate named;
  named.m_name = u"77";
  EXPECT_FALSE(named.IsBuiltIn());
  EXPECT_EQ(named.GetDisplayName(), u"77");

  CTemplate t;
  // AddField returns -1 for kinds outside its range and otherwise returns the new field's index.
  // The numeric overload stores a text label, which Fields shows as "Memo field".
  EXPECT_EQ(t.AddField(7, u"x"), -1);
  EXPECT_EQ(t.AddField(-1, u"x"), -1);
  EXPECT_EQ(t.AddField(6, u"Ref"), 0);
  EXPECT_EQ(t.AddField(2, 20035u), 1);
  EXPECT_EQ(Fields(t), u"6:Ref;2:Memo field;");
}

TEST(Template, TextForm) {
  CTemplate mail;
  mail.m_name = u"Mail";
  mail.m_symbol = 3;
  mail.AddField(4, u"URL");
  mail.AddField(1, u"Password");
  // ToText writes Name, Symbol and Exp, then a Type and Prompt pair for each field, each item
  // closed by the separator.
  EXPECT_EQ(mail.ToText(), u"Name=Mail¶Symbol=3¶Exp=0¶Type=4¶Prompt=URL¶Type=1¶Prompt=Password¶");
  // A built-in template writes BuiltIn with its digit in place of Name.
  EXPECT_EQ(CTemplate::CreateDefault(2)->ToText().substr(0, 10), u"BuiltIn=2¶");

  struct Case {
    const char* what;
    std::u16string text;
    std::u16string name;
    bool builtIn;
    int32_t symbol;
    int32_t expiry;
    std::u16string fields;
  };
  const std::vector<Case> cases = {
      {"full", u"Name=Mail¶Symbol=3¶Exp=30¶Type=4¶Prompt=URL¶Type=1¶Prompt=Pw¶", u"Mail", false, 3,
       30, u"4:URL;1:Pw;"},
      {"built-in", u"BuiltIn=3¶Symbol=0¶Exp=0¶", u"3", true, 0, 0, u""},
      {"symbol out of range", u"Name=a¶Symbol=22¶", u"a", false, 0, 0, u""},
      {"custom symbol", u"Name=a¶Symbol=9999¶", u"a", false, 9999, 0, u""},
      {"negative symbol", u"Name=a¶Symbol=-1¶", u"a", false, 0, 0, u""},
      {"prompt before type", u"Name=a¶Prompt=L¶Type=2¶", u"a", false, 0, 0, u"2:L;"},
      {"empty label adds nothing", u"Name=a¶Type=0¶Prompt=¶Type=1¶Prompt=P¶", u"a", false, 0, 0,
       u"1:P;"},
      {"kind 99 is refused", u"Name=a¶Type=99¶Prompt=Msg¶Type=0¶Prompt=T¶", u"a", false, 0, 0,
       u"0:T;"},
      {"unknown items ignored", u"Name=a¶Colour=red¶Exp=5¶", u"a", false, 0, 5, u""},
      {"no trailing separator", u"Name=a¶Exp=5", u"a", false, 0, 5, u""},
      {"nothing known", u"garbage", u"", false, 0, 0, u""},
  };
  // Each case starts from a template with a left-over field, and no case's result contains it, so
  // FromText clears old fields first. Symbols outside 0..21 become 0, except 9999, which is kept.
  // A Prompt may come before its Type. An empty label or kind 99 adds no field, unknown items are
  // ignored, and text with no known item still returns true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTemplate t;
    t.AddField(0, u"left over");
    ASSERT_TRUE(t.FromText(c.text));
    EXPECT_EQ(t.m_name, c.name);
    EXPECT_EQ(t.IsBuiltIn() || t.m_builtIn, c.builtIn);
    EXPECT_EQ(t.m_symbol, c.symbol);
    EXPECT_EQ(t.m_expiryPeriod, c.expiry);
    EXPECT_EQ(Fields(t), c.fields);
  }
  CTemplate t;
  // Empty text is the only input in this test that FromText rejects.
  EXPECT_FALSE(t.FromText(u""));

  // Items are read up to 1024 characters.
  ASSERT_TRUE(t.FromText(u"Name=" + std::u16string(2000, u'n') + u"¶Exp=1¶"));
  // The 1024 characters include "Name=", which leaves 1019 for the name. The rest of the long item
  // is skipped, and the next item, Exp, is still read.
  EXPECT_EQ(t.m_name.size(), 1024u - 5u);
  EXPECT_EQ(t.m_expiryPeriod, 1);
}

TEST(Template, TheSeparatorInsideNamesAndLabelsSurvives) {
  CTemplate t;
  t.m_name = std::u16string(u"Para") + kSep + u"graph" + kSep;
  t.AddField(0, std::u16string(1, kSep) + u"Label");
  t.AddField(1, std::u16string(3, kSep));
  const std::u16string text = t.ToText();
  // Each separator inside a value is doubled, so "Para¶graph¶" becomes "Para¶¶graph¶¶", and the
  // item's own separator follows to make three in a row. FromText undoes the doubling, so the
  // template compares equal.
  EXPECT_NE(text.find(u"Name=Para¶¶graph¶¶¶Symbol="), std::u16string::npos);
  CTemplate back;
  ASSERT_TRUE(back.FromText(text));
  EXPECT_EQ(back, t);
}

// Each test gets a new document, and entries come from it, so their data objects use the
// document's key object.
class TemplateEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { m_doc = test::NewDoc(); }
  std::unique_ptr<CEntry> NewEntry() { return m_doc->CreateEntry(u"New", false); }
  std::unique_ptr<CMainDoc> m_doc;
};

TEST_F(TemplateEntryTest, ApplyToMakesTheFields) {
  CTemplate t;
  t.m_name = u"Bank";
  t.m_symbol = 5;
  t.m_expiryPeriod = 30;
  t.AddField(kKindURL, u"Site");
  t.AddField(kKindText, u"User");
  t.AddField(kKindPassword, u"Pw");
  t.AddField(kKindFile, u"Scan");        // no object
  t.AddField(kKindReference, u"Other");  // no object
  t.AddField(kKindTANList, u"TANs");
  t.AddField(kKindMemo, u"Notes");

  auto entry = NewEntry();
  test::AddText(*entry, u"old", u"value");
  // ApplyTo replaces the entry's fields, so the "old" text goes. File and reference fields create
  // no object, which leaves five of the seven fields. Symbol and expiry period are copied, and the
  // entry expires in 30 days.
  t.ApplyTo(*entry);
  EXPECT_EQ(entry->GetSymbol(), 5);
  EXPECT_EQ(entry->GetExpiryPeriod(), 30);
  EXPECT_EQ(entry->DaysUntilExpiry(), 30);
  const CDataObjects& objects = entry->GetDataObjects();
  ASSERT_EQ(objects.size(), 5u);
  const std::vector<std::pair<int32_t, std::u16string>> expected = {{kKindURL, u"Site"},
                                                                    {kKindText, u"User"},
                                                                    {kKindPassword, u"Pw"},
                                                                    {kKindTANList, u"TANs"},
                                                                    {kKindMemo, u"Notes"}};
  // Each new object has the template's kind and label, an empty value, a non-zero id distinct from
  // the others, and the document's key object.
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i]->GetKind(), expected[i].first);
    EXPECT_EQ(objects[i]->GetLabel(), expected[i].second);
    EXPECT_TRUE(objects[i]->GetValue().empty());
    EXPECT_NE(objects[i]->GetId(), 0);
    EXPECT_EQ(objects[i]->GetKeyObject(), &m_doc->GetKeyObject());
  }
  EXPECT_NE(objects[0]->GetId(), objects[1]->GetId());
  EXPECT_NE(dynamic_cast<CTANList*>(objects[3].get()), nullptr);

  // A custom symbol brings its icon; without icon bytes it becomes symbol 0.
  t.m_symbol = kSymbolCustom;
  t.m_icon = {1, 2, 3};
  t.ApplyTo(*entry);
  EXPECT_EQ(entry->GetSymbol(), kSymbolCustom);
  const SecureBytes icon = entry->GetCustomIcon();
  EXPECT_EQ(std::vector<uint8_t>(icon.begin(), icon.end()), (std::vector<uint8_t>{1, 2, 3}));
  t.m_icon.clear();
  t.ApplyTo(*entry);
  EXPECT_EQ(entry->GetSymbol(), 0);
}

TEST_F(TemplateEntryTest, FromEntryTakesTheShape) {
  auto entry = NewEntry();
  entry->SetExpiryPeriod(60);
  entry->SetSymbol(30);  // outside 0..21
  test::AddText(*entry, u"User", u"secret user");
  test::AddText(*entry, u"Pw", u"secret", true);
  auto message = std::make_unique<CMessageText>();
  message->SetKeyObject(&m_doc->GetKeyObject());
  message->SetLabel(u"Note");
  entry->AddDataObject(std::move(message));  // kind 99: not a template field
  auto file = std::make_unique<CFileObject>();
  file->SetKeyObject(&m_doc->GetKeyObject());
  file->SetLabel(u"Scan");
  entry->AddDataObject(std::move(file));

  CTemplate t;
  t.m_name = u"Keep";
  // FromEntry keeps the template's own name and takes the expiry, symbol, field kinds and labels,
  // but no values. The message field of kind 99 is skipped and the file field is kept as kind 5.
  // Symbol 30 is out of range, so it becomes 0.
  t.FromEntry(*entry);
  EXPECT_EQ(t.m_name, u"Keep");
  EXPECT_EQ(t.m_expiryPeriod, 60);
  EXPECT_EQ(t.m_symbol, 0);
  EXPECT_EQ(Fields(t), u"0:User;1:Pw;5:Scan;");
  EXPECT_EQ(t.ToText().find(u"secret"), std::u16string::npos);  // never a value

  // A custom symbol is taken only together with icon bytes; without them the symbol becomes 0.
  entry->SetSymbol(kSymbolCustom);
  t.FromEntry(*entry);  // no icon bytes
  EXPECT_EQ(t.m_symbol, 0);
  entry->SetCustomIcon(std::vector<uint8_t>{9, 9});
  t.FromEntry(*entry);
  EXPECT_EQ(t.m_symbol, kSymbolCustom);
  EXPECT_EQ(t.m_icon, (std::vector<uint8_t>{9, 9}));
}

TEST(TemplateScratch, EditingATemplateThroughAScratchEntry) {
  CTemplate own;
  own.m_name = u"Mail";
  own.AddField(kKindURL, u"URL");
  // The scratch holds an entry named by the template's display name, with fields from the template
  // and a key object of its own that the entry points at.
  auto scratch = MakeTemplateScratch(own);
  CEntry& entry = *scratch->entry;
  EXPECT_EQ(entry.GetName(), u"Mail");
  EXPECT_EQ(entry.GetKeyObject(), scratch->key.get());
  ASSERT_EQ(entry.GetDataObjects().size(), 1u);
  EXPECT_EQ(entry.GetDataObjects()[0]->GetLabel(), u"URL");

  // The editor renames the entry and adds a field.
  entry.SetName(u"Web mail");
  test::AddText(entry, u"User", u"typed value");
  // TakeTemplateFromScratch copies back the entry name and the field kinds and labels, never the
  // typed value.
  TakeTemplateFromScratch(own, entry);
  EXPECT_EQ(own.m_name, u"Web mail");
  EXPECT_EQ(Fields(own), u"4:URL;0:User;");

  // A built-in template keeps its digit.
  auto builtIn = CTemplate::CreateDefault(2);
  auto scratch2 = MakeTemplateScratch(*builtIn);
  EXPECT_EQ(scratch2->entry->GetName(), u"PIN card");
  scratch2->entry->SetName(u"Renamed");
  // For a built-in template the entry name is not taken back: m_name stays the digit and the
  // display name is unchanged.
  TakeTemplateFromScratch(*builtIn, *scratch2->entry);
  EXPECT_EQ(builtIn->m_name, u"2");
  EXPECT_EQ(builtIn->GetDisplayName(), u"PIN card");
}

// ResetToDefaults fills in the four built-ins. The loop then adds distinct names until CanAdd
// reports the limit of 64.
TEST(TemplateArray, LimitsDeletionAndLookup) {
  CTemplateArray array;
  array.ResetToDefaults();
  ASSERT_EQ(array.size(), 4u);
  for (int i = 0; array.CanAdd(); ++i) {
    auto t = std::make_unique<CTemplate>();
    // This gives names such as "TAx" for i 0 and "TBxx" for i 27: the letter cycles every 26 and
    // the run of x grows each round, so no two names match.
    t->m_name = u"T" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                std::u16string(i / 26 + 1, u'x');
    ASSERT_NE(array.Add(std::move(t)), nullptr);
  }
  EXPECT_EQ(array.size(), 64u);
  EXPECT_EQ(array.Add(std::make_unique<CTemplate>()), nullptr);
  EXPECT_EQ(TooManyTemplatesMessage(),
            u"Cannot add template. The maximum of 64 templates has been reached.");

  std::u16string message;
  // A set containing any built-in index is refused whole, with a message, and nothing is deleted.
  EXPECT_FALSE(array.Delete({5, 1}, &message));
  EXPECT_EQ(message, u"Cannot delete built-in templates");
  EXPECT_EQ(array.size(), 64u);
  const std::u16string sixth = array[5].m_name;
  // The repeated 4 deletes only once: indexes 4 and 6 go, the size drops by two, and the former
  // index 5 moves to 4.
  EXPECT_TRUE(array.Delete({4, 6, 4}));
  EXPECT_EQ(array.size(), 62u);
  EXPECT_EQ(array[4].m_name, sixth);

  // Built-in templates are found only among the built-in ones, by display name.
  CTemplate lookalike;
  lookalike.m_name = u"Password Entry";
  // A custom template named like a built-in display name is not matched, while a built-in default
  // is matched at index 0.
  EXPECT_EQ(array.FindTemplate(lookalike), -1);
  EXPECT_EQ(array.FindTemplate(*CTemplate::CreateDefault(1)), 0);
  EXPECT_EQ(array.FindTemplate(array[4]), 4);
  CTemplate lower;
  // Appending u"" makes a copy, whose first letter is then lowered.
  lower.m_name = array[4].m_name + u"";
  lower.m_name[0] = u't';
  EXPECT_EQ(array.FindTemplate(lower), -1);  // case-sensitive

  // The question turns plural when more than one template is selected.
  EXPECT_EQ(DeleteTemplatesQuestion(1), u"Do you want to delete the selected template?");
  EXPECT_EQ(DeleteTemplatesQuestion(3), u"Do you want to delete the selected templates?");
}

TEST(TemplateArray, EnsureDefaultsAddsOnlyMissingDigits) {
  CTemplateArray array;
  array.Add(CTemplate::CreateDefault(3));
  auto own = std::make_unique<CTemplate>();
  own->m_name = u"Own";
  array.Add(std::move(own));
  // EnsureDefaults keeps the existing order and appends the missing built-in digits 1, 2 and 4 in
  // ascending order.
  array.EnsureDefaults();
  ASSERT_EQ(array.size(), 5u);
  EXPECT_EQ(array[0].GetBuiltInDigit(), 3);
  EXPECT_EQ(array[1].m_name, u"Own");
  EXPECT_EQ(array[2].GetBuiltInDigit(), 1);
  EXPECT_EQ(array[3].GetBuiltInDigit(), 2);
  EXPECT_EQ(array[4].GetBuiltInDigit(), 4);
}

// Builds a custom template with one text field "Login". Given icon bytes, it also takes the custom
// symbol and the icon.
std::unique_ptr<CTemplate> Custom(std::u16string name, std::vector<uint8_t> icon = {}) {
  auto t = std::make_unique<CTemplate>();
  t->m_name = std::move(name);
  t->AddField(kKindText, u"Login");
  if (!icon.empty()) {
    t->m_symbol = kSymbolCustom;
    t->m_icon = std::move(icon);
  }
  return t;
}

TEST(TemplateSettings, RoundTripWithIconsAndShrinking) {
  PSettingsStore settings;
  CTemplateArray array;
  // An empty store loads the four defaults and sets m_defaultsCreated.
  LoadTemplates(array, settings);
  EXPECT_TRUE(array.m_defaultsCreated);
  EXPECT_EQ(array.size(), 4u);

  array.Add(Custom(u"With icon", {0xAB, 0x00, 0xCD}));
  array.Add(Custom(u"Plain"));
  // SaveTemplates writes Count and one TemplateN text for each index. The icon template at index 4
  // also gets the Symbol4 and Symbol4_Size keys.
  ASSERT_TRUE(SaveTemplates(array, settings));
  EXPECT_EQ(settings.GetInt(u"Templates", u"Count", 0), 6);
  EXPECT_EQ(settings.GetString(u"Templates", u"Template4"), array[4].ToText());
  EXPECT_TRUE(settings.HasKey(u"Templates", u"Symbol4"));
  EXPECT_TRUE(settings.HasKey(u"Templates", u"Symbol4_Size"));

  CTemplateArray loaded;
  LoadTemplates(loaded, settings);
  EXPECT_FALSE(loaded.m_defaultsCreated);
  EXPECT_EQ(loaded.m_countRead, 6);
  ASSERT_EQ(loaded.size(), 6u);
  // Each loaded template equals the saved one, icons included.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(loaded[i], array[i]);

  // Fewer templates: the values beyond the new count go.
  ASSERT_TRUE(loaded.Delete({4, 5}));
  // Saving four templates removes the keys for indexes 4 and 5 left by the earlier save of six.
  ASSERT_TRUE(SaveTemplates(loaded, settings));
  EXPECT_FALSE(settings.HasKey(u"Templates", u"Template4"));
  EXPECT_FALSE(settings.HasKey(u"Templates", u"Template5"));
  EXPECT_FALSE(settings.HasKey(u"Templates", u"Symbol4"));
  EXPECT_FALSE(settings.HasKey(u"Templates", u"Symbol4_Size"));
}

TEST(TemplateSettings, DamagedValues) {
  PSettingsStore settings;
  settings.WriteInt(u"Templates", u"Count", 4);
  settings.WriteString(u"Templates", u"Template0",
                       u"Name=Own¶Symbol=9999¶Type=0¶Prompt=A¶");  // icon missing
  settings.WriteString(u"Templates", u"Template1", u"");           // dropped
  settings.WriteString(u"Templates", u"Template2", u"BuiltIn=2¶Symbol=0¶Exp=0¶");
  settings.WriteString(u"Templates", u"Template3", u"Name=Icon¶Symbol=9999¶");
  settings.WriteString(u"Templates", u"Symbol3", u"0102");  // not in the notation: damaged
  CTemplateArray array;
  // The empty Template1 is dropped, and m_countRead counts the three that read. Template0 has the
  // custom symbol with no icon and Template3 an icon value outside the stored notation, so both
  // get symbol 0. Built-in 2 is read, and the missing 1, 3 and 4 are appended, giving six.
  LoadTemplates(array, settings);
  EXPECT_EQ(array.m_countRead, 3);
  ASSERT_EQ(array.size(), 6u);  // three read, defaults 1, 3 and 4 added
  EXPECT_EQ(array[0].m_name, u"Own");
  EXPECT_EQ(array[0].m_symbol, 0);
  EXPECT_EQ(array[1].GetBuiltInDigit(), 2);
  EXPECT_EQ(array[1].GetDisplayName(), u"PIN card");
  EXPECT_EQ(array[2].m_symbol, 0);
  EXPECT_EQ(array[3].GetBuiltInDigit(), 1);

  // A huge count does not make loading walk forever.
  settings.WriteInt(u"Templates", u"Count", 2'000'000'000);
  // With Count at two billion, m_countRead still comes out as 3.
  LoadTemplates(array, settings);
  EXPECT_EQ(array.m_countRead, 3);
}

// Each test works in its own temporary folder.
class TemplateFileTest : public ::testing::Test {
 protected:
  fs::path File(const std::string& name) { return m_dir / name; }
  test::TempDir m_dir;
};

TEST_F(TemplateFileTest, ExportAndImport) {
  auto withIcon = Custom(u"Icon ¶ One", {0x00, 0x7F, 0xFF});
  auto plain = Custom(u"Plain");
  auto builtIn = CTemplate::CreateDefault(1);
  builtIn->AddField(kKindURL, u"Second URL");
  const fs::path path = File("Templates.dat");
  // The export holds a custom template with an icon and the separator in its name, a plain one,
  // and built-in 1 with an extra field.
  ASSERT_TRUE(ExportTemplates(path, {withIcon.get(), plain.get(), builtIn.get()}));

  // Line structure and line ends.
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  // The file starts with a UTF-8 byte order mark and its lines end in CRLF. An icon is written on
  // its own "Symbol=" line as lowercase hex digits.
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(text.find("Tarnwick Quillock Templates\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSymbol=007fff\r\n"), std::string::npos);

  CTemplateArray existing;
  existing.ResetToDefaults();
  existing.Add(Custom(u"Plain"));
  std::u16string message;
  // ReadTemplateFile gives each template a list name and appends " (+)" when that display name
  // already exists in existing. Built-in 1 is shown by its display name.
  auto read = ReadTemplateFile(path, existing, &message);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ((*read)[0].listName, u"Icon ¶ One");
  EXPECT_EQ(*(*read)[0].tmpl, *withIcon);
  EXPECT_EQ((*read)[1].listName, u"Plain (+)");
  EXPECT_EQ((*read)[2].listName, u"Password Entry (+)");
  EXPECT_EQ(*(*read)[2].tmpl, *builtIn);

  // The chosen ones: existing display names are replaced in place.
  std::vector<std::unique_ptr<CTemplate>> chosen;
  for (auto& imported : *read) chosen.push_back(std::move(imported.tmpl));
  // ImportTemplates replaces a template with the same display name where it stands and appends the
  // others, returning how many it took. Built-in 1 is replaced at index 0, "Plain" at 4, and the
  // icon template is appended at 5.
  EXPECT_EQ(ImportTemplates(existing, std::move(chosen)), 3);
  ASSERT_EQ(existing.size(), 6u);
  EXPECT_EQ(existing[0], *builtIn);  // built-in 1 replaced where it was
  EXPECT_EQ(existing[4].m_name, u"Plain");
  EXPECT_EQ(existing[5].m_name, u"Icon ¶ One");
}

TEST_F(TemplateFileTest, ImportStopsAppendingAt64) {
  CTemplateArray full;
  full.ResetToDefaults();
  for (int i = 0; full.CanAdd(); ++i) full.Add(Custom(u"T" + std::u16string(i + 1, u'x')));
  std::vector<std::unique_ptr<CTemplate>> chosen;
  chosen.push_back(Custom(u"New one"));
  chosen.push_back(Custom(u"Txx"));  // exists: replaced
  // The full array takes no new template, but "Txx", added when i was 1, is replaced by its
  // namesake. So one template is taken and the size stays 64.
  EXPECT_EQ(ImportTemplates(full, std::move(chosen)), 1);
  EXPECT_EQ(full.size(), 64u);
}

TEST_F(TemplateFileTest, BadFiles) {
  CTemplateArray existing;
  std::u16string message;
  // A missing file and a file without the header line each give no result and set their message;
  // an empty file is rejected too.
  EXPECT_FALSE(ReadTemplateFile(File("missing.dat"), existing, &message).has_value());
  EXPECT_EQ(message, u"Cannot open file.");

  test::WriteFileBytes(File("other.dat"), {'H', 'e', 'l', 'l', 'o', '\r', '\n'});
  EXPECT_FALSE(ReadTemplateFile(File("other.dat"), existing, &message).has_value());
  EXPECT_EQ(message, u"This is not a valid template file.");
  test::WriteFileBytes(File("empty.dat"), {});
  EXPECT_FALSE(ReadTemplateFile(File("empty.dat"), existing, &message).has_value());

  // An ANSI file (as older writers made it), "Symbol=" lines with odd or bad
  // digits, a symbol line before any template, empty lines.
  std::string ansi =
      "Tarnwick Quillock "
      "Templates\r\nSymbol=0102\r\n\r\nName=A\xB6Symbol=9999\xB6\r\nSymbol=0a0b0\r\n"
      "Name=B\xB6Symbol=9999\xB6\r\nSymbol=zz\r\n";
  test::WriteFileBytes(File("ansi.dat"), std::vector<uint8_t>(ansi.begin(), ansi.end()));
  // The single byte 0xB6 reads as the separator in this file. The symbol line before any template
  // is ignored and the empty line is skipped. "0a0b0" reads as two bytes with the odd last digit
  // dropped, which sets the custom symbol; "zz" does not read, so B gets no icon and symbol 0.
  auto read = ReadTemplateFile(File("ansi.dat"), existing, &message);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].tmpl->m_name, u"A");
  EXPECT_EQ((*read)[0].tmpl->m_icon, (std::vector<uint8_t>{0x0a, 0x0b}));
  EXPECT_EQ((*read)[0].tmpl->m_symbol, kSymbolCustom);
  EXPECT_EQ((*read)[1].tmpl->m_symbol, 0);  // its icon did not read
  EXPECT_TRUE((*read)[1].tmpl->m_icon.empty());

  // A file that cannot be written.
  EXPECT_FALSE(ExportTemplates(File("no/such/dir/t.dat"), {}, &message));
  EXPECT_FALSE(message.empty());
  // The title uses "template" for one and "templates" otherwise.
  EXPECT_EQ(ExportTemplatesTitle(2), u"Select file to export 2 templates");
  EXPECT_EQ(ExportTemplatesTitle(1), u"Select file to export 1 template");
}

}  // namespace
}  // namespace quillock
