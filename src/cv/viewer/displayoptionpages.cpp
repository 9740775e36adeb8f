// The display window pages of the options window: the data cube view's
// texture limit, the layer manager's columns, the size and bars of new zoom
// windows, and what the overview window draws.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/xom/color.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/graphiclistpanel.h"
#include "cv/panels/lmitems.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace {

using Prefs = TKVAppPreferences;

// ------------------------------------------------------------ OpenGL

constexpr const char* kTextureKey = "TextureSize";
constexpr const char* kTextureSizes = "512|1024|2048|4096";

class OpenGLOptionArea : public AppOptionPage {
 public:
  OpenGLOptionArea(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Option_Panel|OpenGL_Settings");
    // The cube viewer reads the key as it stands: a first opening settles it.
    if (!WPrefFetch(kTextureKey)) WPrefSet(kTextureKey, "Auto");
    auto* area = new WUXArea(this, "MaximumTextureSizeA", wuxTitle,
                             "@OpenGLOpt-MaxTexSize:3-D Data cube maximum texture size", wuxEnd);
    choice = new WUXRadioManager(area, "MaximumTextureSizeRM", wuxEnd);
    auto* automatic =
        new WUXRadioButton(area, "AutoMaxTexSizeRB", wuxText,
                           "@OpenGLOpt-AutoMaxTexSize:Have system determine maximum texture size", wuxEnd);
    auto* manual = new WUXRadioButton(area, "ManualMaxTexSizeRB", wuxText,
                                      "@OpenGLOpt-ManualMaxTexSize:Manually set maximum texture size to:", wuxEnd);
    choice->AddRadioButton(automatic);
    choice->AddRadioButton(manual);
    sizes = new WUXOptionMenu(area, "MaximumTextureSizeOM", wuxTokenString, kTextureSizes, wuxEnd);
    auto* gap = new WUXLabel(area, "AutoMaxTexSizeGapL", wuxText, "", wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, automatic, wuxElement, gap, wuxElement, manual, wuxElement,
                   sizes, wuxEnd);
    choice->SetSelection(1, 0, 0);
    sizes->SetSensitive(1);
    const char* stored = WPrefFetch(kTextureKey);
    if (stored && strcasecmp(stored, "Auto") == 0) {
      choice->SetSelection(0, 0, 0);
      sizes->SetSensitive(0);
    } else if (stored) {
      sizes->SetText(stored, 0);
    }
    choice->AddCallback(WUXValueChangedEvent::Code, RadioCB, EvImmediate, this, nullptr);
  }
  void Apply() override {
    WPrefSet(kTextureKey, choice->GetSelection() == 1 && sizes->GetText() ? sizes->GetText() : "Auto");
  }

 private:
  static void RadioCB(XOMEvent* event) {
    auto* page = static_cast<OpenGLOptionArea*>(event->GetTarget());
    page->sizes->SetSensitive(page->choice->GetSelection() == 1);
  }
  WUXRadioManager* choice = nullptr;
  WUXOptionMenu* sizes = nullptr;
};

// ------------------------------------------------------------ layer manager

class LayerManagerOptionArea : public AppOptionPage {
 public:
  LayerManagerOptionArea(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Option_Panel|Layer_Manager");
    auto* area = new WUXArea(this, "ShowA", wuxTitle, "@ColumnsVisible:Columns visible", wuxEnd);
    columns.Build(area, 5, 0);
  }
  void Apply() override { columns.Save(); }

 private:
  LayerManagerOptions columns;
};

// ------------------------------------------------------------ zoom window

constexpr int kZoomMin = 50, kZoomMax = 2000;

