/*
 * Drives a ChooseOtherPanel as a user would: the tests find elements by path, type into them, send
 * select events, then compare the name, the remembered credentials, the extents or the dialogs
 * that come out. Fake drivers stand in for the databases; a name opens by its prefix alone, and
 * what the panel asks them to list is kept in gListed. The fixture holds one panel at a time,
 * while credentials, help mode and area extents outlive it. One test expects a menu without
 * drivers, so the fakes are registered only inside IN_FRESH_PROCESS bodies. The last test runs the
 * blocking Start instead and feeds it events from a sleep hook.
 */
#include "wux/chooseother.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/utilities.h"
#include "wux/button.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "yxt/panelfixture.h"

namespace chooseother_test {

namespace {

// Fake database drivers at the formats of Oracle, ODBC, OGDI and ArcSDE:
// each takes the names that begin with its prefix, except those naming
// the user NOBODY; they list two tables and the fields A, B and C.
struct Fake {
  int format;
  const char* prefix;
};
// No prefix here begins another, so the order of the rows does not decide which one a name finds.
const Fake kFakes[] = {{70, "ORA:"}, {160, "ODBC:"}, {118, "gltp:"}, {154, "SDE:"}};

// What the panel asked the fakes to list, in call order: FakeNames adds the name with " #" and the
// kind, FakeFields the bare name.
std::vector<std::string> gListed;

const Fake* FakeOf(const char* path) {
  for (const Fake& f : kFakes)
    if (path && strncasecmp(path, f.prefix, std::strlen(f.prefix)) == 0) return &f;
  return nullptr;
}
// One function serves the four formats: it accepts a name of any fake, and FakeOpen then takes the
// format from the prefix.
int FakeTest(const GDBTestInfo* probe) { return FakeOf(probe->path) != nullptr; }
FILE* FakeOpen(const char* path, const char*) {
  const Fake* f = FakeOf(path);
  // FakeOf answers null for a null path, so strcasestr is not reached with one. It ignores case,
  // so both "u=nobody" and "U=NOBODY" are refused.
  if (!f || strcasestr(path, "u=NOBODY")) return nullptr;
  // The handle is an fpAlloc entry cast to FILE*, not a stdio stream; it goes back through
  // fpDealloc, as FakeClose does, not through fclose.
  return static_cast<FILE*>(fpAlloc(path, f->format, nullptr));
}
int FakeClose(FILE* fp) { return fpDealloc(fp); }
// Kind 1 answers a view, any other kind a table. The first entry is a heading, which the table
// chooser is expected to leave out.
StringList FakeNames(const char* path, int kind) {
  gListed.push_back(std::string(path) + " #" + std::to_string(kind));
  StringList list = AddStringToList(nullptr, "header");
  return AddStringToList(list, kind == 1 ? "1 view ROADS_V" : "0 table ROADS");
}
StringList FakeFields(const char* path) {
  gListed.push_back(path);
  StringList list = AddStringToList(nullptr, "A");
  list = AddStringToList(list, "B");
  return AddStringToList(list, "C");
}

// A format for which GDBRegister gives no record is passed over, and shows up only as an entry
// lacking in the driver menu.
void RegisterFakes() {
  for (const Fake& f : kFakes)
    if (GDBInfo_s* r = GDBRegister(f.format)) {
      r->Test = FakeTest;
      r->Open = FakeOpen;
      r->Close = FakeClose;
      r->ListNames = FakeNames;
      r->ListFieldNames = FakeFields;
    }
}

class ChooseOtherTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it is asked about here before
    // the display is opened.
    if (IsSkipped()) return;
    OpenDisplay();
    gListed.clear();
  }
  // The panel goes before the base class tears down, as it was built on display_. The remembered
  // credentials and the help mode are not the panel's own and would reach the next test.
  void TearDown() override {
    delete panel_;
    panel_ = nullptr;
    ChooseOtherPanel::ForgetRemembered();
    WUXEnableHtmlHelp(0);
    PanelTest::TearDown();
  }
  // Deletes the panel before, so element pointers taken from it are dead after this call and must
  // be fetched again. What an earlier OK remembered is kept.
  ChooseOtherPanel* Make() {
    delete panel_;
    panel_ = new ChooseOtherPanel(display_, nullptr);
    panel_->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
    return panel_;
  }
  // Null when the panel has no such element, which is how the first test checks for absent areas.
  // The other helpers use the answer unchecked, so their paths must exist.
  WUXElement* Part(const char* path) const { return panel_->GetWindow()->FindElement(path); }
  // Buttons are looked up among the window's action elements, without regard to case. Null when
  // there is none; Press does not check for it.
  WUXElement* Action(WUXWindow* window, const char* name) const {
    const WUXArray& actions = window->GetActionElements();
    for (int i = 0; i < actions.GetCount(); ++i)
      if (strcasecmp(actions[i]->GetName(), name) == 0) return actions[i];
    return nullptr;
  }
  void Press(const char* name) { Action(panel_->GetWindow(), name)->SendEvent(new WUXSelectEvent); }
  void Type(const char* path, const char* text) { Part(path)->SetText(text, 1); }
  // Chosen by text because the position depends on the drivers registered: "Other" is entry 0
  // without the fakes and entry 4 with them.
  void Driver(const char* entry) {
    auto* menu = static_cast<WUXOptionMenu*>(Part("ChooseOtherArea_DriveA|CODatabase"));
    menu->SetSelection(menu->GetOptionItemIndex(entry), 1, 0);
  }
  std::vector<std::string> DriverEntries() const {
    auto* menu = static_cast<WUXOptionMenu*>(Part("ChooseOtherArea_DriveA|CODatabase"));
    std::vector<std::string> out;
    for (int i = 0; i < menu->GetNumChildren(); ++i) out.push_back(TakeText(menu->GetOptionItemName(i)));
    return out;
  }
  // Oracle's connection fields, as the user types them.
  void Connect(const char* user, const char* password, const char* connection) {
    Type("ChooseOtherArea_ConnectA|COUserTF", user);
    Type("ChooseOtherArea_ConnectA|COPasswordTF", password);
    Type("ChooseOtherArea_ConnectA|COConnectionTF", connection);
  }
  // "(none)" tells a null name from an empty one.
  std::string Name() const { return panel_->GetName() ? panel_->GetName() : "(none)"; }
  std::string TableLabel() const { return Part("ChooseOtherArea_TableViewA|COLayerLabel")->GetText(); }

