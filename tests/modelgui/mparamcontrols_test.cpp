// The parameter controls in a module's control panel on the headless
// screen: the value text each control makes of what the user types or
// chooses, what reaches the parameter on Accept, refused values,
// sensitivity that follows other values, the file name checks, the import
// and export elements and the layer selector.
#include "modelgui/mparamcontrols.h"
#include "model/m_fileinfo.h"
#include "model/m_keys.h"
#include "modelgui/mlayerselparam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../model/modeltest.h"
#include "../model/pftest.h"
#include "../wux/yxt/panelfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "cv/panels/formatselect.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "model/pfgroups.h"
#include "modelgui/mcombobox.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/modelapp.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/scrollbar.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace mparamcontrols_test {
namespace {

using pftest::Key;
using pftest::Tree;

// Builds the batch text of one static parameter. The name serves as the label too, so a test can
// look up the parameter, its control and the label text by one string. The extra text goes in
// last, after the fixed keys, and carries whatever a case needs on top: value list, limits, start
// value, output direction or dependence.
std::string Param(const std::string& name, const std::string& control, const std::string& extra = "") {
  return Tree("MStaticParameter", Key("Name", "String", name) + Key("Label", "String", name) +
                                      Key("ControlType", "String", control) + "(IsMandatory Bool FALSE)\n" + extra);
}

// Shared ground for the panel tests: an open display, the application, one model and the
// definitions its modules are made from. A test makes modules with Module(), opens their panels
// with Open() and fetches typed controls with ControlOf().
class ParamControlsTest : public PanelTest {
 protected:
  // The base set-up may skip the test, and then nothing below it is run. Derived fixtures have to
  // ask IsSkipped() again after calling this, because the early return leaves app_ and model_
  // null.
  void SetUp() override {
    PanelTest::SetUp();
    if (IsSkipped()) return;
    dispatcher_.InstallAppDispatcher([](int) { return 0; });
    OpenDisplay();
    app_ = GetModelApp();
    app_->SetDisplay(display_);
    // Detaches the panel link for the length of the test and keeps the former one, so that
    // TearDown can put it back for tests that run later in the same process.
    formerLink_ = ModelAppSetPanelLink(nullptr);
    MInstallModuleControlPanels();
    MRegisterPlainParameterControls();
    model_ = std::make_unique<MModel>(nullptr, "controls.mod");
  }
  // Takes things down in the reverse order of use: panels first, as they show modules of the
  // model, then the model, then the application. Drain() then lets pending work run before the
  // former link returns. The explicit reset of model_ matters, because definitions_ is declared
  // after it and would otherwise be destroyed first, while the modules still exist.
  void TearDown() override {
    if (!IsSkipped()) {
      app_->CloseModuleControlPanels();
      model_.reset();
      if (FindModelApp()) FindModelApp()->DestroyNow();
      Drain();
      ModelAppSetPanelLink(formerLink_);
    }
    PanelTest::TearDown();
  }
  // Makes a module from a definition written on the spot and adds it to the model. The
  // OutputParameters tree is left out altogether when there are no outputs. The definition stays
  // in definitions_ because the module is constructed from a raw pointer to it; the test itself
  // never deletes the module.
  MModule* Module(const std::string& inputs, const std::string& outputs = "", const std::string& name = "Tuner") {
    definitions_.push_back(
        pftest::Batch("PanelRecordPF", Key("Name", "String", name) + Tree("InputParameters", inputs) +
                                           (outputs.empty() ? std::string() : Tree("OutputParameters", outputs))));
    auto* module = new MModule(model_->GetNewModuleId(), definitions_.back().get(), nullptr);
    model_->AddModule(module);
    return module;
  }
  // Opens the module's panel and settles the event queue before handing it back, so that callers
  // look at a panel whose opening events have been handled.
  MModuleControlPanel* Open(MModule* module) {
    auto* panel = static_cast<MModuleControlPanel*>(app_->OpenModuleControlPanel(module));
    Settle();
    return panel;
  }
  // Finds a control by parameter name in the tab set now shown. The result is null both when there
  // is no such control and when it is of another class, so a non-null check in a test also proves
  // that the control type produced the expected class.
  template <class T>
  T* ControlOf(MModuleControlPanel* panel, const char* name) {
    return dynamic_cast<T*>(panel->GetShownTabSet()->FindParameterControl(name));
  }

