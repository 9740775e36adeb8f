/*
 * Drives module control panels from opening to closing: the fixture builds a model, adds modules
 * defined as text, opens their panels through the application object and works the controls, then
 * checks the module, the model and the files written. A panel opened for editing hands its values
 * over in HandleAccept and gives them up in HandleCancel; one opened to run starts the module in
 * HandleRun and reports in the module's log. Settle follows the events so that their handlers have
 * run before results are read. Tests that set up a process-wide application, project or set of
 * definitions run in a fresh process.
 */
#include "modelgui/mcontrolpanel.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../model/modeltest.h"
#include "../model/pftest.h"
#include "../wux/yxt/panelfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "model/m_model.h"
#include "model/m_modkinds.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/modelapp.h"
#include "modelgui/mparamtabs.h"
#include "modelgui/mporttab.h"
#include "modelgui/mporttrees.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

namespace mcontrolpanel_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

std::string gWarned;

// The text field control, as small as the panel needs it.
class Field : public MBaseMCPParameter {
 public:
  explicit Field(MParameter* parameter) : MBaseMCPParameter(parameter) {}
  // The area is made first because the field is its child. The field starts with the parameter's
  // present value, and later edits stay in the field until the panel takes them over.
  void Create(WUXParent* parent, int index) override {
    area = new WUXArea(parent, ("P" + std::to_string(index) + "A").c_str(), wuxXSize, 200, wuxYSize, 30, wuxEnd);
    field = new WUXTextField(area, "ParamTF", wuxXOff, 80, wuxYOff, 2, wuxXSize, 100, wuxText,
                             GetParameter()->GetValue(), wuxEnd);
  }
  // Before Create there is no field, and the parameter's own value answers instead. Afterwards the
  // edited text is returned, which may differ from what the parameter holds.
  const char* GetText() const override { return field ? field->GetText() : GetParameter()->GetValue(); }
  WUXElement* GetArea() const override { return area; }
  WUXArea* area = nullptr;
  WUXTextField* field = nullptr;
};

// SetUp registers this factory under "MTextFieldMCPParameter", so panels get Field controls for
// text parameters. The caller receives a newly allocated control.
MBaseMCPParameter* MakeField(MParameter* parameter, const char*) { return new Field(parameter); }

// Packs the colour as 0xRRGGBB, the form in which Front returns a pixel, so the two can be
// compared directly. Components of 250, 250 and 250 give 0xFAFAFA.
uint32_t Shade(int index) {
  XOMColor c;
  MShadedColour(index, 0, &c);
  return (uint32_t(c.GetRed()) << 16) | (uint32_t(c.GetGreen()) << 8) | c.GetBlue();
}

// Rasters of eight pixels keep the expected values easy to work out: pixel k lies in column k % 4
// and row k / 4.
const int kWidth = 4, kHeight = 2;

// Sets up the display, the application object and an empty model, and offers helpers to add
// modules and open their panels. Modules hold plain pointers to the definitions kept here, so a
// definition has to outlive each module made from it.
class ControlPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // A skip raised in the base class leaves just that SetUp, so it has to be asked for again
    // here. TearDown makes the same check and undoes nothing that was not set up.
    if (IsSkipped()) return;
    dispatcher_.InstallAppDispatcher([](int) { return 0; });
    IDBRegister();
    RegisterImageProcessFunctions();
    MRegisterParameterControlFactory("MTextFieldMCPParameter", MakeField);
    gWarned.clear();
    // Warnings are gathered as text instead of being shown. The handler goes on a stack, so
    // TearDown has to pop it again.
    InstallIMPWarningHandler([](const char* text) { gWarned += text; });
    OpenDisplay();
    app_ = GetModelApp();
    app_->SetDisplay(display_);
    // The former link is taken before the panels install themselves, so TearDown restores the
    // state that the test found.
    formerLink_ = ModelAppSetPanelLink(nullptr);
    MInstallModuleControlPanels();
    model_ = std::make_unique<MModel>(nullptr, "panel.mod");
    // The two rasters have different patterns, x + 10 * y and 100 * x, so a sum shows which inputs
    // went into it: the pixel at (1, 1) has 11 in one and 100 in the other, 111 together.
    pftest::WriteRaster(dir_.file("x.zyq"), kWidth, kHeight, 1, 4, [](int, int x, int y) { return x + 10 * y; });
    pftest::WriteRaster(dir_.file("y.zyq"), kWidth, kHeight, 1, 4, [](int, int x, int) { return 100.0f * x; });
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The order matters: the panels refer to modules, so they close first, and the model goes
      // before the definitions its modules point to. Only then is the application object
      // destroyed.
      app_->CloseModuleControlPanels();
      model_.reset();
      // FindModelApp may return null, so the object is destroyed only if it is there.
      if (FindModelApp()) FindModelApp()->DestroyNow();
      Drain();
      PopIMPWarningHandler();
      MRemoveParameterControlFactory("MTextFieldMCPParameter");
      ModelAppSetPanelLink(formerLink_);
    }
    PanelTest::TearDown();
  }
  // A module of the adding kind in the model: two raster inputs (the
  // second optional and following the first), two outputs.
  MModule* Adder(const std::string& name = "Adder", const std::string& extra = "") {
    // The second input is optional and has "Input1" as its master port. The extra text is appended
    // to the definition of the one parameter, after the line that makes it optional.
    const std::string optional = Tree("MStaticPort", Key("Name", "String", "Input2") + Key("Type", "String", "Raster") +
                                                         Key("MasterPort", "String", "Input1") +
                                                         "(IsMandatory Bool FALSE)\n(LayerMax Integer 1024)\n");
    definitions_.push_back(pftest::Streaming(
        Key("ProcessFunc", "String", "ImageAddPF") + Key("StreamingPort", "String", "Input1") +
            "(StreamingDataTypes StringList \"32R\")\n",
        Key("Name", "String", name) + Key("Comment", "String", "Adds two images") +
            Tree("InputPorts", Port("Input1") + optional) +
            Tree("OutputPorts", Port("Result1", "Raster", "Input1") + Port("SecondResult1", "Raster", "Input1")) +
            Tree("InputParameters", Tree("MStaticParameter", Key("Name", "String", "InputParameter1") +
                                                                 "(IsMandatory Bool FALSE)\n" + extra))));
    // The definition stays in definitions_ and the module gets a bare pointer to it. The module
    // itself is handed to the model, so tests do not delete it.
    auto* module = new MModule(model_->GetNewModuleId(), definitions_.back().get(), nullptr);
    model_->AddModule(module);
    return module;
  }
  // Opening a module whose panel is already open gives back the same panel, so this also serves to
  // raise one.
  MModuleControlPanel* Open(MModule* module) {
    auto* panel = static_cast<MModuleControlPanel*>(app_->OpenModuleControlPanel(module));
    Settle();
    return panel;
  }
  // A bar in the name separates the levels of elements, as in "IconA|ModuleL". A panel without a
  // window gives null, just as a missing element does.
  static WUXElement* Find(MModuleControlPanel* panel, const char* name) {
    return panel->GetWindow() ? panel->GetWindow()->FindElement(name) : nullptr;
  }
  static void Name(MMCPPort* entry, const std::string& file, const char* layers) {
    entry->SetFileName(file.c_str());
    entry->SetLayerText(layers);
  }
  // Besides returning the pixels of one channel, this leaves the file's channel count in channels_
  // for the caller to check. A file that does not open fails the test and gives an empty vector;
  // an ASSERT cannot be used in a function that returns a value.
  std::vector<float> Read(const std::string& path, int channel) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    EXPECT_NE(fp, nullptr) << path;
    if (!fp) return {};
    std::vector<float> pixels = pftest::ReadLayer(fp, channel);
    channels_ = GDBChanNum(fp);
    GDBClose(fp);
    return pixels;
  }

  ModelApp* app_ = nullptr;
  const ModelAppPanelLink* formerLink_ = nullptr;
  std::unique_ptr<MModel> model_;
  std::vector<std::unique_ptr<MSStreamingModule>> definitions_;
  std::vector<std::unique_ptr<MSBatchModule>> batches_;
  TempDir dir_;
  int channels_ = 0;
};