  ChooseOtherPanel* panel_ = nullptr;
};

const char kTable[] = "ChooseOtherArea_TableViewA|COTF";

}  // namespace

TEST_F(ChooseOtherTest, WithoutDatabaseDriversOnlyOtherIsOfferedAndOkAnswersTheText) {
  IN_FRESH_PROCESS([&] {
    Make();
    EXPECT_EQ(DriverEntries(), (std::vector<std::string>{"Other"}));
    for (const char* absent : {"ChooseOtherArea_TableViewA|COChooseB", "ChooseOtherArea_ConnectA",
                               "ChooseOtherArea_FieldA", "ChooseOtherArea_ExtentA"})
      EXPECT_EQ(Part(absent), nullptr) << absent;
    EXPECT_STREQ(panel_->GetWindow()->GetText(), "Choose Other");
    // The text holds " p=", which Oracle's fields refuse in a later test; under Other it is taken
    // as it stands.
    Type(kTable, "http://maps.example/roads p=1.tif");
    Press("OkB");
    EXPECT_TRUE(panel_->IsDone());
    EXPECT_EQ(panel_->GetResult(), 1);
    EXPECT_EQ(Name(), "http://maps.example/roads p=1.tif");
    EXPECT_EQ(panel_->GetHelpTopic(), std::string("ZORVE|data file|File Selection Panel|Choose Other"));
  });
}

