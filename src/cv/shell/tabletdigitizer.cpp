// The tablet device binding and the tablet digitizer.
#include "cv/shell/tabletdigitizer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/stringlist.h"
#include "base/low/tablet.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tiedown.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

// Connects one digitizer tablet to the viewer. PollTablet reads packets from the module's device
// and hands them to the override listener if one is set, otherwise to the digitizer child of the
// active map area. ProcessPacket takes a packet through the tie-down, the two georeferencings and
// the paper coordinates, then sends cursor events or a key press or invokes an action, as the
// button table says. Device, button table and last position are module state shared by all
// digitizers. ResetTabletDigitizer builds the first two and needs the application and the viewer
// window; RegisterTabletDigitizerClass puts in the default tie-down table.
TYRNTieDownHooks gTieDown{};
std::unique_ptr<DIGTablet> gDevice;
std::unique_ptr<TYRNButtonAssignments> gAssignments;
TYRNPacketListener* gOverride = nullptr;
// The last packet that counted as pointer input, in raw tablet units. ProcessPacket compares
// against it to drop moves that change neither position nor button.
int gLastX = 0, gLastY = 0, gLastButton = 0;

// Runs at process exit. It is registered at most once, by whichever of ResetTabletDigitizer and
// SetTabletDevice comes first.
void ReleaseTablet() {
  gDevice.reset();
  gAssignments.reset();
}

void ConditionChanged() {
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNObject* window = project ? project->GetViewWindow() : nullptr;
  if (window) window->SendEvent(new UIConditionChangedEvent(window));
}

// Null stands for the application's active area, so the result is still null when there is no
// application or no active area.
TYRNObject* AreaOrActive(TYRNObject* area) {
  if (area) return area;
  TKVApp* app = GetTKVApp();
  return app ? app->GetActiveArea() : nullptr;
}

// An unset key answers 0 and leaves the value alone, so the caller's default stands. A set key
// answers 1 even when its text is no number: "9600" gives 9600, "abc" gives 0.
int Preference(const char* key, int* value) {
  const char* text = WPrefFetch(key);
  if (!text) return 0;
  *value = std::atoi(text);
  return 1;
}

// The coordinates are paper coordinates of the map area, not tablet units; ProcessPacket has
// converted them before it calls this.
template <class Event>
void SendTabletEvent(TKVCursor* cursor, double x, double y, int button, int modifiers) {
  auto* event = new Event(cursor);
  event->x = x;
  event->y = y;
  event->button = button;
  event->modifiers = modifiers;
  cursor->SendEvent(event);
}

}  // namespace

const TYRNTieDownHooks* TYRNSetTieDownHooks(const TYRNTieDownHooks* hooks) {
  static TYRNTieDownHooks former;
  former = gTieDown;
  gTieDown = hooks ? *hooks : TYRNTieDownHooks{};
  // The answer is null when the former table had neither create nor transform, even if other
  // entries were set. It points at a single static copy, which the next call overwrites.
  return former.create || former.transform ? &former : nullptr;
}

// ---------------------------------------------------------------- binding