TEST_F(ControlPanelTest, OpeningTwiceRaisesTheWindowItBuiltOnce) {
  MModule* module = Adder();
  MModuleControlPanel* panel = Open(module);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetWindow(), nullptr);
  // The name is put together from the model's id, the kind of module and the module's id, so two
  // adders have different windows. Ids 3 and 7 would give "M3-Adder-7-MCPW".
  const std::string expected =
      "M" + std::to_string(model_->GetModelId()) + "-Adder-" + std::to_string(module->GetModuleId()) + "-MCPW";
  EXPECT_STREQ(panel->GetWindow()->GetName(), expected.c_str());
  EXPECT_STREQ(panel->GetWindow()->GetText(), "Adder Module Control Panel");
  EXPECT_STREQ(Find(panel, "IconA|ModuleL")->GetText(), "Adder");
  EXPECT_STREQ(Find(panel, "IconA|ModuleDescL")->GetText(), "Adds two images");
  WUXWindow* window = panel->GetWindow();
  EXPECT_EQ(Open(module), panel);
  EXPECT_EQ(panel->GetWindow(), window);
  // Raising the window does not build it again.
  EXPECT_EQ(panel->GetBuildCount(), 1);
  // A module in a model is edited: Accept, Cancel and Help; the first input
  // tab carries the first group's number, and the log tab is there.
  EXPECT_FALSE(panel->IsRunMode());
  for (const char* button : {"AcceptB", "CancelB", "HelpB"}) EXPECT_NE(Find(panel, button), nullptr) << button;
  EXPECT_EQ(Find(panel, "RunB"), nullptr);
  YXTTabControl* tabs = panel->GetShownTabSet()->GetTabControl();
  ASSERT_NE(tabs->GetTabElement("InputParams1"), nullptr);
  EXPECT_STREQ(tabs->GetTabElement("InputParams1")->GetText(), "Input Params 1");
  EXPECT_NE(tabs->GetTabElement("LogA"), nullptr);
}

TEST_F(ControlPanelTest, ModulesThatBelongInAModelNeverOpenToRunByThemselves) {
  // The spellings of "import" show that names are compared without regard to case. Each module
  // asks for a direct run, and the panel still opens for editing.
  for (const char* name : {"import", "Import", "IMPORT", "Export", "comment", "MERGE", "Splitter"}) {
    MModule* module = Adder(name);
    module->SetDirectRun(1);
    MModuleControlPanel* panel = Open(module);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_FALSE(panel->IsRunMode()) << name;
    EXPECT_NE(Find(panel, "AcceptB"), nullptr) << name;
    EXPECT_NE(Find(panel, "CancelB"), nullptr) << name;
    app_->RemoveModuleControlPanel(module);
  }
  MModule* module = Adder("Adder");
  module->SetDirectRun(1);
  MModuleControlPanel* panel = Open(module);
  EXPECT_TRUE(panel->IsRunMode());
  EXPECT_NE(Find(panel, "RunB"), nullptr);
  EXPECT_NE(Find(panel, "CloseB"), nullptr);
  // The same tab is called "Files" in a panel that runs and "Port Settings" in one that edits.
  EXPECT_STREQ(panel->GetShownTabSet()->GetTabControl()->GetTabElement("PortParamsA")->GetText(), "Files");
}

TEST_F(ControlPanelTest, TheResampleModeReachesTheModuleOnlyThroughAccept) {
  MModule* module = Adder();
  module->SetResampleMode(2);
  // Adding the module and setting its mode are changes to the model too. Clearing the flag here
  // makes the later checks speak for the panel alone.
  model_->SetModified(0);
  MModuleControlPanel* panel = Open(module);
  MPortMCPTab* tab = panel->GetShownTabSet()->GetPortTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_STREQ(panel->GetShownTabSet()->GetTabControl()->GetTabElement("PortParamsA")->GetText(), "Port Settings");
  EXPECT_STREQ(tab->GetModeMenu()->GetText(), "BILINEAR");
  // The menu counts from 0 and the modes from 1, so entry 2 is mode 3, just as mode 2 showed as
  // the entry "BILINEAR".
  tab->GetModeMenu()->SetSelection(2, 1, 0);
  Settle();
  EXPECT_EQ(tab->GetResampleMode(), 3);
  // Cancel closes the panel and takes it out of the application, so neither panel nor tab may be
  // used after this. Both are fetched anew below.
  panel->HandleCancel();
  EXPECT_EQ(module->GetResampleMode(), 2);
  EXPECT_EQ(app_->GetModuleControlPanel(module), nullptr);
  EXPECT_FALSE(model_->IsModified());

  panel = Open(module);
  tab = panel->GetShownTabSet()->GetPortTab();
  tab->GetModeMenu()->SetSelection(2, 1, 0);
  Settle();
  panel->HandleAccept();
  EXPECT_EQ(module->GetResampleMode(), 3);
  EXPECT_TRUE(model_->IsModified());
  EXPECT_EQ(app_->GetModuleControlPanel(module), nullptr);
}

