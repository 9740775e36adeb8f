// The layer selection panel of an owner object, found by its name among
// the owner's children or made once and destroyed when it pops down, and
// the panel itself, which fills the opener's hooks.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class LayerChooser;
class TYRNLayer;
class WUXArea;
class WUXImage;
class WUXParent;
class WUXPixmap;
class WUXWindow;
class XOMEvent;

struct TYRNLayerSelectPanelHooks {
  // A new panel, a child of owner under name; null when none can be made.
  TYRNObject* (*create)(WUXParent* parent, TYRNObject* owner, const char* name, const char* title,
                        const char* const* texts, int flags, int popupMode);
  // Shows the panel: its window pops up with the mode and it sends itself
  // a popup event.
  void (*popup)(TYRNObject* panel, int popupMode);
};
ZYQ_API void TYRNSetLayerSelectPanelHooks(const TYRNLayerSelectPanelHooks* hooks);

// The owner's panel of that name popped up again, else a new one popped
// up; null without the panel hooks.
ZYQ_API TYRNObject* FindOrCreateLayerSelectPanel(WUXParent* parent, TYRNObject* owner, const char* name,
                                                 const char* title, const char* const* texts, int flags, int popupMode);

// The window in which the user picks one layer of the open data: an
// optional icon, the layer chooser, OK, Cancel and Help. OK tells the
// panel's listeners (214), who read GetLayer.
class ZYQ_API TYRNLayerSelectPanel : public TYRNObject {
 public:
  TYRNLayerSelectPanel(WUXParent* parent, TYRNObject* owner, const char* name, const char* title,
                       const char* chooserLabel, const char* iconName, const char* filePattern, const char* helpTopic,
                       const int* kinds, int kindCount, int chooserFlag, int listFlag);
  ~TYRNLayerSelectPanel() override;
  TYRNLayerSelectPanel(const TYRNLayerSelectPanel&) = delete;
  TYRNLayerSelectPanel& operator=(const TYRNLayerSelectPanel&) = delete;
  const char* GetClassName() const override { return "TYRNLayerSelectPanel"; }

  void Popup(int modal);
  // Pops the window down when it is up; tells a popdown (210) either way.
  void Popdown();
  // The chosen layer, the map's active one for "(Active Layer)"; null
  // without a chooser.
  TYRNLayer* GetLayer();
  WUXWindow* GetWindow() const { return window; }
  LayerChooser* GetChooser() const { return chooser; }
  WUXPixmap* GetIconPixmap() const { return iconPixmap; }

 private:
  static void OkCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  static void WindowDownCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXImage* icon = nullptr;
  WUXArea* controlArea = nullptr;
  WUXPixmap* iconPixmap = nullptr;
  LayerChooser* chooser = nullptr;
  char* helpTopic = nullptr;
};

// Fills the opener's hooks with this panel: the texts are the chooser's
// label, the icon's name, the file pattern and the help topic.
ZYQ_API void TYRNInstallLayerSelectPanel();
