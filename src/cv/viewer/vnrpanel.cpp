// The named regions window: built over the viewer window, its tree of maps, areas and regions, the names
// of new regions and copies, the pending additions and removals, and Apply, OK and Cancel.
#include "cv/viewer/vnrpanel.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/vnrtreeitems.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/wysiwygpanel.h"
#include "gearkit/compat.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The one open panel, or null. It is cleared when the panel closes or is destroyed, so the next
// Instance builds a new one.
VNRPanel* gPanel = nullptr;

// The values travel as callback user data and come back in ButtonCB.
enum Button { kAdd, kRemove, kOk, kCancel, kApply, kHelp };
void* Tag(Button b) { return reinterpret_cast<void*>(intptr_t(b)); }

// Null without an application, so callers have to check the result.
TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

// A region is live while the registry knows it: one closed with its map
// leaves the lists without being touched.
bool Alive(TYRNNamedRegion* region) { return region && GetTYRNRegistry()->Verify(region, "TYRNNamedRegion"); }

// Does nothing for a region the registry no longer knows. A live one is taken out of its parent
// before it is destroyed, so the parent keeps no pointer to it.
void DestroyRegion(TYRNNamedRegion* region) {
  if (!Alive(region)) return;
  if (TYRNObject* parent = region->GetParent()) parent->RemoveChild(region);
  region->DestroyNow();
}

// The largest N of the texts "Named Region N" (three words, the first two
// the looked-up ones, any case) among the item's children.
int LargestRegionNumber(const YXTTreeItem* item) {
  // For "Named Region 2", "Named Region 7" and "Copy of Named Region 9" the result is 7, as the
  // last has five words. Without a match it is 0, and the first new region gets number 1.
  const std::string named = NLSLookup("@@Named"), region = NLSLookup("@@Region");
  int largest = 0;
  for (int i = 0; item && i < item->GetCount(); ++i) {
    const char* text = item->GetItem(i)->GetText();
    HeapList words(TokenizeDelim(text ? text : "", " "));
    int count = 0;
    while (words && words.get()[count]) ++count;
    // The count is checked first, so the words are compared only when all three exist.
    if (count != 3 || strcasecmp(words.get()[0], named.c_str()) != 0 || strcasecmp(words.get()[1], region.c_str()) != 0)
      continue;
    // A third word that is no number reads as 0 and does not affect the result.
    const int number = std::atoi(words.get()[2]);
    if (number > largest) largest = number;
  }
  return largest;
}

}  // namespace

// Gives the open panel or builds one over the project's view window; null when there is no project
// or its window is not on the toolkit yet. Current, by contrast, builds nothing.
VNRPanel* VNRPanel::Instance() {
  if (gPanel) return gPanel;
  TYRNProject* project = CurrentProject();
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  if (!window || !window->GetToolkitWindow()) return nullptr;
  gPanel = new VNRPanel(window->GetToolkitWindow(), window);
  return gPanel;
}

VNRPanel* VNRPanel::Current() { return gPanel; }

// The tree is not filled here but in PopupCB, when the window comes up.
void VNRPanel::Open() {
  if (VNRPanel* panel = Instance()) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Builds the widgets and hooks up the callbacks. The tree stays empty and the first size unknown
// until the popup.
VNRPanel::VNRPanel(WUXWindow* parent, TYRNViewWindow* window)
    : WUXWindow(parent, "NamedRegionsW",
                WUXResList(wuxKeyFromList, wuxTitle, "@VNRTitle:Named Regions", wuxResizable, 3, wuxEnd)),
      viewWindow(window) {
  viewWindow->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  const int tags[] = {kOk, kCancel, kApply, kHelp};
  AddOkCancelApplyHelp(this, ButtonCB, tags);
  tree = new YXTTree(this, "TreeT", wuxXSize, 260, wuxYSize, 240, wuxEnd);
  tree->AddCallback(YXTSelectEvent::Code, SelectCB, EvImmediate, this, nullptr);
  auto* buttons = new WUXArea(this, "ButtonsA", wuxEnd);
  // The pictures, or their signs where the installation has none.
  auto button = [buttons](const char* name, const char* icon, const char* sign, const char* tip) -> WUXElement* {
    WUXImage* picture = PrepareIcon(icon);
    WUXElement* made = picture ? new WUXButton(buttons, name, wuxImage, picture, wuxHintText, tip, wuxEnd)
                               : new WUXButton(buttons, name, wuxText, sign, wuxHintText, tip, wuxEnd);
    // The picture belongs to this function and is released once the button is made; it is null
    // when the sign was used, which delete accepts.
    delete picture;
    return made;
  };
  addButton = button("AddB", "as_plus.bmp", "+", "@@Add");
  removeButton = button("RemoveB", "as_minus.bmp", "-", "@@Remove");
  addButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(kAdd));
  removeButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(kRemove));
  // Has to come before the two grids below, which place the button and the section it makes.
  BuildAdvanced(buttons);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, addButton, wuxElement, removeButton, wuxElement, advancedButton,
                 wuxEnd);
  // One column: the tree, the button row, the section.
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, tree, wuxElement, buttons, wuxElement, advancedArea, wuxEnd);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, this, nullptr);
  // PopdownCB ends with the destruction of the panel, so nothing may rely on the panel once it has
  // run.
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
  AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
}