TEST_F(ControlPanelTest, AModuleThatDoesNotResampleHasNoPortTabWhenEdited) {
  // This definition differs from the adder in its process function, ImageNegPF, and has a single
  // input. No direct run is set, so the panel opens for editing, where the port tab has nothing to
  // offer.
  definitions_.push_back(pftest::Streaming(Key("ProcessFunc", "String", "ImageNegPF"),
                                           Key("Name", "String", "Single") + Tree("InputPorts", Port("Input1")) +
                                               Tree("OutputPorts", Port("Result1", "Raster", "Input1"))));
  auto* module = new MModule(model_->GetNewModuleId(), definitions_.back().get(), nullptr);
  model_->AddModule(module);
  MModuleControlPanel* panel = Open(module);
  EXPECT_EQ(panel->GetShownTabSet()->GetPortTab(), nullptr);
  EXPECT_EQ(panel->GetShownTabSet()->GetTabControl()->GetTabElement("PortParamsA"), nullptr);
}

TEST_F(ControlPanelTest, ARefusedValueKeepsThePanelOpenOnItsTab) {
  // The extra line makes the parameter mandatory, so an empty field is a value that the panel has
  // to refuse.
  MModule* module = Adder("Adder", "(IsMandatory Bool TRUE)\n");
  MModuleControlPanel* panel = Open(module);
  YXTTabControl* tabs = panel->GetShownTabSet()->GetTabControl();
  // Another tab is brought to the front first, which proves that the refusal is what turns back to
  // the parameter's tab.
  tabs->SelectTab("LogA");
  auto* field = static_cast<Field*>(panel->GetShownTabSet()->GetInputControls()[0]);
  field->field->SetText("", 0);
  panel->HandleAccept();
  // A refused Accept keeps the panel and its controls alive, so the same field can be corrected
  // and accepted below.
  ASSERT_EQ(app_->GetModuleControlPanel(module), panel);
  EXPECT_STREQ(tabs->GetSelectedTabElement()->GetName(), "InputParams1");
  EXPECT_EQ(panel->GetShownTabSet()->GetMarkedInputParameter(), module->GetNamedParameter("InputParameter1"));
  field->field->SetText("7", 0);
  panel->HandleAccept();
  EXPECT_EQ(app_->GetModuleControlPanel(module), nullptr);
  EXPECT_STREQ(module->GetNamedParameter("InputParameter1")->GetValue(), "7");
}

TEST_F(ControlPanelTest, TheWindowSpringsBackBelowItsBuiltSizeAndLaysOutWhenLarger) {
  MModuleControlPanel* panel = Open(Adder());
  WUXWindow* w = panel->GetWindow();
  ASSERT_GT(panel->GetMinWidth(), 0);
  const int minWidth = panel->GetMinWidth(), minHeight = panel->GetMinHeight();
  w->ResizeClientRegion(minWidth / 2, minHeight / 2);
  Settle();
  // The built size is the minimum, and half of it is put back to exactly that size.
  EXPECT_EQ(w->GetClientXSize(), minWidth);
  EXPECT_EQ(w->GetClientYSize(), minHeight);
  YXTTabControl* tabs = panel->GetShownTabSet()->GetTabControl();
  const int before = tabs->GetXSize();
  w->ResizeClientRegion(minWidth + 100, minHeight + 60);
  Settle();
  // The window grew by 100, and the tabs must take up at least 90 of it; the rest leaves room for
  // margins and rounding.
  EXPECT_GE(tabs->GetXSize(), before + 90);
}

TEST_F(ControlPanelTest, CancelAfterSwitchingTheInnerModulePutsTheOpeningOneBack) {
  // The definitions read below are registered for the whole process, so a process of its own keeps
  // them away from other tests.
  IN_FRESH_PROCESS([&] {
    const std::string pf = Key("ProcessFunc", "String", "ImageNegPF");
    auto inner = [&](const char* name, const std::string& ports) {
      return Tree("MSBatchModule", pf + Tree("MStaticModule", Key("Name", "String", name) + Tree("InputPorts", ports) +
                                                                  Tree("OutputPorts", Port("Result1"))));
    };
    WriteFile(dir_.file("inner.def"), "(Root SubTree\n" + inner("PanelOne", Port("Input1")) +
                                          inner("PanelTwo", Port("Input1") + Port("Extra")) + ")\n");
    // The inner modules have to be known before the mega module is read, because its ModuleList
    // refers to them by name.
    MStaticModule::ReadModuleDefinitions(dir_.file("inner.def").c_str());
    std::unique_ptr<PTNSubTree> tree(
        modeltest::ParseText(Tree("MSMegaModule", Key("ModuleList", "String", "PanelOne|PanelTwo") +
                                                      Tree("MStaticModule", Key("Name", "String", "Choice")))));
    std::unique_ptr<MStaticModule> mega(MReadMegaModule(tree.get()));
    auto* module = new MModule(model_->GetNewModuleId(), mega.get(), nullptr);
    model_->AddModule(module);
    MModule* source = Adder("Source");
    ASSERT_TRUE(model_->ConnectPorts(source->GetNamedPort("Result1"), module->GetNamedPort("Input1")));
    // The pipe is what the rest of the test watches: it ends at "Input1", which both inner modules
    // have, while "Extra" belongs to the second alone.
    ASSERT_EQ(model_->GetPipeCount(), 1);

    MModuleControlPanel* panel = Open(module);
    // There is one tab set for each inner module, and the radio buttons choose which is shown.
    ASSERT_EQ(panel->GetTabSetCount(), 2);
    EXPECT_STREQ(Find(panel, "RadioArea|Button#1")->GetText(), "PanelOne");
    EXPECT_STREQ(Find(panel, "RadioArea|Button#2")->GetText(), "PanelTwo");
    panel->GetRadioManager()->SetSelection(1, 1, 0);
    Settle();
    // The switch acts on the module at once, before Accept, so Cancel has real work to do: it must
    // bring back the index, the ports and the pipe.
    EXPECT_EQ(module->GetCurrentIndex(), 1);
    EXPECT_NE(module->GetNamedPort("Extra"), nullptr);
    EXPECT_EQ(panel->GetShownTabSet(), panel->GetTabSet(1));
    panel->HandleCancel();
    EXPECT_EQ(module->GetCurrentIndex(), 0);
    EXPECT_EQ(module->GetNamedPort("Extra"), nullptr);
    EXPECT_EQ(model_->GetPipeCount(), 1);

    // Accepting the inner module it opened with leaves the pipes alone.
    panel = Open(module);
    // Accept compares with the choice the panel opened with, and an unchanged one must not cost
    // the module its connections.
    panel->HandleAccept();
    EXPECT_EQ(model_->GetPipeCount(), 1);
    EXPECT_EQ(module->GetCurrentIndex(), 0);

    // Accepting another one gives the module its ports; the pipe that fit
    // the former ones goes.
    panel = Open(module);
    panel->GetRadioManager()->SetSelection(1, 1, 0);
    Settle();
    panel->HandleAccept();
    Drain();
    EXPECT_EQ(module->GetCurrentIndex(), 1);
    EXPECT_NE(module->GetNamedPort("Extra"), nullptr);
    EXPECT_EQ(model_->GetPipeCount(), 0);
    // The other end of the pipe is cleared too, so the source module is not left pointing to a
    // pipe that is gone.
    EXPECT_EQ(source->GetNamedPort("Result1")->GetPipe(), nullptr);
    // Opened again, it starts from the accepted choice, which Cancel keeps.
    panel = Open(module);
    panel->HandleCancel();
    EXPECT_EQ(module->GetCurrentIndex(), 1);
    // The mega module is a local of this block, while the model still holds a module made from it.
    // The model therefore has to go before the block ends.
    model_.reset();
  });
}

