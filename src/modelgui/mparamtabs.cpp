// The status images and the control class of each parameter type, the
// placement of a parameter tab's labels, controls and import and export
// column, and the tab set's controls, callbacks and port dependencies.
#include "modelgui/mparamtabs.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>

#include "base/low/debug.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mimagecontainer.h"
#include "modelgui/modelapp.h"
#include "modelgui/mporttab.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// The map is a static inside the function, so it is built on the first call. A registration that
// runs while other static objects are still being set up therefore finds it ready, whatever the
// order of initialisation.
std::map<std::string, MParameterControlFactory>& Factories() {
  static std::map<std::string, MParameterControlFactory> factories;
  return factories;
}

// In the order of the tabs' image slots: refused, mandatory, optional,
// insensitive.
const char* const kStatusImages[] = {"m_prmred.gif", "m_prmgre.gif", "m_prmyel.gif", "m_prmins.gif"};

// The icon column is exactly as wide as the 20 pixel frame UpdateIcons draws in it. Change the two
// together.
const int kIconWidth = 20;

}  // namespace

// Adds the images under the names by which MBaseTab's constructor asks for them, so it has to run
// before the first tab is built. The loop covers m_prm000.bmp to m_prm007.bmp, and the four status
// images follow with their two colours.
void RegisterParameterStatusImages(MImageContainer* container, const XOMColor& control) {
  if (!container) return;
  for (int i = 0; i <= 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m_prm%03d.bmp", i);
    container->AddBaseImage(name, name, 12, 12);
  }
  const XOMColor cyan(0, 255, 255);
  for (const char* name : kStatusImages) container->AddBaseImage(name, name, 12, 12, &cyan, &control);
}

// The tests are in order of precedence: a disabled parameter shows the insensitive image even if
// its value is refused, and a refused value hides whether the parameter is mandatory. The result
// points into kStatusImages.
const char* MStatusImageName(int enabled, int invalid, int mandatory) {
  if (!enabled) return kStatusImages[3];
  if (invalid) return kStatusImages[0];
  return mandatory ? kStatusImages[1] : kStatusImages[2];
}

// The names returned are the keys of the factory map, so each must match the name its class was
// registered under, letter for letter. A null result means the type has no control, and
// CreateParameterControl passes that on.
const char* MControlClassFor(int type) {
  switch (type) {
    case kMTextBlock:
      return "MTextBlockMCPParameter";
    case kMRadioButton:
    case kMRadioManager:
      return "MRadioControlMCPParameter";
    case kMButton:
    case kMFileSelector:
    case kMFileSelectorRead:
    case kMFileSelectorWrite:
    case kMFileSelectorAppend:
      return "MFileSelectorMCPParameter";
    case kMSlider:
      return "MSliderMCPParameter";
    case kMOptionMenu:
      return "MOptionMenuMCPParameter";
    case kMLayerSelector:
      return "MLayerSelectorMCPParameter";
    case kMLabel:
      return "MLabelMCPParameter";
    case kMList:
      return "MListMCPParameter";
    case kMComboBox:
      return "MComboBoxMCPParameter";
    case kMTable:
      return "MTableMCPParameter";
    case kMCheckBox:
      return "MCheckBoxMCPParameter";
    case kMBound:
      return "MBoundMCPParameter";
    case kMGeoEdit:
      return "MGeoEditMCPParameter";
    case kMFormatSelector:
      return "MFormatSelectorMCPParameter";
    case kMTextField:
    case kMTextFieldList:
      return "MTextFieldMCPParameter";
    default:
      // The unnamed codes after the bound stand for file choosers too; 12
      // and anything past the format selector show no control.
      return type >= 19 && type <= 23 ? "MFileSelectorMCPParameter" : nullptr;
  }
}

// A second registration under the same name replaces the first. A null name or factory is ignored,
// so the map never holds an empty entry that CreateParameterControl would call.
void MRegisterParameterControlFactory(const char* className, MParameterControlFactory factory) {
  if (className && factory) Factories()[className] = factory;
}

void MRemoveParameterControlFactory(const char* className) {
  if (className) Factories().erase(className);
}

int MHasParameterControlFactory(const char* className) { return className && Factories().count(className) ? 1 : 0; }

