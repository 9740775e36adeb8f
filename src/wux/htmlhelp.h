// Help through the program's HTML help engine or the toolkit's own
// viewer: the object holding the engine, the callbacks help buttons
// register, and the display's help entry points.
#pragma once

#include "base/xom/events.h"
#include "wux/wuxapi.h"

class WUXHelp;
class WUXWindow;
class ZYQHtmlHelp;

class WUX_API WUXHtmlHelp : public XOMEvObject {
 public:
  explicit WUXHtmlHelp(const char* helpFile);
  ~WUXHtmlHelp() override;
  WUXHtmlHelp(const WUXHtmlHelp&) = delete;
  WUXHtmlHelp& operator=(const WUXHtmlHelp&) = delete;

  const char* GetClassName() const override { return "WUXHtmlHelp"; }
  // 1 when the engine showed a topic for it; the topic may be null.
  int ShowTopic(const char* topic);
  ZYQHtmlHelp* GetEngine() const { return engine; }

 private:
  ZYQHtmlHelp* engine = nullptr;
};

// Event callbacks of help buttons: the user data is the topic path.
WUX_API void WUXHelpCB(XOMEvent* event);
WUX_API void WUXHtmlHelpCB(XOMEvent* event);

// Shows a topic through the HTML help engine when HTML help is on and the
// engine takes it, else in the viewer "MainHLP" of the default display
// (made on first need, the popdown callback registered on it then); a null
// topic pops the viewer up.
WUX_API void WUXHtmlHelpSetTopic(const char* topic, XOMEventCallback popdown);
WUX_API void WUXHelpSetTopic(const char* topic, XOMEventCallback popdown);
WUX_API int WUXHelpIsShowing();
WUX_API void WUXEnableHtmlHelp(int flag);
WUX_API int WUXIsHtmlHelpEnabled();
// Switches HTML help on; the engine is made for the first help file only.
WUX_API void SetHtmlHelp(const char* helpFile);
WUX_API WUXHtmlHelp* WUXGetHtmlHelp();
// The default display deletes the HTML help object when it goes.
WUX_API void WUXDeleteHtmlHelp();
// The viewer of the entry points, null before the first help request.
WUX_API WUXHelp* WUXGetHelpViewer();
// A viewer that goes is forgotten by the entry points.
void WUXForgetHelpViewer(WUXHelp* viewer);
// The last window that reported a topic the engine does not know.
WUX_API WUXWindow* WUXGetMissingTopicWindow();