// Adds what is needed to open a panel in run mode and to reach its port entries and its log.
class RunTest : public ControlPanelTest {
 protected:
  MModuleControlPanel* RunPanel(MModule* module) {
    // The flag is set before opening because the panel decides between editing and running when it
    // is built.
    module->SetDirectRun(1);
    return Open(module);
  }
  static std::vector<MMCPPort*> Inputs(MModuleControlPanel* p) { return p->GetShownTabSet()->GetInputPorts(); }
  static std::vector<MMCPPort*> Outputs(MModuleControlPanel* p) { return p->GetShownTabSet()->GetOutputPorts(); }
  static std::string Log(MModule* module) { return module->GetLog(); }
  // The engine's temporary files in the user's folder.
  static bool EndsWith(const std::string& text, const std::string& end) {
    // The sizes are compared first: for a text shorter than the ending, the unsigned subtraction
    // would wrap round to a huge position.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
};

TEST_F(RunTest, TheInputIconsFrameTurnsFromRedToGreenAndTheMasterLayerFollows) {
  MModule* module = Adder();
  MModuleControlPanel* panel = RunPanel(module);
  MPortMCPTab* tab = panel->GetShownTabSet()->GetPortTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab->GetInputPixmap(), nullptr);
  // The icons are drawn into a pixmap, and the checks read pixels of it. Shade 3 marks a mandatory
  // input without a file, 6 an optional one without a file, and 4 an input that is connected.
  tab->UpdateIcons();
  Settle();
  // The first entry's frame at (6, 6), the second (optional) one below.
  EXPECT_EQ(Front(tab->GetInputPixmap(), 7, 7), Shade(3));
  EXPECT_EQ(Front(tab->GetInputPixmap(), 7, 24 + 7), Shade(6));
  MMCPPort* first = Inputs(panel)[0];
  Name(first, dir_.file("x.zyq"), "1");
  Settle();
  EXPECT_EQ(Front(tab->GetInputPixmap(), 7, 7), Shade(4));
  EXPECT_TRUE(module->GetNamedPort("Input1")->IsConnected());
  // The first input is the master, so its layer number and type become the module's master layer.
  EXPECT_EQ(module->GetMasterLayerNumber(), 1);
  EXPECT_EQ(module->GetMasterLayerType(), 2);
  first->SetFileName("");
  Settle();
  // Emptying the file name takes the master layer back to -1, the value for none.
  EXPECT_EQ(module->GetMasterLayerNumber(), -1);
  EXPECT_EQ(Front(tab->GetInputPixmap(), 7, 7), Shade(3));
}