TEST_F(ChooseOtherTest, EachDriverBuildsItsNameAndTheCredentialsAreRemembered) {
  IN_FRESH_PROCESS([&] {
    RegisterFakes();
    Make();
    EXPECT_EQ(DriverEntries(), (std::vector<std::string>{"Oracle", "ODBC", "OGDI", "ArcSDE", "Other"}));
    ASSERT_NE(Part("ChooseOtherArea_TableViewA|COChooseB"), nullptr);
    EXPECT_TRUE(Part("ChooseOtherArea_ConnectA|COUserTF")->IsSensitive());
    EXPECT_EQ(static_cast<WUXTextField*>(Part("ChooseOtherArea_ConnectA|COPasswordTF"))
                  ->_GetResList()
                  ->GetInt(wuxFieldType, 0),
              3);

    // An earlier OK with a password, then the Must case without one.
    Type(kTable, "rivers");
    Connect("bob", "secret", "prod");
    Press("OkB");
    // Oracle's parts come out in upper case, and are remembered that way: the next panel shows
    // "BOB" for the typed "bob".
    EXPECT_EQ(Name(), "ORA: RIVERS u=BOB p=SECRET d=PROD");
    Make();
    EXPECT_STREQ(Part("ChooseOtherArea_ConnectA|COUserTF")->GetText(), "BOB");
    Type(kTable, "roads");
    Connect("anna", "", "orcl");
    Press("OkB");
    EXPECT_EQ(Name(), "ORA: ROADS u=ANNA d=ORCL");
    EXPECT_STREQ(ChooseOtherPanel::RememberedUser(), "ANNA");
    EXPECT_STREQ(ChooseOtherPanel::RememberedConnection(), "ORCL");
    // The empty password left p= out of the name but did not replace the remembered one, which is
    // why the cases below carry p=SECRET.
    EXPECT_STREQ(ChooseOtherPanel::RememberedPassword(), "SECRET");
    EXPECT_STREQ(Part(kTable)->GetText(), "ROADS");

    // Only the user is typed anew; password and connection come from memory, in Oracle's upper
    // case, while ODBC and ArcSDE leave typed text as it is. An empty table or user drops out of
    // the name, and Other and OGDI take no credentials.
    struct Case {
      const char* driver;
      const char* table;
      const char* user;
      const char* name;
    } cases[] = {
        {"ODBC", "", "ann", "ODBC: u=ann p=SECRET d=ORCL"},
        {"ODBC", "Sales", "ann", "ODBC: Sales u=ann p=SECRET d=ORCL"},
        {"ArcSDE", "parcels", "", "SDE: parcels p=SECRET d=ORCL"},
        {"Other", "ftp://host/x", "", "ftp://host/x"},
        {"OGDI", "gltp://srv/layer", "", "OGDI:gltp://srv/layer"},
    };
    for (const Case& c : cases) {
      Make();
      // The driver comes before the text, since choosing one can fill the table field: OGDI puts
      // "gltp:" there.
      Driver(c.driver);
      Type(kTable, c.table);
      Type("ChooseOtherArea_ConnectA|COUserTF", c.user);
      Press("OkB");
      EXPECT_EQ(panel_->GetResult(), 1) << c.driver;
      EXPECT_EQ(Name(), c.name) << c.driver;
    }
    // Oracle without a table ends as a cancel.
    Make();
    Type(kTable, "");
    Press("OkB");
    EXPECT_TRUE(panel_->IsDone());
    EXPECT_EQ(panel_->GetResult(), 0);
  });
}

