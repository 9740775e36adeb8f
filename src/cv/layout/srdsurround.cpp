// The surround's elements and master, its style table linked into the map, the generation layer and file
// names, generating, moving, resizing and rescaling the elements, its callbacks, storage and element makers.
#include "cv/layout/srdsurround.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/lscfiles.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdlogo.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdtitle.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mahmap.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// A shift smaller than this in both x and y counts as no move, so events that carry only rounding
// noise do not set off a round of moves and rebuilds.
constexpr double kTiny = 1e-9;

// Null becomes the empty text, since several callers below hand the result to a %s format or to
// std::string, where a null pointer is not allowed.
const char* Text(const char* text) { return text ? text : ""; }

int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// Gives null for a null child and for a child of another class, so loops over the children can
// test the result alone.
SRDObject* AsElement(TYRNObject* object) {
  return object && object->IsA("SRDObject") ? dynamic_cast<SRDObject*>(object) : nullptr;
}

// The project's file name, or null for an unnamed project (the comparison
// covers as many characters as the unnamed text has when prefixOnly is
// set).
const char* NamedProject(const char* name, int prefixOnly) {
  if (!name || !*name) return nullptr;
  // The text for an unnamed project is looked up in the user's language. With the default wording,
  // "<unnamed project> 2" counts as unnamed only when prefixOnly is set; the full comparison takes
  // it for a real name.
  const char* unnamed = NLSLookup("@unnamedproject:<unnamed project>");
  const int same = prefixOnly ? !strncasecmp(name, unnamed, std::strlen(unnamed)) : !strcasecmp(name, unnamed);
  return same ? nullptr : name;
}

// "<dir>/<base>_srd.<extension>" beside the project file, or
// "surround.<extension>" in the user's directory (the working directory
// of a program started from a desktop is often "/"), made unique.
char* SurroundFileName(const char* projectFile, const char* extension) {
  std::string path;
  if (projectFile) {
    path = projectFile;
    const size_t slash = path.find_last_of("/\\");
    // The last dot starts an extension only when it stands after the last slash. "/maps/plan.prj"
    // gives "/maps/plan_srd.rst", while "/maps.v2/plan" keeps its directory whole and gives
    // "/maps.v2/plan_srd.rst".
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path += std::string("_srd.") + extension;
  } else {
    const char* home = IMPGetUserHome();
    // Without a home directory the file goes to the current one. Trailing slashes are cut, so
    // "/home/user//" gives "/home/user/surround.rst".
    std::string directory = home && *home ? home : ".";
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    path = directory + "/surround." + extension;
  }
  // The caller owns the returned text and releases it with free, as Serialize does. When no unique
  // name can be made, a copy of the plain path is returned instead.
  char* unique = LSCCreateNewFilename(path.c_str());
  return unique ? unique : strdup(path.c_str());
}

// The project is the map's parent. The name is borrowed from it and is null when there is no map
// or the map has no parent.
const char* ProjectNameOf(TYRNMap* map) {
  TYRNObject* project = map ? map->GetParent() : nullptr;
  return project ? project->GetNameRef() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ construction

SRDSurround::SRDSurround(TYRNMapArea* applyArea, const char* name, int createRST)
    : TYRNFactoryBuilder(applyArea, name) {
  mcRegisterTYRNClass("SRDSurround", "TYRNFactoryBuilder", nullptr);
  if (applyArea) {
    applyArea->SendEvent(new SRDSurroundCreatedEvent(applyArea));
    SetApplyArea(applyArea);
  }
  // This has to follow SetApplyArea, because CreateRST gives up without a map. A surround about to
  // be read from a tree is to be made without a table, since Deserialize sets rst without looking
  // at an earlier one.
  if (createRST) CreateRST(1, nullptr);
}

// The area can be set once in a surround's life. A second call, or a null area, is reported and
// changes nothing, so callbacks are never left behind on a previous area.
void SRDSurround::SetApplyArea(TYRNMapArea* applyArea) {
  if (area || !applyArea) {
    IMPError(-1, 0,
             "The surround's application area can only be set once.\nThis is a fatal programmer error.  Source "
             "object is %s.\n",
             Text(GetNameRef()));
    return;
  }
  area = applyArea;
  // The map is the area's parent. If the parent is no TYRNMap, map stays null, no callbacks are
  // added and IsComplete answers 0.
  map = dynamic_cast<TYRNMap*>(area->GetParent());
  AddApplyAreaCallbacks();
}

// A surround is returned even when Deserialize fails. It then lacks a table, and
// PostDeserializeChildren destroys it once it finds it incomplete.
TYRNObject* SRDSurround::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* applyArea = dynamic_cast<TYRNMapArea*>(parent);
  if (!tree || !applyArea) return nullptr;
  auto* surround = dynamic_cast<SRDSurround*>(applyArea->CreateNewSurround(name, 0));
  if (surround) surround->Deserialize(tree);
  return surround;
}

// The list is static and ends with null, so the caller walks it to the null and frees nothing.
const char* const* SRDSurround::GetPastableClassList() const {
  static const char* const kClasses[] = {"SRDBorder", "SRDNeatline",   "SRDGrid",     "SRDIndex", "SRDLogo",
                                         "SRDLegend", "SRDNorthArrow", "SRDScalebar", "SRDTitle", nullptr};
  return kClasses;
}