TEST_F(RunTest, RunningByItselfWritesTheSumAndEndsTheLog) {
  MModule* module = Adder();
  MModuleControlPanel* panel = RunPanel(module);
  Name(Inputs(panel)[0], dir_.file("x.zyq"), "1");
  Name(Inputs(panel)[1], dir_.file("y.zyq"), "1");
  const std::string out = dir_.file("20240101.zyq");
  Outputs(panel)[0]->SetFileName(out.c_str());
  // HandleRun returns 1 when the module ran through. The log is printed on failure because it
  // holds the reason.
  ASSERT_EQ(panel->HandleRun(), 1) << Log(module);
  EXPECT_TRUE(EndsWith(Log(module), "\n\nExecution Successful.\n")) << Log(module);
  std::vector<float> sum = Read(out, 1);
  // The size is asserted before the loop, which would otherwise index past the end of a short or
  // empty result.
  ASSERT_EQ(sum.size(), size_t(kWidth * kHeight));
  for (int k = 0; k < kWidth * kHeight; ++k)
    EXPECT_EQ(sum[k], (k % kWidth) + 10 * (k / kWidth) + 100.0f * (k % kWidth)) << k;
  // A name of eight digits is an ordinary file of the user's: not tagged.
  FILE* fp = GDBOpen(out.c_str(), "r");
  EXPECT_EQ(GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE"), nullptr);
  GDBClose(fp);
  // The ports let go of what the run held.
  EXPECT_EQ(module->GetNamedPort("Input1")->GetLayerCount(kMDefaultLayers), 0);
  EXPECT_EQ(module->GetNamedPort("Result1")->GetLayerCount(kMDefaultLayers), 0);
  Settle();
  EXPECT_STREQ(panel->GetShownTabSet()->GetLogTab()->GetTextBlock()->GetText(), module->GetLog());
}

TEST_F(RunTest, TwoOutputsNamingOneFileWriteItOnceAndAnOptionalInputMayStayEmpty) {
  MModule* module = Adder();
  MModuleControlPanel* panel = RunPanel(module);
  Name(Inputs(panel)[0], dir_.file("x.zyq"), "1");
  Name(Inputs(panel)[1], dir_.file("y.zyq"), "1");
  const std::string out = dir_.file("both.zyq");
  Outputs(panel)[0]->SetFileName(out.c_str());
  Outputs(panel)[1]->SetFileName(out.c_str());
  // Both outputs carry the same path. The file must be made once and take both layers, rather than
  // the second output replacing what the first wrote.
  ASSERT_EQ(panel->HandleRun(), 1) << Log(module);
  std::vector<float> first = Read(out, 1);
  EXPECT_EQ(channels_, 2) << "both results in the one file";
  ASSERT_EQ(first.size(), size_t(kWidth * kHeight));
  // Pixel 5 is column 1 of row 1: 1 + 10 from the first raster and 100 from the second.
  EXPECT_EQ(first[5], 1 + 10 + 100.0f);

  // Without its optional second input the module runs, the port unconnected.
  Inputs(panel)[1]->SetFileName("");
  // The second output would otherwise still name the file of the first run. With it cleared, one
  // result remains and the new file has a single channel.
  Outputs(panel)[1]->SetFileName("");
  const std::string alone = dir_.file("alone.zyq");
  Outputs(panel)[0]->SetFileName(alone.c_str());
  ASSERT_EQ(panel->HandleRun(), 1) << Log(module);
  EXPECT_FALSE(module->GetNamedPort("Input2")->IsConnected());
  EXPECT_TRUE(EndsWith(Log(module), "Execution Successful.\n"));
  Read(alone, 1);
  EXPECT_EQ(channels_, 1);
}

// What the recording process function saw on "Input1".
struct Seen {
  std::string file, mark;
  int layer = 0;
  float first = 0;
};
// The process function is a plain function without access to the test object, so its findings pass
// through this global.
Seen gSeen;

// Runs in place of real processing and notes the file, mark, layer number and first pixel of the
// first layer on the port. This has to happen during the run, since the ports let go of their
// layers at its end. It returns 1 to report success.
int RecordInput(MModule* module, void*) {
  MPort* port = module->GetNamedPort("Input1");
  FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
  gSeen.file = fp2name(fp) ? fp2name(fp) : "";
  const char* mark = GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE");
  gSeen.mark = mark ? mark : "";
  gSeen.layer = port->GetLayerNumber(0, kMDefaultLayers);
  gSeen.first = pftest::ReadLayer(fp, gSeen.layer)[0];
  return 1;
}

TEST_F(RunTest, UnsavedEditsOfAMapLayerReachTheRunThroughATaggedCopy) {
  const std::string two = dir_.file("two.zyq");
  // Channels count from 1, so channel 2 starts with 2000 on disk. The edit to 7 is far from that
  // and cannot be mistaken for it.
  pftest::WriteRaster(two, kWidth, kHeight, 2, 4, [](int c, int x, int) { return c * 1000.0f + x; });
  FILE* edited = GDBOpen(two.c_str(), "r+");
  ASSERT_NE(edited, nullptr);
  auto* layer = dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(edited)->GetLayerRef(2, 2));
  ASSERT_NE(layer, nullptr);
  // The value changes in the layer's tiles in memory, and nothing is saved. The file stays open
  // until the end of the test so that the edit lives on.
  layer->GetTileLayerRef()->SetValue(0, 0, 7);
  RegisterProcessFunction("PanelRecordPF", "", RecordInput);
  batches_.push_back(pftest::Batch("PanelRecordPF", Key("Name", "String", "Recorder") +
                                                        Tree("InputPorts", Port("Input1")) +
                                                        Tree("OutputPorts", Port("Result1", "Raster", "Input1"))));
  auto* module = new MModule(model_->GetNewModuleId(), batches_.back().get(), nullptr);
  model_->AddModule(module);
  MModuleControlPanel* panel = RunPanel(module);
  std::string copy;
  // The first round names the file as typed by the user, the second marks it as picked from a map.
  // Both must see the edit, but by different ways: the open file itself, then a temporary copy.
  for (int fromMap = 0; fromMap < 2; ++fromMap) {
    Name(Inputs(panel)[0], two, "2");
    Inputs(panel)[0]->SetMapLayerPort(fromMap);
    Outputs(panel)[0]->SetFileName(dir_.file("edited.zyq").c_str());
    // Emptied in each round, so that a run which did not reach the process function could not pass
    // on the findings of the round before.
    gSeen = Seen();
    ASSERT_EQ(panel->HandleRun(), 1) << Log(module);
    EXPECT_EQ(gSeen.first, 7) << "the edit, not the 2000 on disk";
    if (!fromMap) {
      EXPECT_EQ(gSeen.file, two);
      EXPECT_EQ(gSeen.layer, 2);
      continue;
    }
    // A layer picked from a map goes through a copy of the engine's, with
    // its channels counted from 1; the copy goes with the run.
    EXPECT_NE(gSeen.file, two);
    EXPECT_EQ(gSeen.file.substr(gSeen.file.size() - 4), ".tmp");
    EXPECT_EQ(gSeen.mark, "TRUE");
    // The port asked for channel 2 of the original, but the copy holds just the chosen layer,
    // which is therefore number 1 there.
    EXPECT_EQ(gSeen.layer, 1);
    copy = gSeen.file;
  }
  // Other tests make temporary files in the same home folder at the same
  // time, so the copy itself is looked for.
  ASSERT_FALSE(copy.empty());
  // A name without a leading slash is relative to the user's home folder, and access would look
  // for it in the current one.
  if (copy[0] != '/') copy = std::string(IMPGetUserHome()) + "/" + copy;
  EXPECT_NE(access(copy.c_str(), F_OK), 0) << copy;
  // The user's file still holds its edit, unsaved.
  EXPECT_NE(layer->GetTileLayerRef()->GetModifiedRect(), nullptr);
  GDBClose(edited);
}

// The project the trees show: the application object and its project.
TYRNProject* gProject = nullptr;
// Value-initialisation leaves the other entries of the table null. Both functions ignore the
// application passed to them and work on gProject, so a test chooses the project by setting that
// variable.
const TYRNProjectAppHooks kProjectLinks = [] {
  TYRNProjectAppHooks l{};
  l.getProject = [](TKVApp*) { return gProject; };
  l.setProject = [](TKVApp*, TYRNProject* project) { gProject = project; };
  return l;
}();

// Looks through the direct children for the first whose text contains the given one, so a file can
// be found by name without its folder. A null item gives null, which lets calls be nested and the
// result checked once at the end.
YXTTreeItem* Child(YXTTreeItem* item, const std::string& text) {
  for (int i = 0; item && i < item->GetCount(); ++i)
    if (std::string(item->GetItem(i)->GetText()).find(text) != std::string::npos) return item->GetItem(i);
  return nullptr;
}

