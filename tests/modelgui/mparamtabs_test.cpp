#include "modelgui/mparamtabs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../model/modeltest.h"
#include "../wux/yxt/panelfixture.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_portarea.h"
#include "model/m_staticparam.h"
#include "modelgui/mimagecontainer.h"
#include "modelgui/modelapp.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/yxt/yxttabcontrol.h"

namespace mparamtabs_test {

namespace {

using modeltest::InputGroup;
using modeltest::Parameter;

// The list lives as long as the process and so carries over from test to test; SetUp empties it,
// and MakeStandIn appends to it in the order in which the tabs ask for controls.
std::vector<std::string>& Asked() {
  static std::vector<std::string> asked;
  return asked;
}

// The text field control of the panel, as small as the tabs need it: a
// labelled field in an area of its own.
class StandInTextField : public MBaseMCPParameter {
 public:
  // The class name is copied into a string of the control's own, so the pointer GetClassName
  // returns stays good while the control lives.
  StandInTextField(MParameter* parameter, const char* className) : MBaseMCPParameter(parameter), asked(className) {}
  const char* GetClassName() const override { return asked.c_str(); }
  void ListLayersOf(const char* fileName) override { listed = fileName ? fileName : ""; }
  void Create(WUXParent* parent, int index) override {
    // The index makes the area's name distinct, "P0A" for index 0. The height of 30 is the one the
    // stretching test counts with.
    area = new WUXArea(parent, ("P" + std::to_string(index) + "A").c_str(), wuxXSize, 200, wuxYSize, 30, wuxResizable,
                       int{WUXOBoth}, wuxEnd);
    new WUXLabel(area, "ParamL", wuxText, GetParameter()->GetDefinition()->GetLabel(), wuxXOff, 0, wuxYOff, 2, wuxEnd);
    field = new WUXTextField(area, "ParamTF", wuxXOff, 80, wuxYOff, 2, wuxXSize, 100, wuxText,
                             GetParameter()->GetValue(), wuxEnd);
    // Changed is static, so the control itself travels along as user data and is cast back there.
    field->AddCallback(WUXValueChangedEvent::Code, Changed, EvImmediate, nullptr, this);
  }
  // Until Create has made the field, the parameter's stored value stands in for the text.
  const char* GetText() const override { return field ? field->GetText() : GetParameter()->GetValue(); }
  WUXElement* GetArea() const override { return area; }
  // Parameters named "Tall..." stretch downwards.
  int StretchesVertically() const override { return std::strncmp(GetParameter()->GetName(), "Tall", 4) == 0; }
  // Turns an edit of the field into the control's own value-changed event, which is how the tab
  // learns that it must judge the value again.
  static void Changed(XOMEvent* event) {
    auto* self = static_cast<StandInTextField*>(event->GetUserData());
    self->SendEvent(new MValueChangedEvent(self));
  }
  std::string asked;
  std::string listed;
  WUXArea* area = nullptr;
  WUXTextField* field = nullptr;
};

// Builds the same kind of control whatever class is asked for, which is why the tests may cast a
// control of these tabs to StandInTextField.
MBaseMCPParameter* MakeStandIn(MParameter* parameter, const char* className) {
  Asked().push_back(className);
  return new StandInTextField(parameter, className);
}

// SetUp registers and TearDown removes the factories from this one list, so the two stay in step.
const char* const kClasses[] = {"MTextFieldMCPParameter", "MFileSelectorMCPParameter", "MLayerSelectorMCPParameter"};

// Written as 0xRRGGBB. The refused red is 200, not 255, so an icon pixel can't be mistaken for the
// pure red frame around it.
const uint32_t kRefused = 0xC80000u, kMandatory = 0x00C800u, kOptional = 0xC8C800u;

// The members are declared in the order in which they build on one another, so the tab set is
// destroyed before the model and the model before the definition.
class TabsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // A skip in the base's SetUp returns from that function only, so this one has to stop by
    // itself; TearDown makes the same check before it undoes anything.
    if (IsSkipped()) return;
    IDBRegister();
    for (const char* name : kClasses) MRegisterParameterControlFactory(name, MakeStandIn);
    Asked().clear();
    // Status images of their own colours, so that each shows by its pixel.
    container_ = new MImageContainer();
    const struct {
      const char* name;
      uint32_t rgb;
    } images[] = {{"m_prmred.gif", kRefused},
                  {"m_prmgre.gif", kMandatory},
                  {"m_prmyel.gif", kOptional},
                  {"m_prmins.gif", 0x808080u}};
    // The shifts split the colour into its parts: 0xC8C800 gives 200, 200 and 0.
    for (const auto& image : images)
      container_->AddBaseImage(
          image.name, new WUXImage(12, 12, XOMColor(image.rgb >> 16, (image.rgb >> 8) & 0xFF, image.rgb & 0xFF)), 12,
          12);
    MSetImageContainer(container_);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The tab set was built on a module of the model, so it has to go first.
      set_.reset();
      model_.reset();
      for (const char* name : kClasses) MRemoveParameterControlFactory(name);
      delete container_;
      MSetImageContainer(nullptr);
    }
    PanelTest::TearDown();
  }
  // Replaces the definition before the model. A test that calls this twice must therefore drop its
  // tab set and model in between, while the old definition still exists.
  MModule* Module(const std::string& keys) {
    definition_.reset(modeltest::MakeDefinition("(Name String \"Tabbed\")\n" + keys));
    model_ = std::make_unique<MModel>(nullptr, "tabs.mod");
    auto* module = new MModule(model_->GetNewModuleId(), definition_.get(), nullptr);
    model_->AddModule(module);
    return module;
  }
  // Lays out every input page and the output page explicitly, so that positions and icons can be
  // read on pages that aren't in front too. The fixture keeps ownership of the returned set, and
  // the pointer ends with set_.reset().
  MMegaTab* Tabs(MModule* module) {
    WUXWindow* w = OpenWindow(400, 300);
    set_ = std::make_unique<MMegaTab>(module);
    set_->CreateTabs(w, 380, 260);
    Show();
    for (int i = 0; i < set_->GetInputTabCount(); ++i) set_->GetInputTab(i)->Place();
    if (set_->GetOutputTab()) set_->GetOutputTab()->Place();
    Settle();
    return set_.get();
  }
  // The icon column's pixel beside a control: the image sits at x 4.
  uint32_t Icon(MParameterMCPTab* tab, int control, int dx = 6, int dy = 6) {
    // With the default offsets the point is x 10 and 13 below the control's top, well within the
    // 12 by 12 image. Offsets of -4 give x 0 and 3 below the top, which is outside the image,
    // where the frame runs.
    auto* c = static_cast<StandInTextField*>(tab->Controls()[control]);
    return Front(tab->GetIconPixmap(), 4 + dx, c->area->GetYOff() + 7 + dy);
  }

  MImageContainer* container_ = nullptr;
  std::unique_ptr<MStaticModule> definition_;
  std::unique_ptr<MModel> model_;
  std::unique_ptr<MMegaTab> set_;
};