  ModelApp* app_ = nullptr;
  const ModelAppPanelLink* formerLink_ = nullptr;
  std::unique_ptr<MModel> model_;
  // Held by pointer so that a definition keeps its address when the vector grows; modules made
  // earlier were given that address.
  std::vector<std::unique_ptr<MSBatchModule>> definitions_;
  TempDir dir_;
};

TEST(ParamControlClasses, EachControlTypeNamesItsClassAndSomeNone) {
  // Several control types share a class, for example 0 and 24 or 4, 19 and 23. A null expectation
  // means that the lookup must yield no class name, which holds for the negative type as well as
  // for 12 and 27.
  const struct {
    int type;
    const char* expected;
  } cases[] = {{0, "MTextFieldMCPParameter"},
               {24, "MTextFieldMCPParameter"},
               {1, "MTextBlockMCPParameter"},
               {2, "MRadioControlMCPParameter"},
               {3, "MRadioControlMCPParameter"},
               {4, "MFileSelectorMCPParameter"},
               {19, "MFileSelectorMCPParameter"},
               {23, "MFileSelectorMCPParameter"},
               {15, "MComboBoxMCPParameter"},
               {12, nullptr},
               {27, nullptr},
               {-1, nullptr}};
  for (const auto& c : cases) {
    // The result may be null, so the two expectations are kept apart: text is compared where a
    // class is expected and the pointer itself where none is.
    const char* named = MControlClassFor(c.type);
    if (c.expected)
      EXPECT_STREQ(named, c.expected) << c.type;
    else
      EXPECT_EQ(named, nullptr) << c.type;
  }
}

TEST_F(ParamControlsTest, TypedTextChosenOptionCheckAndRadioReachTheParametersOnAccept) {
  // The start values are picked to exercise the reading of odd input: Title has none, Flag holds a
  // number other than 0 or 1, and Kind holds a text that is missing from its own list.
  MModule* module = Module(
      Param("Title", "TextField") +
      Param("Mode", "OptionMenu", Key("ValueList", "String", "Fast|Slow|Exact") + Key("Value", "String", "Fast")) +
      Param("Flag", "CheckBox", Key("ValueType", "String", "Int") + Key("Value", "String", "5")) +
      Param("Kind", "RadioButton", Key("ValueList", "String", "Red|Green|Blue") + Key("Value", "String", "Purple")));
  MModuleControlPanel* panel = Open(module);
  ASSERT_NE(panel, nullptr);
  auto* title = ControlOf<MTextFieldMCPParameter>(panel, "Title");
  auto* mode = ControlOf<MOptionMenuMCPParameter>(panel, "Mode");
  auto* flag = ControlOf<MCheckBoxMCPParameter>(panel, "Flag");
  auto* kind = ControlOf<MRadioControlMCPParameter>(panel, "Kind");
  ASSERT_TRUE(title && mode && flag && kind);
  // An empty value shows as a blank; "5" shows the box pressed; a value
  // that is no item selects the first button.
  EXPECT_STREQ(title->GetTextField()->GetText(), " ");
  ASSERT_NE(title->GetDescriptionLabel(), nullptr);
  EXPECT_STREQ(title->GetDescriptionLabel()->GetText(), "Title");
  EXPECT_STREQ(title->GetArea()->GetName(), "Title-ParamA");
  EXPECT_EQ(flag->GetCheckBox()->GetPressed(), 1);
  EXPECT_EQ(kind->GetRadioManager()->GetSelection(), 0);
  EXPECT_STREQ(mode->GetOptionMenu()->GetText(), "Fast");

  title->GetTextField()->SetText("Evening run", 1);
  mode->GetOptionMenu()->SetText("Slow", 1);
  flag->GetCheckBox()->SetPressed(0, 1);
  // Selections count from 0, so 2 is the third entry of Red|Green|Blue and the value text becomes
  // "Blue".
  kind->GetRadioManager()->SetSelection(2, 1, 0);
  Settle();
  EXPECT_STREQ(title->GetText(), "Evening run");
  // Releasing the box writes "0" as the value text in place of the "5" it started with.
  EXPECT_STREQ(flag->GetText(), "0");
  EXPECT_STREQ(kind->GetText(), "Blue");
  EXPECT_TRUE(panel->IsDirty());
  // Nothing reaches the module before Accept.
  EXPECT_STREQ(module->GetNamedParameter("Title")->GetValue(), "");
  panel->HandleAccept();
  // A successful Accept closes the panel, so from here on the checks read the module's parameters
  // and leave the control pointers alone.
  EXPECT_EQ(app_->GetModuleControlPanel(module), nullptr);
  EXPECT_STREQ(module->GetNamedParameter("Title")->GetValue(), "Evening run");
  EXPECT_STREQ(module->GetNamedParameter("Mode")->GetValue(), "Slow");
  EXPECT_STREQ(module->GetNamedParameter("Flag")->GetValue(), "0");
  EXPECT_STREQ(module->GetNamedParameter("Kind")->GetValue(), "Blue");
  EXPECT_TRUE(model_->IsModified());
}

TEST_F(ParamControlsTest, AValueSetElsewhereShowsAndAnOutputShowsItsValueUnlessBlank) {
  MModule* module = Module(Param("Title", "TextField") + Param("Notes", "TextBlock"),
                           Param("Count", "TextField", "(ParameterType String \"Output\")\n") +
                               Param("Said", "Label", "(ParameterType String \"Output\")\n"));
  // Both outputs are given their values before the panel exists, so this part tests what a control
  // reads when it is built. Title and Notes are set further down with the panel open, which tests
  // that a control follows its parameter.
  module->GetNamedParameter("Count")->SetValue("42");
  module->GetNamedParameter("Said")->SetValue(" ");
  MModuleControlPanel* panel = Open(module);
  ASSERT_NE(panel, nullptr);
  auto* count = ControlOf<MTextFieldMCPParameter>(panel, "Count");
  auto* said = ControlOf<MLabelMCPParameter>(panel, "Said");
  ASSERT_TRUE(count && said);
  EXPECT_STREQ(count->GetTextField()->GetText(), "42");
  // An output shows its value in the same kind of text field as an input, but the user must not be
  // able to type in it.
  EXPECT_EQ(count->GetTextField()->GetEditable(), 0);
  EXPECT_STREQ(said->GetLabel()->GetText(), " ");
  module->GetNamedParameter("Title")->SetValue("From a script");
  module->GetNamedParameter("Notes")->SetValue("line one\nline two");
  // No Settle() comes between setting the parameter and this check: the open control has to take
  // over the new value within the SetValue call.
  EXPECT_STREQ(ControlOf<MTextFieldMCPParameter>(panel, "Title")->GetTextField()->GetText(), "From a script");
  EXPECT_STREQ(ControlOf<MTextBlockMCPParameter>(panel, "Notes")->GetTextBlock()->GetText(), "line one\nline two");
  EXPECT_TRUE(ControlOf<MTextBlockMCPParameter>(panel, "Notes")->StretchesVertically());
}

TEST_F(ParamControlsTest, ARefusedValueIsWarnedAboutMarkedAndEmptiedOnAccept) {
  // With an integer range of 0 to 10 and a start value of 3, the typed 99 fails on the maximum,
  // and the empty text that replaces it later fails because it is no integer. The 3 must survive
  // both refusals.
  MModule* module = Module(Param("Count", "TextField",
                                 Key("ValueType", "String", "Int") + Key("Minimum", "String", "0") +
                                     Key("Maximum", "String", "10") + Key("Value", "String", "3")));
  MModuleControlPanel* panel = Open(module);
  auto* count = ControlOf<MTextFieldMCPParameter>(panel, "Count");
  ASSERT_NE(count, nullptr);
  // Without the program's own display the warnings go to the standard
  // error.
  testing::internal::CaptureStderr();
  count->GetTextField()->SetText("99", 1);
  Settle();
  // The typed text is warned about but stays the value text.
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Module Tuner Count value of 99 does not map into the parameter value or limits:"),
            std::string::npos);
  // The tab set remembers which input was refused, so the user can see where the trouble is. The
  // check compares the parameter itself, not its name.
  EXPECT_EQ(panel->GetShownTabSet()->GetMarkedInputParameter(), module->GetNamedParameter("Count"));
  EXPECT_STREQ(count->GetText(), "99");
  // Only one capture of the standard error can be active at a time, so the earlier one has to be
  // collected before this begins.
  testing::internal::CaptureStderr();
  panel->HandleAccept();
  // Accept empties the refused control, so this second warning quotes "" and no longer 99.
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Module Tuner Count value of \"\" does not map into the parameter value or limits:"),
            std::string::npos);
  // A refused value keeps the panel open: the same panel is still registered for the module, the
  // control reports that it was not accepted, and the parameter keeps its old value.
  ASSERT_EQ(app_->GetModuleControlPanel(module), panel);
  EXPECT_FALSE(count->IsAccepted());
  EXPECT_STREQ(count->GetText(), "");
  EXPECT_STREQ(module->GetNamedParameter("Count")->GetValue(), "3");
}

