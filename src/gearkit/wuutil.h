// Small services shared by the legacy image-window layer and the program
// shell: rectangle arithmetic, the scratch buffer, the dispatcher loop with
// its report of trapped errors, formatted warnings, the debug menu, the
// "disable-menu" preference, the three-button prompt panel, the layer
// application object and the copy of a display state.
#pragma once

#include <cstdint>

#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"
#include "wux/resources.h"

class WUXElement;
class WUXParent;
class WUXWindow;

ZYQ_API int WUCeilToInt(double value);
// Copies all four fields when any differs: 1 when it changed the
// destination, 0 when they were equal.
ZYQ_API int WURectAssign(const XOMRect* source, XOMRect* destination);
// 1 when the two overlap. The overlap goes to result when given; when they
// do not overlap its width or height is 0.
ZYQ_API int WURectIntersect(const XOMRect* a, const XOMRect* b, XOMRect* result);
ZYQ_API int WUReturnArgument(int value);

// The one scratch buffer of the legacy drawing code. A larger size
// replaces it, a smaller one keeps it (it never shrinks), 0 frees it.
ZYQ_API void WUSetScratchBufferSize(int size);
ZYQ_API unsigned char* WUGetScratchBuffer();
ZYQ_API int WUGetScratchBufferSize();

// Writes the preferences, closes the legacy context's data set, destroys
// the layer application object and frees the scratch buffer.
ZYQ_API void WUShutdown();
// Shows the runtime's last error as a trapped error (the out-of-memory
// warning for error 18).
ZYQ_API void WUReportTrappedError();
// The warning that an operation was aborted for lack of memory.
void WUWarnOutOfMemory();
// The application's pump the dispatcher gets when it is first made here;
// set by the program before its first dispatch.
ZYQ_API void WUSetAppDispatchFunction(XOMDispatcher::AppPump pump);
// Makes the global dispatcher on first use, with the toolkit's message
// step as its GUI pump and the application's pump.
ZYQ_API XOMDispatcher* WUEnsureDispatcher();
// Runs the dispatcher's loop up to the limit and reports a trapped error;
// limit 5 runs for ever, any other returns after one pass (0).
ZYQ_API int WUDispatchEvents(int limit);

// The message key's text as a printf format; the result is cut to 9,999
// characters and shown with PopupWarning.
ZYQ_API void PopupWarningF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Menu items, labels, text fields and text blocks are made by the
// toolkit's classes once it has them; until a factory is installed nothing
// is made. A cascade returns the parent of its own items.
struct WUElementFactories {
  WUXElement* (*menuItem)(WUXParent* parent, const char* name, const WUXResList& resources);
  WUXParent* (*cascade)(WUXParent* parent, const char* name, const WUXResList& resources);
  WUXElement* (*label)(WUXParent* parent, const char* name, const WUXResList& resources);
  WUXElement* (*textField)(WUXParent* parent, const char* name, const WUXResList& resources);
  WUXElement* (*textBlock)(WUXParent* parent, const char* name, const WUXResList& resources);
};
// Installs the factories (null: none); answers the ones installed before.
ZYQ_API const WUElementFactories* WUSetElementFactories(const WUElementFactories* factories);
// The installed factories, or null.
const WUElementFactories* WUGetElementFactories();

// Appends the developer items under the menu, only at a debug level above 0.
ZYQ_API void WUAddDebugMenu(WUXParent* parent);
// The first child whose bottom edge (y + height) lies lowest, or null.
ZYQ_API WUXElement* WUFindLowestElement(WUXParent* container);
// The element the blank-separated names lead to from the parent (each name
// a child of the one before); warns and answers null when a name is
// missing or the value names nothing.
ZYQ_API WUXElement* FindDisableMenuTarget(WUXParent* parent, const char* value);
// Destroys the element FindDisableMenuTarget finds.
ZYQ_API void ApplyDisableMenuPreference(WUXParent* parent, const char* value);

// What an image repaint last showed.
struct WUDisplayState {
  char* text;  // heap text or null
  int32_t kind;
  XOMRect first;
  XOMRect second;
};
// 1 when the destination was updated, else 0.
ZYQ_API int WUCopyDisplayState(const WUDisplayState* source, WUDisplayState* destination);

// The legacy layer's application object: its objects and its name.
class ZYQ_API GearApp : public XOMEvObject {
 public:
  explicit GearApp(const char* name);
  ~GearApp() override;
  const char* GetClassName() const override { return "GearApp"; }
  const char* GetName() const { return name; }
  XOMArray& GetObjects() { return objects; }

 private:
  XOMArray objects;
  char* name;
};
// Creates the one GearApp (a second call keeps the first).
ZYQ_API GearApp* WUCreateGearApp(const char* name);
ZYQ_API GearApp* WUGetGearApp();

// A message with up to three buttons in a window "PromptDialog": one label
// "Line-<n>L" per line of the looked-up message, each below the one
// before, and the buttons "1stB", "2ndB", "3rdB" calling their handlers
// with their data on selection; "HelpB" when a help topic is given.
class ZYQ_API PromptPanel : public XOMEvObject {
 public:
  struct Button {
    const char* label;
    XOMEventCallback handler;
    void* data;
  };
  PromptPanel(WUXParent* parent, const char* message, const Button buttons[3], const char* title,
              const char* helpTopic);
  ~PromptPanel() override;
  const char* GetClassName() const override { return "PromptPanel"; }
  // Pops the window up: modal with a beep when alert is set.
  void Show(int alert);
  WUXWindow* GetWindow() const { return window; }

 private:
  WUXWindow* window;
};