// Measures the window once, on a popup; a width other than 0 marks it as done and lets Layout work
// from then on.
void VNRPanel::KeepFirstSize() {
  if (firstWidth) return;
  // The hidden section takes no room at first.
  WUXElement* buttons = addButton->GetParent();
  // Without a height the row has not been laid out yet, so the measuring waits for another popup.
  if (buttons->GetYSize() <= 0) return;
  // Cuts the window off below the button row: a row at 250 with a height of 30 and a margin of 5
  // gives 285. This becomes the least height while the section is closed.
  Size(wuxYSize, buttons->GetYOff() + buttons->GetYSize() + GetMargin(), wuxEnd);
  firstWidth = GetXSize();
  firstHeight = GetYSize();
  Layout();
}

VNRPanel::~VNRPanel() {
  if (gPanel == this) gPanel = nullptr;
  // The project, the georeferencing and the view window can outlive the panel and would call into
  // a destroyed object. Pointers already cleared by the handlers for their destruction are
  // skipped.
  if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (followedGeoref) followedGeoref->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (viewWindow) viewWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The items' going changes the selection: the tree tells nobody now.
  tree->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // root is cleared before the items go, so code that runs during their destruction finds no tree
  // instead of a half-destroyed one.
  VNRProjectTI* items = root;
  root = nullptr;
  delete items;
}

TYRNWUXView* VNRPanel::GetView() const { return viewWindow ? viewWindow->GetView() : nullptr; }

// Falls back to the current item when nothing is selected in the tree, so the buttons and the
// section always work on the same item. Null without either.
VNRGenericTI* VNRPanel::GetSelectedItem() const {
  YXTTreeItem** selection = tree->GetSelection();
  if (selection && selection[0]) return dynamic_cast<VNRGenericTI*>(selection[0]);
  return root ? root->GetCurrentItem() : nullptr;
}

// Gives the visible part of the displayed map or area as upper-left and lower-right corners. False
// for any item but the current one, and without a view.
bool VNRPanel::DisplayedBounds(VNRGenericTI* item, double* c) const {
  TYRNWUXView* view = GetView();
  if (!view || !item || !root || item != root->GetCurrentItem()) return false;
  c[0] = view->GetXOff();
  c[1] = view->GetYOff();
  // The view's offset is its top-left corner and y grows upwards: offset (10, 200) with size 100
  // by 50 gives (10, 200) and (110, 150).
  c[2] = view->GetXOff() + view->GetXSize();
  c[3] = view->GetYOff() - view->GetYSize();
  if (auto* map = dynamic_cast<TYRNMap*>(item->GetObject())) {
    // The view can reach beyond the paper; the bounds are cut to it and stay in millimetres.
    map->ClampToPaper(&c[0], &c[1]);
    map->ClampToPaper(&c[2], &c[3]);
    return true;
  }
  if (auto* area = dynamic_cast<TYRNMapArea*>(item->GetObject())) {
    // Cut to the area while still on paper, before the corners are turned into ground coordinates.
    area->ClampToArea(&c[0], &c[1]);
    area->ClampToArea(&c[2], &c[3]);
    // Both corners are converted aside, so c does not end up with one on paper and one on the
    // ground.
    double out[4] = {0, 0, 0, 0};
    if (!area->PaperVertexToGeoref(c, out) || !area->PaperVertexToGeoref(c + 2, out + 2)) return false;
    for (int i = 0; i < 4; ++i) c[i] = out[i];
    return true;
  }
  return false;
}

