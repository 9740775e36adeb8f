// The GPS tool window: its settings from the preferences, the reads of the receiver as delayed events the
// window sends itself, the fix shown and clicked into the viewer at its position, and the capture buttons.
#include "cv/viewer/gpstool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/renderers/rasterview.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Drives the receiver from the GUI thread: a read connects the port, takes one sentence, keeps it
// as the current fix and disconnects again. Poll then asks for the next read with a delayed
// message that returns to it through MessageCB. Two flags steer this: streaming asks for further
// reads and readFailed ends them, and UpdateButtons brings the buttons in line with both. GoToFix
// turns a position into map coordinates and plays a mouse click to the viewer's cursor. gPanel is
// the one live panel; it is cleared when the panel closes or its project goes, so the next
// Instance call builds a new one.
GPSToolPanel* gPanel = nullptr;

enum Button { kSetup, kCapturePoint, kFinish, kClose, kHelp };
// Carries the number itself in the pointer, which is never followed; ButtonCB casts it back.
// kSetup is 0 and therefore the same as a null tag.
void* Tag(Button b) { return reinterpret_cast<void*>(intptr_t(b)); }

// The key code the viewer's tools take as the end of a shape.
constexpr int kEnterKey = 0x10000;

const char kPortMessage[] = "Make sure the serial port of your computer is working properly.";
const char kNoDataWarning[] =
    "Cannot establish communication between the GPS and the computer.\nMake sure the cable is connected properly "
    "from the GPS to the serial port,\nalso make sure the GPS is turned on.";
const char kBadDataWarning[] =
    "Cannot interpret the data from GPS. Make sure that the GPS is sending the\nproper NMEA format.";
const char kNotProjectable[] = "Error: Points are not reprojectable.\n";
const char kOutsideArea[] =
    "The coordinate from the GPS unit does not fall within the current map area.\nCursor position has been not "
    "changed, nor have any new points been added.\n";

TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

// Null without an application, a project or a viewer window of this type, so callers test the
// result.
TYRNViewWindow* CurrentViewWindow() {
  TYRNProject* project = CurrentProject();
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// Missing and empty text give the fallback, but text without a number gives 0.
int Setting(const char* key, int fallback) {
  const char* text = WPrefFetch(key);
  return text && *text ? static_cast<int>(std::strtol(text, nullptr, 10)) : fallback;
}

// An empty stored device name therefore means the default one.
std::string TextSetting(const char* key, const std::string& fallback) {
  const char* text = WPrefFetch(key);
  return text && *text ? text : fallback;
}

// One template for the events of a click, so that they carry the same button and the same place.
// The map fields take paper coordinates, and raster and grid share one pair.
template <class Event>
void SendClick(TKVCursor* cursor, double paperX, double paperY, double rasterX, double rasterY) {
  auto* event = new Event(cursor);
  event->Button = 1;
  event->Modifiers = 0;
  event->InMap = 1;
  event->RasterX = event->GridX = rasterX;
  event->RasterY = event->GridY = rasterY;
  event->MapX = paperX;
  event->MapY = paperY;
  cursor->SendEvent(event);
}

}  // namespace

// While a panel exists the arguments are ignored and that panel is returned. The result is null if
// there is neither a viewer window nor a parent to own a new one.
GPSToolPanel* GPSToolPanel::Instance(WUXParent* parent, const char* device, const char* mode, int baud, int parity,
                                     int dataBits, int stopBits) {
  if (gPanel) return gPanel;
  TYRNViewWindow* viewer = CurrentViewWindow();
  WUXParent* owner = viewer && viewer->GetToolkitWindow() ? viewer->GetToolkitWindow() : parent;
  if (!owner) return nullptr;
  gPanel = new GPSToolPanel(owner, device, mode);
  // The command's port settings stand where the preferences say nothing.
  gPanel->baud = Setting("GPS-BaudRate", baud);
  gPanel->parity = static_cast<uint8_t>(Setting("GPS-Parity", parity));
  gPanel->dataBits = static_cast<uint8_t>(Setting("GPS-DataBits", dataBits));
  gPanel->stopBits = static_cast<uint8_t>(Setting("GPS-StopBits", stopBits));
  // Made last, as it needs the device and mode that the constructor loaded and the port settings
  // just above. The destructor gives this instance back with ReleaseInstance.
  gPanel->reader = NMEA_GPS::GetInstance(gPanel->device.c_str(), gPanel->mode.c_str(), gPanel->baud, gPanel->parity,
                                         gPanel->dataBits, gPanel->stopBits);
  gPanel->UpdateButtons();
  return gPanel;
}