DIGTablet* TKVApp::CreateTabletDevice(WUXElement* element) {
  // Two preferences decide: "DIG-Device" is the port and "DIG-Tablet" the model, looked up without
  // regard to case in the tablet configuration. If either is missing or the model is unknown, no
  // device is made and the caller gets null.
  const char* device = WPrefFetch("DIG-Device");
  const char* model = WPrefFetch("DIG-Tablet");
  int count = 0;
  Tablet* tablets = TabReadConfig(&count);
  const Tablet* found = nullptr;
  for (int i = 0; model && tablets && i < count && !found; ++i)
    if (tablets[i].name && !strcasecmp(tablets[i].name, model)) found = &tablets[i];
  if (!device || !found) {
    TabFreeTablets(tablets, count);
    return nullptr;
  }
  // The preferences override single settings on a private copy, so the entry read from the
  // configuration stays as it was. The match points into the configuration array, which is
  // therefore freed only further down.
  auto* definition = static_cast<Tablet*>(std::calloc(1, sizeof(Tablet)));
  TabInitStructure(definition);
  TabCopy(definition, found);
  int value = 0;
  if (Preference("DIG-BaudRate", &value)) definition->baud = value;
  if (Preference("DIG-Parity", &value)) definition->parity = value;
  if (Preference("DIG-DataBits", &value)) definition->dataBits = value;
  if (Preference("DIG-StopBits", &value)) definition->stopBits = value;
  int api = 0;
  DIGTablet* made = nullptr;
  // A non-zero "DIG-API" forces the generic driver. With 0 or no preference the Wintab device is
  // taken when its driver is there, and the generic one otherwise.
  if ((Preference("DIG-API", &api) && api != 0) || !DIGWintabTablet::AsAWintabDriver())
    made = new DIGGenericTablet(device, definition);
  else
    made = new DIGWintabTablet(element ? element->GetNTVElement() : nullptr);
  TabFreeTablets(tablets, count);
  // The definition is freed as soon as the device exists, so a device has to take what it needs
  // from it while it is constructed.
  TabFreeTablets(definition, 1);
  return made;
}

// Keys are numbered from 1 and the first missing number ends the list: with 1, 2 and 4 set, 4 is
// not read. A malformed value is skipped but does not end it. "Left Mouse Click^1" gives the role
// "Left Mouse Click" with modifier 1. The caller owns the table.
TYRNButtonAssignments* TKVApp::ReadButtonAssignments() {
  auto* assignments = new TYRNButtonAssignments;
  for (int n = 1;; ++n) {
    char key[64];
    std::snprintf(key, sizeof key, "DIG-ButtonAssignment %d", n);
    const char* value = WPrefFetch(key);
    if (!value) break;
    const std::string text = value;
    const size_t caret = text.find('^');
    // Exactly two parts: a role and a modifier.
    if (caret == std::string::npos || text.find('^', caret + 1) != std::string::npos) continue;
    (*assignments)[n] = {text.substr(0, caret), std::atoi(text.c_str() + caret + 1)};
  }
  return assignments;
}

int HasTabletDigitizer(TYRNObject* area) {
  TYRNObject* found = AreaOrActive(area);
  return found && found->GetNamedChild("TabletDigitizer") ? 1 : 0;
}

TYRNTabletDigitizer* GetTabletDigitizer(TYRNObject* area) {
  TYRNObject* found = AreaOrActive(area);
  if (!found) return nullptr;
  if (auto* digitizer = dynamic_cast<TYRNTabletDigitizer*>(found->GetNamedChild("TabletDigitizer"))) return digitizer;
  return new TYRNTabletDigitizer(found, "TabletDigitizer");
}

int IsTabletDigitizerOpen() { return gDevice && gDevice->IsOpened() ? 1 : 0; }

void SetTabletDigitizerOpen(int open) {
  // Nothing happens when the tablet is already in the wanted state, so the viewer's conditions are
  // not looked at again for nothing.
  if ((open ? 1 : 0) == IsTabletDigitizerOpen()) return;
  if (!open) {
    if (gDevice) gDevice->Close();
  } else if (gDevice) {
    gDevice->Open();
  } else {
    // Without a device one is built first. The reset does not open it, since nothing was open
    // before, and it may leave none when the preferences name no known tablet; hence the second
    // test.
    ResetTabletDigitizer();
    if (gDevice) gDevice->Open();
  }
  ConditionChanged();
}

void ResetTabletDigitizer() {
  TKVApp* app = GetTKVApp();
  TYRNViewWindow* viewer = ViewerWindow();
  WUXWindow* element = viewer ? viewer->GetToolkitWindow() : nullptr;
  if (!app || !element) return;
  // Must be read before the device is replaced, because the answer comes from the device that is
  // about to go.
  const int wasOpen = IsTabletDigitizerOpen();
  // The new device is constructed before the former one is destroyed. A null answer leaves the
  // module without a device.
  gDevice.reset(app->CreateTabletDevice(element));
  if (wasOpen && gDevice) gDevice->Open();
  gAssignments.reset(app->ReadButtonAssignments());
  if (!IMPRegisteredForExit(ReleaseTablet)) IMPAtExit(ReleaseTablet);
}