// Adds a region made from the displayed window, from a selected region or from typed corners. It
// becomes part of the map or area at once but is kept in added, so that closing without Apply can
// take it back.
void VNRPanel::AddRegion() {
  VNRGenericTI* item = GetSelectedItem();
  if (!item || !root) return;
  TYRNNamedRegion* region = nullptr;
  // The item whose children are searched for the next free number; for a selected region this is
  // its parent, set below.
  YXTTreeItem* naming = item;
  std::string name;
  double corners[4] = {0, 0, 0, 0};
  const int kind = item->GetKind();
  if (kind == 2 || kind == 3) {
    // Only the displayed map or area has a window to take the corners from.
    if (item != root->GetCurrentItem()) return;
    if (kind == 2) region = new TYRNMapNR(item->GetObject());
    if (kind == 3) region = new TYRNAreaNR(item->GetObject());
    const int want = kind == 2 ? kMillimetres : kGeocoded;
    TYRNMapArea* area = AreaOf(item);
    // With the section open the typed corners count, otherwise those of the view. The region
    // exists already, so a failure has to destroy it again.
    if (advancedShown ? !AdvancedBounds(want, area, corners) : !DisplayedBoundsIn(item, want, area, corners)) {
      DestroyRegion(region);
      PopupWarning(advancedShown ? "@VNRInvalidAdvancedCoord:Invalid advanced coordinates!"
                                 : "@VNRInvalidViewportCoord:Invalid viewport coordinates!",
                   nullptr);
      return;
    }
  } else if (kind == 4 || kind == 5) {
    auto* source = dynamic_cast<VNRNamedRegionTI*>(item)->GetRegion();
    if (!source) return;
    // The new region goes to the same parent as the selected one.
    if (kind == 4) region = new TYRNMapNR(source->GetParent());
    if (kind == 5) region = new TYRNAreaNR(source->GetParent());
    naming = item->GetParent();
    // The source's own corners are kept apart, since AdvancedBounds overwrites corners and both
    // are compared below.
    const double from[4] = {source->GetUpperLeft().x, source->GetUpperLeft().y, source->GetLowerRight().x,
                            source->GetLowerRight().y};
    for (int i = 0; i < 4; ++i) corners[i] = from[i];
    bool copy = true;
    if (advancedShown) {
      TYRNMapArea* area = AreaOf(item);
      // Map regions are compared and stored in millimetres, area regions in ground coordinates.
      if (!AdvancedBounds(kind == 4 ? kMillimetres : kGeocoded, area, corners)) {
        DestroyRegion(region);
        PopupWarning("@VNRInvalidAdvancedCoord:Invalid advanced coordinates!", nullptr);
        return;
      }
      // A copy when every typed coordinate lies within 0.5 % of the extent
      // (the map's paper, the area's ground) of the region's own.
      double extent[2] = {0, 0};
      // On paper 800 mm wide, an x typed less than 4 mm from the source's still counts as a copy,
      // which also absorbs the rounding of the fields.
      if (kind == 4) {
        if (auto* map = dynamic_cast<TYRNMap*>(source->GetParent())) {
          TYRNPaperRect paper{0, 0, 0, 0};
          map->GetPaperRect(&paper);
          extent[0] = paper.width;
          extent[1] = paper.height;
        }
      } else if (area) {
        const ANCRect ground = area->GetGroundRect();
        extent[0] = ground.x1 - ground.x0;
        extent[1] = ground.y1 - ground.y0;
      }
      for (int i = 0; i < 4; ++i)
        if (!(std::fabs(corners[i] - from[i]) < 0.005 * std::fabs(extent[i % 2]))) copy = false;
    }
    if (copy)
      name = std::string(NLSLookup("@VNRCopyOf:Copy of")) + " " +
             (source->GetDescription() ? source->GetDescription() : "");
  } else {
    return;
  }
  if (!region) return;
  // Still empty unless this is a copy: with "Named Region 3" as the largest so far, the new one
  // becomes "Named Region 4".
  if (name.empty())
    name = std::string(NLSLookup("@@Named")) + " " + NLSLookup("@@Region") + " " +
           std::to_string(LargestRegionNumber(naming) + 1);
  // Listed before its name and corners are set, so from here on DiscardPending takes care of it.
  added.push_back(region);
  region->SetDescription(name.c_str());
  const GDBVertex ul{corners[0], corners[1], 0}, lr{corners[2], corners[3], 0};
  region->SetExtents(&ul, &lr);
  // When the region holds other corners than it was given, the fields are reloaded to show what it
  // really has.
  if (region->GetUpperLeft().x != ul.x || region->GetUpperLeft().y != ul.y || region->GetLowerRight().x != lr.x ||
      region->GetLowerRight().y != lr.y)
    RefreshCoordinates();
}