// Goes from control type to class name to factory: a kMSlider parameter looks up
// "MSliderMCPParameter" and calls what was registered there. Null comes back for a missing
// definition, a type without a control or a class without a factory, and CreateTabs then leaves
// the parameter out.
MBaseMCPParameter* CreateParameterControl(MParameter* parameter) {
  if (!parameter || !parameter->GetDefinition()) return nullptr;
  const char* className = MControlClassFor(parameter->GetDefinition()->GetControlType());
  if (!className) return nullptr;
  auto found = Factories().find(className);
  return found == Factories().end() ? nullptr : found->second(parameter, className);
}

MBaseTab::MBaseTab() {
  MImageContainer* container = MGetImageContainer();
  // Slot i holds the image named by kStatusImages[i]. DrawStatusImage relies on this pairing, so
  // both loops must keep to the same order and count.
  for (int i = 0; i < 4 && container; ++i) images_[i] = container->GetImage(kStatusImages[i], 1.0, 0);
}

// Picks the image name from the state, then finds the slot with that name. Without a drawing
// context or an image in that slot nothing is drawn.
void MBaseTab::DrawStatusImage(WUXDrawContext* dc, int x, int y, int enabled, int invalid, int mandatory) {
  const char* name = MStatusImageName(enabled, invalid, mandatory);
  WUXImage* image = nullptr;
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(kStatusImages[i], name) == 0) image = images_[i];
  if (dc && image) dc->DrawImage(image, 0, 0, x, y, image->GetXSize(), image->GetYSize());
}

// Makes just the empty page; its columns and controls come later in Create. The element name and
// label live in the content area alone, from which the getters read them, and for input pages the
// element name is also the parameter group that CreateTabs matches.
MParameterMCPTab::MParameterMCPTab(MMegaTab* set, YXTTabControl* control, const char* elementName, const char* label,
                                   int output)
    : set_(set), output_(output) {
  content_ = new WUXArea(control, elementName, wuxText, label, wuxEnd);
}

const char* MParameterMCPTab::GetElementName() const { return content_->GetName(); }
const char* MParameterMCPTab::GetLabel() const { return content_->GetText(); }

// Builds the four columns from left to right, each attached to the one before, and then the page's
// controls inside them. The set's control lists and this page's own list must be complete by then,
// because the label width is measured over the whole set.
void MParameterMCPTab::Create() {
  // A page not shown yet has no colour of its own: it will show the
  // display's control colour.
  XOMColor background = content_->GetBackground();
  if (!content_->IsRealized() && content_->GetDisplay()) background = content_->GetDisplay()->GetCtrlColor(0);
  // A debug mode above 2 frames the parameter and global columns, which makes their extents
  // visible while working on the layout.
  const int framed = GetDebugMode() > 2 ? WUXFrameDefault : WUXFrameNone;
  // The columns take the sizes the placement gives them.
  const int both = WUXOBoth;
  icons_ = new WUXPixmap(content_, "IconP", wuxXSize, kIconWidth, wuxYSize, 20, wuxBackground, &background,
                         wuxResizable, both, wuxEnd);
  parameters_ = new WUXArea(content_, output_ ? "OutputA" : "InputA", wuxLeftAttach, icons_, wuxFrame, framed, wuxXSize,
                            100, wuxYSize, 20, wuxResizable, both, wuxEnd);
  separator_ = new WUXArea(content_, "SeparatorA", wuxLeftAttach, parameters_, wuxXSize, 2, wuxYSize, 20, wuxFrame,
                           WUXFrameDefault, wuxResizable, both, wuxEnd);
  global_ = new WUXArea(content_, output_ ? "ExportA" : "ImportA", wuxLeftAttach, separator_, wuxFrame, framed,
                        wuxXSize, 100, wuxYSize, 20, wuxResizable, both, wuxEnd);
  iconDc_ = new WUXDrawContext(icons_, wuxEnd);
  // The labels of the whole tab set line up in one column.
  const std::vector<MBaseMCPParameter*>& all = output_ ? set_->GetOutputControls() : set_->GetInputControls();
  int longest = 0;
  for (MBaseMCPParameter* control : all) {
    const int length = static_cast<int>(std::strlen(control->GetParameter()->GetDefinition()->GetLabel()));
    if (length > longest) longest = length;
  }
  for (MBaseMCPParameter* control : controls_) {
    // Two columns are kept spare after the longest label. If the set's longest labels have 4 and 9
    // characters, each control gets 11 columns, even on a page that holds just the short one.
    control->SetLabelColumns(longest + 2);
    // The index counts through the whole set and not the page: if the first page holds five
    // controls, the first one on the second page gets 5.
    int index = 0;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == control) index = static_cast<int>(i);
    // Create receives just the parameter column, so the control has to be given the global column
    // beforehand.
    control->SetGlobalArea(global_);
    control->Create(parameters_, index);
    control->AddCallback(2201, TempParameterValueChangedCB, EvNormal, nullptr, this);
  }
}

