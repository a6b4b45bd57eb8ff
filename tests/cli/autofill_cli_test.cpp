// quillock-cli autofill list and the errors of autofill run, run as a program.
// (autofill run against a window is tested under Xvfb with the X11 tests.)
#include "cli_fixture.h"
#include "model/data_object_factory.h"
#include "model/main_doc.h"
#include "model/text_objects.h"

namespace quillock {
namespace {

class AutoFillCliTest : public test::CliFixture {
 protected:
  // Each test gets a document, saved with password "pw" into the fixture's fresh folder; every Run
  // feeds "pw" on standard input to open it.
  void SetUp() override {
    CliFixture::SetUp();
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", false);
    // Web is created as a folder, Mail and Plain as entries inside it. Only Mail gets AutoFill
    // settings.
    CEntry* web = doc.InsertEntry(nullptr, doc.CreateEntry(u"Web", true), true);
    CEntry* mail = doc.InsertEntry(web, doc.CreateEntry(u"Mail", false), true);
    doc.InsertEntry(web, doc.CreateEntry(u"Plain", false), true);
    std::vector<ScriptObjectRef> objects;
    // Each object's ID is paired with its label, so the script below can name {User} and
    // {Password}.
    for (const auto& [label, value] : {std::pair{u"User", u"alice"}, {u"Password", u"s3cret"}}) {
      auto text = CreateDataObject<CSingleText>(&doc.GetKeyObject(), label);
      text->SetValue(value);
      objects.push_back({mail->AddDataObject(std::move(text))->GetId(), label});
    }
    auto login = std::make_unique<CAutoFillData>(&doc.GetKeyObject());
    login->SetName(u"Login");
    login->m_flags = AF_TITLE | AF_CLASS;
    login->SetTitle(u"Login*");
    login->SetClass(u"#32770");
    login->m_action = kAFStartScriptAfter;
    login->m_delay = 5;
    login->SetScriptFromDisplay(
        u"SendKeys \"{User}{TAB}hunter2{ENTER}\"\r\nEnterText 1002 \"{Password}x\"\r\n"
        u"Sleep 100\r\nbogus line\r\n",
        objects);
    auto check = std::make_unique<CAFControl>(&doc.GetKeyObject());
    check->m_controlId = 1001;
    check->SetClassName(u"Edit");
    check->SetText(u"*");
    login->m_controls.push_back(std::move(check));
    // The order of settings here is the order in which list prints them.
    mail->GetAutoFill().push_back(std::move(login));
    // Without flags or an action, list reports that it matches no window and shows the default
    // action, Select entry.
    auto select = std::make_unique<CAutoFillData>(&doc.GetKeyObject());
    select->SetName(u"Just select");
    mail->GetAutoFill().push_back(std::move(select));
    ASSERT_TRUE(doc.SaveAs(file));
  }
};

TEST_F(AutoFillCliTest, ListShowsSettingsWithTypedTextsHidden) {
  const std::string common =
      "Web | Mail\n"
      "  setting \"Login\"\n"
      "    title: \"Login*\"\n"
      "    class: \"#32770\"\n"
      "    action: Start script after 5 s\n"
      "    control check: ID 1001 \"*\"\n"
      "    script:\n";
  const std::string tail =
      "      Sleep 100\n"
      "    (line 4: Unknown command 'bogus')\n"
      "  setting \"Just select\"\n"
      "    (matches no window: neither title nor class is checked)\n"
      "    action: Select entry\n";
  // Without --reveal, literal typed text becomes "***" while placeholders such as {User} stay.
  test::CliResult hidden = Run({"autofill", "list", file}, "pw\n");
  EXPECT_EQ(hidden.status, 0) << hidden.err;
  EXPECT_EQ(hidden.out, common +
                            "      SendKeys \"{User}{TAB}***{ENTER}\"\n"
                            "      EnterText 1002 \"{Password}***\"\n" +
                            tail);
  EXPECT_EQ(hidden.out.find("hunter2"), std::string::npos);

  // The entry is named by its path from the root, parts joined by " | ".
  test::CliResult shown = Run({"autofill", "list", file, "Web | Mail", "--reveal"}, "pw\n");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, common +
                           "      SendKeys \"{User}{TAB}hunter2{ENTER}\"\n"
                           "      EnterText 1002 \"{Password}x\"\n" +
                           tail);
  // Entries without settings are left out; values never show.
  EXPECT_EQ(Run({"autofill", "list", file, "Web | Plain"}, "pw\n").out, "");
  // Stored field values stay out of the output even with --reveal.
  EXPECT_EQ(shown.out.find("s3cret"), std::string::npos);
}

// Status 1 covers problems with the document's contents, status 2 bad usage.
TEST_F(AutoFillCliTest, RunRefusesWhatItCannotRun) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"autofill", "run", file, "Web"}, 1, "\"Web\" is a folder"},
      {{"autofill", "run", file, "Web | Plain"}, 1, "has no AutoFill settings"},
      {{"autofill", "run", file, "Web | Mail", "--setting", "Other"},
       1,
       "no AutoFill setting \"Other\""},
      {{"autofill", "run", file, "Web | Mail", "--delay", "x"}, 2, "--delay"},
      {{"autofill", "frobnicate", file}, 2, "unknown autofill command"},
      {{"autofill"}, 2, "list or run"},
  };
  for (const Case& c : cases) {
    test::CliResult result = Run(c.args, "pw\n");
    EXPECT_EQ(result.status, c.status) << c.err;
    // Only a part of the error message is required, so wording around it may change.
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace quillock
