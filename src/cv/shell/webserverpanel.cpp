// The web-server monitor and its heartbeat.
#include "cv/shell/webserverpanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/shell/startup.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/textblock.h"
#include "wux/window.h"

namespace {

TYRNWebServerPanel* gPanel = nullptr;

constexpr int kVisibleLines = 10;
constexpr int kSpacing = 5;

// The application's server when it is a socket server, whose observers
// hear its heartbeat.
TerravaneSocketServer* SocketServer() {
  TerravaneServer* server = GetWebServer();
  return server && server->IsA("TerravaneSocketServer") ? static_cast<TerravaneSocketServer*>(server) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- heartbeat

WebServerStetoscope::WebServerStetoscope(TYRNObject* parent, const char* name, WUXPixmap* pixmap)
    : RUDSocketObserver(parent, name), pixmap(pixmap) {
  if (!pixmap) return;
  pixmap->AddCallback(XOMGoodbyeEvent::Code, PixmapGoneCB, EvImmediate, this, nullptr);
  context = new WUXDrawContext(pixmap, wuxEnd);
  const XOMColor cyan(0, 255, 255);
  // The panel's own control colour: an area answers no colour of its own.
  WUXDisplay* display = pixmap->GetDisplay();
  const XOMColor background = display ? display->GetCtrlColor(WUXCtrlColors(0)) : XOMColor(192, 192, 192);
  for (int i = 0; i < kFrames; ++i) {
    char icon[32];
    std::snprintf(icon, sizeof icon, "tws%d.bmp", i);
    images[i] = PrepareIconRecolored(icon, &cyan, &background);
  }
}

WebServerStetoscope::~WebServerStetoscope() {
  if (pixmap) pixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete context;
  for (WUXImage* image : images) delete image;
}

void WebServerStetoscope::Heartbeat() {
  frame = (frame + 1) % kFrames;
  WUXImage* image = images[frame];
  if (context && image) context->DrawImage(image, 0, 0, 0, 0, image->GetXSize(), image->GetYSize());
}

void WebServerStetoscope::PixmapGoneCB(XOMEvent* event) {
  auto* heart = static_cast<WebServerStetoscope*>(event->GetTarget());
  // The draw context goes before its pixmap does.
  delete heart->context;
  heart->context = nullptr;
  heart->pixmap = nullptr;
  heart->Destroy();
}

// ---------------------------------------------------------------- panel

TYRNWebServerPanel::TYRNWebServerPanel(WUXParent* parent, const char* title, TYRNMessageCentre* centre)
    : pMessageCentre(centre) {
  const std::string name = std::string(title ? title : "") + "W";
  pWindow = new WUXWindow(parent, name.c_str(), wuxTitle, title ? title : "", wuxResizable, 1, wuxEnd);
  pWindow->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  pWindow->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  for (const auto& button : {std::make_pair("ShutdownB", "@@Shutdown"), std::make_pair("ClearAB", "@@Clear")})
    if (WUXElement* made = pWindow->AddActionButton(button.first, wuxText, button.second, wuxEnd))
      made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  pLog = new WUXTextBlock(pWindow, "ErrorLogTB", wuxWidthInChars, 81, wuxHeightInChars, kVisibleLines, wuxHasScrollBar,
                          3, wuxEnd);
  pStatusArea = new WUXArea(pWindow, "StatusA", wuxEnd);
  pStatusArea->Place(wuxTopAttach, pLog, wuxEnd);
  auto* label = new WUXLabel(pStatusArea, "StatusL", wuxText, "@TWS-ServerStatus:Server Status:", wuxEnd);
  auto* pixmap = new WUXPixmap(pStatusArea, "HeartP", wuxXSize, 40, wuxYSize, 40, wuxEnd);
  pixmap->Place(wuxLeftAttach, label, wuxEnd);
  pHeart = new WebServerStetoscope(nullptr, "HeartOb", pixmap);
  pHeart->AddCallback(WObjectDestroyEvent::Code, HeartGoneCB, EvImmediate, this, nullptr);
  if (TerravaneSocketServer* server = SocketServer()) server->AddHeartbeatObserver(pHeart);
  if (pMessageCentre) {
    // Queued: a new message tells its arrival before its lines are in.
    pMessageCentre->AddCallback(JChildrenChangedEvent::Code, CentreCB, EvNormal, this, nullptr);
    pMessageCentre->AddCallback(WObjectDestroyEvent::Code, CentreCB, EvImmediate, this, nullptr);
  }
  RefreshLog();
}

TYRNWebServerPanel::~TYRNWebServerPanel() {
  if (gPanel == this) gPanel = nullptr;
  if (pMessageCentre) pMessageCentre->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (WebServerStetoscope* heart = pHeart) {
    pHeart = nullptr;
    heart->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (TerravaneSocketServer* server = SocketServer()) server->RemoveHeartbeatObserver(heart);
    heart->DestroyNow();
  }
  if (WUXWindow* former = pWindow) {
    pWindow = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    former->DestroyNow();
  }
}

void TYRNWebServerPanel::RefreshLog() {
  if (!pLog) return;
  StringList lines = nullptr;
  const int count = pMessageCentre ? pMessageCentre->GetChildCount() : 0;
  for (int i = 0; i < count; ++i) {
    auto* message = dynamic_cast<TYRNMessage*>(pMessageCentre->GetChild(i));
    if (!message || message->IsEmpty()) continue;
    StringList all = message->GetAllLines();
    for (int k = 0; all && all[k]; ++k) lines = AddStringToList(lines, all[k]);
    DestroyStringList(all);
  }
  if (lines) {
    std::string text;
    int total = 0;
    for (; lines[total]; ++total) text += std::string(lines[total]) + "\n";
    pLog->SetText(text.c_str(), 0);
    pLog->SetFirstVisibleLine(std::max(0, total - kVisibleLines));
    DestroyStringList(lines);
  } else {
    pLog->SetText("@NoMessage:No Messages", 0);
  }
}

void TYRNWebServerPanel::Clear() {
  if (pLog) pLog->SetText("@NoMessage:No Messages", 0);
  if (pMessageCentre) pMessageCentre->ClearMessages();
}

void TYRNWebServerPanel::Shutdown() {
  DestroyNow();
  DestroyWebServer();
  HShutdown();
}

void TYRNWebServerPanel::Layout() {
  if (!pWindow || !pLog || !pStatusArea) return;
  const int width = pWindow->GetClientXSize();
  const int height = pWindow->GetClientYSize() - pStatusArea->GetYSize() - kSpacing;
  pStatusArea->Place(wuxTopAttach, pLog, wuxEnd);
  pLog->Resize(width, std::max(1, height));
}

void TYRNWebServerPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNWebServerPanel*>(event->GetTarget());
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  const bool clear = source && source->GetName() && std::string(source->GetName()) == "ClearAB";
  if (clear)
    panel->Clear();
  else
    panel->Shutdown();
}

void TYRNWebServerPanel::GeometryCB(XOMEvent* event) { static_cast<TYRNWebServerPanel*>(event->GetTarget())->Layout(); }

void TYRNWebServerPanel::CentreCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNWebServerPanel*>(event->GetTarget());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    panel->pMessageCentre = nullptr;
    return;
  }
  panel->RefreshLog();
}

void TYRNWebServerPanel::HeartGoneCB(XOMEvent* event) {
  static_cast<TYRNWebServerPanel*>(event->GetTarget())->pHeart = nullptr;
}

TYRNWebServerPanel* ShowWebServerPanel() {
  if (!gPanel) {
    TKVApp* app = GetTKVApp();
    WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    if (!parent) return nullptr;
    gPanel = new TYRNWebServerPanel(parent, "@TWSPanel:Terravane Web Server monitor", GetMessageCentre());
  }
  // Shown modally: the session ends through its Shutdown button.
  if (WUXWindow* window = gPanel->GetWindow()) window->Popup(1, static_cast<const WUXArray*>(nullptr));
  return gPanel;
}

TYRNWebServerPanel* GetWebServerPanel() { return gPanel; }