// Works in two modes. The first placement lets the controls lay themselves out and records the
// column widths and control heights that result; later ones start from those records and hand out
// the room gained. Measuring afresh each time would let earlier growth add up.
void MParameterMCPTab::Place() {
  const std::vector<MBaseMCPParameter*>& all = output_ ? set_->GetOutputControls() : set_->GetInputControls();
  // Both questions go to the whole set and not just this page, so the pages of one set follow the
  // same rule when they are resized.
  bool anyWide = false, anyTall = false;
  for (MBaseMCPParameter* control : all) {
    anyWide = anyWide || control->StretchesHorizontally();
    anyTall = anyTall || control->StretchesVertically();
  }
  // The controls must place themselves before their heights are read further down, since those
  // heights become the base for later placements.
  if (firstPlacement_)
    for (MBaseMCPParameter* control : controls_) control->Place();
  const int width = content_->GetClientXSize(), height = content_->GetClientYSize();
  const int shown = set_->AreGlobalParamsShown();
  // Width without a global column: a page 500 wide leaves 478 for the parameters.
  int parameterWidth = width - kIconWidth - 2;
  if (shown && firstPlacement_) {
    // With a page 500 wide and a global column of 100 this gives 372. The records then hold 372
    // and, on an input page, 100.
    parameterWidth = width - global_->GetXSize() - kIconWidth - 8;
  } else if (shown) {
    // Room left over goes to both columns; the global one takes at most
    // half of it when a control wants the width, and never beyond its limit.
    parameterWidth = parameterWidth_;
    // Continuing with recorded widths of 372 and 100, a page widened to 600 has 600 - 372 - 100 -
    // 20 - 8 = 100 to hand out. With no room to spare the parameter column stays at its recorded
    // width.
    const int room = width - parameterWidth_ - globalWidth_ - kIconWidth - 8;
    if (room > 0) {
      int widest = 0;
      for (MBaseMCPParameter* control : all) widest = std::max(widest, control->GetGlobalTextWidth());
      // The global column may grow until its widest text fits with 40 to spare, but not beyond
      // twice its recorded width. For a text width of 130 and a recorded 100 that is min(200, 170)
      // - 100 = 70.
      int limit = std::min(2 * globalWidth_, std::max(globalWidth_, widest + 40)) - globalWidth_;
      // The limit goes below zero when globalWidth_ is negative, which happens if the first
      // placement met a page too narrow for its columns.
      if (limit < 0) limit = 0;
      // With a room of 100 and a limit of 70, the global column grows by 50 if some control wants
      // the width, making the columns 422 and 150. Otherwise it grows by 70, making them 402 and
      // 170.
      const int grow = std::min(anyWide ? room / 2 : room, limit);
      global_->Size(wuxXSize, globalWidth_ + grow, wuxEnd);
      parameterWidth = parameterWidth_ + room - grow;
    }
  }
  // A very narrow page would give zero or a negative width, so the column is held at one pixel or
  // more; the height below is treated alike.
  if (parameterWidth < 1) parameterWidth = 1;
  const int columnHeight = height - 2 > 1 ? height - 2 : 1;
  icons_->Size(wuxXSize, kIconWidth, wuxYSize, columnHeight, wuxEnd);
  parameters_->Size(wuxXSize, parameterWidth, wuxYSize, columnHeight, wuxEnd);
  separator_->Size(wuxXSize, 2, wuxYSize, columnHeight, wuxEnd);
  // Sets the height alone; the width was settled above and must not be overwritten here.
  global_->Size(wuxYSize, columnHeight, wuxEnd);
  if (firstPlacement_) {
    parameterWidth_ = parameterWidth;
    globalWidth_ = shown ? width - parameterWidth - kIconWidth - 8 : 0;
    if (output_) globalWidth_ = width - parameterWidth - 6;
    heights_.clear();
    stretchingHeight_ = fixedHeight_ = 0;
    for (MBaseMCPParameter* control : controls_) {
      // A control without an area is recorded with height 0 so that heights_ keeps the same
      // indexes as controls_, which the later placements depend on.
      const int h = control->GetArea() ? control->GetArea()->GetYSize() : 0;
      heights_.push_back(h);
      (control->StretchesVertically() ? stretchingHeight_ : fixedHeight_) += h;
    }
  } else {
    // Height left for the stretching controls once the others have their recorded heights.
    const int free = parameters_->GetClientYSize() - fixedHeight_;
    for (size_t i = 0; i < controls_.size(); ++i) {
      MBaseMCPParameter* control = controls_[i];
      WUXElement* area = control->GetArea();
      if (!area) continue;
      const int w = control->StretchesHorizontally() ? parameters_->GetClientXSize() : area->GetXSize();
      int h = heights_[i];
      // A stretching control takes its share of the room the others leave.
      if (control->StretchesVertically() && stretchingHeight_ > 0) {
        // Room is shared in proportion to the recorded heights, less 2 pixels each. With 200 free
        // and heights of 40 and 60 the shares are 78 and 118. The product is formed in 64 bits so
        // that it cannot overflow an int.
        const int share = static_cast<int>(static_cast<int64_t>(free) * heights_[i] / stretchingHeight_) - 2;
        // A share below the recorded height is dropped, so a control never shrinks under its first
        // height: with 90 free, the control of 40 would get 34 and stays at 40.
        if (share >= heights_[i]) h = share;
      }
      // The area is resized first, so that the control's own Place finds the new size.
      area->Size(wuxXSize, w, wuxYSize, h, wuxEnd);
      control->Place();
    }
  }
  if (firstPlacement_ || anyTall) {
    // Each area hangs below the previous one that exists. This is needed again only if something
    // stretches, because otherwise the heights stay as recorded. A parameter that is alone in the
    // set starts one pixel lower.
    WUXElement* above = nullptr;
    for (MBaseMCPParameter* control : controls_) {
      WUXElement* area = control->GetArea();
      if (!area) continue;
      if (above)
        area->Place(wuxTopAttach, above, wuxLeftFlush, 0, wuxEnd);
      else
        area->Place(wuxYOff, all.size() == 1 ? 1 : 0, wuxLeftFlush, 0, wuxEnd);
      above = area;
    }
  }
  int nonLocal = 0;
  for (MBaseMCPParameter* control : controls_) nonLocal += !control->GetParameter()->GetDefinition()->IsLocal();
  for (MBaseMCPParameter* control : controls_) control->PlaceGlobalElements();
  icons_->Place(wuxXOff, 0, wuxYOff, 0, wuxEnd);
  parameters_->Place(wuxLeftAttach, icons_, wuxTopAlign, icons_, wuxEnd);
  if (shown && nonLocal) {
    separator_->Place(wuxLeftAttach, parameters_, wuxTopAlign, icons_, wuxEnd);
    global_->Place(wuxLeftAttach, separator_, wuxTopAlign, icons_, wuxEnd);
  } else {
    // Nothing to import or export: the column lies under the parameters.
    global_->Place(wuxLeftAlign, parameters_, wuxTopAlign, parameters_, wuxEnd);
  }
  // These two come last: the icons are drawn at the vertical offsets of the areas, which are final
  // only now.
  AdjustVisibility();
  UpdateIcons();
  // Cleared at the very end because the steps above test it several times.
  firstPlacement_ = 0;
}