void VNRPanel::RemoveRegion() {
  auto* item = dynamic_cast<VNRNamedRegionTI*>(GetSelectedItem());
  if (!item) return;
  // The region and the neighbouring item are fetched before the item is deleted, as both are
  // reached through it.
  TYRNNamedRegion* region = item->GetRegion();
  VNRGenericTI* next = item->NextSibling();
  // Siblings can also be maps or areas. The selection should move to another region, so the one
  // before is tried instead.
  if (!next || next->GetKind() == 2 || next->GetKind() == 3) next = item->PreviousSibling();
  delete item;
  tree->RemakeTree();
  if (next && (next->GetKind() == 4 || next->GetKind() == 5)) next->SelectAndHighligth(0);
  // A region added since the last Apply has no state to return to and is destroyed at once; it
  // must leave the list too, or the list would keep a dead pointer.
  for (auto it = added.begin(); it != added.end(); ++it) {
    if (*it != region) continue;
    added.erase(it);
    DestroyRegion(region);
    SelectionChanged();
    return;
  }
  // A region that was there before is only noted. CommitPending destroys it, and until then Cancel
  // leaves it untouched.
  if (region) removed.push_back(region);
  SelectionChanged();
}

void VNRPanel::Apply() {
  // Without a selected region there are no corners to apply, but the pending changes are still
  // committed.
  if (auto* item = dynamic_cast<VNRNamedRegionTI*>(GetSelectedItem())) {
    double c[4] = {0, 0, 0, 0};
    TYRNNamedRegion* region = item->GetRegion();
    // Typed corners that cannot be read are left alone without a word.
    if (region && advancedShown && AdvancedBounds(item->GetKind() == 4 ? kMillimetres : kGeocoded, AreaOf(item), c)) {
      const GDBVertex ul{c[0], c[1], 0}, lr{c[2], c[3], 0};
      region->SetExtents(&ul, &lr);
    }
    // After SetExtents, so the region is shown with its new corners.
    item->ShowRegion();
  }
  CommitPending();
}

// Apply has to come first: closing discards whatever is still pending, and after Apply the lists
// are empty.
void VNRPanel::Ok() {
  Apply();
  Popdown();
}

void VNRPanel::CommitPending() {
  // Noted before the lists are emptied below.
  bool changed = !added.empty() || !removed.empty();
  for (TYRNNamedRegion* region : removed) DestroyRegion(region);
  // Added regions already belong to their map or area; forgetting them here is what makes them
  // permanent.
  added.clear();
  removed.clear();
  // Names live in the tree's items until now. Each that differs from its region's description is
  // written back; a difference in case alone does not count.
  int count = 0;
  YXTTreeItem** all = root ? root->GetAllChildrenUnderneath(&count) : nullptr;
  for (int i = 0; all && i < count; ++i) {
    auto* item = dynamic_cast<VNRNamedRegionTI*>(all[i]);
    TYRNNamedRegion* region = item ? item->GetRegion() : nullptr;
    if (!region) continue;
    const char* text = item->GetText() ? item->GetText() : "";
    if (strcasecmp(text, region->GetDescription() ? region->GetDescription() : "") == 0) continue;
    region->SetDescription(text);
    changed = true;
  }
  // The array comes from the heap and is freed here, while the items in it still belong to the
  // tree; null is fine.
  std::free(all);
  // The project is notified once for all changes, and not at all when there were none.
  if (changed) SetModifiedAndNotify(CurrentProject(), 1);
}

// The counterpart of CommitPending: added regions are destroyed, while removed ones were never
// touched and only need to be forgotten.
void VNRPanel::DiscardPending() {
  for (TYRNNamedRegion* region : added) DestroyRegion(region);
  added.clear();
  removed.clear();
}