TEST_F(ParamControlsTest, ADependantIsSensitiveOnlyWhileItsConditionsHold) {
  // A dependence is written as pairs of parameter name and condition, split by bars. The condition
  // may be _NotEmpty, _Empty or a list of accepted values split by colons. "Both" has two pairs,
  // so it needs a non-empty Name and a Size of Big or Huge at once.
  MModule* module = Module(Param("Name", "TextField") + Param("Size", "TextField") +
                           Param("IfNamed", "TextField", Key("DependantParam", "String", "Name|_NotEmpty")) +
                           Param("IfUnnamed", "TextField", Key("DependantParam", "String", "Name|_Empty")) +
                           Param("Both", "TextField", Key("DependantParam", "String", "Name|_NotEmpty|Size|Big:Huge")));
  MModuleControlPanel* panel = Open(module);
  auto* name = ControlOf<MTextFieldMCPParameter>(panel, "Name");
  auto* size = ControlOf<MTextFieldMCPParameter>(panel, "Size");
  ASSERT_TRUE(name && size);
  // Looks the control up by name on each call and asks for its present state, so the same helper
  // serves before and after each change. It works on the base control and needs no cast.
  auto sensitive = [&](const char* control) {
    return panel->GetShownTabSet()->FindParameterControl(control)->IsSensitive();
  };
  // With Name set and Size still empty, "IfNamed" turns on, "IfUnnamed" turns off, and "Both"
  // stays off because only the first of its two pairs holds.
  name->GetTextField()->SetText("river", 1);
  EXPECT_TRUE(sensitive("IfNamed"));
  EXPECT_FALSE(sensitive("IfUnnamed"));
  EXPECT_FALSE(sensitive("Both"));
  // The lower-case "huge" satisfies the listed "Huge", so the comparison ignores case. It also
  // completes the second pair of "Both".
  size->GetTextField()->SetText("huge", 1);
  EXPECT_TRUE(sensitive("Both"));
  // Emptying Name must undo the earlier result. "Both" goes off again although Size still fits,
  // which shows that the pairs are joined by "and".
  name->GetTextField()->SetText("", 1);
  EXPECT_FALSE(sensitive("IfNamed"));
  EXPECT_TRUE(sensitive("IfUnnamed"));
  EXPECT_FALSE(sensitive("Both"));
  // The area around the control has to follow as well, or the label and field would still look
  // usable while the control reports itself insensitive.
  EXPECT_FALSE(panel->GetShownTabSet()->FindParameterControl("Both")->GetArea()->IsSensitive());
}

TEST_F(ParamControlsTest, TheSliderSnapsToItsStepsAndAListShowsAtMostFiveRows) {
  MModule* module = Module(
      Param("Level", "Slider",
            Key("ValueType", "String", "Double") + Key("Minimum", "String", "0") + Key("Maximum", "String", "10") +
                Key("Increment", "String", "3") + Key("Value", "String", "9.6")) +
      Param("Two", "List", Key("ValueList", "String", "a|b")) +
      Param("Nine", "List", Key("ValueList", "String", "a|b|c|d|e|f|g|h|i") + Key("Value", "String", "c")));
  MModuleControlPanel* panel = Open(module);
  auto* level = ControlOf<MSliderMCPParameter>(panel, "Level");
  ASSERT_NE(level, nullptr);
  // Steps start at the minimum, so 0, 3, 6 and 9 are the stops and the nearest one wins: 4.4 / 3
  // is about 1.47 and gives 3, while 4.6 / 3 is about 1.53 and gives 6. The maximum of 10 gives 9,
  // as the next stop, 12, lies outside the range, and -2 is held at 0.
  const struct { double in, out; } snaps[] = {{10, 9}, {9.6, 9}, {0, 0}, {-2, 0}, {4.4, 3}, {4.6, 6}};
  for (const auto& s : snaps) EXPECT_DOUBLE_EQ(level->SnapValue(s.in), s.out) << s.in;
  // The start value of 9.6 is no stop, so the panel opens on 9 already. The label pins the printed
  // form with its 13 decimals; the value text below is compared as a number.
  EXPECT_STREQ(level->GetLabel()->GetText(), " = 9.0000000000000");
  EXPECT_DOUBLE_EQ(MReadNumber(level->GetText()), 9.0);
  ASSERT_TRUE(ControlOf<MListMCPParameter>(panel, "Two") && ControlOf<MListMCPParameter>(panel, "Nine"));
  // The row count follows the number of items up to a limit of five: two items give 2 rows and
  // nine give 5.
  EXPECT_EQ(ControlOf<MListMCPParameter>(panel, "Two")->GetVisibleRows(), 2);
  EXPECT_EQ(ControlOf<MListMCPParameter>(panel, "Nine")->GetVisibleRows(), 5);
  EXPECT_STREQ(ControlOf<MListMCPParameter>(panel, "Nine")->GetList()->GetText(), "c");
  // Index 7 counts from 0, so it is the eighth item, "h", which lies beyond the five rows shown
  // when the list starts at the top.
  ControlOf<MListMCPParameter>(panel, "Nine")->GetList()->SetSelection(7, 1, 0);
  panel->HandleAccept();
  EXPECT_STREQ(module->GetNamedParameter("Nine")->GetValue(), "h");
  // Nobody moved the slider, yet Accept stores the snapped 9 and not the 9.6 the parameter was
  // defined with.
  EXPECT_DOUBLE_EQ(MReadNumber(module->GetNamedParameter("Level")->GetValue()), 9.0);
}