int GPSToolPanel::Exists() { return gPanel != nullptr; }

void GPSToolPanel::Open(WUXParent* parent, const char* device, const char* mode, int baud, int parity, int dataBits,
                        int stopBits) {
  if (GPSToolPanel* panel = Instance(parent, device, mode, baud, parity, dataBits, stopBits))
    panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

GPSToolPanel::GPSToolPanel(WUXParent* parent, const char* device, const char* mode)
    : WUXWindow(parent, "GPSToolW", WUXResList(wuxKeyFromList, wuxTitle, "@GPSTool:GPS Tool", wuxEnd)),
      defaultDevice(device ? device : "COM1"),
      defaultMode(mode ? mode : "r") {
  LoadSettings();
  // The source side of the conversions in GoToFix: receiver positions are longitude and latitude,
  // and the map area brings the target.
  longLat.reset(new TYRNGeoref(nullptr, "GPSGeoref"));
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, "LONG/LAT E012", 0, 0, 1, 1);
  longLat->SetProjection(&projection);

  auto* top = new WUXArea(this, "mseLocSetupA", wuxEnd);
  auto* location = new WUXArea(top, "LocationA", wuxTitle, "@Location:Location", wuxEnd);
  auto* timeL = new WUXLabel(location, "TimeL", wuxText, "@TimeGMT:Time (GMT)", wuxEnd);
  timeValue = new WUXLabel(location, "TimeValL", wuxText, "", wuxWidthInChars, 12, wuxEnd);
  auto* latL = new WUXLabel(location, "LatL", wuxText, "@@Latitude", wuxEnd);
  latValue = new WUXLabel(location, "LatValL", wuxText, "", wuxWidthInChars, 18, wuxEnd);
  auto* lonL = new WUXLabel(location, "LongitudeL", wuxText, "@@Longitude", wuxEnd);
  lonValue = new WUXLabel(location, "LongitudeValL", wuxText, "", wuxWidthInChars, 18, wuxEnd);
  auto* altL = new WUXLabel(location, "AltitudeL", wuxText, "@@Elevation", wuxEnd);
  altValue = new WUXLabel(location, "AltitudeValL", wuxText, "", wuxWidthInChars, 3, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, timeL, wuxElement, timeValue, wuxElement, latL, wuxElement,
                 latValue, wuxElement, lonL, wuxElement, lonValue, wuxElement, altL, wuxElement, altValue, wuxEnd);
  setup = new WUXButton(top, "SetupB", wuxText, "@Setup_LLL:Setup ...", wuxHintText,
                        "@GPSSetupConnect:Setup connection", wuxEnd);
  setup->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(kSetup));
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, location, wuxElement, setup, wuxEnd);

  auto* collection = new WUXArea(this, "DataCollectionA", wuxTitle, "@GPSDataCollection:DataCollection", wuxEnd);
  captureStream = new WUXCheckBox(collection, "CaptureStreamB", wuxText, "@GPSCaptureStream:Capture Stream",
                                  wuxHintText, "@GPSCaptureStreamMode:Capture data in stream mode", wuxEnd);
  captureStream->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  capturePoint = new WUXButton(collection, "CapturePointB", wuxText, "@GPSCapturePoint:Capture Point", wuxHintText,
                               "@GPSCapturePointData:Capture point data", wuxEnd);
  capturePoint->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(kCapturePoint));
  finish = new WUXButton(collection, "FinishB", wuxText, "@@Finish", wuxHintText,
                         "@GPSFinishClick:Simulate mouse double-click", wuxEnd);
  finish->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(kFinish));
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, captureStream, wuxElement, capturePoint, wuxElement, finish,
                 wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, top, wuxElement, collection, wuxEnd);
  AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                  ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(kClose), wuxEnd);
  AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, ButtonCB,
                  wuxCallbackTarget, this, wuxCallbackData, Tag(kHelp), wuxEnd);

  // The window is both sender and target of these two events: the first means that a read is due,
  // the second that the buttons need refreshing.
  AddCallback(XOMMessageEvent::Code, MessageCB, EvNormal, this, nullptr);
  AddCallback(JMiscEvent::Code, MiscCB, EvNormal, this, nullptr);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, this, nullptr);
  // PopdownCB destroys the panel, so it is connected at a lower priority than the other callbacks
  // here.
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
}

