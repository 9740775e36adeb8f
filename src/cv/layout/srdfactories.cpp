// The surround and element factories with their registration, the tab an element's factory makes, and the
// opener that the surround commands call.
#include "cv/layout/srdfactories.h"

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srdelementtab.h"
#include "cv/layout/srdframetabs.h"
#include "cv/layout/srdgridtab.h"
#include "cv/layout/srdlegendtab.h"
#include "cv/layout/srdlogotab.h"
#include "cv/layout/srdnortharrowtab.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdscalebartab.h"
#include "cv/layout/srdstreetindextab.h"
#include "cv/layout/srdsurround.h"
#include "cv/layout/srdtitletab.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/wysiwygpanel.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

// Links each surround element kind to its factory class, its tab and its registration. The
// registry calls a create function chosen by class name, which makes a factory pointing at its row
// of this table. That factory takes its builder as the element and asks the tab table for a maker
// under the element's class name. SRDOpenElementProperties drives this from a builder, shows the
// tab and ties its end to its destruction. The factories and tabs must be registered before the
// opener can find anything, and SRDInstallElementProperties hands the opener to the surround
// commands.
const SRDElementKindUI kKinds[] = {
    {"SRDNeatline", "FCTRYNeatlineUI", "CreateDefaultNeatline", "@@Neatline"},
    {"SRDBorder", "FCTRYBorderUI", "CreateDefaultBorder", "@@Border"},
    {"SRDGrid", "FCTRYGridUI", "CreateDefaultGrid", "@@Grid"},
    {"SRDLegend", "FCTRYLegendUI", "CreateDefaultLegend", "@@Legend"},
    {"SRDLogo", "FCTRYLogoUI", "CreateDefaultLogo", "@@Logo"},
    {"SRDNorthArrow", "FCTRYNorthArrowUI", "CreateDefaultNorthArrow", "@NorthArrow:North Arrow"},
    {"SRDScalebar", "FCTRYScaleBarUI", "CreateDefaultScalebar", "@@Scalebar"},
    {"SRDTitle", "FCTRYTitleUI", "CreateDefaultTitle", "@@Title"},
};

TYRNObject* CreateSurroundUI(TYRNObject*, const char*, PTNSubTree*) { return new FCTRYSurroundUI(nullptr); }

// One create function per kind: the registry hands it the class name only.
template <int Kind>
TYRNObject* CreateElementUI(TYRNObject*, const char*, PTNSubTree*) {
  // The template argument carries the row number that the registry cannot pass.
  return new FCTRYSurroundElement(nullptr, &kKinds[Kind]);
}

// The position is the link to kKinds: entry 5 makes the factory for row 5, SRDNorthArrow. A new
// kind needs its row and its entry at the same index.
const TYRNCreateFunc kCreateElementUI[] = {CreateElementUI<0>, CreateElementUI<1>, CreateElementUI<2>,
                                           CreateElementUI<3>, CreateElementUI<4>, CreateElementUI<5>,
                                           CreateElementUI<6>, CreateElementUI<7>};
// Checks the lengths only; a wrong order would still compile.
static_assert(sizeof kCreateElementUI / sizeof kCreateElementUI[0] == sizeof kKinds / sizeof kKinds[0]);

// The tab is both the sender and the target of these callbacks. They are removed before Destroy,
// so a pop-down or terminate event that follows cannot end the tab a second time.
void TabEndedCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  tab->RemoveCallback(-1, nullptr, EvAny, tab, nullptr);
  tab->Destroy();
}

void TabUpdateCB(XOMEvent* event) { static_cast<SurroundElementTab*>(event->GetTarget())->LoadValues(); }

}  // namespace

FCTRYSurroundUI::FCTRYSurroundUI(TYRNFactoryBuilder* builder) : GUIFactory(builder, "FCTRYSurroundUI") {
  mcRegisterTYRNClass("FCTRYSurroundUI", "GUIFactory", CreateSurroundUI);
}

// A parent that is not a GenericItem still gets a row, only without a project view.
GenericItem* FCTRYSurroundUI::CreateSurroundItem(YXTTreeItem* parent) {
  auto* surround = dynamic_cast<SRDSurround*>(GetBuilder());
  if (!surround) return nullptr;
  auto* above = dynamic_cast<GenericItem*>(parent);
  return new TISurround(above ? above->GetProjectView() : nullptr, surround, parent);
}

// The factory keeps the pointer, so the kind must outlive it, as the static rows of kKinds do. A
// null kind falls back to the general class name.
FCTRYSurroundElement::FCTRYSurroundElement(TYRNFactoryBuilder* builder, const SRDElementKindUI* kind)
    : GUIFactory(builder, kind ? kind->factoryClass : "FCTRYSurroundElement"), kind(kind) {
  mcRegisterTYRNClass("FCTRYSurroundElement", "GUIFactory", nullptr);
}