TEST_F(ParamControlsTest, FileNamesAreCheckedByTheControlType) {
  MModule* module = Module(Param("Source", "FileSelector_r") + Param("Target", "FileSelector_w"));
  // One file that exists serves both selectors: for the one that reads it is the accepted case,
  // for the one that writes it is the case that needs a question.
  WriteFile(dir_.file("there.txt"), "kept");
  MModuleControlPanel* panel = Open(module);
  auto* source = ControlOf<MFileSelectorMCPParameter>(panel, "Source");
  auto* target = ControlOf<MFileSelectorMCPParameter>(panel, "Target");
  ASSERT_TRUE(source && target);
  EXPECT_STREQ(source->GetButton()->GetText(), "Select ...");
  EXPECT_TRUE(source->StretchesHorizontally());
  // Counts how often the selector announces a file. The callback gets the counter's address as
  // user data and is registered as immediate, so the count can be checked straight after SetText
  // without settling.
  int chosen = 0;
  source->AddCallback(
      kMFileChosenEvent, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &chosen);
  // A missing file to read is warned about and forgotten.
  testing::internal::CaptureStderr();
  source->GetTextField()->SetText(dir_.file("missing.zyq").c_str(), 1);
  const std::string warned = testing::internal::GetCapturedStderr();
  EXPECT_NE(warned.find("File "), std::string::npos) << warned;
  EXPECT_NE(warned.find("doesn't exist!"), std::string::npos) << warned;
  EXPECT_STREQ(source->GetText(), "");
  // The announcement is sent for the refused name too, after the value text has been emptied, so
  // listeners learn that there is no file any more.
  EXPECT_EQ(chosen, 1);
  source->GetTextField()->SetText(dir_.file("there.txt").c_str(), 1);
  EXPECT_EQ(source->GetText(), dir_.file("there.txt"));
  EXPECT_EQ(chosen, 2);
  // Typed after the blank an empty field shows: the same file.
  source->GetTextField()->SetText("", 1);
  // Blanks on both sides are cut from the typed name; without that the lookup would be for a name
  // that starts with a space and the existing file would be reported missing.
  source->GetTextField()->SetText((" " + dir_.file("there.txt") + " ").c_str(), 1);
  EXPECT_EQ(source->GetText(), dir_.file("there.txt"));
  // An existing file to write is asked about; taking it deletes nothing
  // before the module writes.
  testing::internal::CaptureStderr();
  target->GetTextField()->SetText(dir_.file("there.txt").c_str(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(" Exists! Do you want to overwrite ?"), std::string::npos);
  // The question goes to the standard error here and the name is kept, so the rest of the test
  // follows the path where overwriting was agreed to.
  EXPECT_EQ(target->GetText(), dir_.file("there.txt"));
  EXPECT_EQ(ReadFile(dir_.file("there.txt")), "kept");
  panel->HandleAccept();
  EXPECT_EQ(std::string(module->GetNamedParameter("Source")->GetValue()), dir_.file("there.txt"));
  EXPECT_EQ(std::string(module->GetNamedParameter("Target")->GetValue()), dir_.file("there.txt"));
}

TEST_F(ParamControlsTest, TheTableNamesItsRowsFromTheValueListAndTakesAChosenOrTypedCell) {
  // An empty value list must give no rows at all, not one row with empty names.
  EXPECT_EQ(MTableMCPParameter::Rows("").size(), 0u);
  // Colons separate the fields, which are taken in pairs of layer name and field names; bars
  // separate the choices inside the second of a pair. The text therefore splits into Roads with
  // Width and Lanes, and Rivers with Depth.
  const auto rows = MTableMCPParameter::Rows("Roads:Width|Lanes:Rivers:Depth");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, "Roads");
  EXPECT_EQ(rows[0].second, (std::vector<std::string>{"Width", "Lanes"}));
  EXPECT_EQ(rows[1].second, (std::vector<std::string>{"Depth"}));

  MModule* module = Module(Param("Fields", "Table", Key("ValueList", "String", "Roads:Width|Lanes:Rivers:Depth")));
  MModuleControlPanel* panel = Open(module);
  auto* fields = ControlOf<MTableMCPParameter>(panel, "Fields");
  ASSERT_NE(fields, nullptr);
  YXTTable* table = fields->GetTable();
  ASSERT_EQ(table->GetRows(), 2);
  // Reads a cell by column and then row, where -1 addresses the heading row or the heading column.
  // A missing cell or text becomes an empty string, since a std::string must not be built from a
  // null pointer.
  auto cell = [&](int column, int row) {
    YXTCell_t* c = table->GetYXTCell(column, row);
    return std::string(c && c->text ? c->text : "");
  };
  EXPECT_EQ(cell(-1, -1), "Layer Numbers");
  EXPECT_EQ(cell(0, -1), "Layer Name");
  EXPECT_EQ(cell(1, -1), "Field Name");
  // Row headings are the row index counted from 0, set in a field of ten characters, so the second
  // row reads 1.
  EXPECT_EQ(cell(-1, 1), "    1     ");
  EXPECT_EQ(cell(0, 1), "Rivers");
  // The first of the choices, Width out of Width and Lanes, is what the cell shows until the user
  // picks another.
  EXPECT_EQ(cell(1, 0), "Width");
  // The value cells are drawn as choices.
  EXPECT_NE(table->GetYXTCell(1, 0)->drawFunction, nullptr);
  EXPECT_EQ(table->GetYXTCell(0, 0)->drawFunction, nullptr);
  EXPECT_TRUE(fields->StretchesVertically());
  // A cell typed in becomes the value.
  table->SetCellValues(1, 1, wuxText, "Depth", wuxEnd);
  auto* changed = new YXTCellChangeEvent(table);
  changed->rect = XOMRect(1, 1, 1, 1);
  table->SendEvent(changed);
  Settle();
  EXPECT_STREQ(fields->GetText(), "Depth");
  panel->HandleAccept();
  EXPECT_STREQ(module->GetNamedParameter("Fields")->GetValue(), "Depth");
}

