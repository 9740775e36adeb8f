// The monitor of web-server mode: the server's log (the message centre's
// messages), a heart that beats while the server's socket loop runs, and
// the Clear and Shutdown buttons.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/events.h"
#include "cv/mapserver/webserver.h"

class TYRNMessageCentre;
class WUXArea;
class WUXDrawContext;
class WUXImage;
class WUXParent;
class WUXPixmap;
class WUXTextBlock;
class WUXWindow;

// Draws the next of its 14 heart images into the pixmap at each of the
// server's notifications.
class ZYQ_API WebServerStetoscope : public RUDSocketObserver {
 public:
  enum { kFrames = 14 };
  WebServerStetoscope(TYRNObject* parent, const char* name, WUXPixmap* pixmap);
  ~WebServerStetoscope() override;
  const char* GetClassName() const override { return "WebServerStetoscope"; }

  void Heartbeat() override;
  int GetFrame() const { return frame; }

 private:
  static void PixmapGoneCB(XOMEvent* event);

  WUXPixmap* pixmap;
  WUXDrawContext* context = nullptr;
  int frame = 0;
  WUXImage* images[kFrames] = {};
};

class ZYQ_API TYRNWebServerPanel : public XOMEvObject {
 public:
  TYRNWebServerPanel(WUXParent* parent, const char* title, TYRNMessageCentre* centre);
  ~TYRNWebServerPanel() override;
  const char* GetClassName() const override { return "TYRNWebServerPanel"; }

  void RefreshLog();
  // Shows "No Messages", then destroys every message of the centre.
  void Clear();
  // Destroys the panel and the server, and ends the program.
  void Shutdown();

  WUXWindow* GetWindow() const { return pWindow; }
  WUXTextBlock* GetLog() const { return pLog; }
  WebServerStetoscope* GetHeart() const { return pHeart; }

 private:
  static void ButtonCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void CentreCB(XOMEvent* event);
  static void HeartGoneCB(XOMEvent* event);
  void Layout();

  WUXWindow* pWindow = nullptr;
  WUXArea* pStatusArea = nullptr;
  WUXTextBlock* pLog = nullptr;
  TYRNMessageCentre* pMessageCentre = nullptr;
  WebServerStetoscope* pHeart = nullptr;
};

// The monitor of web-server mode, made on first use and shown each time.
ZYQ_API TYRNWebServerPanel* ShowWebServerPanel();
ZYQ_API TYRNWebServerPanel* GetWebServerPanel();