TEST_F(TabsTest, TabsAreNamedAfterTheGroupsAndTheFactoryIsAskedForEachClass) {
  MModule* module =
      Module(InputGroup("(GroupName String \"First\")\n" +
                        Parameter("(Name String \"A\")\n(ControlType String \"Button\")\n(Label String \"File\")\n")) +
             InputGroup("(GroupName String \"Second\")\n" +
                        Parameter("(Name String \"B\")\n(ControlType String \"Dial\")\n(Label String \"Other\")\n")) +
             "(OutputParameters SubTree\n" + Parameter("(Name String \"C\")\n") + ")\n");
  MMegaTab* set = Tabs(module);
  // A "Button" labelled "File" becomes a file selector, while the unknown type "Dial" and the
  // output parameter without a type both fall back to the text field.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"MFileSelectorMCPParameter", "MTextFieldMCPParameter",
                                               "MTextFieldMCPParameter"}));
  ASSERT_EQ(set->GetInputTabCount(), 2);
  // The first label carries the words and the second just its number; the group's name is found in
  // the element name instead.
  EXPECT_STREQ(set->GetInputTab(0)->GetLabel(), "Input Params 1");
  EXPECT_STREQ(set->GetInputTab(1)->GetLabel(), "2");
  EXPECT_STREQ(set->GetInputTab(1)->GetElementName(), "Second");
  ASSERT_EQ(set->GetInputTab(1)->Controls().size(), 1u);
  EXPECT_STREQ(set->GetInputTab(1)->Controls()[0]->GetParameter()->GetName(), "B");
  ASSERT_NE(set->GetOutputTab(), nullptr);
  EXPECT_STREQ(set->GetOutputTab()->GetLabel(), "Output Parameters");
  // The log tab comes last.
  ASSERT_EQ(set->GetTabControl()->GetNumTabs(), 4);
  EXPECT_STREQ(set->GetTabControl()->GetTabElement(3)->GetName(), "LogA");
  // The search by name covers the output page as well as the input pages.
  EXPECT_EQ(set->FindParameterControl("C"), set->GetOutputTab()->Controls()[0]);
}

