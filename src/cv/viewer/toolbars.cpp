// Docking stations, tool bars and their action, mode and pull-down buttons: their saving and reading, their
// position setters, and the factories that build them into button bars.
#include "cv/viewer/toolbars.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/editing/pullicon.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtbarmanager.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtresources.h"

namespace {

// The children of the class, taken before any of them may go.
template <class T>
std::vector<T*> ChildrenOf(const TYRNObject* parent, const char* className) {
  // The cast is unchecked, so the class name must be T's own or that of a class derived from T:
  // AttachPulldowns asks for "TBPulldownButton" and takes the finds as TBButton. The children keep
  // their order, which becomes the order of the bars and buttons.
  std::vector<T*> found;
  for (int i = 0; i < parent->GetChildCount(); ++i)
    if (parent->GetChild(i)->Verify(className)) found.push_back(static_cast<T*>(parent->GetChild(i)));
  return found;
}

int Changed(int* field, int value) {
  // The plain values are compared, so the setters built on this answer 1 only for a real change:
  // with a row of 1, SetRow(2) stores 2 and answers 1, and a second SetRow(2) answers 0.
  if (*field == value) return 0;
  *field = value;
  return 1;
}

YXTButconDefn* AsDefinition(XOMEvObject* object) {
  // The class name must match exactly, so an object of a class with another name gives null here
  // even if it derives from YXTButconDefn. Null in gives null out.
  return object && std::strcmp(object->GetClassName(), "YXTButconDefn") == 0 ? static_cast<YXTButconDefn*>(object)
                                                                             : nullptr;
}

}  // namespace

// ---- docking stations ----

TBDockingStation::TBDockingStation(TYRNObject* parent, const char* name) : TYRNFactoryBuilder(parent, name) {
  mcRegisterTYRNClass("TBDockingStation", "TYRNFactoryBuilder", Create);
}

// Only the margin and the side are saved; the area is built anew by BuildStation. The leaf names
// must stay the same as those Deserialize reads.
int TBDockingStation::Serialize(PTNSubTree* tree) const {
  tree->AddChild(new PTNInteger("Margin", margin));
  tree->AddChild(new PTNInteger("Position", position));
  return 1;
}

int TBDockingStation::Deserialize(const PTNSubTree* tree) {
  // A failed read of the margin ends the chain, and the position then keeps the value it had.
  return ReadIntegerLeaf(tree, "Margin", &margin) && ReadIntegerLeaf(tree, "Position", &position);
}

TYRNFactory* TBDockingStation::CreateFactory() { return new TBDockingStationFactory(this); }

TYRNObject* TBDockingStation::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return CreateDeserialized<TBDockingStation>(parent, name, tree);
}

void TBDockingStation::SetArea(WUXArea* built) { area.Set(built); }

// SetArea takes nothing but a WUXArea, so the cast back holds. The answer can be null, which
// BuildStation tests for before it makes any bar.
WUXArea* TBDockingStation::GetArea() const { return static_cast<WUXArea*>(area.Get()); }

// ---- tool bars ----

TBToolbar::TBToolbar(TYRNObject* parent, const char* labelKey) : TYRNFactoryBuilder(parent, labelKey) {
  mcRegisterTYRNClass("TBToolbar", "TYRNFactoryBuilder", Create);
}

// The built bar is not saved, only the settings from which BuildStation can make it again.
int TBToolbar::Serialize(PTNSubTree* tree) const {
  tree->AddChild(new PTNInteger("Visible", visible));
  tree->AddChild(new PTNInteger("Floating", floating));
  tree->AddChild(new PTNInteger("Orientation", orientation));
  tree->AddChild(new PTNInteger("Column", column));
  tree->AddChild(new PTNInteger("Row", row));
  tree->AddChild(new PTNInteger("SystemTB", systemTB));
  return 1;
}

int TBToolbar::Deserialize(const PTNSubTree* tree) {
  // The reads stop at the first that fails and what was read before stays: if "Orientation" fails,
  // visible and floating are already new while column, row and systemTB keep their old values.
  return ReadIntegerLeaf(tree, "Visible", &visible) && ReadIntegerLeaf(tree, "Floating", &floating) &&
         ReadIntegerLeaf(tree, "Orientation", &orientation) && ReadIntegerLeaf(tree, "Column", &column) &&
         ReadIntegerLeaf(tree, "Row", &row) && ReadIntegerLeaf(tree, "SystemTB", &systemTB);
}

TYRNFactory* TBToolbar::CreateFactory() { return new TBToolbarFactory(this); }

TYRNObject* TBToolbar::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return CreateDeserialized<TBToolbar>(parent, name, tree);
}