GPSToolPanel::~GPSToolPanel() {
  // The project may outlive the panel and would otherwise keep a callback to it. After
  // ProjectGoneCB the pointer is null and this is skipped.
  if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (reader) {
    reader->Disconnect();
    NMEA_GPS::ReleaseInstance();
  }
  // The test keeps a newer panel registered if one was built before this one was destroyed.
  if (gPanel == this) gPanel = nullptr;
}

void GPSToolPanel::LoadSettings() {
  device = TextSetting("GPS-Device", defaultDevice);
  mode = TextSetting("GPS-Mode", defaultMode);
  interval = Setting("GPS-Interval", 20);
}

// Frees the port and sets the flag that Poll and UpdateButtons look at. The streaming flag is left
// to UpdateButtons, which clears it after a failure.
void GPSToolPanel::Fail() {
  readFailed = 1;
  if (reader) reader->Disconnect();
}

// Connects, reads, parses and keeps one sentence, with a message for each stage that can fail.
// After a failure the earlier fix and the labels stay as they were, and the port is disconnected
// on every way out.
void GPSToolPanel::ReadOnce() {
  // Cleared at the start so that the flag speaks of this read alone.
  readFailed = 0;
  // The reader keeps its port settings; a new interval counts from the
  // next read.
  LoadSettings();
  if (reader) reader->Connect();
  // A missing reader is reported as a port problem, the same as a failed connection.
  if (!reader || reader->IsError()) {
    PopupMessage(kPortMessage, nullptr);
    Fail();
    return;
  }
  char* line = reader->ReadLine("$GPGGA");
  Debug("GPSLine: %s", line ? line : "");
  if (!line || reader->IsError()) {
    PopupWarning(kNoDataWarning, nullptr);
    Fail();
    return;
  }
  // The record is released with std::free on both ways out, so its contents are copied into fix
  // before that. Freeing a null record does nothing.
  auto* record = static_cast<NMEA_GGA*>(reader->DissectLine(line));
  // The reader fills a record from any body; one without a position in
  // either hemisphere holds nothing the tool could use.
  const bool usable = record && (record->latHemisphere != ' ' || record->lonHemisphere != ' ');
  if (!usable || reader->IsError()) {
    std::free(record);
    PopupWarning(kBadDataWarning, nullptr);
    Fail();
    return;
  }
  fix = *record;
  std::free(record);
  // Has to come before the disconnect below, because GoToFix asks the reader for a position
  // itself.
  if (streaming) GoToFix();
  ShowFix();
  reader->Disconnect();
}

// Seven hours, 5 minutes and 9 seconds show as "07:05:09", a latitude of 45 degrees 30.5 minutes
// north as "45d30.5000' N", and an altitude of 123.4 with unit M as "123.40 M".
void GPSToolPanel::ShowFix() {
  char text[64];
  std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d", fix.hour, fix.minute, fix.second);
  timeValue->SetText(text, 0);
  std::snprintf(text, sizeof text, "%dd%2.4f' %c", fix.latDegrees, fix.latMinutes, fix.latHemisphere);
  latValue->SetText(text, 0);
  std::snprintf(text, sizeof text, "%dd%3.4f' %c", fix.lonDegrees, fix.lonMinutes, fix.lonHemisphere);
  lonValue->SetText(text, 0);
  std::snprintf(text, sizeof text, "%4.2f %c", fix.altitude, fix.altitudeUnit);
  altValue->SetText(text, 0);
}