// Both values start empty. That is refused for the mandatory integer but accepted for the optional
// one, so the two icons differ from the start.
TEST_F(TabsTest, ARefusedValueShowsRedWithAFrameAndAValidOneTurnsGreenOrYellow) {
  MModule* module = Module(InputGroup(
      Parameter("(Name String \"N\")\n(ValueType String \"Integer\")\n(IsMandatory Bool TRUE)\n(Value String \"\")\n"
                "(Minimum String \"1\")\n(Maximum String \"9\")\n") +
      Parameter("(Name String \"O\")\n(ValueType String \"Integer\")\n(IsMandatory Bool FALSE)\n"
                "(Value String \"\")\n")));
  MMegaTab* set = Tabs(module);
  MInputMCPTab* tab = set->GetInputTab(0);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->Controls().size(), 2u);
  auto* mandatory = static_cast<StandInTextField*>(tab->Controls()[0]);
  EXPECT_EQ(Icon(tab, 0), kRefused);
  // The first refused parameter is framed in red around its image.
  EXPECT_EQ(Icon(tab, 0, -4, -4), 0xFF0000u);
  EXPECT_EQ(Icon(tab, 1), kOptional);
  // The column shows on the page's own colour.
  EXPECT_EQ(Front(tab->GetIconPixmap(), 10, 150), Rgb(display_->GetCtrlColor(0)));
  // The tab as a person sees it, kept with the run's pictures.
  EXPECT_TRUE(NWTestWritePNG(static_cast<NWHWND>(window_->GetNTVElement()),
                             TestPicturePath(scratch_, "modelgui_refused_tab.png").c_str()));
  // The edit runs through Changed to the tab. 5 lies within 1 to 9 and turns the icon green and
  // the frame off; 12 is above the maximum and brings the red back.
  mandatory->field->SetText("5", 1);
  Settle();
  EXPECT_EQ(Icon(tab, 0), kMandatory);
  EXPECT_NE(Icon(tab, 0, -4, -4), 0xFF0000u);
  mandatory->field->SetText("12", 1);
  Settle();
  EXPECT_EQ(Icon(tab, 0), kRefused);
}

TEST_F(TabsTest, AnUnconnectedConditionMakesTheParameterInsensitiveOnceThePortConnects) {
  const std::string raster = "(Type String \"Raster\")\n";
  MModule* module =
      Module(modeltest::PortList("InputPorts", 1, "In", raster) +
             InputGroup(Parameter("(Name String \"Fill\")\n(DependantPort String \"In1|_UnConnected\")\n")));
  std::unique_ptr<MStaticModule> source(
      modeltest::MakeDefinition("(Name String \"Source\")\n" + modeltest::PortList("OutputPorts", 1, "Out", raster)));
  // Added after Module, since that call creates the model.
  auto* from = new MModule(model_->GetNewModuleId(), source.get(), nullptr);
  model_->AddModule(from);
  MMegaTab* set = Tabs(module);
  MBaseMCPParameter* fill = set->FindParameterControl("Fill");
  ASSERT_NE(fill, nullptr);
  MPort* in = module->GetPortAreaAt(0)->GetPort(0);
  ASSERT_NE(in, nullptr);
  // Sets the starting state while In1 is still unconnected, which is the condition the parameter
  // names. After the connection below no such call is made: settling the events has to be enough.
  set->UpdateSensitivityOfParametersDependingPorts();
  EXPECT_EQ(fill->IsSensitive(), 1);
  ASSERT_TRUE(model_->ConnectPorts(from->GetPortAreaAt(1)->GetPort(0), in));
  Settle();
  EXPECT_EQ(fill->IsSensitive(), 0);
  // The source definition is a local of this test and would be gone before TearDown runs, so the
  // model whose module uses it is released here, after the tab set.
  set_.reset();
  model_.reset();
}