TEST_F(ParamControlsTest, TheFormatSelectorStoresItsFormatAndTicksTheKindsOfTheInputPorts) {
  // The definition is written out here because Module() has no argument for input ports, and the
  // marks in the table depend on them.
  definitions_.push_back(
      pftest::Batch("PanelRecordPF", Key("Name", "String", "Writer") + Tree("InputPorts", pftest::Port("Input1")) +
                                         Tree("InputParameters", Param("OutputFormat", "FormatSelector"))));
  auto* module = new MModule(model_->GetNewModuleId(), definitions_.back().get(), nullptr);
  model_->AddModule(module);
  MModuleControlPanel* panel = Open(module);
  auto* format = ControlOf<MFormatSelectorMCPParameter>(panel, "OutputFormat");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->GetLayoutMode(), 1);
  // The test reads back which format the chooser settled on and compares with that, so it does not
  // depend on a particular default. The parameter stores the index as decimal text.
  const int chosen = format->GetChooser()->GetFormatIndex();
  EXPECT_EQ(std::string(format->GetText()), std::to_string(chosen));
  YXTTable* table = format->GetFormatTable();
  auto text = [&](int column, int row) {
    YXTCell_t* c = table->GetYXTCell(column, row);
    return std::string(c && c->text ? c->text : "");
  };
  EXPECT_EQ(text(0, -1), "Ports");
  EXPECT_EQ(text(1, -1), "Allowed Layers");
  EXPECT_EQ(text(2, -1), "Numbers");
  // The row of the input port's kind carries the mark, the others none.
  const int portKind = module->GetPortAreaAt(0)->GetPort(0)->GetType();
  MParameter* parameter = module->GetNamedParameter("OutputFormat");
  int marked = 0;
  // The walk ends at the first row without a layer name and at 24 rows at the latest, so it cannot
  // run on if the table never yields an empty text.
  for (int row = 0; row < 24 && !text(1, row).empty(); ++row) {
    YXTCell_t* c = table->GetYXTCell(0, row);
    const bool mark = c && c->drawFunction;
    EXPECT_EQ(mark, parameter->GetFormatKindCode(row) == portKind) << row;
    marked += mark;
  }
  // The loop alone would pass on an empty table. Requiring exactly one mark proves that rows were
  // visited and that the port's kind was among them.
  EXPECT_EQ(marked, 1);
  panel->HandleAccept();
  EXPECT_EQ(std::string(parameter->GetValue()), std::to_string(chosen));
}

TEST_F(ParamControlsTest, TheComboBoxTakesAChosenItemOrATypedText) {
  MModule* module =
      Module(Param("Side", "ComboBox", Key("ValueList", "String", "North|South") + Key("Value", "String", "North")));
  MModuleControlPanel* panel = Open(module);
  auto* side = ControlOf<MComboBoxMCPParameter>(panel, "Side");
  ASSERT_NE(side, nullptr);
  MComboBox* combo = side->GetComboBox();
  EXPECT_EQ(CountStringList(combo->GetItems()), 2);
  EXPECT_STREQ(combo->GetText(), "North");
  EXPECT_GE(combo->GetTextField()->GetXSize(), 100 - MComboBox::kButtonWidth - 1);
  // Entry 1 is the second item, South. Sending the entry a select event stands in for the user's
  // click in the popup list.
  WUXElement* south = combo->GetPopupEntry(1);
  ASSERT_NE(south, nullptr);
  south->SendEvent(new WUXSelectEvent(south));
  Settle();
  EXPECT_STREQ(side->GetText(), "South");
  // West is not in the value list. The combo box takes it all the same, because its list is an
  // offer and not a limit.
  combo->GetTextField()->SetText("West", 1);
  Settle();
  EXPECT_STREQ(side->GetText(), "West");
  panel->HandleAccept();
  EXPECT_STREQ(module->GetNamedParameter("Side")->GetValue(), "West");
}

TEST_F(ParamControlsTest, TheComboBoxOffersAPipedLayersFieldsUntilUnpiped) {
  // Both registrations come before the data file is created and before a definition names a
  // process function such as VectorConfigPF by its text.
  RegisterGeophysicsProcessFunctions();
  IDBRegister();
  const std::string path = dir_.file("fields.zyq");
  FILE* fp = IDBCreate(path.c_str(), 4, 4, 1, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "", nullptr);
  for (const char* name : {"A", "B", "C"}) GDBAddField(layer, name, 2, nullptr);
  // The segment number is fetched while the file is still open, since the layer belongs to that
  // handle. Later only the number is needed to find the layer again.
  const int segment = GDBLayer2Segment(layer);
  IDBClose(fp);
  definitions_.push_back(
      pftest::Batch("CommentPf", Key("Name", "String", "Points") + Tree("OutputPorts", pftest::Port("Out", "Vector"))));
  auto* from = new MModule(model_->GetNewModuleId(), definitions_.back().get(), nullptr);
  model_->AddModule(from);
  // The arguments of the configuration function tie the parameter FieldName to the port Input:
  // fields of the layer piped into that port become the choices. The value list given here is what
  // must come back when the pipe is gone.
  definitions_.push_back(pftest::Batch(
      "PanelRecordPF", Key("Name", "String", "Surface") + Key("ConfigChangePF", "String", "VectorConfigPF") +
                           Key("ConfigChangeArgs", "String", "FieldName:Input") +
                           Tree("InputPorts", pftest::Port("Input", "Vector")) +
                           Tree("InputParameters",
                                Param("FieldName", "ComboBox",
                                      Key("ValueList", "String", "Height|Depth") + Key("Value", "String", "Height")))));
  auto* to = new MModule(model_->GetNewModuleId(), definitions_.back().get(), nullptr);
  model_->AddModule(to);
  MModuleControlPanel* panel = Open(to);
  ASSERT_NE(panel, nullptr);
  auto* field = ControlOf<MComboBoxMCPParameter>(panel, "FieldName");
  ASSERT_NE(field, nullptr);
  // Joins the items now offered with bars, so they can be compared in the form of a value list.
  // The list is fetched anew on each call, because the choices are replaced while the panel is
  // open.
  auto items = [&] {
    std::string list;
    StringList shown = field->GetComboBox()->GetItems();
    for (int i = 0; i < CountStringList(shown); ++i) list += (i ? "|" : "") + std::string(shown[i]);
    return list;
  };
  EXPECT_EQ(items(), "Height|Depth");

  ASSERT_TRUE(model_->ConnectPorts(from->GetNamedPort("Out"), to->GetNamedPort("Input")));
  MPipe* pipe = to->GetNamedPort("Input")->GetPipe();
  ASSERT_NE(pipe, nullptr);
  FILE* layers = GDBOpen(path.c_str(), "r");
  // Connecting the ports only makes a pipe. The layer is put on it by hand, as no module runs in
  // this test, and the configuration change after it makes the importing module look at the pipe.
  pipe->SetLayer(layers, segment, 116, 0);
  GDBClose(layers);
  to->ConfigChange(pipe);
  Settle();
  EXPECT_EQ(items(), "A|B|C") << "the open panel follows the new choices";

  // The layers are cleared before the pipe is deleted, and Drain() lets the deletion finish. From
  // then on the pipe pointer is dead, so the next configuration change is sent with the module
  // itself as its argument.
  pipe->ClearLayers();
  model_->DeletePipe(pipe);
  Drain();
  ASSERT_EQ(to->GetNamedPort("Input")->GetPipe(), nullptr);
  to->ConfigChange(to);
  Settle();
  // The items are those of the original value list again, so the field names of the layer did not
  // overwrite it for good.
  EXPECT_EQ(items(), "Height|Depth");
}