// The flag is stored whether or not a bar exists. Set before the station is built, it takes effect
// when BuildStation passes it to the new bar.
int TBToolbar::SetVisible(int value) {
  if (!Changed(&visible, value)) return 0;
  if (WUXElement* bar = element.Get()) bar->SetVisible(visible);
  return 1;
}

int TBToolbar::SetColumn(int value) { return Changed(&column, value); }

int TBToolbar::SetRow(int value) { return Changed(&row, value); }

int TBToolbar::SetPosition(int newColumn, int newRow) {
  // Both are set even when the column stays: a bar moved down its column
  // must reach its new row.
  const int columnChanged = SetColumn(newColumn);
  // The two calls stay out of the || below: in one expression a changed column would end the test
  // before SetRow ran, and a move from (1,1) to (2,3) would stop at (2,1).
  const int rowChanged = SetRow(newRow);
  return columnChanged || rowChanged;
}

int TBToolbar::SetSystemToolbar(int value) { return Changed(&systemTB, value); }

void TBToolbar::SetElement(YXTButconBar* bar) { element.Set(bar); }

YXTButconBar* TBToolbar::GetElement() const { return static_cast<YXTButconBar*>(element.Get()); }

// ---- buttons ----

TBButton::TBButton(TYRNObject* parent, const char* name, int first)
    : TYRNFactoryBuilder(parent, name), firstInGroup(first) {
  // No create function is given here; the four button classes derived from this one bring their
  // own.
  mcRegisterTYRNClass("TBButton", "TYRNFactoryBuilder", nullptr);
}

int TBButton::Serialize(PTNSubTree* tree) const {
  if (firstInGroup) tree->AddChild(new PTNInteger("FirstInGroup", firstInGroup));
  return 1;
}

int TBButton::Deserialize(const PTNSubTree* tree) {
  // Serialize leaves the leaf out for 0, so the field is cleared first; an object that held 1 must
  // not keep it when the tree has no such leaf.
  firstInGroup = 0;
  return ReadIntegerLeaf(tree, "FirstInGroup", &firstInGroup);
}

TBActionButton::TBActionButton(TYRNObject* parent, const char* name, int first) : TBButton(parent, name, first) {
  mcRegisterTYRNClass("TBActionButton", "TBButton", (CreateDeserialized<TBActionButton>));
}

TYRNFactory* TBActionButton::CreateFactory() { return new TBActionButtonFactory(this); }

TBPEDModeButton::TBPEDModeButton(TYRNObject* parent, const char* name, int first) : TBButton(parent, name, first) {
  mcRegisterTYRNClass("TBPEDModeButton", "TBButton", (CreateDeserialized<TBPEDModeButton>));
}

// A mode button is built just as an action button is, since that factory needs only the button's
// name to find its action.
TYRNFactory* TBPEDModeButton::CreateFactory() { return new TBActionButtonFactory(this); }

TBPulldownButton::TBPulldownButton(TYRNObject* parent, const char* name, int first) : TBButton(parent, name, first) {
  mcRegisterTYRNClass("TBPulldownButton", "TBButton", (CreateDeserialized<TBPulldownButton>));
}

// The name must stay the one under which RegisterToolbarClasses enters the function that makes the
// factory.
TYRNFactory* TBPulldownButton::CreateFactory() { return CreateRegisteredFactory("TBPulldownButtonFactory"); }

TBSpecialOpButton::TBSpecialOpButton(TYRNObject* parent, const char* name, int first) : TBButton(parent, name, first) {
  mcRegisterTYRNClass("TBSpecialOpButton", "TBButton", (CreateDeserialized<TBSpecialOpButton>));
}

TYRNFactory* TBSpecialOpButton::CreateFactory() { return CreateRegisteredFactory("TBSpecialOpButtonFactory"); }

// ---- factories ----

TBDockingStationFactory::TBDockingStationFactory(TYRNFactoryBuilder* builder)
    : TYRNFactory(builder, "TBDockingStationFactory") {
  mcRegisterTYRNClass("TBDockingStationFactory", "TYRNFactory", nullptr);
}