int PollTablet() {
  if (!IsTabletDigitizerOpen()) return 0;
  TYRNPacketListener* listener = gOverride;
  if (!listener) {
    // Asked first because GetTabletDigitizer makes a missing digitizer; polling alone must not add
    // one to the map area.
    if (!HasTabletDigitizer(nullptr)) return 0;
    listener = GetTabletDigitizer(nullptr);
  }
  DIGPacket packet{};
  const int first = gDevice->Read(&packet);
  // The device is checked again before each further read, since handling a packet can run an
  // action that closes or replaces it.
  for (int read = first; read; read = gDevice && gDevice->IsOpened() ? gDevice->Read(&packet) : 0)
    listener->ProcessPacket(packet);
  return first;
}

TYRNPacketListener* SetTabletPacketOverride(TYRNPacketListener* listener) {
  TYRNPacketListener* former = gOverride;
  gOverride = listener;
  return former;
}

DIGTablet* GetTabletDevice() { return gDevice.get(); }

// Takes ownership and destroys the device held before. The button table is left as it is.
void SetTabletDevice(DIGTablet* device) {
  gDevice.reset(device);
  if (!IMPRegisteredForExit(ReleaseTablet)) IMPAtExit(ReleaseTablet);
}

namespace {

// The default table, for tie-downs of class TYRNTieDown. Each function casts its argument and does
// nothing or answers 0 for another class; a failed transform leaves the output coordinates
// untouched.
const TYRNTieDownHooks kTieDownSet{
    [](TYRNObject* parent, const char* name) -> TYRNObject* { return new TYRNTieDown(parent, name); },
    [](TYRNObject* target, const TYRNObject* source) {
      if (auto* set = dynamic_cast<TYRNTieDown*>(target)) set->CopyFrom(dynamic_cast<const TYRNTieDown*>(source));
    },
    [](const TYRNObject* tieDown) {
      auto* set = dynamic_cast<const TYRNTieDown*>(tieDown);
      return set ? set->IsValid() : 0;
    },
    [](const TYRNObject* tieDown, double x, double y, double* outX, double* outY) {
      auto* set = dynamic_cast<const TYRNTieDown*>(tieDown);
      if (!set || !set->Transform(&x, &y)) return 0;
      *outX = x;
      *outY = y;
      return 1;
    },
    "TYRNTieDown"};

// The active area's digitizer, without making one.
TYRNTabletDigitizer* ActiveDigitizer() {
  TYRNObject* area = AreaOrActive(nullptr);
  return area ? dynamic_cast<TYRNTabletDigitizer*>(area->GetNamedChild("TabletDigitizer")) : nullptr;
}

}  // namespace

void RegisterTabletDigitizerClass() {
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNTabletDigitizer", "TYRNObject", TYRNTabletDigitizer::Create);
  TYRNRegisterTieDown();
  // The packets go through the tie-down sets unless a table came first.
  if (!gTieDown.create && !gTieDown.transform) gTieDown = kTieDownSet;
  TYRNRegisterFacilityTerm("TabletDigitizerIsDigitizing", IsTabletDigitizerOpen);
  TYRNRegisterFacilityTerm("TabletDigitizerIsRegistered", [] {
    TYRNTabletDigitizer* digitizer = ActiveDigitizer();
    TYRNObject* tieDown = digitizer ? digitizer->GetTieDown() : nullptr;
    return tieDown && gTieDown.isValid && gTieDown.isValid(tieDown) ? 1 : 0;
  });
}

// ---------------------------------------------------------------- digitizer