void MParameterMCPTab::AdjustVisibility() {
  const std::vector<MBaseMCPParameter*>& all = output_ ? set_->GetOutputControls() : set_->GetInputControls();
  // Counts this page's controls and not the set's, so one page can show its global column while
  // another hides it.
  int nonLocal = 0;
  for (MBaseMCPParameter* control : controls_) nonLocal += !control->GetParameter()->GetDefinition()->IsLocal();
  // A tab whose parameters are all local has nothing to import or export.
  const int visible = set_->AreGlobalParamsShown() && !all.empty() && nonLocal > 0;
  separator_->SetVisible(visible);
  global_->SetVisible(visible);
  for (MBaseMCPParameter* control : controls_) control->AdjustVisibility();
}

// Repaints the whole icon column from the present state of the controls. It is used after
// placement, after a value change and when the mark moves.
void MParameterMCPTab::UpdateIcons() {
  if (!iconDc_) return;
  if (!controls_.empty()) iconDc_->ClearArea(0, 0, icons_->GetXSize(), icons_->GetYSize());
  // While a parameter is marked, no other can carry the frame. If it sits on another page, or its
  // value has become valid, this page shows no frame at all.
  MParameter* marked = output_ ? set_->GetMarkedOutputParameter() : set_->GetMarkedInputParameter();
  bool framed = false;
  for (MBaseMCPParameter* control : controls_) {
    MParameter* parameter = control->GetParameter();
    MStaticParameter* sp = parameter->GetDefinition();
    // Local parameters get no status icon, and without an area there is no position to draw at.
    if (sp->IsLocal() || !control->GetArea()) continue;
    // The check is made on the control's text, so the icon judges what the control holds and not
    // the value stored in the parameter.
    const int valid = parameter->IsValueValid(control->GetText());
    // For an area at 40 with its label top at 3 the icon starts at 50. The frame starts 4 higher,
    // at 46, and its 20 pixels leave an even margin around an icon of 12.
    const int y = control->GetArea()->GetYOff() + control->GetLabelTop() + 7;
    DrawStatusImage(iconDc_, 4, y, 1, !valid, sp->IsMandatory());
    if (valid) continue;
    // The parameter refused last carries the frame, else the first refused.
    if (parameter == marked || (!marked && !framed)) {
      SetShadedColour(iconDc_, 3, 0);
      SetLineWidth(iconDc_, 0);
      // Two nested rectangles make a frame two pixels thick.
      iconDc_->DrawRectangle(0, y - 4, 20, 20);
      iconDc_->DrawRectangle(1, y - 3, 18, 18);
      framed = true;
    }
  }
}