// The same ground with global parameters switched on, which lets a parameter of one module be
// exported and imported by another.
class GlobalParamsTest : public ParamControlsTest {
 protected:
  void SetUp() override {
    ParamControlsTest::SetUp();
    if (!IsSkipped()) app_->EnableGlobalParams(1);
  }
  void TearDown() override {
    // The level is switched off before the base takes the application down, while app_ still
    // points at something.
    if (!IsSkipped()) app_->EnableGlobalParams(0);
    ParamControlsTest::TearDown();
  }
  // A module whose one text parameter "Name" is exported under the name.
  MModule* Exporter(const std::string& module, const std::string& exported, const std::string& extra = "") {
    MModule* m = Module(Param("Name", "TextField", extra), "", module);
    MParameter* p = m->GetNamedParameter("Name");
    p->SetExported(1);
    p->SetExportedName(exported.c_str());
    return m;
  }
  // Collects the entries of an import menu in order. An element that is no option menu, or a null
  // one, gives an empty list. The names are handed over to the caller, so each is copied into the
  // vector and then released with free().
  static std::vector<std::string> Items(WUXElement* menu) {
    std::vector<std::string> items;
    auto* om = dynamic_cast<WUXOptionMenu*>(menu);
    for (int i = 0; om; ++i) {
      char* text = om->GetOptionItemName(i);
      if (!text) break;
      items.push_back(text);
      std::free(text);
    }
    return items;
  }
};

TEST_F(GlobalParamsTest, TheImportMenuOffersLocalExportAsAndTheCandidatesOnlyWhileTheLevelIsOn) {
  MModule* module = Module(Param("Title", "TextField") + Param("Own", "TextField", "(IsLocal Bool TRUE)\n"),
                           Param("Result", "TextField", "(ParameterType String \"Output\")\n"));
  MModuleControlPanel* panel = Open(module);
  auto* title = ControlOf<MTextFieldMCPParameter>(panel, "Title");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->GetImportOptionMenu(), nullptr);
  EXPECT_STREQ(title->GetImportOptionMenu()->GetName(), "Title-OM");
  // No other module exports anything here, so the two fixed entries stand alone without a
  // candidate before them.
  EXPECT_EQ(Items(title->GetImportOptionMenu()), (std::vector<std::string>{"Local", "Export As"}));
  // A parameter marked as local takes no part in the exchange and gets no menu, even with the
  // level on.
  EXPECT_EQ(ControlOf<MTextFieldMCPParameter>(panel, "Own")->GetImportOptionMenu(), nullptr);
  auto* result = ControlOf<MTextFieldMCPParameter>(panel, "Result");
  // An output cannot import, so in place of the menu it has a check box for exporting and a field
  // for the exported name.
  ASSERT_NE(result->GetExportCheckBox(), nullptr);
  EXPECT_STREQ(result->GetExportNameField()->GetName(), "Result-TF");
  EXPECT_FALSE(result->GetExportNameField()->IsSensitive());
  app_->CloseModuleControlPanels();
  Settle();
  // With the level off nothing is offered and the field stays editable.
  app_->EnableGlobalParams(0);
  // The panel is closed and opened again around the change of level, and the controls are fetched
  // afresh, since the earlier pointers went with the closed panel.
  panel = Open(module);
  title = ControlOf<MTextFieldMCPParameter>(panel, "Title");
  EXPECT_EQ(title->GetImportOptionMenu(), nullptr);
  EXPECT_EQ(ControlOf<MTextFieldMCPParameter>(panel, "Result")->GetExportCheckBox(), nullptr);
  EXPECT_TRUE(title->GetTextField()->IsSensitive());
}

TEST_F(GlobalParamsTest, AnImportedSourceLeadsTheCandidatesAndAChoiceReachesTheParameterOnAccept) {
  MModule* a = Exporter("First", "Alpha");
  MModule* b = Exporter("Second", "Beta");
  MModule* c = Exporter("Third", "Gamma");
  a->GetNamedParameter("Name")->SetValue("from first");
  c->GetNamedParameter("Name")->SetValue("from third");
  MModule* module = Module(Param("Name", "TextField"), "", "Importer");
  MParameter* importer = module->GetNamedParameter("Name");
  // The link is made on the parameter before the panel opens, so the control has to pick up an
  // import that already exists. The source and the imported name are set separately.
  importer->ImportFrom(c->GetNamedParameter("Name"));
  importer->SetImportedName("Gamma");
  MModuleControlPanel* panel = Open(module);
  auto* control = ControlOf<MTextFieldMCPParameter>(panel, "Name");
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(control->GetCandidates().size(), 3u);
  // The present source comes first, although Third was made last; the other two follow in the
  // reverse of the order in which they were made. While a source is set, "Local" is offered but
  // "Export As" is not.
  EXPECT_EQ(Items(control->GetImportOptionMenu()), (std::vector<std::string>{"Gamma", "Beta", "Alpha", "Local"}));
  EXPECT_STREQ(control->GetImportOptionMenu()->GetText(), "Gamma");
  // An imported value shows read-only.
  EXPECT_STREQ(control->GetTextField()->GetText(), "from third");
  EXPECT_FALSE(control->GetTextField()->IsSensitive());
  // Another candidate chosen becomes the source on Accept.
  control->GetImportOptionMenu()->SetText("Alpha", 1);
  Settle();
  // At this point only the control knows the new source. The parameter changes over with Accept,
  // which the next lines check.
  EXPECT_EQ(control->GetImportSource(), a->GetNamedParameter("Name"));
  panel->HandleAccept();
  EXPECT_EQ(importer->GetImportSource(), a->GetNamedParameter("Name"));
  EXPECT_TRUE(importer->IsImported());
  EXPECT_STREQ(importer->GetImportedName(), "Alpha");
  (void)b;
  // "Local" then "Export As" on a fresh panel: the parameter is exported
  // under its own name and imports nothing.
  panel = Open(module);
  control = ControlOf<MTextFieldMCPParameter>(panel, "Name");
  control->GetImportOptionMenu()->SetText("Local", 1);
  // Choosing "Local" frees the field at once, so a value of the parameter's own can be typed
  // before Accept.
  EXPECT_TRUE(control->GetTextField()->IsSensitive());
  control->GetTextField()->SetText("mine", 1);
  panel->HandleAccept();
  EXPECT_EQ(importer->GetImportSource(), nullptr);
  EXPECT_FALSE(importer->IsImported());
  EXPECT_STREQ(importer->GetValue(), "mine");
  panel = Open(module);
  control = ControlOf<MTextFieldMCPParameter>(panel, "Name");
  // No exported name is typed, so the parameter's own name, "Name", is used for it.
  control->GetImportOptionMenu()->SetText("Export As", 1);
  panel->HandleAccept();
  EXPECT_TRUE(importer->IsExported());
  EXPECT_STREQ(importer->GetExportedName(), "Name");
}

