// The keeper of a viewer window's eight vector drawing buttons (a colour
// and a style button each for symbols, lines, areas and text): it follows
// the window's current map and that map's current layer, and refreshes
// the buttons whenever either or the selection changes, sensitive only for
// a vector layer. It also renders the small style pictures such buttons
// show.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNMap;
class TYRNViewWindow;
class WUXImage;
class XOMEvent;
class YXTButcon;
class YXTButconBar;
class YXTButconDefn;
struct ARTStyle_t;

class ZYQ_API PVDToolbarManager : public TYRNObject {
 public:
  // The slots, in the order the button definitions are handed in.
  enum Slot {
    kSymbolColour = 0,
    kLineColour,
    kAreaColour,
    kTextColour,
    kSymbolStyle,
    kLineStyle,
    kAreaStyle,
    kTextStyle,
    kSlots
  };

  explicit PVDToolbarManager(TYRNViewWindow* window);
  ~PVDToolbarManager() override;
  PVDToolbarManager(const PVDToolbarManager&) = delete;
  PVDToolbarManager& operator=(const PVDToolbarManager&) = delete;
  const char* GetClassName() const override { return "PVDToolbarManager"; }

  void SetButtonDefinition1(YXTButconDefn* definition) { SetButtonDefinition(kSymbolColour, definition); }
  void SetButtonDefinition2(YXTButconDefn* definition) { SetButtonDefinition(kLineColour, definition); }
  void SetButtonDefinition3(YXTButconDefn* definition) { SetButtonDefinition(kAreaColour, definition); }
  void SetButtonDefinition4(YXTButconDefn* definition) { SetButtonDefinition(kTextColour, definition); }
  void SetButtonDefinition5(YXTButconDefn* definition) { SetButtonDefinition(kSymbolStyle, definition); }
  void SetButtonDefinition6(YXTButconDefn* definition) { SetButtonDefinition(kLineStyle, definition); }
  void SetButtonDefinition7(YXTButconDefn* definition) { SetButtonDefinition(kAreaStyle, definition); }
  void SetButtonDefinition8(YXTButconDefn* definition) { SetButtonDefinition(kTextStyle, definition); }
  void SetButtonDefinition(int slot, YXTButconDefn* definition);
  YXTButconDefn* GetButtonDefinition(int slot) const;
  // The button of each definition set on the bar; nothing for no bar.
  void FindButtons(YXTButconBar* bar);
  YXTButcon* GetButton(int slot) const;

  // Follows the window (and its map), or nothing.
  void SetViewWindow(TYRNViewWindow* window);
  void SetMap(TYRNMap* map);
  TYRNViewWindow* GetViewWindow() const { return window; }
  TYRNMap* GetMap() const { return map; }
  // With a window and a map: set up for the map's current layer when it is
  // a vector layer, else all eight insensitive.
  void RefreshButtons();

  // A new 24 x 22 preview of the style, which the caller deletes; null
  // without a style.
  static WUXImage* MakeStyleIcon(const ARTStyle_t* style);
  // The private table the previews are drawn from; null before the first.
  static const RSTAbstract* GetStyleTable();

 private:
  static void WindowEventCB(XOMEvent* event);
  static void MapEventCB(XOMEvent* event);

  TYRNViewWindow* window = nullptr;
  TYRNObject* watched = nullptr;
  TYRNMap* map = nullptr;
  YXTButconBar* bar = nullptr;
  YXTButconDefn* definitions[kSlots] = {};
  YXTButcon* buttons[kSlots] = {};
};

// The main viewer window's maker of its manager, and the images the style
// buttons are drawn with; safe to call more than once.
ZYQ_API void PVDInstallToolbarManager();