// The user data is the tab that Create passed when subscribing. The whole column is repainted
// because a change in one value can move the frame to another parameter.
void MParameterMCPTab::TempParameterValueChangedCB(XOMEvent* event) {
  static_cast<MParameterMCPTab*>(event->GetUserData())->UpdateIcons();
}

MMegaTab::MMegaTab(MModule* module, int innerIndex) : module_(module), innerIndex_(innerIndex) {}

// Subscriptions go first, while the controls still exist, since they carry this object as user
// data and an event arriving later would reach a destroyed set. The set destroys the controls
// itself; the pages merely hold copies of the pointers.
MMegaTab::~MMegaTab() {
  RemoveParameterCallbacks();
  if (module_) module_->RemoveCallback(-1, PortConnectionCB, EvAny, nullptr, this);
  for (auto* list : {&inputPorts_, &outputPorts_}) {
    for (MMCPPort* entry : *list) entry->DestroyNow();
    list->clear();
  }
  for (auto* list : {&inputControls_, &outputControls_})
    for (MBaseMCPParameter* control : *list) control->DestroyNow();
  if (portTab_) portTab_->DestroyNow();
  if (logTab_) logTab_->DestroyNow();
  for (MInputMCPTab* tab : inputTabs_) tab->DestroyNow();
  if (outputTab_) outputTab_->DestroyNow();
}

// Turns a mega module to the inner module this set belongs to. CreatePortEntries and CreateTabs do
// so before they ask the module for ports or parameters; any other module is left alone.
void MMegaTab::MakeCurrent() const {
  if (module_ && module_->IsMegaModule()) module_->SetCurrentIndex(innerIndex_);
}

// Makes one entry per port, with kind 0 for the inputs and 1 for the outputs. The lists are not
// emptied first, so a second call would add the ports again.
void MMegaTab::CreatePortEntries() {
  MakeCurrent();
  for (int kind = 0; kind < 2; ++kind) {
    MPortArea* area = module_ ? module_->GetPortAreaAt(kind) : nullptr;
    for (int i = 0; area && i < area->GetPortCount(); ++i) {
      MMCPPort* entry = MCreateMCPPort(i);
      entry->SetPanel(panel_);
      entry->SetTabSet(this);
      entry->SetPort(area->GetPort(i));
      (kind ? outputPorts_ : inputPorts_).push_back(entry);
    }
  }
}

void MMegaTab::SelectTab(const char* name) {
  if (control_ && name) control_->SelectTab(name);
}