void VNRPanel::RebuildTree() {
  // As in the destructor, root is null while the old items are deleted, so GetSelectedItem cannot
  // return one of them through it.
  VNRProjectTI* former = root;
  root = nullptr;
  delete former;
  TYRNProject* project = CurrentProject();
  if (!project) return;
  // Callbacks move only when the project is a different one; otherwise each rebuild would add
  // another.
  if (project != followed) {
    if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    followed = project;
    project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
  }
  root = new VNRProjectTI(project, tree);
  tree->SetRoot(root);
  // Only the first map stays open.
  for (int i = 1; i < root->GetCount(); ++i) root->GetItem(i)->SetState(YXTCollapsed, 0);
  if (VNRGenericTI* current = root->GetCurrentItem()) {
    // Selects the displayed map or area. It may be in one of the maps collapsed just above, hence
    // the check that opens it again.
    current->SelectAndHighligth(0);
    tree->FlushSelection(current);
    if (current->GetState() == YXTCollapsed) current->SetState(YXTExpanded, 1);
  }
  tree->RemakeTree();
  SelectionChanged();
}

// Brings the buttons and, when it is open, the advanced section in line with the selected item. It
// is the common end of selecting, removing, rebuilding and a change of projection.
void VNRPanel::SelectionChanged() {
  VNRGenericTI* item = GetSelectedItem();
  const int kind = item ? item->GetKind() : 0;
  int add = 0, remove = 0;
  if (kind == 4 || kind == 5) {
    // A map region can always serve as source; one of an area needs an area that is there and has
    // at least one child.
    add = kind == 4 || (static_cast<VNRNamedRegionTI*>(item)->GetRegionArea() &&
                        static_cast<VNRNamedRegionTI*>(item)->GetRegionArea()->GetChildCount() > 0);
    remove = 1;
  } else if ((kind == 2 || kind == 3) && root && item == root->GetCurrentItem()) {
    add = kind == 2 || item->GetObject()->GetChildCount() > 0;
  }
  addButton->SetSensitive(add);
  removeButton->SetSensitive(remove);
  // The buttons above are needed in either case, the rest only with the section open.
  if (!advancedShown) return;
  const bool current = (kind == 2 || kind == 3) && root && item == root->GetCurrentItem();
  if (kind == 0) {
    advancedArea->SetSensitive(0);
    SetPaperMode(1);
    return;
  }
  if (kind < 2 || kind > 5) return;
  // A map or area that is not displayed has no window bounds, so the section is greyed and keeps
  // its last texts.
  if ((kind == 2 || kind == 3) && !current) {
    advancedArea->SetSensitive(0);
    return;
  }
  advancedArea->SetSensitive(1);
  // The heading names where the corners come from: the window, or the region by its text in the
  // tree.
  coordinatesOf->SetText(current ? NLSLookup("@VNRDisplayedWindow:Displayed Window") : item->GetText(), 0);
  if (kind == 2 || kind == 4) {
    SetPaperMode(1);
  } else {
    // The list has to be set before the mode, because SetPaperMode labels the fields by the menu's
    // current text. The coordinates come last, as they are written in the kind that results.
    SetCoordinateList(AreaOf(item));
    SetPaperMode(0);
  }
  RefreshCoordinates();
}

void VNRPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<VNRPanel*>(event->GetTarget());
  // The tag set at registration is turned back into the button.
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAdd:
      panel->AddRegion();
      break;
    case kRemove:
      panel->RemoveRegion();
      break;
    case kOk:
      panel->Ok();
      break;
    case kApply:
      panel->Apply();
      break;
    case kCancel:
      // Cancel only closes the window; PopdownCB then discards what is pending, just as when the
      // window is closed in another way.
      panel->Popdown();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Named_Regions_Panel");
      break;
  }
}

void VNRPanel::SelectCB(XOMEvent* event) { static_cast<VNRPanel*>(event->GetTarget())->SelectionChanged(); }

void VNRPanel::PopupCB(XOMEvent* event) {
  auto* panel = static_cast<VNRPanel*>(event->GetTarget());
  // The window is measured before the tree is filled.
  panel->KeepFirstSize();
  panel->RebuildTree();
}

void VNRPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<VNRPanel*>(event->GetTarget());
  // Before the panel goes, since the lists of pending regions go with it. After Ok they are
  // already empty.
  panel->DiscardPending();
  // Cleared before the destruction, so Instance cannot hand out this panel while it is going away.
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

void VNRPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<VNRPanel*>(event->GetTarget());
  // Cleared so the destructor does not remove callbacks from a project that is being destroyed.
  // The panel has nothing left to show and goes too.
  panel->followed = nullptr;
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

// The panel stays, but GetView now gives null and DisplayedBounds fails, so no region can be made
// from the window.
void VNRPanel::WindowGoneCB(XOMEvent* event) { static_cast<VNRPanel*>(event->GetTarget())->viewWindow = nullptr; }