// Runs fn on the children that are layout elements. The callers pass 0 for includeNeatline where
// the neatline is handled apart from the elements anchored to it.
template <class F>
void SRDSurround::ForEachElement(F&& fn, int includeNeatline) {
  // A reaction may destroy an element: walk a copy of the children.
  std::vector<SRDObject*> elements;
  for (int i = 0; i < GetChildCount(); ++i)
    if (SRDObject* element = AsElement(GetChild(i)))
      if (includeNeatline || element != neatline) elements.push_back(element);
  // HasChild is asked again just before each call, so an element that an earlier reaction removed
  // from the surround is skipped instead of being used through a stale pointer.
  for (SRDObject* element : elements)
    if (HasChild(element)) fn(element);
}

// ---------------------------------------------------------------- elements

int SRDSurround::AddSurroundElement(SRDObject* element) {
  if (!element) return 0;
  // A surround holds at most one neatline. A second one is refused with 0 and a message, while
  // adding the present one again is allowed.
  if (element->IsA("SRDNeatline")) {
    if (neatline && neatline != element) {
      PostMessageF(NLSLookup("@TwoNeatlinesError:It is an error to have two or more neatlines\nfor a single "
                             "application area.  Please try to\nduplicate this error and inform the developers.\nThe "
                             "source object is %s.\n"),
                   Text(GetNameRef()));
      return 0;
    }
    // The pointer has to be set before AddNeatlineCallbacks, which does nothing without it. That
    // call also makes the neatline's anchor the master, so the elements already present start to
    // follow the neatline.
    neatline = element;
    element->SetMap(area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr);
    if (element->GetParent() != this) element->ChangeParent(this);
    AddNeatlineCallbacks();
    return 1;
  }
  // The makers below use fixed labels, so a second logo can arrive under the name of the first.
  // When another child holds the name, it is set again through SetName.
  if (element->GetNameRef()) {
    TYRNObject* holder = GetNamedChild(element->GetNameRef());
    if (holder && holder != element) element->SetName(element->GetNameRef());
  }
  // A new element follows the neatline if there is one, else the application area, just as
  // SetMaster arranges it for the elements already there.
  element->SetMaster(neatline ? neatline->GetAnchor() : static_cast<ANCAnchorable*>(area));
  element->SetMap(area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr);
  if (element->GetParent() != this) element->ChangeParent(this);
  AddGenerationCallbacksOnSRDObject(element);
  return 1;
}

int SRDSurround::RemoveSurroundElement(SRDObject* element) {
  if (!element || !HasChild(element)) return 0;
  // Degenerate while the callbacks are still in place, so that the event lowers generatedCount and
  // the table leaves the map with the last generated element.
  if (element->IsGenerated()) element->Degenerate(1);
  // With the neatline gone its anchor can no longer be the master, so the remaining elements go
  // back to the application area.
  if (element == neatline) {
    RemoveNeatlineCallbacks();
    neatline = nullptr;
    SetMaster(area);
  }
  RemoveGenerationCallbacksOnSRDObject(element);
  // This also takes away the JCreateCompleteEvent callback, which the call before leaves. With no
  // callback left, ElementEventCB does not hear of the destroy below, so its rule that an empty
  // surround is destroyed does not act here.
  element->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  RemoveChild(element);
  element->DestroyNow();
  return 1;
}

// Re-anchors the whole surround. A null anchor is ignored, so an existing master is not lost. The
// surround only borrows the anchor.
void SRDSurround::SetMaster(ANCAnchorable* anchor) {
  if (!anchor) return;
  master = anchor;
  // The neatline itself stays anchored to the area whatever the master is; otherwise it would be
  // made to follow its own anchor.
  ForEachElement(
      [&](SRDObject* element) { element->SetMaster(element == neatline ? static_cast<ANCAnchorable*>(area) : anchor); },
      1);
}

// Called when the neatline announces its destruction. The callbacks go first, because removing
// them needs the pointer, and the elements must be moved to the area before the neatline's anchor
// disappears.
void SRDSurround::LoseNeatline() {
  RemoveNeatlineCallbacks();
  neatline = nullptr;
  SetMaster(area);
}

// ---------------------------------------------------------- style table

RSTAbstract* SRDSurround::CreateRST(int vector, const char* name) {
  // The table is made once and only with a map. Later calls log a message and return the existing
  // table with its old name; the name and vector arguments then have no effect.
  if (!map) return nullptr;
  std::string wanted = Text(name);
  // Without a given name the table is called after the area: a description "Sheet 4" gives
  // "Surround RST(Sheet 4)".
  if (wanted.empty() && area) wanted = std::string("Surround RST(") + Text(area->GetDescription()) + ")";
  if (rst) {
    DebugOver(1, "Attempt to create a second RST for the %s named %s is an illegal opertaion.\n", GetClassName(),
              Text(GetNameRef()));
  } else {
    // The table is this surround's own: made without a name, so that the
    // manager never hands a shared one out, and named afterwards.
    RSTIndirect* made = RSTMgr::GetIndirectRST(1, nullptr, 0);
    if (!made) return nullptr;
    if (vector)
      made->SetVectorRST();
    else
      made->SetRasterRST();
    // Hidden from the user and marked as a surround's own. Deserialize looks at this mark to
    // decide between copying an open table and sharing it.
    made->SetUserVisible(0);
    made->SetForSurround(1);
    made->SetName(wanted.c_str());
    rst = made;
  }
  WatchRST();
  return rst;
}

void SRDSurround::WatchRST() {
  if (!rst) return;
  // Removing before adding keeps exactly one watch on the table, however often this is called. The
  // watch is immediate so that rst is cleared before the table is really gone.
  rst->RemoveCallback(WObjectDestroyEvent::Code, RSTEventCB, EvAny, this, nullptr);
  rst->AddCallback(WObjectDestroyEvent::Code, RSTEventCB, EvImmediate, this, nullptr);
}