TEST_F(RunTest, WithAProjectTheFilesAreTickedInTreesAndNewFilesNamedThere) {
  // The hooks, the application object and the project are global, and a fresh process keeps them
  // from turning other tests' panels into ones with trees.
  IN_FRESH_PROCESS([&] {
    TYRNSetProjectAppHooks(&kProjectLinks);
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    SetTKVApp(new TKVApp("Test", 1, argv));
    gProject = new TYRNProject(GetTKVApp(), "<unnamed project>");
    FMFileManager* files = GetProjectFileManager();
    const int x = files->OpenFile(dir_.file("x.zyq").c_str(), "r");
    ASSERT_GE(files->OpenFile(dir_.file("y.zyq").c_str(), "r"), 0);
    // One layer at most on the first input, four outputs.
    const std::string one = Tree(
        "MStaticPort", Key("Name", "String", "Input1") + Key("Type", "String", "Raster") + "(LayerMax Integer 1)\n");
    // The input takes one layer at most, which is what makes a second tick replace the first
    // below. Four outputs are enough to see how the new files are numbered.
    definitions_.push_back(pftest::Streaming(
        Key("ProcessFunc", "String", "ImageNegPF") + Key("StreamingPort", "String", "Input1") +
            "(StreamingDataTypes StringList \"32R\")\n",
        Key("Name", "String", "Four") + Tree("InputPorts", one) +
            Tree("OutputPorts", Port("Result1", "Raster", "Input1") + Port("Result2", "Raster", "Input1") +
                                    Port("Result3", "Raster", "Input1") + Port("Result4", "Raster", "Input1"))));
    auto* module = new MModule(model_->GetNewModuleId(), definitions_.back().get(), nullptr);
    model_->AddModule(module);
    MModuleControlPanel* panel = RunPanel(module);
    MPortMCPTab* tab = panel->GetShownTabSet()->GetPortTab();
    // The presence of a project decides between the two forms of the tab: trees of open files with
    // one, file fields and icons without.
    ASSERT_TRUE(tab->HasProject());
    ASSERT_NE(tab->GetInputTree(), nullptr);
    ASSERT_EQ(tab->GetInputPixmap(), nullptr) << "trees instead of the file fields";
    YXTTreeItem* port = Child(tab->GetInputTree()->GetRoot(), "Input1");
    YXTTreeItem* listed = Child(port, "Files");
    ASSERT_NE(listed, nullptr);
    YXTTreeItem* xItem = Child(listed, "x.zyq");
    YXTTreeItem* yItem = Child(listed, "y.zyq");
    ASSERT_NE(xItem, nullptr);
    ASSERT_NE(yItem, nullptr);
    ASSERT_EQ(xItem->GetCount(), 1);
    MMCPPort* entry = Inputs(panel)[0];
    // Ticking the layer fills in the port's entry: the file name comes from the parent item and
    // the layer text from the layer.
    xItem->GetItem(0)->SetChecked(1, 1);
    EXPECT_EQ(std::string(entry->GetFileName()), dir_.file("x.zyq"));
    EXPECT_STREQ(entry->GetLayerText(), "1");
    EXPECT_TRUE(module->GetNamedPort("Input1")->IsConnected());
    EXPECT_EQ(module->GetMasterLayerNumber(), 1);
    // Renumbered in its file, the ticked layer takes its new number along.
    TYRNLayer* xLayer = fp2TYRNFile(files->GetFileHandle(x))->GetLayerRef(2, 1);
    ASSERT_NE(xLayer, nullptr);
    int previous = 0;
    // The entry keeps the layer's number as text, so it has to be rewritten when the number
    // changes. The tick stays on the same layer.
    ASSERT_EQ(xLayer->ChangeIndex(4, &previous), 1);
    Settle();
    EXPECT_STREQ(entry->GetLayerText(), "4");
    // Put back to 1, the number the layer has in the file, before the later run reads it.
    ASSERT_EQ(xLayer->ChangeIndex(1, &previous), 1);
    Settle();
    EXPECT_STREQ(entry->GetLayerText(), "1");
    // A layer of another file on a one-layer port takes the first's place.
    yItem->GetItem(0)->SetChecked(1, 1);
    EXPECT_FALSE(xItem->GetItem(0)->IsChecked());
    EXPECT_EQ(std::string(entry->GetFileName()), dir_.file("y.zyq"));
    // Closing the file unticks its layer and leaves the port unconnected.
    ASSERT_GE(files->FindFileIdByName(dir_.file("y.zyq").c_str()), 0);
    files->CloseFile(files->FindFileIdByName(dir_.file("y.zyq").c_str()), 1);
    Settle();
    // The item for the file disappears along with its layer's tick, so yItem may not be used from
    // here on.
    EXPECT_EQ(Child(listed, "y.zyq"), nullptr);
    EXPECT_STREQ(entry->GetFileName(), "");
    EXPECT_FALSE(module->GetNamedPort("Input1")->IsConnected());
    EXPECT_EQ(module->GetMasterLayerNumber(), -1);

    // The outputs' new files are named in the user's folder.
    const std::string home = IMPGetUserHome();
    ASSERT_NE(tab->GetNewFileItem(3), nullptr);
    EXPECT_EQ(std::string(tab->GetNewFileItem(0)->GetText()), home + "/Untitled.zyq");
    // The first name has no number and the others carry their place counted from 1, so the item at
    // index 3 is "Untitled4.zyq".
    EXPECT_EQ(std::string(tab->GetNewFileItem(3)->GetText()), home + "/Untitled4.zyq");
    EXPECT_TRUE(tab->IsViewerTicked(0)) << "a raster output is shown by default";
    EXPECT_TRUE(Outputs(panel)[0]->GetViewer());
    // Ticking copies the item's text into the output's file name and unticking empties it again.
    tab->GetNewFileItem(1)->SetChecked(1, 1);
    EXPECT_EQ(std::string(Outputs(panel)[1]->GetFileName()), home + "/Untitled2.zyq");
    tab->GetNewFileItem(1)->SetChecked(0, 1);
    EXPECT_STREQ(Outputs(panel)[1]->GetFileName(), "");
    // Its menu browses for the file: the choice names the ticked output.
    auto* third = static_cast<MCPNewFileTI*>(tab->GetNewFileItem(2));
    third->SetChecked(1, 1);
    // The menu is built here directly, as no mouse click opens it, and its entry is then chosen by
    // an event. The answer for the file selector is queued before that event.
    third->BuildPopupMenu();
    ASSERT_NE(third->GetPopupMenu(), nullptr);
    EXPECT_STREQ(third->GetPopupMenu()->GetName(), "NewFilePopupMenu");
    WUXElement* browse = third->GetPopupMenu()->FindElement("Popup1");
    ASSERT_NE(browse, nullptr);
    EXPECT_STREQ(browse->GetText(), "Browse...");
    const std::string chosen = dir_.file("chosen.zyq");
    WUXFileSelector::PushResponse(chosen.c_str());
    browse->SendEvent(new WUXSelectEvent(browse));
    Settle();
    EXPECT_EQ(std::string(third->GetText()), chosen);
    EXPECT_EQ(std::string(Outputs(panel)[2]->GetFileName()), chosen);

    // Run inside the host: a new file of eight digits is a file of the
    // user's in the project, not one of the engine's hidden ones.
    app_->SetHostApplication(1);
    // Closing y.zyq left the input without a file, so the layer of x.zyq is ticked again for the
    // run.
    xItem->GetItem(0)->SetChecked(1, 1);
    const std::string dated = dir_.file("20240101.zyq");
    // The text is set before the tick, so that the tick passes on this name and not
    // "Untitled.zyq".
    tab->GetNewFileItem(0)->SetText(dated.c_str(), 0);
    tab->GetNewFileItem(0)->SetChecked(1, 1);
    ASSERT_EQ(panel->HandleRun(), 1) << Log(module);
    const int id = files->FindFileIdByName(dated.c_str());
    ASSERT_GE(id, 0);
    EXPECT_FALSE(files->IsHidden(id));
    EXPECT_EQ(std::string(Outputs(panel)[0]->GetFileName()), dated) << "the ticked new file keeps its name";
    // Pixel 1 of x.zyq is 1, and the negated result is -1.
    EXPECT_EQ(Read(dated, 1)[1], -1.0f);
    app_->CloseModuleControlPanels();
    model_.reset();
  });
}

