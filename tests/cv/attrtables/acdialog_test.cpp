// The field calculator's dialog reached from the spreadsheet window's
// Compute command: the keypad and the field list build the expression,
// Run writes the new field; the views show and hide their elements.
#include "cv/attrtables/acdialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "cv/attrtables/acbandcompute.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/viewer/analysiscommands.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/textblock.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxthelp.h"

namespace acdialog_test {
namespace {

// Each message box becomes one string, the title and its lines joined by bars, such as
// "Warning|Count is a read-only field".
std::vector<std::string> gShown;
// What the person does while a question holds the calculation.
std::function<void()> gWhileAsked;
// Takes the place of the real message boxes, so no test waits for a person. It records the text,
// lets a test act while the question is open, and answers 1, on which an overwrite goes ahead.
int ShowDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = title ? title : "";
  for (int i = 0; lines && lines[i]; ++i) text += "|" + std::string(lines[i]);
  gShown.push_back(text);
  if (gWhileAsked) {
    // The action is copied out and the global cleared before the call. A question raised by the
    // action itself then doesn't start it again, and the copy keeps the closure alive while it
    // runs.
    std::function<void()> act = gWhileAsked;
    gWhileAsked = nullptr;
    act();
  }
  return 1;
}

// A depth-first search by name that returns null when nothing matches. It serves the spreadsheet
// window, the prompts and the raster calculator's window, while the field calculator is searched
// through its own Find.
WUXElement* FindIn(WUXParent* parent, const char* name) {
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* e = static_cast<WUXElement*>(children[i]);
    if (e->GetName() && std::string(e->GetName()) == name) return e;
    if (auto* p = dynamic_cast<WUXParent*>(e))
      if (WUXElement* found = FindIn(p, name)) return found;
  }
  return nullptr;
}

// Provides an attribute table with three records and a display, and replaces the message boxes.
// Tests reach the calculator through the spreadsheet window, so both windows may be open when a
// test ends.
class CalculatorDialog : public attrtabletest::AttrTableTest<YXTGDBTableSS> {
 protected:
  void SetUp() override {
    AttrTableTest::SetUp();
    // Preferences are dropped here and again in TearDown because the calculator remembers its last
    // view. Without this, a test ending in the Advanced view could change how the next one starts.
    WPrefFree();
    gShown.clear();
    former = WUXSetDialogShower(ShowDialog);
    holder = new TYRNObject(nullptr, "Holder");
    layer->ChangeParent(holder);
    layer->SetName("Parcels");
    // The areas have exact binary values, so computed results can be checked closely. The counts
    // 1, 2 and 3 differ, so an overwrite with a constant is visible.
    AddShape("a", 1, 10.0);
    AddShape("b", 2, 12.5);
    AddShape("c", 3, 40.25);
    OpenDisplay();
  }
  void TearDown() override {
    // The calculator goes first, then the spreadsheet window it was opened from, and only then the
    // table under both. Either may be gone already, hence the null checks. Draining after each
    // step lets the pending events run while the objects of the next step still exist.
    if (ACDialog* d = CurrentFieldCalculator()) d->Close();
    Drain();
    if (YXTSSWindow* w = YXTSSWindow::FindForLayer(gdb)) w->DestroyNow();
    Drain();
    WUXSetDialogShower(former);
    AttrTableTest::TearDown();
    // The holder was made the layer's parent in SetUp, so it is destroyed only after the base
    // fixture has finished with the layer.
    holder->DestroyNow();
    WPrefFree();
  }
  void Drain() {
    // Stops as soon as nothing is left to dispatch. The limit of 200 keeps a test from hanging if
    // handlers go on posting new events.
    for (int i = 0; i < 200 && dispatcher.Dispatch(EvLow); ++i) {
    }
  }
  // Sends the selection and drains the queue, so the effect is in place on return. A missing
  // element fails the test, but the assertion leaves only this method and the caller continues.
  void Press(ACDialog* d, const char* name) {
    WUXElement* e = d->Find(name);
    ASSERT_NE(e, nullptr) << name;
    e->SendEvent(new WUXSelectEvent);
    Drain();
  }
  // The spreadsheet window's Compute command, as its menu sends it.
  ACDialog* OpenFromSpreadsheet() {
    // Follows the user's path through the window and its menu item instead of creating the dialog
    // directly. A step that fails gives null, so each caller asserts the result before using it.
    OpenSSWindow(display_, layer, 1, -1, nullptr);
    Drain();
    YXTSSWindow* w = YXTSSWindow::FindForLayer(gdb);
    if (!w) return nullptr;
    WUXElement* item = FindIn(w, "ComputeMI");
    if (!item) return nullptr;
    item->SendEvent(new WUXSelectEvent);
    Drain();
    return CurrentFieldCalculator();
  }
  WUXDialogShower former = nullptr;
  TYRNObject* holder = nullptr;
};

}  // namespace

