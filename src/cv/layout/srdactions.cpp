// The map-surround command callbacks, the hooks to the surround windows, an area's surround, the making of a
// default element by kind, and the registration of the commands.
#include "cv/layout/srdactions.h"

#include <cstring>

#include "cv/app/tkvapp.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/viewer/viewercommands.h"

namespace {

// Maps command names to callbacks that create, show, hide, toggle or delete the elements of an
// area's surround, or open a window on them. RegisterSurroundCommands ties each name to a callback
// and, for some, to a sensitivity test; a callback then works on the target it is handed, and the
// creation and wizard commands can fall back on the active area. Default elements pass from the
// command name through a kind number to SRDCreateDefaultElement, which finds or makes the surround
// first. The windows are reached through one shared hook table, which can be exchanged at run
// time.
const SRDSurroundWindowHooks gNoWindows = {};
// Never null: without an installed table it points at the empty one, so callers test only the
// entry they need. The pointer is borrowed, so an installed table must stay alive until it is
// replaced.
const SRDSurroundWindowHooks* gWindows = &gNoWindows;

// Pairs a command with the kind number that CreateOfKind switches on. Registration and
// CreateDefaultCB both read the same table, so a new row is bound and understood at once.
struct DefaultKind {
  const char* command;
  int kind;
};

// In the order the commands are bound.
const DefaultKind kDefaultKinds[] = {
    {"CreateDefaultNeatline", 0}, {"CreateDefaultBorder", 1},     {"CreateDefaultGrid", 2},   {"CreateDefaultTitle", 7},
    {"CreateDefaultScalebar", 6}, {"CreateDefaultNorthArrow", 5}, {"CreateDefaultLegend", 3}, {"CreateDefaultLogo", 4},
};

// The area a command acts on: its target, or from a menu bar or tool bar,
// which give none, the active area.
TYRNMapArea* AreaOf(TYRNObject* target) {
  // A target that is not an area gives null; it does not fall back on the active area.
  if (target) return dynamic_cast<TYRNMapArea*>(target);
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNMapArea*>(app->GetActiveArea()) : nullptr;
}

// Sensitive where there is an area to act on, and, for a window, where the
// program has that window.
int AreaSensitivity(TYRNAction*, TYRNObject* target) { return AreaOf(target) != nullptr; }
int WizardSensitivity(TYRNAction*, TYRNObject* target) {
  return AreaOf(target) && gWindows->openSurroundWizard ? 1 : 0;
}
// Looks at the window entry alone; whether the target is an element is decided in the callback.
int PropertiesSensitivity(TYRNAction*, TYRNObject*) { return gWindows->openElementProperties ? 1 : 0; }
int IndexationSensitivity(TYRNAction*, TYRNObject* target) {
  return AreaOf(target) && gWindows->openIndexationWizard ? 1 : 0;
}

// The style may be null and is passed on as it is. Kinds outside 0 to 7 make nothing.
SRDObject* CreateOfKind(SRDSurround* surround, int kind, SRDQuickStyle* quickStyle) {
  switch (kind) {
    case 0:
      return surround->CreateNeatline(quickStyle);
    case 1:
      return surround->CreateBorder(quickStyle);
    case 2:
      return surround->CreateGrid(quickStyle);
    case 3:
      return surround->CreateLegend(quickStyle);
    case 4:
      return surround->CreateLogo(quickStyle);
    case 5:
      return surround->CreateNorthArrow(quickStyle);
    case 6:
      return surround->CreateScalebar(quickStyle);
    case 7:
      return surround->CreateTitle(quickStyle);
    default:
      return nullptr;
  }
}

// One callback serves all the default-element commands and tells them apart by the action's name:
// "CreateDefaultTitle" gives kind 7. A null action or an unlisted name creates nothing.
VORNNode* CreateDefaultCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : nullptr;
  for (const DefaultKind& entry : kDefaultKinds)
    if (name && !strcmp(name, entry.command)) SRDCreateDefaultElement(AreaOf(target), entry.kind);
  return nullptr;
}

VORNNode* OpenSurroundWizardCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNMapArea* area = AreaOf(target);
  if (area && ViewerProject() && gWindows->openSurroundWizard) gWindows->openSurroundWizard(area);
  return nullptr;
}

VORNNode* OpenElementPropertiesCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  // Works on the element itself, so there is no fallback on the active area here.
  auto* element = dynamic_cast<TYRNFactoryBuilder*>(target);
  if (element && ViewerProject() && gWindows->openElementProperties) gWindows->openElementProperties(element);
  return nullptr;
}

VORNNode* OpenIndexationWizardCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNMapArea* area = AreaOf(target);
  if (area && ViewerProject() && gWindows->openIndexationWizard) gWindows->openIndexationWizard(area);
  return nullptr;
}