// With both marks gone, the repaint frames the first refused parameter on each page instead.
void MMegaTab::ClearMarkedParameters() {
  SetMarkedInputParameter(nullptr, 1);
  SetMarkedOutputParameter(nullptr, 1);
}

// Asked anew at each placement, so a change of the application's setting takes effect with the
// next one. Run mode hides the global columns whatever the setting.
int MMegaTab::AreGlobalParamsShown() const {
  ModelApp* app = FindModelApp();
  return !runMode_ && app && app->AreGlobalParamsEnabled();
}

// Works in stages: first the controls, then the pages in the order they are to appear, then the
// sorting of controls onto pages, and last each page's Create. Create must stay last because it
// uses the finished lists. Without a module definition or a parent nothing is made, and control_
// stays as it was.
void MMegaTab::CreateTabs(WUXParent* parent, int width, int height) {
  MStaticModule* definition = module_ ? module_->GetDefinition() : nullptr;
  if (!definition || !parent) return;
  MakeCurrent();
  ResetParameters();
  control_ =
      new YXTTabControl(parent, "TabControl", wuxXSize, width, wuxYSize, height, wuxResizable, int{WUXOBoth}, wuxEnd);
  // One control per shown parameter, in the module's order.
  for (int kind = 0; kind < 2; ++kind)
    for (int i = 0; i < module_->GetParameterCount(kind); ++i) {
      MParameter* parameter = kind ? module_->GetOutputParameter(i) : module_->GetInputParameter(i);
      // Hidden parameters get no control, so FindParameterControl returns null for them and its
      // callers must allow for that.
      if (!parameter || !parameter->GetDefinition() || parameter->GetDefinition()->IsHidden()) continue;
      if (MBaseMCPParameter* control = CreateParameterControl(parameter)) {
        std::vector<MBaseMCPParameter*>& list = kind ? outputControls_ : inputControls_;
        control->SetTabSet(this, innerIndex_);
        list.push_back(control);
      }
    }
  const int resampling = module_->UsesMasterPortResamplingConcept();
  MPortArea* inputs = module_->GetPortAreaAt(0);
  MPortArea* outputs = module_->GetPortAreaAt(1);
  const int anyPort = (inputs && inputs->GetPortCount()) || (outputs && outputs->GetPortCount());
  // In run mode the port page comes before the parameter pages and needs just one port. Otherwise
  // it is made further down, after them, and only for a resampling module, so there is at most
  // one.
  if (runMode_ && anyPort) portTab_ = new MPortMCPTab(this, control_, resampling, 1);
  if (module_->GetParameterCount(0)) {
    for (int i = 0; i < definition->GetParameterGroupCount(); ++i) {
      const char* name = definition->GetParameterGroupName(i);
      char label[40];
      // The first group's page reads "Input Params 1" and the following ones just "2", "3" and so
      // on.
      std::snprintf(label, sizeof label, i == 0 ? "Input Params %d" : "%d", i + 1);
      // The group name becomes the element name and is then compared with each parameter's group,
      // ignoring case. An unnamed group falls back to "InputParams1". A control whose group
      // matches no page is put on none, though it stays in inputControls_.
      auto* tab = new MInputMCPTab(this, control_, name && *name ? name : "InputParams1", label);
      for (MBaseMCPParameter* control : inputControls_)
        if (strcasecmp(control->GetParameter()->GetDefinition()->GetGroup(), tab->GetElementName()) == 0)
          tab->Controls().push_back(control);
      inputTabs_.push_back(tab);
    }
    markedInput_ = nullptr;
  }
  if (module_->GetParameterCount(1)) {
    outputTab_ = new MOutputMCPTab(this, control_);
    outputTab_->Controls() = outputControls_;
    markedOutput_ = nullptr;
  }
  if (!runMode_ && resampling) portTab_ = new MPortMCPTab(this, control_, resampling, 0);
  logTab_ = new MLogMCPTab(this, control_);
  for (MInputMCPTab* tab : inputTabs_) tab->Create();
  if (outputTab_) outputTab_->Create();
  if (portTab_) portTab_->Create();
  logTab_->Create();
  // The module tells of its connections when a pipe is attached or detached.
  if (!inputTabs_.empty() || outputTab_)
    for (int code : {int(MPipeAttachedEvent::Code), int(MPipeDetachedEvent::Code)})
      module_->AddCallback(code, PortConnectionCB, EvNormal, nullptr, this);
}