TEST_F(CalculatorDialog, TheKeypadAndTheFieldListBuildAnExpressionThatRunWritesIntoANewField) {
  ACDialog* d = OpenFromSpreadsheet();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->GetWindow()->GetName(), "ACDialog");
  auto* fields = dynamic_cast<WUXList*>(d->Find("FieldNamesL"));
  ASSERT_NE(fields, nullptr);
  fields->SetSelection(2, 0, 0);
  ASSERT_NE(fields->GetText(), nullptr);
  // This tests for a prefix, because the list entry may show more than the name. The expression
  // receives only the bare field name, as the check after the key presses shows.
  EXPECT_EQ(std::string(fields->GetText()).rfind("Area", 0), 0u) << fields->GetText();
  fields->SendEvent(new WUXDoubleButtonPressEvent);
  Drain();
  Press(d, "MultiplyB");
  Press(d, "SevenB");
  EXPECT_EQ(d->ExpressionText(), "Area * 7");
  Press(d, "EightB");
  // The sign key works on the whole last number, not on the last digit: 78 becomes -78. Pressed
  // again it takes the sign away, and Backspace then removes only the 8, leaving "Area * 7".
  Press(d, "PosNegB");
  EXPECT_EQ(d->ExpressionText(), "Area * -78");
  Press(d, "PosNegB");
  Press(d, "BackspaceB");
  EXPECT_EQ(d->ExpressionText(), "Area * 7");
  // The output: a new Double field.
  auto* name = d->Find("NameC");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetText(), "ComputeResult");
  name->SetText("A7", 0);
  d->Find("TypeOM")->SetSelection(3, 0, 0);
  Press(d, "RunB");
  const int field = GDBGetFieldIndex(gdb, "A7");
  ASSERT_GE(field, 0) << "the new field";
  const double areas[] = {10.0, 12.5, 40.25};
  // The records should hold 70, 87.5 and 281.75, which a Double stores exactly.
  for (int id = 0; id < 3; ++id) EXPECT_DOUBLE_EQ(GDBGetValue(gdb, id, field), 7 * areas[id]) << id;
  // The spreadsheet shows the new column.
  YXTGDBTableSS* grid = YXTSSWindow::FindForLayer(gdb)->GetSpreadSheet()->GetTable();
  // The window was open before the field existed, so the column count shows that Run refreshed the
  // grid that is already there.
  EXPECT_EQ(grid->GetPrintColumns(), 5);
}

TEST_F(CalculatorDialog, TheAdvancedViewShowsTheFunctionsAndTheNewLineKey) {
  // With the preferences cleared in SetUp, the dialog opens in the Basic view, which the first
  // checks depend on.
  ACDialog* d = OpenFromSpreadsheet();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->Find("FunctionArea")->IsVisible());
  EXPECT_FALSE(d->Find("NewLineB")->IsVisible());
  EXPECT_TRUE(d->Find("ExpressionTF")->IsVisible());
  // The two views use different expression elements, ExpressionTF in Basic and ExpressionTB in
  // Advanced. Just one of them is visible at a time, and ExpressionText gives the text in either
  // view.
  Press(d, "AdvancedCB");
  EXPECT_TRUE(d->Find("FunctionArea")->IsVisible());
  EXPECT_TRUE(d->Find("NewLineB")->IsVisible());
  EXPECT_TRUE(d->Find("ExpressionTB")->IsVisible());
  EXPECT_FALSE(d->Find("ExpressionTF")->IsVisible());
  // The Relational category is chosen: its first entry writes an if-block.
  auto* functions = dynamic_cast<WUXList*>(d->Find("FunctionsL"));
  ASSERT_NE(functions, nullptr);
  functions->SetSelection(2, 0, 0);
  functions->SendEvent(new WUXDoubleButtonPressEvent);
  Drain();
  EXPECT_EQ(d->ExpressionText(), "if (  >  ) then\nendif");
  // The view chosen last comes back with the next calculator.
  EXPECT_STREQ(WPrefFetch("AC_View_Preference"), "AC_View_Basic");
  // The preference is written on closing, not when the view is switched: it still said Basic a
  // moment ago although the Advanced view was showing.
  d->Close();
  EXPECT_STREQ(WPrefFetch("AC_View_Preference"), "AC_View_Advanced");
  // Closing the calculator leaves the spreadsheet window open, so the same menu item can be used
  // again. The old dialog pointer is not used from here on.
  YXTSSWindow* w = YXTSSWindow::FindForLayer(gdb);
  ASSERT_NE(w, nullptr);
  FindIn(w, "ComputeMI")->SendEvent(new WUXSelectEvent);
  Drain();
  ASSERT_NE(CurrentFieldCalculator(), nullptr);
  EXPECT_TRUE(CurrentFieldCalculator()->Find("ExpressionTB")->IsVisible());
}