int SRDSurround::AddSymbolFile(const char* fileName) {
  // The value -1 means no symbol file yet. A surround takes one symbol file: after the first
  // success, later calls return that index and ignore the new name.
  if (!fileName || symbolFileIndex != -1) return symbolFileIndex;
  auto* table = dynamic_cast<RST*>(rst);
  if (!table) return -1;
  symbolFileIndex = table->AddSymbolFile(fileName, '<');
  return symbolFileIndex;
}

const char* SRDSurround::GetSymbolFileName() const {
  if (!rst || symbolFileIndex < 0) return nullptr;
  return rst->GetSymbolFileName(symbolFileIndex);
}

void SRDSurround::LinkRSTToMap() {
  // Called on every generated event, so rstLinked keeps the table from being added to the map more
  // than once.
  if (!map || !rst || rstLinked) return;
  map->AddRST(rst);
  rstLinked = 1;
  // Low priority, and listened to only while the table is meant to be in the map: a removal heard
  // here means that someone else took the table out, and MapEventCB then destroys the surround.
  map->AddCallback(MAPRSTRemovedEvent::Code, MapEventCB, EvLow, this, nullptr);
}

// Takes off both the watch on the table itself and the map's table-removed callback. It needs rst,
// so it must run before that pointer is cleared.
void SRDSurround::RemoveRSTCallbacks() {
  if (rst) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (map) map->RemoveCallback(MAPRSTRemovedEvent::Code, MapEventCB, EvAny, this, nullptr);
}

void SRDSurround::UnlinkRSTFromMap() {
  if (!map || !rst || !rstLinked) return;
  // The callbacks must go before DetachRST. Otherwise the surround would hear its own unlinking as
  // a removal by someone else, and MapEventCB would destroy it.
  RemoveRSTCallbacks();
  map->DetachRST(rst);
  rstLinked = 0;
  // RemoveRSTCallbacks also dropped the watch for the table's destruction. It is put back, as the
  // surround still holds the table for the next time an element is generated.
  WatchRST();
}

TYRNMapLayer* SRDSurround::CreateGenerationLayer(TYRNMapArea* generationArea, const char* label) {
  if (!generationArea || !map) return nullptr;
  // A negative id means the map made no layer; the answer is then null, as it is without an area
  // or a map.
  const int id = map->NewVectorLayer(generationArea, "SURROUND", NLSLookup(Text(label)));
  return id < 0 ? nullptr : map->FindLayerById(id);
}

char* SRDSurround::MakeRSTFileName() const { return SurroundFileName(NamedProject(ProjectNameOf(map), 0), "rst"); }

char* SRDSurround::MakeLayerFileName(const char* baseName) const {
  // Here the base name is compared by prefix, so a name that only begins with the unnamed text
  // also leads to "surround.zyq" in the user's directory.
  return SurroundFileName(NamedProject(baseName, 1), "zyq");
}

char* SRDSurround::MakeSymbolFileName() const { return SurroundFileName(NamedProject(ProjectNameOf(map), 1), "sym"); }

// ----------------------------------------------------------------- queries

int SRDSurround::IsComplete() const { return map && area && master && rst ? 1 : 0; }

TYRNMap* SRDSurround::GetApplyAreaMap() const {
  return map && area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
}

// Counts afresh, the neatline included, for the case where an element is marked as generated
// without a generated event that ElementEventCB could count.
void SRDSurround::CountGeneratedElements() {
  generatedCount = 0;
  for (int i = 0; i < GetChildCount(); ++i)
    if (SRDObject* element = AsElement(GetChild(i)))
      if (element->IsGenerated()) ++generatedCount;
}

// -------------------------------------------------------- whole surround

void SRDSurround::Generate() {
  // The neatline comes first because the other elements are placed against its anchor. If it
  // cannot be generated it is destroyed; its destroy event runs LoseNeatline, and the others are
  // then generated against the area.
  if (neatline && neatline->GetAnchor() && master == neatline->GetAnchor() && !neatline->IsGenerated()) {
    if (!neatline->Generate(1)) neatline->DestroyNow();
  }
  ForEachElement(
      [&](SRDObject* element) {
        if (element->IsGenerated()) return;
        // An element that cannot be generated is destroyed rather than kept empty. ForEachElement
        // walks a copy, so this does not disturb the loop.
        if (!element->Generate(1)) element->DestroyNow();
      },
      0);
}

void SRDSurround::Degenerate() {
  // The opposite order of Generate: the elements go first and the neatline they are anchored to
  // goes last.
  ForEachElement(
      [&](SRDObject* element) {
        if (element->IsGenerated()) element->Degenerate(1);
      },
      0);
  if (neatline && neatline->GetAnchor() && master == neatline->GetAnchor()) neatline->Degenerate(1);
}

void SRDSurround::Move(SRDObject* element, double dx, double dy) {
  if (!element) return;
  // Reaction 1 shifts the element by the same distance, 2 builds it anew, and with other values it
  // stays where it is.
  if (element->GetMasterMovedReaction() == 1)
    element->MoveBy(dx, dy);
  else if (element->GetMasterMovedReaction() == 2)
    element->Regenerate(1);
}

// Resized and rescaled reactions: 1 places the element again, 2 rebuilds
// it.
static int FollowOrRegenerate(SRDObject* element, int32_t reaction) {
  if (reaction == 1) element->Reposition(1);
  if (reaction == 2) element->Regenerate(1);
  // Tells Rescale whether the reaction was dealt with here, so that it can go on to the reaction
  // that only a rescale knows.
  return reaction == 1 || reaction == 2;
}