TYRNTabletDigitizer::TYRNTabletDigitizer(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNTabletDigitizer", "TYRNObject", Create);
}

// Takes back the callbacks set by Watch, so that a child destroyed later does not call into a
// digitizer that is gone. Children destroyed earlier were already set to null by ChildGoneCB.
TYRNTabletDigitizer::~TYRNTabletDigitizer() {
  for (TYRNObject* child : {static_cast<TYRNObject*>(pTieDownGeoref), pTieDown})
    if (child) child->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

TYRNObject* TYRNTabletDigitizer::Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo) {
  auto* digitizer = new TYRNTabletDigitizer(parent, name);
  if (!digitizer->Deserialize(instanceInfo)) {
    digitizer->DestroyNow();
    return nullptr;
  }
  return digitizer;
}

// Every pointer to a child that is kept passes through here, so ChildGoneCB can clear it when the
// child is destroyed. Null is ignored, which lets SetTieDown pass on a failed create.
void TYRNTabletDigitizer::Watch(TYRNObject* child) {
  if (child) child->AddCallback(WObjectDestroyEvent::Code, ChildGoneCB, EvImmediate, this, nullptr);
}

void TYRNTabletDigitizer::ChildGoneCB(XOMEvent* event) {
  auto* digitizer = static_cast<TYRNTabletDigitizer*>(event->GetTarget());
  if (event->GetSource() == digitizer->pTieDownGeoref) digitizer->pTieDownGeoref = nullptr;
  if (event->GetSource() == digitizer->pTieDown) digitizer->pTieDown = nullptr;
}

void TYRNTabletDigitizer::PostDeserializeChildren(const PTNSubTree*) {
  // Each only when it is the one child of its class: with two, which is
  // the tablet's is not known.
  if (GetChildCount(nullptr, "TYRNGeoref") == 1)
    for (int i = 0; i < GetChildCount(); ++i)
      if (auto* georef = dynamic_cast<TYRNGeoref*>(GetChild(i))) Watch(pTieDownGeoref = georef);
  const char* tieDownClass = gTieDown.className ? gTieDown.className : "TYRNTieDown";
  if (GetChildCount(nullptr, tieDownClass) == 1)
    for (int i = 0; i < GetChildCount(); ++i)
      if (GetChild(i)->IsA(tieDownClass)) Watch(pTieDown = GetChild(i));
}

void TYRNTabletDigitizer::SetGeoref(const TYRNGeoref* georef) {
  if (!georef) return;
  if (!pTieDownGeoref) Watch(pTieDownGeoref = new TYRNGeoref(this, "TieDownGeoref"));
  pTieDownGeoref->SetFrom(georef);
}

// Needs both create and copy in the table; without them the call has no effect. The digitizer
// keeps its own copy, so the caller's tie-down may change or go afterwards.
void TYRNTabletDigitizer::SetTieDown(const TYRNObject* tieDown) {
  if (!tieDown || !gTieDown.create || !gTieDown.copy) return;
  if (!pTieDown) Watch(pTieDown = gTieDown.create(this, "TieDown"));
  if (pTieDown) gTieDown.copy(pTieDown, tieDown);
  ConditionChanged();
}