// Save As names the expression in the layer's metadata; Open lists it and
// brings it back.
TEST_F(CalculatorDialog, SaveAsAndOpenGoThroughTheirPrompts) {
  ACDialog* d = OpenFromSpreadsheet();
  ASSERT_NE(d, nullptr);
  Press(d, "SevenB");
  Press(d, "PlusB");
  Press(d, "TwoB");
  Press(d, "SaveAsExpressionMI");
  // The prompt is found below the calculator's window, and only after Press has drained the events
  // that open it.
  WUXWindow* prompt = dynamic_cast<WUXWindow*>(FindIn(d->GetWindow(), "New Expression Name Prompt"));
  ASSERT_NE(prompt, nullptr);
  FindIn(prompt, "InputTF")->SetText("nine", 0);
  FindIn(prompt, "AcceptB")->SendEvent(new WUXSelectEvent);
  Drain();
  FILE* fp = GDBLayer2fp(gdb);
  // The expression belongs to the layer's segment, so the segment number is part of the lookup.
  // Name and text are two entries joined by the number 1.
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, gdb->nSegment, "AC_NAME_1"), "nine");
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, gdb->nSegment, "AC_EXPRESSION_1"), "7 + 2");
  // Clearing the expression first means that the text seen at the end can only have come back
  // through the Open prompt.
  Press(d, "NewB");
  EXPECT_EQ(d->ExpressionText(), "");
  Press(d, "OpenB");
  WUXWindow* load = dynamic_cast<WUXWindow*>(FindIn(d->GetWindow(), "Expression Name Prompt"));
  ASSERT_NE(load, nullptr);
  auto* names = dynamic_cast<WUXList*>(FindIn(load, "InputL"));
  ASSERT_NE(names, nullptr);
  // The saved name is already selected when the prompt opens, so Accept is enough.
  EXPECT_STREQ(names->GetText(), "nine");
  FindIn(load, "AcceptB")->SendEvent(new WUXSelectEvent);
  Drain();
  EXPECT_EQ(d->ExpressionText(), "7 + 2");
}

// While a calculation runs (here: held by its overwrite question) Run does
// nothing, and closing the dialog waits until the calculation returns.
TEST_F(CalculatorDialog, RunWaitsForTheRunningCalculationAndCloseForItsEnd) {
  ACDialog* d = OpenFromSpreadsheet();
  ASSERT_NE(d, nullptr);
  // The expression is the constant 1 and the output is the existing field Count. Run therefore has
  // to ask before overwriting, and that question is the moment at which the test can step in.
  Press(d, "OneB");
  d->Find("NameC")->SetText("Count", 0);
  int questions = 0;
  // The action runs inside the Press below, while the calculation waits for its answer, so the
  // locals it captures by reference are still alive. The dialog must also remain valid there,
  // since the calculation returns into it.
  gWhileAsked = [&] {
    questions = static_cast<int>(gShown.size());
    d->Find("RunB")->SendEvent(new WUXSelectEvent);
    d->GetWindow()->SendEvent(new WUXCloseRequestEvent);
    EXPECT_EQ(CurrentFieldCalculator(), d) << "the dialog stays while its calculation runs";
  };
  // By the time this returns, the delayed close has taken place, so the dialog pointer must not be
  // used below.
  Press(d, "RunB");
  EXPECT_EQ(questions, 1) << "the second Run asked nothing";
  EXPECT_EQ(CurrentFieldCalculator(), nullptr) << "closed once the calculation returned";
  // The counts were 1, 2 and 3, so the second and third records show that the calculation finished
  // after the close request.
  for (int id = 0; id < 3; ++id) EXPECT_EQ(GDBGetValue(gdb, id, attrtabletest::kCount), 1) << id;
}