TEST_F(ChooseOtherTest, TheColumnPartNamesTheSelectedFieldsAndThePasswordIsMaskedInTraces) {
  IN_FRESH_PROCESS([&] {
    RegisterFakes();
    TraceCapture trace(3);
    Make();
    Type(kTable, "roads");
    Connect("anna", "hush", "orcl");
    auto* all = static_cast<WUXCheckBox*>(Part("ChooseOtherArea_FieldA|AllFields"));
    auto* fields = static_cast<WUXList*>(Part("ChooseOtherArea_FieldA|COPFieldsList"));
    ASSERT_TRUE(all && fields);
    EXPECT_TRUE(all->IsSensitive());
    EXPECT_EQ(all->GetPressed(), 1);
    all->SetPressed(0, 1);
    ASSERT_FALSE(gListed.empty());
    // The field list is asked for with the text as typed and capital keys; only the final name has
    // upper-case values and small keys.
    EXPECT_EQ(gListed.back(), "ORA: roads U=anna P=hush D=orcl");
    EXPECT_TRUE(fields->IsSensitive());
    // A selection is an array ended by -1, so this one selects nothing. The name then still gets a
    // column part, "c=2000Empty".
    const int none[] = {-1};
    fields->SetMultiSelection(none, 1, 0);
    Press("OkB");
    EXPECT_EQ(Name(), "ORA: ROADS u=ANNA p=HUSH d=ORCL c=2000Empty");

    Make();
    // No Connect this time: user, password and connection come from the OK above, and the name
    // must still hold them.
    Type(kTable, "roads");
    all = static_cast<WUXCheckBox*>(Part("ChooseOtherArea_FieldA|AllFields"));
    fields = static_cast<WUXList*>(Part("ChooseOtherArea_FieldA|COPFieldsList"));
    all->SetPressed(0, 1);
    const int ab[] = {0, 1, -1};
    fields->SetMultiSelection(ab, 1, 0);
    Press("OkB");
    EXPECT_EQ(Name(), "ORA: ROADS u=ANNA p=HUSH d=ORCL c=A,B");
    // Both spellings are sought, as the password passes through as typed in the listing and in
    // upper case in the name.
    EXPECT_EQ(trace.text().find("hush"), std::string::npos) << trace.text();
    EXPECT_EQ(trace.text().find("HUSH"), std::string::npos) << trace.text();
  });
}

TEST_F(ChooseOtherTest, AValueThatWouldAddKeysIsRefusedAndThePanelStaysOpen) {
  IN_FRESH_PROCESS([&] {
    RegisterFakes();
    // A key is smuggled into each of the user, the table and the password; the last row has it at
    // the very start, with no blank before it.
    struct Case {
      const char* table;
      const char* user;
      const char* password;
    } cases[] = {{"roads", "anna p=other", ""},
                 {"roads c=NAME", "anna", ""},
                 {"roads", "anna", "x d=evil"},
                 {"u=admin", "anna", ""}};
    for (const Case& c : cases) {
      Make();
      Type(kTable, c.table);
      Connect(c.user, c.password, "orcl");
      // Emptied just before the press, so that the count of one below is this OK's own dialog.
      dialogs_.clear();
      Press("OkB");
      EXPECT_FALSE(panel_->IsDone()) << c.table << " " << c.user;
      EXPECT_EQ(Name(), "(none)");
      ASSERT_EQ(dialogs_.size(), 1u);
      EXPECT_NE(dialogs_[0].text.find("u=, p=, d= or c="), std::string::npos) << dialogs_[0].text;
      // The message names the keys but must not repeat the refused value, which may be a password.
      EXPECT_EQ(dialogs_[0].text.find("evil"), std::string::npos);
    }
  });
}

TEST_F(ChooseOtherTest, TheDriverSetsTheLabelAndTheHelpTopicFollowsHtmlHelp) {
  IN_FRESH_PROCESS([&] {
    RegisterFakes();
    WUXEnableHtmlHelp(1);
    Make();
    EXPECT_EQ(panel_->GetHelpTopic(), std::string("COMMONUTILS_FILESELECTION_CHOOSEOTHER"));
    struct Case {
      const char* driver;
      const char* label;
      int connection;
    } cases[] = {{"ArcSDE", "Layer:", 1},
                 {"ODBC", "Table/View:", 1},
                 {"OGDI", "Layer:", 0},
                 {"Oracle", "Table/View:", 1},
                 {"Other", "URL:", 0}};
    for (const Case& c : cases) {
      Driver(c.driver);
      EXPECT_EQ(TableLabel(), c.label) << c.driver;
      EXPECT_EQ(Part("ChooseOtherArea_ConnectA|COUserTF")->IsSensitive(), c.connection) << c.driver;
    }
    // The loop ended on Other, so this is a real change of driver, and it fills the table field.
    Driver("OGDI");
    EXPECT_STREQ(Part(kTable)->GetText(), "gltp:");
    WUXEnableHtmlHelp(0);
    Make();
    EXPECT_EQ(panel_->GetHelpTopic(), std::string("ZORVE|data file|File Selection Panel|Choose Other"));
  });
}