// Has to follow CreateTabs, which fills inputControls_. File selectors are recognised by their
// class name, so a renamed class would silently lose the link to the layer selector.
void MMegaTab::AddParameterCallbacks() {
  for (MBaseMCPParameter* control : inputControls_)
    if (std::strcmp(control->GetClassName(), "MFileSelectorMCPParameter") == 0)
      control->AddCallback(kMFileChosenEvent, FileChosenCB, EvNormal, nullptr, this);
}

// Goes over all input controls without asking for their class, unlike the subscribing above.
void MMegaTab::RemoveParameterCallbacks() {
  for (MBaseMCPParameter* control : inputControls_)
    control->RemoveCallback(kMFileChosenEvent, FileChosenCB, EvAny, nullptr, this);
}

// Passes the chosen file's name to the first layer selector among the inputs, in the module's
// order; further ones are not told.
void MMegaTab::FileChosenCB(XOMEvent* event) {
  auto* set = static_cast<MMegaTab*>(event->GetUserData());
  auto* chooser = static_cast<MBaseMCPParameter*>(event->GetSource());
  for (MBaseMCPParameter* control : set->inputControls_)
    if (std::strcmp(control->GetClassName(), "MLayerSelectorMCPParameter") == 0) {
      control->ListLayersOf(chooser->GetText());
      return;
    }
}

void MMegaTab::ResetParameters() {
  for (auto* list : {&inputControls_, &outputControls_})
    for (MBaseMCPParameter* control : *list) control->Reset();
}

// Inputs are searched before outputs, so a name used in both directions yields the input control.
// The comparison minds upper and lower case.
MBaseMCPParameter* MMegaTab::FindParameterControl(const char* name) const {
  if (!name) return nullptr;
  for (auto* list : {&inputControls_, &outputControls_})
    for (MBaseMCPParameter* control : *list)
      if (std::strcmp(control->GetParameter()->GetName(), name) == 0) return control;
  return nullptr;
}

// All input pages are repainted, since the frame may leave one page and appear on another. With
// redraw 0 the mark changes but the icons stay as drawn until the next repaint.
void MMegaTab::SetMarkedInputParameter(MParameter* parameter, int redraw) {
  markedInput_ = parameter;
  if (redraw)
    for (MInputMCPTab* tab : inputTabs_) tab->UpdateIcons();
}

void MMegaTab::SetMarkedOutputParameter(MParameter* parameter, int redraw) {
  markedOutput_ = parameter;
  if (redraw && outputTab_) outputTab_->UpdateIcons();
}

void MMegaTab::PortConnectionCB(XOMEvent* event) {
  static_cast<MMegaTab*>(event->GetUserData())->UpdateSensitivityOfParametersDependingPorts();
}

// A parameter is sensitive only while every port it names meets its condition; one condition that
// fails is enough to disable it. Parameters that name no ports are left untouched.
void MMegaTab::UpdateSensitivityOfParametersDependingPorts() {
  // A tab control exists only after CreateTabs found a module with a definition, so this test also
  // covers module_ being null.
  if (!control_) return;
  for (int i = 0; i < module_->GetParameterCount(0); ++i) {
    MParameter* parameter = module_->GetInputParameter(i);
    MStaticParameter* sp = parameter ? parameter->GetDefinition() : nullptr;
    if (!sp || sp->GetDependantPortNames().empty()) continue;
    const std::vector<std::string>& names = sp->GetDependantPortNames();
    const std::vector<std::string>& conditions = sp->GetDependantPortValues();
    size_t holding = 0;
    for (size_t k = 0; k < names.size(); ++k) {
      MPort* port = module_->GetNamedPort(names[k].c_str());
      // A name that matches no port counts as unconnected.
      const int connected = port && port->IsConnected();
      // The list of conditions may be shorter than the list of names; a port without one must be
      // connected. With ports A and B and the single condition "_UnConnected", the control is
      // sensitive when A is free and B is connected.
      const bool wantsUnconnected = k < conditions.size() && strcasecmp(conditions[k].c_str(), "_UnConnected") == 0;
      if (wantsUnconnected ? !connected : connected) ++holding;
    }
    if (MBaseMCPParameter* control = FindParameterControl(parameter->GetName()))
      control->SetSensitive(holding == names.size());
  }
}