TEST_F(CalculatorDialog, TheTitleNamesTheLayerAndTheWindowKeepsItsBasicSize) {
  ACDialog* d = OpenFromSpreadsheet();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(d->GetWindow()->GetText()).rfind("Compute - attr : ", 0), 0u) << d->GetWindow()->GetText();
  const int width = d->GetWindow()->GetXSize();
  const int height = d->GetWindow()->GetYSize();
  d->GetWindow()->Resize(width / 2, height / 2);
  // Resize alone is not what the dialog answers to here: the test sends the geometry event itself,
  // and in handling it the dialog brings back the size it opened with.
  d->GetWindow()->SendEvent(new WUXGeometryEvent);
  Drain();
  EXPECT_EQ(d->GetWindow()->GetXSize(), width);
  EXPECT_EQ(d->GetWindow()->GetYSize(), height);
  // Single Value greys out the output field's settings.
  auto* single = dynamic_cast<WUXCheckBox*>(d->Find("SingleValueCB"));
  ASSERT_NE(single, nullptr);
  // Setting the state and sending the event are separate steps, and the dialog is told of the
  // change by the event.
  single->SetPressed(1, 0);
  single->SendEvent(new WUXSelectEvent);
  Drain();
  for (const char* name : {"NameC", "DescTF", "TypeOM"}) EXPECT_FALSE(d->Find(name)->IsSensitive()) << name;
}

TEST_F(CalculatorDialog, ASystemFieldNameIsRefusedAsOutput) {
  // The name box offers New Field and the writable fields; the read-only
  // Count is left out.
  GDBGetFieldDefn(gdb, attrtabletest::kCount)->bReadOnly = 1;
  // The read-only flag is set before the dialog opens, so it is in effect when the name box is
  // filled.
  ACDialog* d = OpenFromSpreadsheet();
  ASSERT_NE(d, nullptr);
  auto* name = dynamic_cast<YXTComboBox*>(d->Find("NameC"));
  ASSERT_NE(name, nullptr);
  std::vector<std::string> offered;
  for (char** e = name->GetList(); e && *e; ++e) offered.push_back(*e);
  EXPECT_EQ(offered, (std::vector<std::string>{"New Field", "Name", "Area"}));
  // RingStart isn't among the offered names but can be typed, so the check has to happen when the
  // value changes. The refused name is also cleared from the box, which keeps it from being used
  // as output.
  name->SetText("RingStart", 0);
  name->SendEvent(new WUXValueChangedEvent);
  Drain();
  ASSERT_FALSE(gShown.empty());
  EXPECT_EQ(gShown.back(), "Warning|RingStart is a system field");
  EXPECT_STREQ(name->GetText(), "");
  // An existing field the user may not write is refused the same way; a
  // writable one shows its type, fixed.
  name->SetText("Count", 0);
  name->SendEvent(new WUXValueChangedEvent);
  Drain();
  EXPECT_EQ(gShown.back(), "Warning|Count is a read-only field");
  EXPECT_STREQ(name->GetText(), "");
  name->SetText("Area", 0);
  name->SendEvent(new WUXValueChangedEvent);
  Drain();
  // An existing field already has its type, so the menu only shows it and can't be changed.
  EXPECT_STREQ(d->Find("TypeOM")->GetText(), "Double");
  EXPECT_FALSE(d->Find("TypeOM")->IsSensitive());
  // New Field stands for the next free name.
  for (const char* expected : {"ComputeResult", "ComputeResult0"}) {
    // In the first round ComputeResult is free and is proposed. The field is then added directly
    // to the table, so in the second round that name is taken and ComputeResult0 must follow.
    name->SetText("New Field", 0);
    name->SendEvent(new WUXValueChangedEvent);
    Drain();
    EXPECT_STREQ(name->GetText(), expected);
    GDBAddField(gdb, expected, GDB_FIELD_DOUBLE, nullptr);
  }
}