// Works in two passes over the tool bars: the first makes definitions and bars, the second
// attaches the pull-downs. The answer is null only when the builder is not a docking station;
// without a window or its toolkit window the station comes back with nothing built.
TBDockingStation* TBDockingStationFactory::BuildStation(TYRNViewWindow* window) {
  TYRNFactoryBuilder* builder = GetBuilder();
  auto* station = builder && builder->Verify("TBDockingStation") ? static_cast<TBDockingStation*>(builder) : nullptr;
  WUXParent* parent = window ? window->GetToolkitWindow() : nullptr;
  if (!parent || !station) return station;
  auto* area = new WUXArea(parent, MkName("%s_%s_Area", window->GetNameRef(), station->GetNameRef()), wuxResizable, 3,
                           wuxFrame, 0, wuxMargin, 0, wuxEnd);
  station->SetArea(area);
  if (!station->GetArea()) return station;

  for (TBToolbar* toolbar : ChildrenOf<TBToolbar>(station, "TBToolbar")) {
    TYRNFactory* made = toolbar->GetFactory();
    if (!made || !made->Verify("TBToolbarFactory")) continue;
    WUXResList definitions;
    // The list is new for each tool bar, so it holds this bar's definitions only and its being
    // empty means that none of the bar's buttons could be built.
    static_cast<TBToolbarFactory*>(made)->CreateButtons(toolbar, window, &definitions);
    if (definitions.IsEmpty()) {
      // The tool bar object itself goes, not just its place on the screen. The loop can carry on
      // because it runs over a list of pointers taken beforehand, not over the station's children.
      toolbar->Destroy();
      continue;
    }
    // The bar's name joins the area's name and the tool bar's: window "W", station "North" and
    // tool bar "@@Zoom" give "W_North_Area-@@Zoom".
    auto* bar = new YXTButconBar(area, MkName("%s-%s", area->GetName(), toolbar->GetNameRef()), wuxButtonStyle, 5,
                                 wuxFrameStyle, 14, wuxMargin, area->GetMargin(), wuxOrientation,
                                 toolbar->GetOrientation(), wuxResources, &definitions, wuxEnd);
    // Set on the bar directly: TBToolbar::SetVisible would find its value unchanged, answer 0 and
    // never reach the bar.
    bar->SetVisible(toolbar->GetVisible());
    // From here on TBToolbar::SetVisible reaches the bar, and the second pass below finds it
    // through GetElement.
    toolbar->SetElement(bar);
    // The looked-up texts are compared, not the keys, so a bar with another key but the same text
    // matches too. The loop does not stop at a match: the window is handed each matching bar in
    // turn.
    if (strcasecmp(NLSLookup(toolbar->GetNameRef()), NLSLookup("@@Display")) == 0) window->HandDisplayToolbar(bar);
  }
  // A row of a station above or below the view that is longer than the
  // window goes on to a further line rather than hiding the buttons that
  // do not fit (the station's height follows, HeightAt). The managers
  // exist once a bar does.
  const int side = station->GetPosition();
  if (YXTButconBarGeometryManager* manager = YXTButconBar::GetGeometryManager(1))
    if (side == 0 || side == 2) manager->SetWrapping(area, 1);
  // Pull-downs open over the bars, so they are bound once every bar is
  // there.
  for (TBToolbar* toolbar : ChildrenOf<TBToolbar>(station, "TBToolbar")) {
    // The children are collected again for this pass because the first list may still point to
    // tool bars destroyed for want of buttons.
    TYRNFactory* made = toolbar->GetFactoryRef();
    if (made && made->Verify("TBToolbarFactory") && toolbar->GetElement())
      static_cast<TBToolbarFactory*>(made)->AttachPulldowns(toolbar, toolbar->GetElement());
  }
  return station;
}

TBToolbarFactory::TBToolbarFactory(TYRNFactoryBuilder* builder) : TYRNFactory(builder, "TBToolbarFactory") {
  mcRegisterTYRNClass("TBToolbarFactory", "TYRNFactory", nullptr);
}

// Goes through the buttons in child order and passes over one without a button factory or without
// a definition. A single unknown command therefore costs its own button and not the whole bar.
void TBToolbarFactory::CreateButtons(TBToolbar* toolbar, TYRNViewWindow* window, WUXResList* definitions) {
  if (!toolbar || !definitions) return;
  const char* group = NLSLookup(toolbar->GetNameRef());
  for (TBButton* button : ChildrenOf<TBButton>(toolbar, "TBButton")) {
    TYRNFactory* made = button->GetFactory();
    if (!made || !made->Verify("TBButtonFactory")) continue;
    // A fresh list for each button, holding at most the group, which is the tool bar's looked-up
    // label; an empty label adds no group.
    WUXResList resources;
    if (group && *group) resources.AddPtr(YXTResGroup, const_cast<char*>(group));
    XOMEvObject* definition = static_cast<TBButtonFactory*>(made)->CreateButton(window, &resources);
    if (!definition) continue;
    // The gap that sets a group apart is put on the definition, and only where the object really
    // is a YXTButconDefn; other objects are added without it.
    if (button->GetFirstInGroup())
      if (YXTButconDefn* shown = AsDefinition(definition)) shown->SetSpacingBefore(1);
    // BuildStation tests this list for being empty, so what is added here decides whether the tool
    // bar is kept.
    definitions->AddPtr(wuxElement, definition);
  }
}