// What the host's layer viewer was asked to show, and the map area it
// shows it in: a grey layer of the file's channel (the first for 0).
struct Added {
  std::string file;
  int kind, number;
};
std::vector<Added> gAdded;
// The hook below adds layers here without a null test, so the test sets it before running a
// module.
TYRNMapArea* gShownArea = nullptr;

// Fetches a raster layer, kind 2, by its channel number counted from 1. The cast is unchecked, and
// the layer still belongs to the file.
TYRNRasterLayer* ChannelOf(FILE* fp, int channel) {
  return static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, channel));
}

// Stands in for the host's viewer: it notes the request and then really adds a layer to
// gShownArea, so that the tree has something to follow. Only the red channel is filled and the
// other two are null, which makes a grey layer.
const TYRNProjectHooks kLayerViewer = [] {
  TYRNProjectHooks l{};
  l.addFileLayer = [](TYRNProject*, FILE* handle, int kind, int number) -> TYRNObject* {
    gAdded.push_back({fp2name(handle) ? fp2name(handle) : "", kind, number});
    auto* layer = new TYRNMapRGBLayer(ChannelOf(handle, number ? number : 1), nullptr, nullptr, -1);
    gShownArea->AddLayer(layer, 0, 0);
    return layer;
  };
  return l;
}();

// Gives null for a null item, an index at or past the end, or a child that is not a map layer
// port, so one check covers all three.
MCPMapLayerPortTI* Named(YXTTreeItem* item, int index) {
  return item && index < item->GetCount() ? dynamic_cast<MCPMapLayerPortTI*>(item->GetItem(index)) : nullptr;
}

// Items without an icon name of their own give an empty text rather than null, which keeps the
// result fit for a std::string.
const char* Icon(YXTTreeItem* item) {
  auto* child = dynamic_cast<MCPPortChildTI*>(item);
  return child ? child->GetIconName() : "";
}

TEST_F(RunTest, TheMapsChannelsAreTickedInTheTreeAndTheResultJoinsTheMap) {
  IN_FRESH_PROCESS([&] {
    // The hooks are in place before the project is made, so that the project and its maps find
    // them from the start.
    TYRNSetProjectAppHooks(&kProjectLinks);
    TYRNSetProjectHooks(&kLayerViewer);
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    SetTKVApp(new TKVApp("Test", 1, argv));
    gProject = new TYRNProject(GetTKVApp(), "<unnamed project>");
    FMFileManager* files = GetProjectFileManager();
    // One map, one area, one RGB layer of a three-channel file.
    const std::string colours = dir_.file("rgb.zyq");
    // The hundreds tell the channel and the rest tells the pixel: channel 2 holds 211 at (1, 1).
    pftest::WriteRaster(colours, kWidth, kHeight, 3, 4, [](int c, int x, int y) { return 100.0f * c + x + 10 * y; });
    FILE* rgbFile = files->GetFileHandle(files->OpenFile(colours.c_str(), "r"));
    ASSERT_GE(files->OpenFile(dir_.file("x.zyq").c_str(), "r"), 0);
    auto* map = new TYRNMap(gProject, "Map");
    map->SetDescription("Scene");
    gShownArea = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 100, 100, 1000, "Metric", 1);
    auto* rgb = new TYRNMapRGBLayer(ChannelOf(rgbFile, 1), ChannelOf(rgbFile, 2), ChannelOf(rgbFile, 3), -1);
    gShownArea->AddLayer(rgb, 0, 0);

    MModule* module = Adder();
    MModuleControlPanel* panel = RunPanel(module);
    MPortMCPTab* tab = panel->GetShownTabSet()->GetPortTab();
    ASSERT_TRUE(tab->HasProject());
    // Input1: the map (before the files), its area, the layer and its three
    // channels, each with its icon.
    YXTTreeItem* port = Child(tab->GetInputTree()->GetRoot(), "Input1");
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->GetCount(), 2);
    YXTTreeItem* mapItem = port->GetItem(0);
    EXPECT_STREQ(mapItem->GetText(), "Scene");
    EXPECT_STREQ(Icon(mapItem), "tl_map.bmp");
    EXPECT_STREQ(port->GetItem(1)->GetText(), "Files");
    ASSERT_EQ(mapItem->GetCount(), 1);
    YXTTreeItem* areaItem = mapItem->GetItem(0);
    EXPECT_STREQ(areaItem->GetText(), "Metric");
    EXPECT_STREQ(Icon(areaItem), "tl_area.bmp");
    ASSERT_EQ(areaItem->GetCount(), 1);
    YXTTreeItem* layerItem = areaItem->GetItem(0);
    EXPECT_STREQ(layerItem->GetText(), rgb->GetDescription());
    EXPECT_STREQ(Icon(layerItem), "tl_rgb.bmp");
    ASSERT_EQ(layerItem->GetCount(), 3);
    const char* names[] = {"RedImage", "GreenImage", "BlueImage"};
    const char* icons[] = {"tl_red.bmp", "tl_green.bmp", "tl_blue.bmp"};
    for (int c = 0; c < 3; ++c) {
      MCPMapLayerPortTI* channel = Named(layerItem, c);
      ASSERT_NE(channel, nullptr) << c;
      EXPECT_STREQ(channel->GetPortName(), names[c]);
      EXPECT_STREQ(Icon(channel), icons[c]);
      const std::string text = channel->GetText();
      const std::string description = ChannelOf(rgbFile, c + 1)->GetDescriptionRef(nullptr);
      // The text names the file and ends with the description of the layer, compared here from the
      // back.
      EXPECT_NE(text.find("rgb.zyq : "), std::string::npos) << text;
      EXPECT_EQ(text.substr(text.size() - description.size()), description) << text;
    }

    // Ticking "GreenImage" makes channel 2 of the file the port's input.
    MMCPPort* entry = Inputs(panel)[0];
    // The layer was built from channels 1, 2 and 3 as red, green and blue, so the child at index 1
    // stands for channel 2 of the file.
    Named(layerItem, 1)->SetChecked(1, 1);
    EXPECT_EQ(std::string(entry->GetFileName()), colours);
    EXPECT_STREQ(entry->GetLayerText(), "2");
    EXPECT_TRUE(entry->IsMapLayerPort());
    EXPECT_TRUE(module->GetNamedPort("Input1")->IsConnected());
    EXPECT_EQ(module->GetMasterLayerNumber(), 2);
    // A second channel of the same file joins it; unticked, it leaves.
    Named(layerItem, 2)->SetChecked(1, 1);
    // Several layers of one file are kept as a list of numbers separated by commas.
    EXPECT_STREQ(entry->GetLayerText(), "2,3");
    Named(layerItem, 2)->SetChecked(0, 1);
    EXPECT_STREQ(entry->GetLayerText(), "2");

    // The second input from the open files; the sum runs inside the host
    // and its file joins the map.
    YXTTreeItem* xItem = Child(Child(Child(tab->GetInputTree()->GetRoot(), "Input2"), "Files"), "x.zyq");
    ASSERT_NE(xItem, nullptr);
    // This input comes from the list of open files, not from the map, so the run mixes both kinds
    // of source.
    xItem->GetItem(0)->SetChecked(1, 1);
    app_->SetHostApplication(1);
    const std::string sum = dir_.file("sum.zyq");
    tab->GetNewFileItem(0)->SetText(sum.c_str(), 0);
    tab->GetNewFileItem(0)->SetChecked(1, 1);
    ASSERT_TRUE(tab->IsViewerTicked(0));
    // The second result is not shown.
    YXTTreeItem* secondViewer = Child(Child(tab->GetOutputTree()->GetRoot(), "SecondResult1"), "Viewer");
    ASSERT_NE(secondViewer, nullptr);
    // A raster output is shown by default. Without this the second result would count as well, and
    // the checks for exactly one added layer would not hold.
    secondViewer->SetChecked(0, 1);
    ASSERT_EQ(panel->HandleRun(), 1) << Log(module);
    ASSERT_EQ(gAdded.size(), 1u);
    EXPECT_EQ(gAdded[0].file, sum);
    EXPECT_EQ(gAdded[0].kind, 2);
    EXPECT_EQ(gAdded[0].number, 0) << "the whole file: it holds the port's one layer";
    ASSERT_EQ(gShownArea->GetLayerCount(), 2);
    TYRNMapRGBLayer* shown = nullptr;
    // The area has children of other kinds too, so the new layer is the one of the right type that
    // is not the original.
    for (int i = 0; i < gShownArea->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapRGBLayer*>(gShownArea->GetChild(i)))
        if (layer != rgb) shown = layer;
    ASSERT_NE(shown, nullptr);
    auto* bound = dynamic_cast<TYRNRasterLayer*>(shown->FindPort("RedImage")->GetObject());
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(std::string(bound->GetFilename()), sum);
    std::vector<float> pixels = pftest::ReadLayer(bound->GetFilePointer(), bound->GetIndex());
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // The green channel gives 200 + x + 10 * y and x.zyq adds x + 10 * y. At pixel 5 that makes
    // 211 + 11 = 222, which shows that channel 2 was used.
    for (int k = 0; k < kWidth * kHeight; ++k) EXPECT_EQ(pixels[k], 200.0f + 2 * (k % kWidth) + 20 * (k / kWidth)) << k;
    // The tree follows: the grey result layer offers its one channel.
    Settle();
    ASSERT_EQ(areaItem->GetCount(), 2);
    EXPECT_STREQ(Icon(areaItem->GetItem(0)), "tl_bw.bmp");
    ASSERT_NE(Named(areaItem->GetItem(0), 0), nullptr);
    EXPECT_STREQ(Icon(Named(areaItem->GetItem(0), 0)), "tl_grey.bmp");

    // A new order of the area's layers is the items' order, the last on top.
    auto topIcon = [&] {
      TYRNObject* last = nullptr;
      for (int i = 0; i < gShownArea->GetChildCount(); ++i)
        if (dynamic_cast<TYRNMapLayer*>(gShownArea->GetChild(i))) last = gShownArea->GetChild(i);
      return std::string(last == rgb ? "tl_rgb.bmp" : "tl_bw.bmp");
    };
    const std::string before = Icon(areaItem->GetItem(0));
    EXPECT_EQ(before, topIcon());
    XOMArray reversed;
    // The new order lists all the children in reverse, not just the layers. With two layers this
    // swaps them, so the first item must change its icon.
    for (int i = gShownArea->GetChildCount() - 1; i >= 0; --i) reversed.Add(gShownArea->GetChild(i));
    ASSERT_EQ(gShownArea->ReorderChildren(&reversed), 1);
    EXPECT_NE(std::string(Icon(areaItem->GetItem(0))), before);
    EXPECT_EQ(Icon(areaItem->GetItem(0)), topIcon());
    EXPECT_TRUE(Named(layerItem, 1)->IsChecked()) << "the tick stays";

    // The ticked layer leaves the map: its items go, the port is empty.
    rgb->DestroyNow();
    Settle();
    ASSERT_EQ(areaItem->GetCount(), 1);
    EXPECT_STREQ(entry->GetFileName(), "");
    EXPECT_FALSE(module->GetNamedPort("Input1")->IsConnected());
    app_->CloseModuleControlPanels();
    model_.reset();
  });
}