// The viewer's BandCalculate opens the raster calculator on the file: its
// channels are listed, the Basic view has no Attributes list and no New
// Line key, and a double click on a channel writes its reference.
TEST_F(CalculatorDialog, TheRasterCalculatorListsTheChannelsOfItsFile) {
  TempDir dir;
  IDBRegister();
  const std::string path = dir.file("f.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 3, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  TYRNFile* file = fp2TYRNFile(fp);
  ASSERT_NE(file, nullptr);
  ACInstallCalculatorPanels();
  TYRNPanelOpener open = TYRNGetCommandPanel("BandCalculationPanel");
  ASSERT_NE(open, nullptr);
  TYRNPanelRequest request{};
  request.command = "BandCalculate";
  // The file object is handed over directly, without a project's file manager, so the calculator
  // has to work with just that.
  request.object = file;
  request.element = display_;
  ASSERT_EQ(open(&request), 1);
  Drain();
  WUXWindow* window = nullptr;
  // Both calculators name their window "ACDialog". No field calculator is open in this test, so
  // the name alone is enough to find the raster one.
  if (const WUXArray* z = WUXWindow::GetZOrder())
    for (int i = 0; i < z->GetCount(); ++i)
      if (std::string(static_cast<WUXWindow*>((*z)[i])->GetName()) == "ACDialog")
        window = static_cast<WUXWindow*>((*z)[i]);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->GetText(), "Raster Calculator");
  auto* channels = dynamic_cast<WUXList*>(FindIn(window, "LayersL"));
  ASSERT_NE(channels, nullptr);
  ASSERT_NE(channels->GetList(), nullptr);
  int count = 0;
  while (channels->GetList()[count]) ++count;
  EXPECT_EQ(count, 3);
  // Row 1 is the second channel, and 8U is the type the file was created with. Only a part of the
  // entry is compared because more text can stand around it.
  EXPECT_NE(std::string(channels->GetList()[1]).find("2 [ 8U]"), std::string::npos) << channels->GetList()[1];
  EXPECT_FALSE(FindIn(window, "FieldNamesL")->IsVisible());
  EXPECT_FALSE(FindIn(window, "NewLineB")->IsVisible());
  EXPECT_FALSE(FindIn(window, "MaskOM")->IsVisible());
  // The Advanced view shows them, with the function column, in a wider
  // window; the functions start at Relational.
  const int basicWidth = window->GetXSize();
  FindIn(window, "AdvancedCB")->SendEvent(new WUXSelectEvent);
  Drain();
  for (const char* shown : {"FieldNamesL", "NewLineB", "MaskOM", "FunctionArea"})
    EXPECT_TRUE(FindIn(window, shown)->IsVisible()) << shown;
  EXPECT_GT(window->GetXSize(), basicWidth);
  EXPECT_STREQ(FindIn(window, "CategoriesOM")->GetText(), "Relational");
  FindIn(window, "BasicCB")->SendEvent(new WUXSelectEvent);
  Drain();
  // The width must return exactly to its first value, so switching views back and forth doesn't
  // let the window grow.
  EXPECT_EQ(window->GetXSize(), basicWidth);
  ASSERT_NE(FindIn(window, "ExportExpressionMI"), nullptr);
  auto* types = dynamic_cast<WUXOptionMenu*>(FindIn(window, "TypeOM"));
  ASSERT_NE(types, nullptr);
  char* second = types->GetOptionItemName(1);
  EXPECT_STREQ(second, "16 bit unsigned chanel");
  // The item name is handed out as allocated memory, which the caller has to release with free.
  std::free(second);
  channels->SetSelection(1, 0, 0);
  channels->SendEvent(new WUXDoubleButtonPressEvent);
  Drain();
  EXPECT_STREQ(FindIn(window, "ExpressionTF")->GetText(), "%2");
  // Help names the raster calculator's topic.
  static std::vector<std::string> help;
  // The shower is a plain function pointer, so the lambda can't capture and writes to a static
  // list. The former shower is put back before the comparison, so a mismatch can't leave this one
  // installed.
  YXTHelpShower former = YXTSetHelpShower([](const char* topic) { help.push_back(topic); });
  FindIn(window, "HHelpMI")->SendEvent(new WUXSelectEvent);
  Drain();
  YXTSetHelpShower(former);
  EXPECT_EQ(help, std::vector<std::string>{"Vezide_Rozezi|Raster_Calculator"});
  // The window is closed and its events drained before the file is closed, because the calculator
  // still refers to it. TearDown looks only for the field calculator and the spreadsheet window,
  // so this test has to close its own.
  window->SendEvent(new WUXCloseRequestEvent);
  Drain();
  GDBClose(fp);
}

}  // namespace acdialog_test