void TBToolbarFactory::AttachPulldowns(TBToolbar* toolbar, YXTButconBar* bar) {
  if (!toolbar || !bar) return;
  for (TBButton* button : ChildrenOf<TBButton>(toolbar, "TBPulldownButton")) {
    // The pull icon is a member of the factory whose CreateButton made it. This must be that same
    // factory, as a newly made one would hold no icon to attach.
    TYRNFactory* made = button->GetFactoryRef();
    if (made && made->Verify("TBPulldownButtonFactory"))
      static_cast<TBPulldownButtonFactory*>(made)->AttachPulldown(bar);
  }
}

TBButtonFactory::TBButtonFactory(TYRNFactoryBuilder* builder, const char* name) : TYRNFactory(builder, name) {
  mcRegisterTYRNClass("TBButtonFactory", "TYRNFactory", nullptr);
}

TBActionButtonFactory::TBActionButtonFactory(TYRNFactoryBuilder* builder)
    : TBButtonFactory(builder, "TBActionButtonFactory") {
  mcRegisterTYRNClass("TBActionButtonFactory", "TBButtonFactory", nullptr);
}

XOMEvObject* TBActionButtonFactory::CreateButton(TYRNViewWindow*, const WUXResList* resources) {
  TYRNFactoryBuilder* builder = GetBuilder();
  // Without a builder there is no name to look up, so no action and no definition, and
  // CreateButtons leaves the button out.
  TYRNAction* action = builder ? FindAction(builder->GetNameRef()) : nullptr;
  // Definitions are made before their bar exists; the bar shows them by
  // the list it is built with.
  return action ? action->CreateButtonDefinition(nullptr, resources) : nullptr;
}

TBPulldownButtonFactory::TBPulldownButtonFactory(TYRNFactoryBuilder* builder, const char* name)
    : TBButtonFactory(builder, name) {
  mcRegisterTYRNClass("TBPulldownButtonFactory", "TBButtonFactory", nullptr);
}

// Base classes are given by name and need not come first: TBPulldownButtonFactory names
// TBButtonFactory, which is entered further down.
void RegisterToolbarClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "TYRNFactoryBuilder", "TYRNUndo", nullptr);
  registry->RegisterClass(nullptr, "TYRNFactory", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "TBDockingStation", "TYRNFactoryBuilder", TBDockingStation::Create);
  registry->RegisterClass(nullptr, "TBToolbar", "TYRNFactoryBuilder", TBToolbar::Create);
  registry->RegisterClass(nullptr, "TBButton", "TYRNFactoryBuilder", nullptr);
  registry->RegisterClass(nullptr, "TBActionButton", "TBButton", CreateDeserialized<TBActionButton>);
  registry->RegisterClass(nullptr, "TBPEDModeButton", "TBButton", CreateDeserialized<TBPEDModeButton>);
  registry->RegisterClass(nullptr, "TBPulldownButton", "TBButton", CreateDeserialized<TBPulldownButton>);
  registry->RegisterClass(nullptr, "TBSpecialOpButton", "TBButton", CreateDeserialized<TBSpecialOpButton>);
  // The function ignores parent, name and tree and makes a factory with a null builder. The button
  // has to be set as its builder before the factory can go by the button's name.
  registry->RegisterClass(nullptr, "TBPulldownButtonFactory", "TBButtonFactory",
                          [](TYRNObject*, const char*, PTNSubTree*) -> TYRNObject* {
                            return new TBPulldownButtonFactory(nullptr, "TBPulldownButtonFactory");
                          });
  registry->RegisterClass(nullptr, "TBSpecialOpButtonFactory", "TBButtonFactory",
                          [](TYRNObject*, const char*, PTNSubTree*) -> TYRNObject* {
                            return new TBSpecialOpButtonFactory(nullptr, "TBSpecialOpButtonFactory");
                          });
  // These need no create function: station and tool-bar factories are made with new in
  // CreateFactory, and TBButtonFactory is abstract.
  for (const char* name : {"TBDockingStationFactory", "TBToolbarFactory", "TBButtonFactory"})
    registry->RegisterClass(nullptr, name, "TYRNFactory", nullptr);
  registry->RegisterClass(nullptr, "TBActionButtonFactory", "TBButtonFactory", nullptr);
}