class ZoomOptionArea : public AppOptionPage {
 public:
  ZoomOptionArea(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Option_Panel|Zoom_Window");
    int width = 0, height = 0;
    Prefs::GetDefaultZoomWindowSize(&width, &height);
    auto* sizes = new WUXArea(this, "DefaultSizeA", wuxEnd);
    auto* xLabel = new WUXLabel(sizes, "DefaultXSizeL", wuxText, "@DefaultXSize: Default X-size:", wuxEnd);
    xSize = SizeField(sizes, "DefaultXSizeA", width);
    keepEqual = new WUXCheckBox(sizes, "WinSizeKeepEqualCB", wuxText, "@KeepEqual:Keep equal", wuxEnd);
    keepEqual->SetPressed(width == height, 0);
    auto* yLabel = new WUXLabel(sizes, "DefaultYSizeL", wuxText, "@DefaultYSize: Default Y-size:", wuxEnd);
    ySize = SizeField(sizes, "DefaultYSizeA", height);
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, xLabel, wuxElement, xSize, wuxElement, keepEqual, wuxElement,
                   yLabel, wuxElement, ySize, wuxEnd);
    auto* show = new WUXArea(this, "ShowA", wuxTitle, "@@Show", wuxEnd);
    toolbar = new WUXCheckBox(show, "ShowIconCB", wuxText, "@IconToolbar:Icon toolbar", wuxEnd);
    toolbar->SetPressed(Prefs::GetShowZoomWindowToolbar(), 0);
    statusBar = new WUXCheckBox(show, "ShowStatusBarCB", wuxText, "@ShowStatusBar:Show status bar", wuxEnd);
    statusBar->SetPressed(Prefs::GetShowZoomWindowMessageBar(), 0);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, toolbar, wuxElement, statusBar, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, sizes, wuxElement, show, wuxEnd);
    for (WUXTextField* field : {xSize, ySize})
      field->AddCallback(WUXValueChangedEvent::Code, SizeCB, EvImmediate, this, nullptr);
    keepEqual->AddCallback(WUXSelectEvent::Code, KeepEqualCB, EvImmediate, this, nullptr);
  }
  void Apply() override {
    int width = 0, height = 0;
    Prefs::GetDefaultZoomWindowSize(&width, &height);
    // A size outside the fields' range keeps the stored one.
    const int newWidth = Size(xSize, width), newHeight = Size(ySize, height);
    if (newWidth != width || newHeight != height) Prefs::SetDefaultZoomWindowSize(newWidth, newHeight);
    StoreIfDifferent(Prefs::GetShowZoomWindowToolbar, Prefs::SetShowZoomWindowToolbar, toolbar->GetPressed() ? 1 : 0);
    StoreIfDifferent(Prefs::GetShowZoomWindowMessageBar, Prefs::SetShowZoomWindowMessageBar,
                     statusBar->GetPressed() ? 1 : 0);
  }

 private:
  static WUXTextField* SizeField(WUXParent* parent, const char* name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return new WUXTextField(parent, name, wuxMaxChars, 8, wuxText, text, wuxEnd);
  }
  static int Size(const WUXTextField* field, int fallback) {
    const int value = field->GetText() ? std::atoi(field->GetText()) : 0;
    return value >= kZoomMin && value <= kZoomMax ? value : fallback;
  }
  static void SizeCB(XOMEvent* event) {
    auto* page = static_cast<ZoomOptionArea*>(event->GetTarget());
    if (!page->keepEqual->GetPressed() || page->copying) return;
    auto* from = event->GetSource() == page->xSize ? page->xSize : page->ySize;
    auto* to = from == page->xSize ? page->ySize : page->xSize;
    page->copying = 1;
    to->SetText(from->GetText(), 1);
    page->copying = 0;
  }
  static void KeepEqualCB(XOMEvent* event) {
    auto* page = static_cast<ZoomOptionArea*>(event->GetTarget());
    const char* x = page->xSize->GetText();
    const char* y = page->ySize->GetText();
    if (page->keepEqual->GetPressed() && x && (!y || std::strcmp(x, y) != 0)) page->ySize->SetText(x, 0);
  }
  WUXTextField* xSize = nullptr;
  WUXTextField* ySize = nullptr;
  WUXCheckBox* keepEqual = nullptr;
  WUXCheckBox* toolbar = nullptr;
  WUXCheckBox* statusBar = nullptr;
  int copying = 0;
};

// ------------------------------------------------------------ overview window

class OverviewOptionArea : public AppOptionPage {
 public:
  OverviewOptionArea(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {
    SetHelpTopic("Vezide_Rozezi|App_Option_Panel|Overview_Window");
    auto* show = new WUXArea(this, "ShowA", wuxTitle, "@@Show", wuxEnd);
    imagery = new WUXCheckBox(show, "ShowImageryCB", wuxText, "@@Raster", wuxEnd);
    imagery->SetPressed(Prefs::GetShowOverviewImagery(), 0);
    vector = new WUXCheckBox(show, "ShowVectorCB", wuxText, "@VectorLayer:Vector Layer", wuxEnd);
    vector->SetPressed(Prefs::GetShowOverviewVector(), 0);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, imagery, wuxElement, vector, wuxEnd);
    auto* box = new WUXArea(this, "ColorBoxA", wuxEnd);
    auto* label = new WUXLabel(box, "ViexBoxColorL", wuxText, "@ViewBoxColor: View box color", wuxEnd);
    colour = GraphicListPanel::Create(box, "ColorBoxGL", WUXResList(wuxKeyFromList, wuxXSize, 128, wuxEnd));
    colour->SetStyle(YXTGLBothButtons);
    std::unique_ptr<XOMColor> stored(Prefs::GetOverviewBBoxColor());
    if (stored) colour->SetSelectionColor(*stored);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement, colour, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, show, wuxElement, box, wuxEnd);
  }
  void Apply() override {
    const XOMColor* chosen = colour->GetItemColor();
    if (chosen) Prefs::SetOverviewBBoxColor(chosen);
    int changed = 0;
    if (Prefs::GetShowOverviewImagery() != (imagery->GetPressed() ? 1 : 0)) {
      Prefs::SetShowOverviewImagery(imagery->GetPressed() ? 1 : 0);
      changed = 1;
    }
    if (Prefs::GetShowOverviewVector() != (vector->GetPressed() ? 1 : 0)) {
      Prefs::SetShowOverviewVector(vector->GetPressed() ? 1 : 0);
      changed = 1;
    }
    // An open overview is made again, so that it draws the new choice.
    TKVApp* app = GetTKVApp();
    TYRNProject* project = app ? app->GetProject(0) : nullptr;
    auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
    if (changed && window && window->HasOverview()) {
      window->ShowOverview(0);
      window->ShowOverview(1);
    }
  }

 private:
  WUXCheckBox* imagery = nullptr;
  WUXCheckBox* vector = nullptr;
  GraphicListPanel* colour = nullptr;
};

}  // namespace

AppOptionPage* MakeOpenGLOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new OpenGLOptionArea(parent, name, title);
}
AppOptionPage* MakeLayerManagerOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new LayerManagerOptionArea(parent, name, title);
}
AppOptionPage* MakeZoomOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new ZoomOptionArea(parent, name, title);
}
AppOptionPage* MakeOverviewOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new OverviewOptionArea(parent, name, title);
}