TEST_F(TabsTest, AChosenFileIsListedByTheFirstLayerSelector) {
  MModule* module = Module(InputGroup(Parameter("(Name String \"File\")\n(ControlType String \"FileSelector_r\")\n") +
                                      Parameter("(Name String \"Layers\")\n(ControlType String \"LayerSelector\")\n")));
  MMegaTab* set = Tabs(module);
  // Tabs doesn't connect the controls with one another; without this call the chosen file wouldn't
  // reach the layer selector.
  set->AddParameterCallbacks();
  auto* file = static_cast<StandInTextField*>(set->FindParameterControl("File"));
  auto* layers = static_cast<StandInTextField*>(set->FindParameterControl("Layers"));
  ASSERT_NE(file, nullptr);
  ASSERT_NE(layers, nullptr);
  // The text is set first because the event carries the control, not the file name; the event is
  // then sent by hand, as a file selector would do.
  file->field->SetText("/data/scene.zyq", 0);
  file->SendEvent(new MPlainEvent<kMFileChosenEvent>(file));
  Settle();
  EXPECT_EQ(layers->listed, "/data/scene.zyq");
  // With the callbacks removed the same event must change nothing, so the first file stays listed.
  set->RemoveParameterCallbacks();
  file->field->SetText("/data/other.zyq", 0);
  file->SendEvent(new MPlainEvent<kMFileChosenEvent>(file));
  Settle();
  EXPECT_EQ(layers->listed, "/data/scene.zyq");
}

TEST_F(TabsTest, AStretchingControlTakesTheRoomTheOthersLeave) {
  MModule* module = Module(InputGroup(Parameter("(Name String \"Fixed\")\n") + Parameter("(Name String \"Tall\")\n")));
  MMegaTab* set = Tabs(module);
  MInputMCPTab* tab = set->GetInputTab(0);
  tab->Place();
  auto* fixed = static_cast<StandInTextField*>(set->FindParameterControl("Fixed"));
  auto* tall = static_cast<StandInTextField*>(set->FindParameterControl("Tall"));
  const int column = tab->GetParameterArea()->GetClientYSize();
  EXPECT_EQ(fixed->area->GetYSize(), 30);
  // The stretching control gets the column less the fixed 30 and 2 spare pixels: a column of 200
  // would leave it 168.
  EXPECT_EQ(tall->area->GetYSize(), column - 30 - 2);
  EXPECT_EQ(tall->area->GetYOff(), fixed->area->GetYOff() + 30);
}

TEST_F(TabsTest, LocalParametersShowNoImportColumn) {
  // The working directory is remembered here and restored at the end, so that the tests after this
  // one start from the same place.
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ModelApp* app = GetModelApp();
  // Global parameters are switched on for both cases, so that IsLocal alone decides whether the
  // column shows.
  app->EnableGlobalParams(1);
  struct Case {
    const char* local;
    bool shown;
  } cases[] = {{"TRUE", false}, {"FALSE", true}};
  for (const Case& c : cases) {
    MModule* module =
        Module(InputGroup(Parameter(std::string("(Name String \"L\")\n(IsLocal Bool ") + c.local + ")\n")));
    MMegaTab* set = Tabs(module);
    EXPECT_EQ(set->GetInputTab(0)->GetGlobalArea()->IsVisible() != 0, c.shown) << c.local;
    // The next pass calls Module and Tabs again, so the tab set, the model and the window go
    // first, in that order. The window pointer is cleared because the fixture would otherwise keep
    // one to a destroyed window.
    set_.reset();
    model_.reset();
    window_->DestroyNow();
    window_ = nullptr;
  }
  app->DestroyNow();
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace

}  // namespace mparamtabs_test