// Takes its position from the reader and not from the fix member, so the click can lie elsewhere
// than the labels say. The caller connects the reader first and disconnects it afterwards. Without
// a cursor, an active map area or a position it returns with no message.
void GPSToolPanel::GoToFix() {
  TYRNViewWindow* window = CurrentViewWindow();
  TKVCursor* cursor = window ? window->GetCursor() : nullptr;
  TKVApp* app = GetTKVApp();
  auto* area = app ? dynamic_cast<TYRNMapArea*>(app->GetActiveArea()) : nullptr;
  if (!cursor || !area || !reader) return;
  GPSPoint* point = reader->GetGPSPoint();
  if (!point) return;
  // Both values are copied out so that the point can be freed here, before the early returns
  // below.
  const double lon = point->longitude, lat = point->latitude;
  std::free(point);
  TYRNGeoref* target = area->GetGeorefRef();
  // Tested before converting, so that a map system that cannot be reached gets its own warning and
  // not the one about the map area.
  if (!target || !longLat->Projectable(target)) {
    PopupWarning(kNotProjectable, nullptr);
    return;
  }
  double gx = 0, gy = 0, px = 0, py = 0;
  // Two steps, longitude before latitude: first into the units of the area's georeference, then
  // onto its paper. If the first fails the second is not tried, and the test below stops before px
  // and py are used.
  const bool converted = longLat->GeorefToGeoref(lon, lat, target, &gx, &gy) && area->GeorefToPaper(gx, gy, &px, &py);
  const double vertex[3] = {px, py, 0};
  if (!converted || !area->ContainsPaperPoint(vertex)) {
    PopupWarning(kOutsideArea, nullptr);
    return;
  }
  // The cursor moves only after the checks have passed, which keeps the promise of the warning
  // that its position has not changed.
  cursor->SetPosition(px, py);
  double rx = 0, ry = 0;
  // Without a view or a layer the raster position stays at 0, 0 and the click is still sent.
  if (TYRNRasterView* view = cursor->GetView(); view && view->GetViewLayerRef()) view->MapToRaster(px, py, &rx, &ry);
  // The active tool takes these as a click at the fix.
  SendClick<CURMouseButtonMotionEvent>(cursor, px, py, rx, ry);
  // Press follows motion and release follows press, the order in which a real mouse delivers them.
  SendClick<CURMouseButtonPressEvent>(cursor, px, py, rx, ry);
  SendClick<CURMouseButtonReleaseEvent>(cursor, px, py, rx, ry);
}

void GPSToolPanel::Poll() {
  // Drops read requests still waiting, so that several of them cannot grow into several chains of
  // polling side by side.
  DestroyMatchingEvents(EvAny, XOMMessageEvent::Code, this, nullptr, nullptr, nullptr);
  ReadOnce();
  // Ends the chain: no further read is asked for, and the event makes UpdateButtons show the new
  // state.
  if (readFailed || !streaming) {
    SendEvent(new JMiscEvent(this));
    return;
  }
  // Reads block the GUI for up to two seconds each: at least a second
  // passes between them, whatever the interval says.
  pollDelay = std::max(1, interval - 2);
  SendDelayedEvent(new XOMMessageEvent(this), pollDelay);
}

// Also settles the state: a failed read turns streaming off here, before the buttons are set from
// it.
void GPSToolPanel::UpdateButtons() {
  if (readFailed) streaming = 0;
  const int streamingNow = !readFailed && streaming;
  setup->SetSensitive(!streamingNow);
  capturePoint->SetSensitive(!streamingNow);
  // Finishing needs a shape under way; the build tool's own state is not
  // asked, so Finish stays available.
  finish->SetSensitive(1);
  // The check box now agrees with the streaming flag, so a select event that finds them equal
  // changes nothing in ButtonCB.
  captureStream->SetPressed(streamingNow, 0);
}