void SRDSurround::Resize(SRDObject* element) {
  if (element) FollowOrRegenerate(element, element->GetMasterResizedReaction());
}

void SRDSurround::Rescale(SRDObject* element) {
  // Reactions 1 and 2 end here. Reaction 3 neither places nor rebuilds the element but gives it
  // the area's present scale; without an area its own scale is set again, which changes nothing.
  if (!element || FollowOrRegenerate(element, element->GetMasterRescaledReaction())) return;
  if (element->GetMasterRescaledReaction() == 3)
    element->SetGenerationScale(area ? area->GetScale() : element->GetGenerationScale());
}

// --------------------------------------------------------------- callbacks

void SRDSurround::AddApplyAreaCallbacks() {
  // Needs the map as well as the area, and the flag keeps a second call from doubling the
  // callbacks.
  if (!area || !map || areaCallbacksAdded) return;
  // A new surround follows the area until a neatline is added.
  SetMaster(area);
  // Move, resize and rescale share the normal priority, and AreaEventCB counts on it: it looks for
  // queued events of just this priority when it drops the ones made needless.
  area->AddCallback(ANCMovedEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  area->AddCallback(ANCResizedEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  area->AddCallback(ANCRescaledEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  area->AddCallback(JDescriptionChangedEvent::Code, AreaEventCB, EvLow, this, nullptr);
  // Immediate, because the elements must be degenerated while the area still exists.
  map->AddCallback(MAPAreaRemovedEvent::Code, MapEventCB, EvImmediate, this, nullptr);
  areaCallbacksAdded = 1;
}

void SRDSurround::RemoveApplyAreaCallbacks() {
  if (area) area->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Only the area-removed callback is taken off the map; the callback for the table keeps its own
  // life with LinkRSTToMap and UnlinkRSTFromMap.
  if (map) map->RemoveCallback(MAPAreaRemovedEvent::Code, MapEventCB, EvAny, this, nullptr);
  areaCallbacksAdded = 0;
}

void SRDSurround::AddNeatlineCallbacks() {
  if (!neatline || neatlineCallbacksAdded) return;
  // Every element, old or new, now follows the neatline. From here on AreaEventCB passes changes
  // of the area to the neatline alone.
  SetMaster(neatline->GetAnchor());
  // Each event class has its code as a constant of its own, so the casts give the list one common
  // type.
  for (int code : {static_cast<int>(SRDElementMovedEvent::Code), static_cast<int>(SRDElementResizedEvent::Code),
                   static_cast<int>(SRDElementRescaledEvent::Code)})
    neatline->AddCallback(code, NeatlineEventCB, EvNormal, this, nullptr);
  neatline->AddCallback(SRDElementRegeneratedEvent::Code, NeatlineEventCB, EvUrgent, this, nullptr);
  // Generation and destruction are heard at once, so that generatedCount and the neatline pointer
  // are right before other code runs.
  for (int code : {static_cast<int>(SRDElementGeneratedEvent::Code), static_cast<int>(SRDElementDegeneratedEvent::Code),
                   static_cast<int>(WObjectDestroyEvent::Code)})
    neatline->AddCallback(code, NeatlineEventCB, EvImmediate, this, nullptr);
  neatlineCallbacksAdded = 1;
}

void SRDSurround::RemoveNeatlineCallbacks() {
  if (neatline) neatline->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Cleared even without a neatline, so that the next one added gets its callbacks.
  neatlineCallbacksAdded = 0;
}

void SRDSurround::AddGenerationCallbacksOnSRDObject(SRDObject* element) {
  for (int code : {static_cast<int>(SRDElementGeneratedEvent::Code), static_cast<int>(SRDElementDegeneratedEvent::Code),
                   static_cast<int>(WObjectDestroyEvent::Code), static_cast<int>(JCreateCompleteEvent::Code)}) {
    // Removed first so that an element added twice still reports each event once; a doubled
    // callback would make generatedCount drift.
    element->RemoveCallback(code, ElementEventCB, EvAny, this, nullptr);
    element->AddCallback(code, ElementEventCB, EvImmediate, this, nullptr);
  }
}

void SRDSurround::RemoveGenerationCallbacksOnSRDObject(SRDObject* element) {
  for (int code : {static_cast<int>(SRDElementGeneratedEvent::Code), static_cast<int>(SRDElementDegeneratedEvent::Code),
                   static_cast<int>(WObjectDestroyEvent::Code)})
    element->RemoveCallback(code, ElementEventCB, EvAny, this, nullptr);
}

void SRDSurround::AreaEventCB(XOMEvent* event) {
  auto* surround = static_cast<SRDSurround*>(event->GetTarget());
  if (!surround || event->GetSource() != surround->area) return;
  TYRNMapArea* area = surround->area;
  SRDObject* neatline = surround->neatline;
  // True when the elements are anchored to the neatline. Only the neatline then answers the area,
  // and its own events reach the others through NeatlineEventCB, so an element does not react
  // twice to one change.
  const int followsNeatline = neatline && neatline->GetAnchor() && surround->master == neatline->GetAnchor();
  // Discards events of two kinds still queued from this area to this surround; events for other
  // listeners stay.
  auto dropQueued = [&](int first, int second) {
    DestroyMatchingEvents(EvNormal, first, area, surround, AreaEventCB, nullptr);
    DestroyMatchingEvents(EvNormal, second, area, surround, AreaEventCB, nullptr);
  };
  switch (event->GetCode()) {
    case ANCMovedEvent::Code: {
      auto* moved = static_cast<ANCMovedEvent*>(event);
      const double dx = moved->DeltaX, dy = moved->DeltaY;
      if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return;
      if (followsNeatline)
        surround->Move(neatline, dx, dy);
      else
        surround->ForEachElement([&](SRDObject* element) { surround->Move(element, dx, dy); }, 0);
      // A resize or rescale queued behind the move still comes: the
      // move alone does not place the elements that follow a resize.
      break;
    }
    case ANCResizedEvent::Code:
      if (followsNeatline)
        surround->Resize(neatline);
      else
        surround->ForEachElement([&](SRDObject* element) { surround->Resize(element); }, 0);
      // If the area queues a move, a resize and a rescale in that order, the elements react to the
      // move and then to the resize, and the rescale is dropped here. This spares them being
      // placed or rebuilt again for the same change.
      dropQueued(ANCMovedEvent::Code, ANCRescaledEvent::Code);
      break;
    case ANCRescaledEvent::Code:
      if (followsNeatline)
        surround->Rescale(neatline);
      else
        surround->ForEachElement([&](SRDObject* element) { surround->Rescale(element); }, 0);
      dropQueued(ANCMovedEvent::Code, ANCResizedEvent::Code);
      break;
    // The elements' area and layer names are asked for again and written into what they have
    // generated; elements that have no generation area or layer are passed over. The neatline is
    // included.
    case JDescriptionChangedEvent::Code:
      surround->ForEachElement(
          [](SRDObject* element) {
            if (TYRNMapArea* generation = element->GetGenerationArea())
              generation->SetDescription(element->GetGenerationAreaName().c_str());
            if (TYRNMapLayer* layer = element->GetGenerationLayer())
              layer->SetDescription(element->GetGenerationLayerName().c_str());
          },
          1);
      break;
    default:
      break;
  }
}

void SRDSurround::MapEventCB(XOMEvent* event) {
  auto* surround = static_cast<SRDSurround*>(event->GetTarget());
  if (!surround || event->GetSource() != surround->map) return;
  if (event->GetCode() == MAPAreaRemovedEvent::Code) {
    auto* removed = static_cast<MAPAreaRemovedEvent*>(event);
    // A map can hold several areas and reports the removal of each, so the id is compared and only
    // the surround of the removed area goes.
    if (!surround->area || removed->AreaId != surround->area->GetAreaId()) return;
    // The generated contents are taken away before the surround itself is destroyed, the
    // neatline's included.
    surround->ForEachElement(
        [](SRDObject* element) {
          if (element->IsGenerated()) element->Degenerate(1);
        },
        1);
    surround->Destroy();
    return;
  }
  if (event->GetCode() == MAPRSTRemovedEvent::Code) {
    auto* removed = static_cast<MAPRSTRemovedEvent*>(event);
    if (!surround->rst || removed->RSTId != surround->rst->GetUniqueId()) return;
    // UnlinkRSTFromMap stops listening before it detaches, so this was not the surround's own
    // doing. Without its table the surround cannot go on: the contents go first, then the surround
    // at once.
    surround->Degenerate();
    surround->DestroyNow();
  }
}

void SRDSurround::RSTEventCB(XOMEvent* event) {
  auto* surround = static_cast<SRDSurround*>(event->GetTarget());
  if (!surround || event->GetSource() != surround->rst) return;
  // The order matters. The callbacks come off while rst is still set; then rst is cleared, so that
  // degenerating does not try to unlink the dying table and DestroyRespond does not destroy it a
  // second time.
  surround->RemoveRSTCallbacks();
  surround->rst = nullptr;
  surround->rstLinked = 0;
  surround->Degenerate();
  surround->DestroyNow();
}

void SRDSurround::NeatlineEventCB(XOMEvent* event) {
  auto* surround = static_cast<SRDSurround*>(event->GetTarget());
  if (!surround || !surround->neatline || event->GetSource() != surround->neatline) return;
  switch (event->GetCode()) {
    case SRDElementMovedEvent::Code: {
      auto* moved = static_cast<SRDElementMovedEvent*>(event);
      const double dx = moved->DeltaX, dy = moved->DeltaY;
      if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return;
      // The neatline's shift is handed on unchanged, so elements with reaction 1 keep their
      // distance from it. The neatline is left out, as it has already moved.
      surround->ForEachElement([&](SRDObject* element) { surround->Move(element, dx, dy); }, 0);
      break;
    }
    case SRDElementResizedEvent::Code:
    // A rebuilt neatline may have a new extent, so the elements treat it as a resize and place
    // themselves again.
    case SRDElementRegeneratedEvent::Code:
      surround->ForEachElement([&](SRDObject* element) { surround->Resize(element); }, 0);
      break;
    case SRDElementRescaledEvent::Code:
      surround->ForEachElement([&](SRDObject* element) { surround->Rescale(element); }, 0);
      break;
    case SRDElementGeneratedEvent::Code:
    case SRDElementDegeneratedEvent::Code:
    case WObjectDestroyEvent::Code:
      // The neatline has no element callbacks of its own. Passing these events on makes it count
      // among the generated elements and lets its destruction be handled like that of the others.
      ElementEventCB(event);
      break;
    default:
      break;
  }
}

void SRDSurround::ElementEventCB(XOMEvent* event) {
  auto* surround = static_cast<SRDSurround*>(event->GetTarget());
  auto* element = dynamic_cast<SRDObject*>(static_cast<TYRNObject*>(event->GetSource()));
  if (!surround || !element) return;
  switch (event->GetCode()) {
    case SRDElementGeneratedEvent::Code:
      // The table enters the map with the first generated element. LinkRSTToMap does nothing when
      // it is already there.
      if (++surround->generatedCount > 0) surround->LinkRSTToMap();
      break;
    case SRDElementDegeneratedEvent::Code:
      // The table leaves the map with the last generated element, so an ungenerated surround
      // leaves no table there. After a failed generation it stays linked.
      if (--surround->generatedCount <= 0 && surround->rst && !element->GenerationFailed())
        surround->UnlinkRSTFromMap();
      break;
    case WObjectDestroyEvent::Code:
      surround->RemoveGenerationCallbacksOnSRDObject(element);
      // Done before the count below, so that the remaining elements are anchored to the area
      // again. The surround goes with its last element: one child still attached gives 1 - 1 = 0,
      // while one detached earlier with another remaining gives 1 - 0 = 1 and the surround stays.
      if (element == surround->neatline) surround->LoseNeatline();
      // The element is still a child while its destroy is announced, unless
      // it was detached first (a deletion from its menu).
      if (surround->GetChildCount() - (element->GetParent() == surround ? 1 : 0) <= 0) surround->Destroy();
      break;
    case JCreateCompleteEvent::Code:
      // The flags are set directly, with no generated event, so the count is taken anew instead of
      // being raised by one; an element already counted is not counted twice.
      element->ClearAllFlags();
      element->SetGeneratedFlag(1);
      surround->CountGeneratedElements();
      break;
    default:
      break;
  }
}

// ----------------------------------------------------------------- storage

int SRDSurround::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  if (area && map) {
    tree->AddChild(new PTNString("Application_Area_Name", Text(area->GetNameRef())));
    auto* table = dynamic_cast<RST*>(rst);
    if (table) {
      // A file id of -1 means the table has no file yet. It is saved now under a made name,
      // because the tree stores only a file name and a segment, not the styles. madeRSTFile
      // remembers that the file is this surround's, which DestroyRespond asks before deleting it.
      if (table->GetFileId() == -1) {
        char* name = MakeRSTFileName();
        table->Save(name, 0);
        std::free(name);
        const_cast<SRDSurround*>(this)->madeRSTFile = table->GetFileId() != -1;
      }
      FMFileManager* files = GetProjectFileManager();
      const char* project = ProjectNameOf(map);
      const char* file = files && table->GetFileId() != -1 ? files->GetFileName(table->GetFileId()) : nullptr;
      if (project && file) {
        // With a named project the name is stored relative to it, so that project and table can be
        // moved together. An unnamed project has no place of its own, and the full name is kept.
        char* relative = NamedProject(project, 0) ? LSCExtractCommonPath(project, file) : strdup(file);
        tree->AddChild(new PTNString("RST_Filename", relative ? relative : file));
        std::free(relative);
        tree->AddChild(new PTNInteger("RST_Segment", table->GetLayerNumber()));
      }
    }
  }
  if (master) {
    // With a neatline as master only its kind and name are stored. When the neatline is added
    // again, AddNeatlineCallbacks makes it the master.
    if (neatline && master == neatline->GetAnchor()) {
      tree->AddChild(new PTNString("Master_Type", "Neatline"));
      tree->AddChild(new PTNString("Neatline_Name", Text(neatline->GetNameRef())));
    } else if (master == static_cast<ANCAnchorable*>(area)) {
      tree->AddChild(new PTNString("Master_Type", "Area"));
    } else {
      IMPError(-1, 0,
               "The Master is not the Neatline nor is it the\nsurround's application area.  This is a programmer\n"
               "error in %s::Serialize().  Source object is %s.\n",
               "SRDSurround", Text(GetNameRef()));
    }
  }
  // On reading, the count is rebuilt from the elements themselves and not from this number.
  tree->AddChild(new PTNInteger("Generated_Objects", generatedCount));
  return 1;
}

int SRDSurround::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // The area and map must already be set by the constructor; they are not read from the tree.
  if (!area || !map || !area->IsA("TYRNMapArea")) {
    IMPError(-1, 0, "Deserializing a %s from a parent that is not anArea.\n", "SRDSurround");
    return 0;
  }
  // Both keys are needed to find the table. Without them none is loaded here, and
  // PostDeserializeChildren destroys a surround that has no table.
  if (HasKey(tree, "RST_Filename") && HasKey(tree, "RST_Segment")) {
    const char* stored = tree->GetChildAsString("RST_Filename");
    const int segment = tree->GetChildAsInteger("RST_Segment");
    const char* base = nullptr;
    // The stored name is resolved against the map's own name for a MahMap, else against the
    // project's. With no base it is taken as it stands, which suits the full name that Serialize
    // writes for an unnamed project.
    if (auto* mahMap = dynamic_cast<MahMap*>(map))
      base = mahMap->GetNameRef();
    else
      base = NamedProject(ProjectNameOf(map), 0);
    char* resolved = base ? LSCRelativeFilename(base, stored) : strdup(Text(stored));
    const std::string fileName = resolved ? resolved : Text(stored);
    std::free(resolved);
    RSTAbstract* found = nullptr;
    {
      IMPFatalScope quiet(0);
      FMFileManager* files = GetProjectFileManager();
      const int fileId = files ? files->FindFileIdByName(fileName.c_str()) : -1;
      RSTIndirect* shared =
          fileId >= 0 && RSTMgr::Instance() ? RSTMgr::Instance()->FindIndirectRSTForFile(fileId, segment) : nullptr;
      // A table that another surround already has open is copied, since each surround changes and
      // destroys its own table. A file not yet open is loaded by name, but only if it can be read.
      if (shared && shared->IsForSurround()) {
        found = RSTMgr::NewIndirectRSTCopy(shared);
      } else if (shared) {
        // One more reference, and one more use of its file.
        found = RSTMgr::GetIndirectRSTForFile(fileId, segment);
      } else if (access(fileName.c_str(), R_OK) == 0) {
        found = RSTMgr::GetIndirectRSTByName(fileName.c_str(), segment);
      }
    }
    // A negative answer from AddRST means the map refused the table. It is then destroyed, the
    // user is told the area, file and segment, and rst stays null.
    if (!found || map->AddRST(found) < 0) {
      if (found) found->DestroyNow();
      PostMessageF("%s\n%s%s\n%s%s\n%s%d\n",
                   NLSLookup("@NoSurroundRSTMsg1:A surround's RST was not found or could not be loaded.  Currently "
                             "all\nsurrounds require an RST thus the surround will not be loaded.\n"),
                   NLSLookup("@NoSurroundRSTMsg2:Surround applied on area:"), Text(area->GetDescription()),
                   NLSLookup("@NoSurroundRSTMsg3:RST file name:"), fileName.c_str(),
                   NLSLookup("@NoSurroundRSTMsg4:RST segment:"), segment);
      return 0;
    }
    rst = found;
    rst->SetUserVisible(0);
    rst->SetForSurround(1);
    // Reading a table back is not a change by the user, so it must not count as one that needs
    // saving.
    rst->SetModifiedFlag(0);
    // The table's first symbol file becomes the surround's, so AddSymbolFile returns it instead of
    // adding another.
    if (rst->GetNumberOfSymbolFiles() > 0) symbolFileIndex = 0;
    map->AddCallback(MAPRSTRemovedEvent::Code, MapEventCB, EvLow, this, nullptr);
    WatchRST();
  }
  if (HasKey(tree, "Master_Type")) {
    const char* type = tree->GetChildAsString("Master_Type");
    // The other stored type needs nothing here, because the neatline is a child and does not exist
    // yet at this point.
    if (type && !strcasecmp(type, "Area")) SetMaster(area);
  }
  return 1;
}

void SRDSurround::PostDeserializeChildren(const PTNSubTree*) {
  // A surround is kept only with a map, an area, a master, a table and at least one element. The
  // modified flag is cleared again because making the elements can touch the table.
  if (IsComplete() && GetChildCount() > 0) {
    rst->SetModifiedFlag(0);
    return;
  }
  Destroy();
}

// ------------------------------------------------------------- destruction

void SRDSurround::DestroyRespond() {
  // The neatline goes first, with its callbacks off and the pointer cleared, so that its
  // destruction does not lead back into LoseNeatline or into a second Destroy of this surround.
  if (neatline) {
    if (neatlineCallbacksAdded && map) RemoveNeatlineCallbacks();
    SRDObject* gone = neatline;
    neatline = nullptr;
    gone->DestroyNow();
  }
  if (areaCallbacksAdded && area && map) RemoveApplyAreaCallbacks();
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The children are destroyed later, with the base class. Without this their destroy events would
  // reach a surround that has already given up its table and area.
  ForEachElement([&](SRDObject* element) { RemoveGenerationCallbacksOnSRDObject(element); }, 1);
  FMFileManager* files = GetProjectFileManager();
  if (layerFileId != -1 && files) {
    FILE* handle = files->GetFileHandle(layerFileId);
    XOMArray* vectors = handle ? files->GetLayers(layerFileId, 116) : nullptr;
    XOMArray* channels = handle ? files->GetLayers(layerFileId, 2) : nullptr;
    // The layer file may by now hold other layers. It is deleted only if it is open, deleting is
    // allowed and neither list has an entry left.
    const int empty = (!vectors || vectors->GetCount() == 0) && (!channels || channels->GetCount() == 0);
    delete vectors;
    delete channels;
    if (handle && deleteFiles && empty) {
      // The name is copied before the file is closed, because it is found through the file id.
      const std::string name = Text(files->GetFileName(layerFileId));
      files->CloseFile(layerFileId, 1);
      if (!name.empty()) unlink(name.c_str());
    }
    layerFileId = -1;
  }
  if (rst) {
    auto* table = dynamic_cast<RST*>(rst);
    // Both file names come from the table, so they are copied before it is destroyed; the files
    // themselves are deleted only afterwards.
    const std::string fileName =
        table && files && table->GetFileId() != -1 ? Text(files->GetFileName(table->GetFileId())) : "";
    const std::string symbolName = rst->GetNumberOfSymbolFiles() > 0 ? Text(rst->GetSymbolFileName(0)) : "";
    RemoveRSTCallbacks();
    UnlinkRSTFromMap();
    RSTAbstract* gone = rst;
    rst = nullptr;
    // UnlinkRSTFromMap has put the watch on the table back. It must come off again, or the
    // DestroyNow below would call RSTEventCB and start destroying this surround a second time.
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->DestroyNow();
    // Only files this surround made itself go with it: a table loaded by
    // name may be another project's.
    if (deleteFiles && files && madeRSTFile) {
      if (!fileName.empty()) unlink(fileName.c_str());
      if (!symbolName.empty()) unlink(symbolName.c_str());
    }
  }
  map = nullptr;
  area = nullptr;
  master = nullptr;
  symbolFileIndex = -1;
  // The base class comes last, when the table is gone and the pointers to map, area and master are
  // cleared.
  TYRNFactoryBuilder::DestroyRespond();
}

// ------------------------------------------------------------ default elements

namespace {

// The element the quick style carries, when it is of the wanted kind.
template <class T>
T* QuickStyleSource(SRDQuickStyle* quickStyle) {
  // Null without a quick style, without an element in it, or when its element is of another kind;
  // the makers then fall back to their defaults.
  return quickStyle ? dynamic_cast<T*>(quickStyle->GetElement()) : nullptr;
}

// An element of a kind whose look a quick style copies whole: from the
// quick style's element when there is one, else made by the defaults.
template <class T, class MakeDefault>
SRDObject* AddElementOfKind(SRDSurround* surround, const char* label, SRDQuickStyle* quickStyle,
                            MakeDefault makeDefault) {
  // makeDefault is a callable and not a finished element, so the default is built only when the
  // quick style has nothing to copy. Any T used here needs the constructor that copies from a
  // source element.
  SRDObject* element;
  if (T* source = QuickStyleSource<T>(quickStyle))
    element = new T(surround, label, source, label, surround->GetRST(), quickStyle, 1);
  else
    element = makeDefault();
  surround->AddSurroundElement(element);
  return element;
}

}  // namespace

// Adding the neatline also makes it the master, so elements made earlier are re-anchored from the
// area to it.
SRDObject* SRDSurround::CreateNeatline(SRDQuickStyle* quickStyle) {
  const char* label = "@@Neatline";
  return AddElementOfKind<SRDNeatline>(this, label, quickStyle, [&] {
    return new SRDNeatline(this, label, nullptr, this, 0.0, 0.0, 0.0, 0.0, 1, 2, 2, 0);
  });
}

SRDObject* SRDSurround::CreateBorder(SRDQuickStyle* quickStyle) {
  const char* label = "@@Border";
  return AddElementOfKind<SRDBorder>(this, label, quickStyle, [&] {
    return new SRDBorder(this, label, nullptr, this, 13.0, 13.0, 13.0, 13.0, 1, 2, 2, 0);
  });
}

SRDObject* SRDSurround::CreateGrid(SRDQuickStyle* quickStyle) {
  const char* label = "@@Grid";
  SRDObject* element;
  // The source is used only to test the kind. The grid's constructor takes the quick style itself
  // and not the element inside it, which is why AddElementOfKind does not serve here; the legend
  // below is alike.
  if (QuickStyleSource<SRDGrid>(quickStyle))
    element = new SRDGrid(this, label, quickStyle, label, rst, quickStyle, 1, 1);
  else
    element = new SRDGrid(this, label, this, 1, 2, 2, 0);
  AddSurroundElement(element);
  return element;
}

SRDObject* SRDSurround::CreateLegend(SRDQuickStyle* quickStyle) {
  const char* label = "@@Legend";
  SRDObject* element;
  if (QuickStyleSource<SRDLegend>(quickStyle))
    element = new SRDLegend(this, label, quickStyle, label, rst);
  else
    element = new SRDLegend(this, label, rst, label, 1, 1, 0.5, SRDMillimeters(), 1, 5, 1, 1, 15.0, 0.0, 1, 0, 2, 0, 1,
                            1, 2, 4);
  AddSurroundElement(element);
  return element;
}

SRDObject* SRDSurround::CreateLogo(SRDQuickStyle* quickStyle) {
  const char* label = "@@Logo";
  // Both ways through AddElementOfKind make an SRDLogo, which is what allows the static_cast that
  // follows.
  SRDObject* element = AddElementOfKind<SRDLogo>(this, label, quickStyle, [&] {
    return new SRDLogo(this, label, nullptr, this, -13.0, -20.0, 6, 0, 1, 1, 2, 4, IMPMunge("$ZYQHOME/etc/tkv.lgo"));
  });
  // The resolution follows this sheet; the size stays as made.
  auto* logo = static_cast<SRDLogo*>(element);
  logo->SetDPI(logo->GetDefaultDPI(), 0);
  return logo;
}

// The label has the form of a lookup key followed by its default text, like the key for the
// unnamed project above.
SRDObject* SRDSurround::CreateNorthArrow(SRDQuickStyle* quickStyle) {
  const char* label = "@NorthArrow:North Arrow";
  return AddElementOfKind<SRDNorthArrow>(this, label, quickStyle, [&] {
    return new SRDNorthArrow(this, label, nullptr, this, 13.0, -20.0, 8, 2, 1, 1, 2, 4);
  });
}

SRDObject* SRDSurround::CreateScalebar(SRDQuickStyle* quickStyle) {
  const char* label = "@@Scalebar";
  return AddElementOfKind<SRDScalebar>(this, label, quickStyle, [&] {
    return new SRDScalebar(this, label, this, 1, 3, "Unused Parameter", 2.55, 1, 4, 1.0, 1, 0, 1.0, 0.33, 1, 1, 1, 2, 4,
                           0.0, -20.0, 7, 1);
  });
}

SRDObject* SRDSurround::CreateTitle(SRDQuickStyle* quickStyle) {
  const char* label = "@@Title";
  // These texts belong to the default title only; when the quick style carries a title, this
  // lambda does not run.
  return AddElementOfKind<SRDTitle>(this, label, quickStyle, [&] {
    return new SRDTitle(this, label, nullptr, 0.0, 15.0, 1, 7, 1, 1, 2, 4, "Title", "Subtitle", 2.64, 1);
  });
}