SRDObject* FCTRYSurroundElement::GetElement() const { return dynamic_cast<SRDObject*>(GetBuilder()); }

SurroundElementTab* FCTRYSurroundElement::CreatePropertiesPanel(WUXParent* owner, int modal) {
  TKVApp* app = GetTKVApp();
  SRDQuickStyleManager* manager = app ? app->GetQuickStyleManager() : nullptr;
  SRDObject* element = GetElement();
  TYRNMapArea* area = element ? element->GetApplyArea() : nullptr;
  // Without an element the area is null as well, so this test also guards the element's use below.
  if (!manager || !area || !kind) return nullptr;
  // The tab follows the element's own class, while its title comes from the factory's kind. The
  // closing 1, 1 ask for an Apply button and for regeneration on Apply.
  SRDElementTabMaker make = SRDFindElementTab(element->GetClassName());
  return make ? make(area, owner, NLSLookup(kind->titleKey), modal, element, manager, 1, 1) : nullptr;
}

GenericItem* FCTRYSurroundElement::CreateElementItem(YXTTreeItem* parent) {
  SRDObject* element = GetElement();
  auto* surroundRow = dynamic_cast<TISurround*>(parent);
  return element && surroundRow ? TISurroundElement::Make(surroundRow, element) : nullptr;
}

// The null past the last row is what ends the loop in SRDRegisterSurroundFactories.
const SRDElementKindUI* SRDElementKindAt(int index) {
  const int count = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
  return index >= 0 && index < count ? &kKinds[index] : nullptr;
}

void SRDRegisterSurroundFactories() {
  TYRNRegistry* registry = GetTYRNRegistry();
  // Each base class is registered before the classes that name it. Those given a null create
  // function serve here only as bases.
  registry->RegisterClass(nullptr, "GUIFactory", "TYRNFactory", nullptr);
  registry->RegisterClass(nullptr, "FCTRYSurroundUI", "GUIFactory", CreateSurroundUI);
  registry->RegisterClass(nullptr, "FCTRYSurroundElement", "GUIFactory", nullptr);
  for (int i = 0; const SRDElementKindUI* kind = SRDElementKindAt(i); ++i)
    registry->RegisterClass(nullptr, kind->factoryClass, "FCTRYSurroundElement", kCreateElementUI[i]);
  // This one call covers two kinds, the neatline and the border.
  SRDRegisterFrameTabs();
  SRDRegisterTitleTab();
  SRDRegisterGridTab();
  SRDRegisterScaleBarTab();
  SRDRegisterLegendTab();
  SRDRegisterNorthArrowTab();
  SRDRegisterLogoTab();
}

SurroundElementTab* SRDOpenElementProperties(TYRNFactoryBuilder* builder) {
  auto* factory = builder ? dynamic_cast<FCTRYSurroundElement*>(builder->GetFactory()) : nullptr;
  SurroundElementTab* tab = factory ? factory->CreatePropertiesPanel(GetPanelParentWindow(), 1) : nullptr;
  if (!tab) return nullptr;
  // The callbacks are in place before Popup, so no end of the tab goes unheard. Whichever of
  // pop-down and terminate comes first destroys the tab.
  tab->AddCallback(WUXPopdownEvent::Code, TabEndedCB, EvImmediate, tab, nullptr);
  tab->AddCallback(PANTerminateEvent::Code, TabEndedCB, EvImmediate, tab, nullptr);
  tab->AddCallback(PANUpdateEvent::Code, TabUpdateCB, EvImmediate, tab, nullptr);
  tab->Popup();
  return tab;
}

void SRDInstallElementProperties() {
  // Static because the table is installed by address and has to outlast this call.
  static SRDSurroundWindowHooks hooks;
  const SRDSurroundWindowHooks* former = SRDSetSurroundWindowHooks(nullptr);
  // The entries installed before are copied and only empty ones are filled below. On a second call
  // the former table may be this same one; its entries are then all set and stay as they are.
  hooks = former ? *former : SRDSurroundWindowHooks{};
  if (!hooks.openElementProperties)
    hooks.openElementProperties = [](TYRNFactoryBuilder* element) { SRDOpenElementProperties(element); };
  if (!hooks.openIndexationWizard)
    hooks.openIndexationWizard = [](TYRNMapArea* area) { SRDOpenStreetIndexWindow(area); };
  SRDSetSurroundWindowHooks(&hooks);
}