void TYRNTabletDigitizer::ProcessPacket(const DIGPacket& packet) {
  DebugOver(1, "TYRNTabletDigitizer::ProcessPacket() Position: (%d, %d) Button %d\n", packet.x, packet.y,
            packet.button);
  double gx = packet.x, gy = packet.y;
  if (gTieDown.transform) {
    // With a transform installed, packets are dropped until there is a valid tie-down. Without one
    // the raw tablet units are taken as georeferenced coordinates.
    if (!pTieDown || (gTieDown.isValid && !gTieDown.isValid(pTieDown))) return;
    if (!gTieDown.transform(pTieDown, packet.x, packet.y, &gx, &gy)) return;
  }
  // A button without an assignment keeps the role "None". Plain moves still go through with it;
  // other packets stop at the test further down.
  std::string role = "None";
  int modifier = 0;
  if (gAssignments)
    if (auto found = gAssignments->find(packet.button); found != gAssignments->end()) {
      role = found->second.first;
      modifier = found->second.second;
    }
  TYRNViewWindow* viewer = ViewerWindow();
  TKVCursor* cursor = viewer ? viewer->GetCursor() : nullptr;
  auto* area = dynamic_cast<TYRNMapArea*>(GetParent());
  TYRNGeoref* areaGeoref = area ? area->GetGeorefRef() : nullptr;
  if (!cursor || !area || !pTieDownGeoref || !areaGeoref) return;
  double ax = 0, ay = 0, px = 0, py = 0;
  // Points of one system need no transform (and a pixel system has none).
  if (pTieDownGeoref->IsGeosysCompatible(areaGeoref)) {
    ax = gx;
    ay = gy;
  } else if (!pTieDownGeoref->GeorefToGeoref(gx, gy, areaGeoref, &ax, &ay)) {
    return;
  }
  if (!area->GeorefToPaper(ax, ay, &px, &py)) return;

  const bool moved = packet.x != gLastX || packet.y != gLastY;
  if (packet.event == DIG_EVENT_MOVE && packet.button == 0) {
    // A move with no button is sent only if something changed. After a move to (100, 200) a second
    // packet there sends nothing, unless a button was down in between: then one move with button 0
    // goes out.
    if (moved || gLastButton != 0) SendTabletEvent<DIGMouseMovedEvent>(cursor, px, py, 0, 0);
    gLastX = packet.x;
    gLastY = packet.y;
    gLastButton = 0;
    return;
  }
  if (role == "None") return;
  static const char* const kMouseRoles[] = {"Left Mouse Click", "Middle Mouse Click", "Right Mouse Click"};
  // The position in the list gives the button number from 1, so "Right Mouse Click" at index 2
  // becomes button 3, whatever button of the tablet carries the role.
  for (int b = 0; b < 3; ++b) {
    if (role != kMouseRoles[b]) continue;
    const int button = b + 1;
    switch (packet.event) {
      case DIG_EVENT_MOVE:
        if (moved || gLastButton != button) SendTabletEvent<DIGMouseMovedEvent>(cursor, px, py, button, modifier);
        break;
      case DIG_EVENT_PRESS:
        SendTabletEvent<DIGButtonPressedEvent>(cursor, px, py, button, modifier);
        break;
      // A point packet stands for a whole click, so the cursor is first moved there and then gets
      // the press and the release, in that order.
      case DIG_EVENT_POINT:
        SendTabletEvent<DIGMouseMovedEvent>(cursor, px, py, button, modifier);
        SendTabletEvent<DIGButtonPressedEvent>(cursor, px, py, button, modifier);
        SendTabletEvent<DIGButtonReleasedEvent>(cursor, px, py, button, modifier);
        break;
      case DIG_EVENT_RELEASE:
        SendTabletEvent<DIGButtonReleasedEvent>(cursor, px, py, button, modifier);
        break;
      default:
        break;
    }
    gLastX = packet.x;
    gLastY = packet.y;
    gLastButton = button;
    return;
  }
  // These roles become key presses. 0x10000 is the same code as kEnterKey in the tie-down panel.
  static const struct {
    const char* role;
    int key;
  } kKeys[] = {{"Enter", 0x10000}, {"Escape", 0x10001}, {"Delete", 0x10008}};
  for (const auto& k : kKeys)
    if (role == k.role) {
      auto* key = new WUXKeyPressEvent(cursor);
      key->key = k.key;
      key->modifier = modifier;
      cursor->SendEvent(key);
      return;
    }
  // Any other role is taken as the name of an action, which runs only when it exists and is
  // sensitive. Its result belongs to this call and is freed here.
  if (TYRNAction* action = FindAction(role.c_str()); action && action->IsSensitiveFor(nullptr))
    FreeValueNode(action->Invoke(nullptr, 0, nullptr));
}