TEST_F(GlobalParamsTest, ARefusedExportedValueNamesEveryRefusingImporterInOneWarning) {
  // The importers accept at most 5 while the exporter has no upper limit. A typed 9 is therefore
  // valid where it is typed and refused only further along, which is the case under test.
  const std::string limited = Key("ValueType", "String", "Int") + Key("Maximum", "String", "5");
  MModule* source = Exporter("Source", "Level", Key("ValueType", "String", "Int"));
  MModule* one = Module(Param("Name", "TextField", limited), "", "One");
  MModule* two = Module(Param("Name", "TextField", limited), "", "Two");
  for (MModule* m : {one, two}) {
    m->GetNamedParameter("Name")->ImportFrom(source->GetNamedParameter("Name"));
    m->GetNamedParameter("Name")->SetImportedName("Level");
  }
  MModuleControlPanel* panel = Open(source);
  auto* control = ControlOf<MTextFieldMCPParameter>(panel, "Name");
  ASSERT_NE(control, nullptr);
  testing::internal::CaptureStderr();
  control->GetTextField()->SetText("9", 1);
  Settle();
  const std::string warned = testing::internal::GetCapturedStderr();
  // The two importers must appear in one text, in the order they were made, so the user gets a
  // single warning and not one for each module.
  EXPECT_NE(warned.find("Module Source exported Name value of 9 does not map into the following imported parameter "
                        "value or limits:\n\nOne Module's Name parameter.\n\nTwo Module's Name parameter."),
            std::string::npos)
      << warned;
  // The refusing modules' panels come up; the exporter keeps the value.
  EXPECT_NE(app_->GetModuleControlPanel(one), nullptr);
  EXPECT_NE(app_->GetModuleControlPanel(two), nullptr);
  EXPECT_STREQ(control->GetText(), "9");
}

TEST_F(ParamControlsTest, AnExistingFileToAppendToGivesItsFormatToTheOutputFormat) {
  IDBRegister();
  // Writes a small but real raster, because its format is found by opening the file. A plain text
  // file would not do here.
  pftest::WriteRaster(dir_.file("kept.zyq"), 4, 2, 1, 4, [](int, int x, int) { return float(x); });
  MModule* module = Module(Param("Target", "FileSelector_aw") +
                           Param("OutputFormat", "FormatSelector", Key("Value", "String", "59")));
  MModuleControlPanel* panel = Open(module);
  auto* format = ControlOf<MFormatSelectorMCPParameter>(panel, "OutputFormat");
  auto* target = ControlOf<MFileSelectorMCPParameter>(panel, "Target");
  ASSERT_TRUE(format && target);
  // Asserted and not merely expected: only if the selector really starts on 59 does the later
  // change to 3 prove that the format came from the file.
  ASSERT_EQ(format->GetChooser()->GetFormatIndex(), 59) << "the bitmap format is not offered";
  EXPECT_STREQ(format->GetText(), "59");
  target->GetTextField()->SetText(dir_.file("kept.zyq").c_str(), 1);
  EXPECT_EQ(format->GetChooser()->GetFormatIndex(), 3);
  EXPECT_STREQ(format->GetText(), "3");
  EXPECT_EQ(target->GetText(), dir_.file("kept.zyq"));
}

}  // namespace
}  // namespace mparamcontrols_test