// Takes only an area given as the target, and only a surround it already has: hiding or showing
// must not create one. Children that are not surround elements are passed over.
void SetAllVisible(TYRNObject* target, int on) {
  auto* area = dynamic_cast<TYRNMapArea*>(target);
  auto* surround = area ? dynamic_cast<SRDSurround*>(area->GetSurround()) : nullptr;
  for (int i = 0; surround && i < surround->GetChildCount(); ++i)
    if (auto* element = dynamic_cast<SRDObject*>(surround->GetChild(i))) element->SetVisible(on);
}

VORNNode* HideAllCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  SetAllVisible(target, 0);
  return nullptr;
}

VORNNode* ShowAllCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  SetAllVisible(target, 1);
  return nullptr;
}

VORNNode* ToggleDisplayCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  if (auto* element = dynamic_cast<SRDObject*>(target)) element->SetVisible(!element->IsVisible());
  return nullptr;
}

// The object is the one whose tree item's menu runs this command: it goes
// through the dispatcher, once the menu has been left.
VORNNode* DeleteSurroundCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  auto* surround = dynamic_cast<SRDSurround*>(target);
  if (!surround) return nullptr;
  // Set before the teardown starts, so that the flag is already in force when Degenerate and
  // Destroy run.
  surround->SetDeleteFiles(1);
  surround->Degenerate();
  surround->Destroy();
  return nullptr;
}

VORNNode* DeleteElementCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  auto* element = dynamic_cast<SRDObject*>(target);
  if (!element) return nullptr;
  // Degenerate runs while the element still has its parent; the element is then detached, so that
  // it has left the surround before Destroy disposes of it.
  element->Degenerate(1);
  element->ChangeParent(nullptr);
  element->Destroy();
  return nullptr;
}

}  // namespace

const SRDSurroundWindowHooks* SRDSetSurroundWindowHooks(const SRDSurroundWindowHooks* hooks) {
  // The internal empty table is reported as null, so a caller can hand the answer back later to
  // restore the earlier state.
  const SRDSurroundWindowHooks* former = gWindows == &gNoWindows ? nullptr : gWindows;
  gWindows = hooks ? hooks : &gNoWindows;
  return former;
}

SRDSurround* SRDSurroundOfArea(TYRNMapArea* area) {
  if (!area) return nullptr;
  if (auto* surround = dynamic_cast<SRDSurround*>(area->GetSurround())) return surround;
  return dynamic_cast<SRDSurround*>(area->CreateNewSurround(nullptr, 1));
}

SRDObject* SRDCreateDefaultElement(TYRNMapArea* area, int kind) {
  // This may create the surround, which then stays on the area even if no element comes of it.
  SRDSurround* surround = SRDSurroundOfArea(area);
  if (!surround) return nullptr;
  TKVApp* app = GetTKVApp();
  SRDQuickStyleManager* manager = app ? app->GetQuickStyleManager() : nullptr;
  // Without an application or a manager the style is null, and the element is still made.
  SRDQuickStyle* quickStyle = manager ? manager->GetDefaultQuickStyle(kind, area) : nullptr;
  SRDObject* element = CreateOfKind(surround, kind, quickStyle);
  if (!element) return nullptr;
  // A second neatline is refused by the surround; left standing it would
  // still sit among the surround's children.
  if (kind == 0 && surround->GetNeatline() != element) {
    element->DestroyNow();
    return nullptr;
  }
  // Reached only once the element has been accepted, so a refused neatline is never generated.
  element->Generate(1);
  return element;
}

void RegisterSurroundCommands() {
  BindActionHandler("OpenSurroundWizard", OpenSurroundWizardCB, WizardSensitivity);
  BindActionHandler("OpenSurroundElementProperties", OpenElementPropertiesCB, PropertiesSensitivity);
  for (const DefaultKind& entry : kDefaultKinds) BindActionHandler(entry.command, CreateDefaultCB, AreaSensitivity);
  BindActionHandler("OpenIndexationWizard", OpenIndexationWizardCB, IndexationSensitivity);
  // These commands have no sensitivity test; their callbacks check the target's type and do
  // nothing when it does not fit.
  BindActionHandler("HideAllSurround", HideAllCB, nullptr);
  BindActionHandler("ShowAllSurround", ShowAllCB, nullptr);
  BindActionHandler("ToggleDisplaySurroundElement", ToggleDisplayCB, nullptr);
  BindActionHandler("DeleteSurround", DeleteSurroundCB, nullptr);
  BindActionHandler("DeleteSurroundElement", DeleteElementCB, nullptr);
}