TEST_F(ChooseOtherTest, ChooseListsTheTablesOrReportsAConnectionItCannotOpen) {
  IN_FRESH_PROCESS([&] {
    RegisterFakes();
    Warnings warnings;
    Make();
    // FakeOpen refuses this user, so nothing is listed and gListed is still empty for the exact
    // comparison further down.
    Connect("nobody", "hush", "orcl");
    Part("ChooseOtherArea_TableViewA|COChooseB")->SendEvent(new WUXSelectEvent);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(warnings.seen[0].find("HUSH"), std::string::npos) << warnings.seen[0];
    EXPECT_EQ(warnings.seen[0].find("hush"), std::string::npos) << warnings.seen[0];
    EXPECT_EQ(panel_->GetTableChooser(), nullptr);
    EXPECT_FALSE(panel_->IsDone());
    EXPECT_TRUE(panel_->GetWindow()->IsShowing());

    Connect("anna", "", "orcl");
    Part("ChooseOtherArea_TableViewA|COChooseB")->SendEvent(new WUXSelectEvent);
    // Views (#1) are asked for before tables (#0). The two blanks after "ORA:" are where the empty
    // table name stands.
    EXPECT_EQ(gListed, (std::vector<std::string>{"ORA:  u=anna d=orcl #1", "ORA:  u=anna d=orcl #0"}));
    WUXWindow* chooser = panel_->GetTableChooser();
    ASSERT_NE(chooser, nullptr);
    auto* list = static_cast<WUXList*>(chooser->FindElement("TableGroupList"));
    EXPECT_EQ(ListEntries(list->GetList()), (std::vector<std::string>{"1 view ROADS_V", "0 table ROADS"}));
    EXPECT_EQ(list->GetSelection(), 0);
    // Row 1 is "0 table ROADS"; only its last word goes to the table field.
    list->SetSelection(1, 0, 0);
    Action(chooser, "OkNB")->SendEvent(new WUXSelectEvent);
    EXPECT_STREQ(Part(kTable)->GetText(), "ROADS");

    // ArcSDE without a user: the name still begins with "SDE:".
    Driver("ArcSDE");
    Connect("", "pw", "srv");
    gListed.clear();
    Part("ChooseOtherArea_TableViewA|COChooseB")->SendEvent(new WUXSelectEvent);
    ASSERT_FALSE(gListed.empty());
    EXPECT_EQ(gListed[0], "SDE: p=pw d=srv #1");

    // A layer chosen for OGDI joins the driver menu once.
    Driver("OGDI");
    // The second round picks the same layer again, the list's first row both times, and must not
    // add a second menu entry.
    for (int round = 0; round < 2; ++round) {
      Type(kTable, "gltp:");
      Part("ChooseOtherArea_TableViewA|COChooseB")->SendEvent(new WUXSelectEvent);
      Action(panel_->GetTableChooser(), "OkNB")->SendEvent(new WUXSelectEvent);
      EXPECT_STREQ(Part(kTable)->GetText(), "gltp:ROADS_V");
    }
    EXPECT_EQ(DriverEntries(), (std::vector<std::string>{"Oracle", "ODBC", "OGDI", "ArcSDE", "Other", "gltp:ROADS_V"}));
  });
}

