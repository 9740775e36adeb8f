// The options window's page of the default styles: the point, line and
// polygon styles new vector layers get, their choosers and colour cycling.
#pragma once

#include "base/xom/omxcolor.h"
#include "cv/viewer/appoptionspanel.h"

class Panel;
class RSTAbstract;
class RSTPreview;
class WUXButton;
class WUXCheckBox;
class WUXPixmap;
class WUXRadioManager;
struct ARTStyle_t;

// A page that previews one default style at a time and keeps the style
// last opened for editing, to tell whether the user changed it.
class DefaultRepPreviewArea : public AppOptionPage {
 public:
  static constexpr int kKinds = 3;

  DefaultRepPreviewArea(WUXParent* parent, const char* name, const char* title);
  ~DefaultRepPreviewArea() override;
  const char* GetClassName() const override { return "DefaultRepPreviewArea"; }

  void Apply() override { ApplyDefaults(); }
  // Stores the cycle switches; saves the defaults when a style changed and
  // answers the save's result, else 0.
  int ApplyDefaults();

  void DrawPreview(RSTAbstract* table, ARTStyle_t* style, int repCode);
  void Reset();
  // The working copy's style of "Default-Point", "Default-Line" or
  // "Default-Polygon".
  ARTStyle_t* GetStyle(const char* kindName);
  // The working copy of the default table the previews and choosers use.
  RSTAbstract* GetTable();
  // Reloads the working copy from the stored defaults.
  void BeginEdit();

  // The chooser of the kind (0 points, 1 lines, 2 polygons), the open one
  // when there is one.
  Panel* OpenChooser(int kind);
  int IsModified() const { return modified; }
  // The part-0 colour of the style last drawn; 0 before a drawing.
  int GetDrawnColour(OMXColor2_t* out) const {
    if (lastDrawn && out) *out = lastColour;
    return lastDrawn;
  }

 private:
  void ShowKind(int kind);
  int CurrentKind() const;
  void DrawKind(int kind);
  void NoteChange(ARTStyle_t* style, int keep);
  void DropChooser(Panel*& chooser);
  static void KindCB(XOMEvent* event);
  static void ChangeCB(XOMEvent* event);
  static void CycleCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  static void ChooserCB(XOMEvent* event);

  WUXRadioManager* kinds = nullptr;
  WUXButton* change[kKinds] = {};
  WUXCheckBox* cycle[kKinds] = {};
  WUXPixmap* pixmap = nullptr;
  RSTPreview* drawer = nullptr;
  RSTAbstract* working = nullptr;
  ARTStyle_t* edited = nullptr;
  Panel* choosers[kKinds] = {};
  int modified = 0;
  OMXColor2_t lastColour{};
  int lastDrawn = 0;
};

// The options window's maker of the page.
AppOptionPage* MakeAppInitialDisplayArea(WUXParent* parent, const char* name, const char* title);