// Each row breaks one condition and names the text expected in the log: an empty input, an empty
// output, a folder that does not exist and an input file that is not there.
TEST_F(RunTest, ChecksRefuseTheRunBeforeAnyInputIsOpened) {
  struct Case {
    const char* input;
    const char* output;
    const char* logged;
  };
  const std::string missingFolder = dir_.file("no/such/folder/out.zyq");
  const Case cases[] = {
      {"", "out.zyq", "Input not selected or invalid."},
      {"x.zyq", "", "No Output Specified"},
      {"x.zyq", missingFolder.c_str(), "Output not selected or invalid."},
      {"absent.zyq", "out.zyq", "Input not selected or invalid."},
  };
  for (const Case& c : cases) {
    // A new module for each row starts with its own log, so a message from an earlier row cannot
    // satisfy the search.
    MModule* module = Adder();
    MModuleControlPanel* panel = RunPanel(module);
    if (*c.input) Name(Inputs(panel)[0], dir_.file(c.input), "1");
    // A name with a leading slash is used as it is, any other goes into the test's folder, and an
    // empty one stays empty rather than becoming the folder's path.
    const std::string out = *c.output == '/' ? c.output : *c.output ? dir_.file(c.output) : "";
    Outputs(panel)[0]->SetFileName(out.c_str());
    EXPECT_EQ(panel->HandleRun(), 0) << c.logged;
    EXPECT_NE(Log(module).find(c.logged), std::string::npos) << Log(module);
    // The input port holds no layers after a refusal, even in the rows where its file was valid.
    EXPECT_EQ(module->GetNamedPort("Input1")->GetLayerCount(kMDefaultLayers), 0) << c.logged;
    // A refusal brings the log tab to the front, where the reason stands.
    EXPECT_STREQ(panel->GetShownTabSet()->GetTabControl()->GetSelectedTabElement()->GetName(), "LogA");
    EXPECT_TRUE(panel->GetAcceptButton()->IsSensitive()) << "Run is offered again";
    app_->RemoveModuleControlPanel(module);
  }
  // Two rows name this file as their output, and neither may have left it behind.
  EXPECT_FALSE(DKCheck(dir_.file("out.zyq").c_str()));
}

}  // namespace

}  // namespace mcontrolpanel_test