TEST_F(ChooseOtherTest, FixedExtentsAreSetOnlyWhenAllFourAreGiven) {
  IN_FRESH_PROCESS([&] {
    RegisterFakes();
    const GDBVertex start1{1, 2, 0}, start2{3, 4, 0};
    GDBSetCurrentAreaExtents(&start1, &start2);
    GDBSetCurrentAreaHasFixedExtents(1);
    struct Case {
      const char* values[4];
      bool set;
    } cases[] = {{{"10", "20", "30", "5"}, true}, {{"0", "20", "30", "5"}, false}};
    for (const Case& c : cases) {
      Make();
      Type(kTable, "roads");
      auto* fixed = static_cast<WUXCheckBox*>(Part("ChooseOtherArea_ExtentA|COFixedExtents"));
      fixed->SetPressed(1, 1);
      const char* names[] = {"COULXTF", "COULYTF", "COLRXTF", "COLRYTF"};
      for (int i = 0; i < 4; ++i) {
        WUXElement* field = Part((std::string("ChooseOtherArea_ExtentA|") + names[i]).c_str());
        EXPECT_TRUE(field->IsSensitive());
        field->SetText(c.values[i], 0);
      }
      Press("OkB");
      GDBVertex low{}, high{};
      GDBGetCurrentAreaExtents(&low, &high);
      if (c.set) {
        EXPECT_EQ(GDBCurrentAreaHasFixedExtents(), 1);
        EXPECT_EQ(low.x, 10);
        EXPECT_EQ(high.x, 30);
        EXPECT_EQ(low.y, 5);
        EXPECT_EQ(high.y, 20);
      } else {
        // The 10 is the first case's, not start1's 1, so the cases must run in this order.
        EXPECT_EQ(low.x, 10) << "left alone";
      }
    }
    Make();
    Type(kTable, "roads");
    Press("OkB");
    // The box is not ticked on this panel, so OK clears the flag that the first case set.
    EXPECT_EQ(GDBCurrentAreaHasFixedExtents(), 0);
  });
}

namespace {

// The sleep hook receives only an int, so the panel and the step to play reach it through these
// globals.
ChooseOtherPanel* gRunning = nullptr;
const char* gStep = nullptr;
std::string gFolderSeen;
// Start waits for the user: each wait does one step of the script.
void ScriptedWait(int) {
  if (!gRunning || !gStep) return;
  const std::string step = gStep;
  // Cleared before any event is sent, so each step is played once and later waits return at the
  // top.
  gStep = nullptr;
  gFolderSeen = gRunning->GetWindow()->IsShowing() ? "shown" : "hidden";
  if (step == "cancel") {
    const WUXArray& a = gRunning->GetWindow()->GetActionElements();
    for (int i = 0; i < a.GetCount(); ++i)
      if (strcasecmp(a[i]->GetName(), "CancelB") == 0) a[i]->SendEvent(new WUXSelectEvent);
  } else if (step == "close") {
    gRunning->GetWindow()->SendEvent(new WUXCloseRequestEvent);
  }
}

}  // namespace

TEST_F(ChooseOtherTest, CancelAndTheCloseBoxEndStartWithNothing) {
  TraceCapture trace(1);
  // Start does not return until the panel ends, so the events that end it must come from inside
  // its waits.
  USleepHook former = InstallUSleepHook(ScriptedWait);
  for (const char* step : {"cancel", "close"}) {
    trace.clear();
    // Built without Make, which would pop the window up itself; here Start has to show it.
    panel_ = new ChooseOtherPanel(display_, nullptr);
    gRunning = panel_;
    gStep = step;
    EXPECT_EQ(panel_->Start("start.tif", "/data/maps"), 0) << step;
    EXPECT_EQ(gFolderSeen, "shown");
    EXPECT_EQ(panel_->GetName(), nullptr) << step;
    EXPECT_FALSE(panel_->GetWindow()->IsShowing()) << step;
    // Both sides are truth values: the line must be there after "cancel" and must be absent after
    // "close".
    EXPECT_EQ(trace.text().find("Did Cancel\n") != std::string::npos, std::string(step) == "cancel") << trace.text();
    EXPECT_NE(trace.text().find("<ChooseOtherPanel::Start -> While>\n"), std::string::npos);
    delete panel_;
    // Nulled so that TearDown does not delete the panel again; a null gRunning likewise keeps the
    // hook off it.
    panel_ = nullptr;
    gRunning = nullptr;
  }
  InstallUSleepHook(former);
}

}  // namespace chooseother_test