namespace mparamcontrols_test {
namespace {

// Adds a raster of five channels and a module with a file selector beside a layer selector, so
// that the two controls can work together in one panel.
class LayerSelectorTest : public ParamControlsTest {
 protected:
  void SetUp() override {
    ParamControlsTest::SetUp();
    if (IsSkipped()) return;
    IDBRegister();
    MRegisterLayerSelectorParameterControl();
    pftest::WriteRaster(dir_.file("five.zyq"), 4, 2, 5, 4, [](int layer, int x, int) { return float(layer + x); });
  }
  // Hides the Open() of the base, which is why that one is called by its qualified name. The value
  // is both the start value of the layer selector and the way to name its file. The module is
  // passed out on request, and the panel is kept in panel_.
  MLayerSelectorMCPParameter* Open(const std::string& value, MModule** made = nullptr) {
    MModule* module =
        Module(Param("File", "FileSelector_r") + Param("Layers", "LayerSelector", Key("Value", "String", value)));
    if (made) *made = module;
    panel_ = ParamControlsTest::Open(module);
    return ControlOf<MLayerSelectorMCPParameter>(panel_, "Layers");
  }
  // Writes one chosen layer as it stands in the value: a bar, then the type and the channel
  // number, then further fields held open by blanks. Image(2) gives "|IMG^2^ ^ ^ ^ ", which can be
  // appended to a file name or to another layer.
  static std::string Image(int channel) { return "|IMG^" + std::to_string(channel) + "^ ^ ^ ^ "; }
  MModuleControlPanel* panel_ = nullptr;
};

TEST_F(LayerSelectorTest, AFileOfImageChannelsShowsAllAndRasterAndChosenLayersReachTheValue) {
  MModule* module = nullptr;
  MLayerSelectorMCPParameter* layers = Open(dir_.file("five.zyq"), &module);
  ASSERT_NE(layers, nullptr);
  EXPECT_STREQ(layers->GetTabLabel()->GetText(), "Available Data Types");
  // The names of the visible buttons are collected and not just counted, so a wrong tab in the
  // right number would fail too.
  std::vector<std::string> visible;
  for (int i = 0; i < MLayerSelectorMCPParameter::kTabCount; ++i)
    if (layers->GetTabButton(i)->IsVisible()) visible.push_back(layers->GetTabButton(i)->GetName());
  // The native file keeps its georeferencing as a layer of its own.
  EXPECT_EQ(visible, (std::vector<std::string>{"AllRB", "RasterRB", "GEORB"}));
  // Five channels and the georeferencing layer make six entries under "All".
  EXPECT_EQ(CountStringList(layers->GetInputList()->GetList()), 6);
  // The Raster tab lists the channels.
  layers->GetTabGroup()->SetSelection(1, 1, 0);
  EXPECT_EQ(layers->GetTypeFilter(), 2);
  EXPECT_EQ(CountStringList(layers->GetInputList()->GetList()), 5);
  // The second channel chosen twice, then all of them.
  for (int twice = 0; twice < 2; ++twice) {
    // Index 1 is the second channel. Adding it twice must give two entries, because a layer may be
    // chosen more than once.
    layers->GetInputList()->SetSelection(1, 0, 0);
    layers->AddSelected();
  }
  EXPECT_EQ(layers->GetChosenLayers().size(), 2u);
  layers->GetAddAllButton()->SendEvent(new WUXSelectEvent(layers->GetAddAllButton()));
  // The button adds what the present tab lists, so five channels join the two chosen before and
  // make 7. The georeferencing layer stays out, since the Raster tab hides it.
  EXPECT_EQ(layers->GetChosenLayers().size(), 7u);
  EXPECT_TRUE(layers->GetClearAllButton()->IsSensitive());
  // Under "All" the output list shows every chosen layer.
  layers->GetTabGroup()->SetSelection(0, 1, 0);
  EXPECT_EQ(CountStringList(layers->GetOutputList()->GetList()), 7);
  panel_->HandleAccept();
  const std::vector<std::string> parts = MSplitFields(module->GetNamedParameter("Layers")->GetValue(), '|');
  // The value is the file name followed by one part for each chosen layer, 1 + 7 = 8, in the order
  // of choosing.
  ASSERT_EQ(parts.size(), 8u);
  EXPECT_EQ(parts[0], dir_.file("five.zyq"));
  // A search from the end that is limited to position 0 is a test for the beginning of the text,
  // so only the type and channel number are pinned and not the fields behind them.
  EXPECT_EQ(parts[1].rfind("IMG^2^", 0), 0u) << parts[1];
  EXPECT_EQ(parts[2].rfind("IMG^2^", 0), 0u) << parts[2];
}

TEST_F(LayerSelectorTest, ChosenLayersTheFileLacksAreNamedAndDropped) {
  const std::string file = dir_.file("five.zyq");
  testing::internal::CaptureStderr();
  // The warning appears while the panel opens, so the capture has to start before this call. The
  // file has five channels: 2 is found and 7 is not.
  MLayerSelectorMCPParameter* layers = Open(file + Image(2) + Image(7));
  std::string warned = testing::internal::GetCapturedStderr();
  ASSERT_NE(layers, nullptr);
  EXPECT_NE(warned.find("The following layers could not be found\n \nIMG: 7\n"), std::string::npos) << warned;
  ASSERT_EQ(layers->GetChosenLayers().size(), 1u);
  EXPECT_EQ(layers->GetChosenLayers()[0]->GetLayerNumber(), 2);
  // The list of missing layers is emptied once they have been named, so a later load does not
  // report them again.
  EXPECT_TRUE(layers->GetMissingLayers().empty());
  // Twelve missing channels give one line; a missing table none.
  std::string many = file;
  // Channels 10 to 21 are twelve, none of which the file has. At that number the warning gives the
  // count in place of the separate numbers.
  for (int c = 10; c < 22; ++c) many += Image(c);
  many += "|TBL^3^ ^ ^ ^ ";
  testing::internal::CaptureStderr();
  layers->LoadSelection(many);
  warned = testing::internal::GetCapturedStderr();
  EXPECT_NE(warned.find("IMG: 12 or more layers are missing"), std::string::npos) << warned;
  EXPECT_EQ(warned.find("TBL"), std::string::npos) << warned;
  EXPECT_TRUE(layers->GetChosenLayers().empty());
  // Only a file name: nothing chosen and nothing said.
  testing::internal::CaptureStderr();
  layers->LoadSelection(file);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("could not be found"), std::string::npos);
  EXPECT_TRUE(layers->GetChosenLayers().empty());
}

TEST_F(LayerSelectorTest, AFileChosenInThePanelIsListedAndAFileThatCannotBeReadShowsNone) {
  // An empty value names no file, so the selector starts without data types and with a list that
  // cannot be used.
  MLayerSelectorMCPParameter* layers = Open("");
  ASSERT_NE(layers, nullptr);
  EXPECT_STREQ(layers->GetTabLabel()->GetText(), "No Data Types Available");
  EXPECT_FALSE(layers->GetInputList()->IsSensitive());
  auto* file = ControlOf<MFileSelectorMCPParameter>(panel_, "File");
  ASSERT_NE(file, nullptr);
  // The file is typed into the other control only. The layer selector must hear of it through the
  // panel and load the list while nothing has been accepted yet.
  file->GetTextField()->SetText(dir_.file("five.zyq").c_str(), 1);
  Settle();
  EXPECT_STREQ(layers->GetFileName(), dir_.file("five.zyq").c_str());
  EXPECT_EQ(CountStringList(layers->GetInputList()->GetList()), 6);
  EXPECT_TRUE(layers->GetInputList()->IsSensitive());
  WriteFile(dir_.file("plain.txt"), "not a data set");
  testing::internal::CaptureStderr();
  // The file exists but holds no data set, so it is the opening that fails and not the check for
  // existence. The new name is handed to the selector directly, without going through the file
  // selector.
  layers->HandleNewFile(dir_.file("plain.txt").c_str());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to open file"), std::string::npos);
  EXPECT_STREQ(layers->GetTabLabel()->GetText(), "No Data Types Available");
  EXPECT_FALSE(layers->GetInputList()->IsSensitive());
  // The tabs of the file shown before must go as well, or the user could still switch among kinds
  // of a file that is no longer loaded.
  EXPECT_FALSE(layers->GetTabButton(1)->IsVisible());
}

TEST(LayerSelectorTypes, KindsMatchTheirVectorTypeAndBreakPointForms) {
  // 131188 is 116 + 131072, so the two differ in one high bit and must still count as the same
  // kind. The pairs 170 with 172 and 171 with 173 match in either order, while the neighbours 170
  // and 171 do not.
  EXPECT_TRUE(MLayerSelectorMCPParameter::TypesMatch(116, 131188));
  EXPECT_TRUE(MLayerSelectorMCPParameter::TypesMatch(170, 172));
  EXPECT_TRUE(MLayerSelectorMCPParameter::TypesMatch(173, 171));
  EXPECT_FALSE(MLayerSelectorMCPParameter::TypesMatch(2, 116));
  EXPECT_FALSE(MLayerSelectorMCPParameter::TypesMatch(170, 171));
}

}  // namespace
}  // namespace mparamcontrols_test