// Switching off does not recall a delayed read: when it arrives, Poll reads once more without a
// click and then stops.
void GPSToolPanel::SetStreamMode(int on) {
  DestroyMatchingEvents(EvAny, WUXSelectEvent::Code, this, nullptr, nullptr, nullptr);
  streaming = on ? 1 : 0;
  // A new start: an earlier failed read does not end it before it reads.
  if (streaming) readFailed = 0;
  SendEvent(new JMiscEvent(this));
  // Polling starts at once.
  if (streaming) SendEvent(new XOMMessageEvent(this));
}

void GPSToolPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<GPSToolPanel*>(event->GetTarget());
  // The check box is known by its source and has to be tested first, because its null tag would
  // otherwise be taken for kSetup.
  if (event->GetSource() == panel->captureStream) {
    // Acts only when box and flag differ, so an event for a state already reached does not restart
    // the stream.
    if (panel->captureStream->GetPressed() != panel->streaming) panel->SetStreamMode(!panel->streaming);
    return;
  }
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kSetup:
      // The receiver's port settings are a page of the options window.
      if (AppOptionsPanel* options = AppOptionsPanel::Instance()) {
        // The page is found by its title text, which has to match the title it has in the options
        // window.
        options->SelectPage("@GPSReceiver:GPS receiver");
        options->Popup(0, static_cast<const WUXArray*>(nullptr));
      }
      break;
    case kCapturePoint:
      DestroyMatchingEvents(EvAny, WUXSelectEvent::Code, panel, nullptr, nullptr, nullptr);
      // Cleared before the read because ReadOnce clicks by itself while streaming, which would add
      // a second vertex.
      panel->streaming = 0;
      // One read for the labels, then the click at the next fix.
      panel->ReadOnce();
      // ReadOnce left the port disconnected, so it is connected again for GoToFix.
      if (!panel->readFailed && panel->reader && panel->reader->Connect()) {
        panel->GoToFix();
        panel->reader->Disconnect();
      }
      panel->UpdateButtons();
      break;
    case kFinish: {
      panel->streaming = 0;
      // Adds a last vertex before the key below ends the shape. If the port cannot be connected
      // the key is still sent, and the shape ends with the vertices it has.
      if (panel->reader && panel->reader->Connect()) {
        panel->GoToFix();
        panel->reader->Disconnect();
      }
      TYRNViewWindow* window = CurrentViewWindow();
      if (TKVCursor* cursor = window ? window->GetCursor() : nullptr) {
        auto* key = new WUXKeyPressEvent(cursor);
        key->key = kEnterKey;
        key->modifier = 0;
        cursor->SendEvent(key);
      }
      panel->SendEvent(new JMiscEvent(panel));
      break;
    }
    case kClose:
      // Closing leads to PopdownCB, which destroys the panel, so nothing may use it after this
      // call.
      panel->Popdown();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|GPS_Tool");
      break;
  }
}

void GPSToolPanel::MessageCB(XOMEvent* event) { static_cast<GPSToolPanel*>(event->GetTarget())->Poll(); }

void GPSToolPanel::MiscCB(XOMEvent* event) { static_cast<GPSToolPanel*>(event->GetTarget())->UpdateButtons(); }

// Ties the panel to the current project so that it goes when the project does. Popping up again
// under the same project adds no second callback, and under another one the old callback is
// removed first.
void GPSToolPanel::PopupCB(XOMEvent* event) {
  auto* panel = static_cast<GPSToolPanel*>(event->GetTarget());
  TYRNProject* project = CurrentProject();
  if (!project || project == panel->followed) return;
  if (panel->followed) panel->followed->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->followed = project;
  project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, panel, nullptr);
}

// Closing the window destroys the panel. gPanel is cleared first, so that no caller of Instance is
// handed a panel on its way out.
void GPSToolPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<GPSToolPanel*>(event->GetTarget());
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

void GPSToolPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<GPSToolPanel*>(event->GetTarget());
  // Cleared first, so that the destructor does not call back into a project that is itself being
  // destroyed.
  panel->followed = nullptr;
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}
