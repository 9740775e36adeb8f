// The cube viewer: reading the layer into the cube's data sources, the
// side and image-plane colours, the model and its camera, the window with
// its display and excavation controls, and the mouse and excavation
// behaviour that drive the camera.
#include "cv/rastertools/cubeviewer.h"

#include <GL/gl.h>
#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "cubekit/gl3dexcube.h"
#include "cubekit/gldata.h"
#include "cubekit/glutil.h"
#include "cubekit/glviewer.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/colorselect.h"
#include "cv/panels/layerselect.h"
#include "cv/rastertools/pcteditor.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/glpixmap.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/opengl.h"
#include "wux/parent.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Excavation planes of the axes X, Y, Z as the cube numbers them.
const int kCubePlane[3] = {1, 0, 2};
// Indexed by axis (0 X, 1 Y, 2 Z). CubeFieldAxis turns an edited field's name back into this
// index, so the order must match the fields, sliders and flips arrays and kCubePlane.
const char* const kFieldNames[3] = {"ExcavateXTF", "ExcavateYTF", "ExcavateZTF"};
const char* const kFlipNames[3] = {"FlipXB", "FlipYB", "FlipZB"};
// The tool-button numbers past the seven of the view bar.
enum { kSaveTool = 7, kPCTTool = 8 };

// One hook for the whole program, shared by all viewers. While it is null the save command does
// nothing.
TYRNCubeViewer::ExportHook gExportHook = nullptr;

// Null when the layer is null, lacks a port of that name, or the port holds nothing, so callers
// can pass the result straight to a dynamic_cast.
TYRNObject* CubePort(TYRNMapLayer* layer, const char* name) {
  TYRNMapLayerPort* port = layer ? layer->FindPort(name) : nullptr;
  return port ? port->GetObject() : nullptr;
}

// Returns the axis 0 to 2 whose field has this name. A null or foreign name gives -1, which
// ExcavateCB takes as a reason to ignore the event.
int CubeFieldAxis(const char* name) {
  for (int a = 0; a < 3; ++a)
    if (name && !strcmp(name, kFieldNames[a])) return a;
  return -1;
}

}  // namespace

// ------------------------------------------------------------ opening

TYRNCubeViewer* TYRNCubeViewer::Open(WUXParent* owner, TYRNObject* object, const int* window, int bandCount,
                                     const int* bands, const float* wavelengths, int bandOption) {
  // An object that is not a map layer ends the call before a window is made.
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return nullptr;
  TYRNCubeViewer* viewer;
  {
    TKVBusyCursor busy;
    // A layer has at most one viewer through this path: the constructor makes the viewer a child
    // of the layer under this name, so a second Open finds it here and reuses its window.
    viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
    if (!viewer) viewer = new TYRNCubeViewer(owner, layer);
  }
  // The window goes up before the layer is read, because the later steps look at whether the
  // display is realized: for making its GL context current, and for taking its real size instead
  // of 512 x 512.
  if (viewer->window) viewer->window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Clears what a reused viewer still shows. For a new viewer nothing is opened yet and this
  // returns at once.
  viewer->CloseLayer();
  if (viewer->OpenLayer(layer, window, bandCount, bands, wavelengths, bandOption)) return viewer;
  // Popdown sends the event whose handler, PopdownCB, destroys the viewer. The pointer must not be
  // used after this line, hence the plain null.
  viewer->Popdown();
  return nullptr;
}

// The viewer is owned by the layer as its child. It builds its window here but loads no data;
// OpenLayer does that and then enables the controls.
TYRNCubeViewer::TYRNCubeViewer(WUXParent* owner, TYRNMapLayer* shown)
    : TYRNObject(shown, "TYRNCubeViewer"), owner(owner), layer(shown) {
  // The class is registered by the first viewer only; later ones find it there.
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNCubeViewer"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNCubeViewer", "TYRNObject", nullptr);
  TKVApp* app = GetTKVApp();
  // The display comes from the owner, else from the application, else the default one. If even
  // that is null, BuildWindow makes no window and the window pointers have to be tested wherever
  // they are used.
  wuxDisplay = owner && owner->GetDisplay()
                   ? owner->GetDisplay()
                   : (app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay());
  // The viewer listens to its own pop-down event. Popdown therefore means the end of the object,
  // not just a hidden window.
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, this, nullptr);
  BuildWindow();
  SetControlsSensitive(0);
}

// The model goes first because it draws through the texture providers, and the providers go before
// the data sources they were built on. Each helper nulls what it deletes, so running after
// DestroyRespond finds nothing left to delete.
TYRNCubeViewer::~TYRNCubeViewer() {
  DestroyModel();
  DestroyTextureProviders();
  DestroyDataSources();
  std::free(fileName);
  if (window) {
    // The window's callbacks to this object come off first, so that nothing sent during its
    // destruction reaches a half-destroyed viewer.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

// Takes the viewer's data down in the same order as the destructor while the object is still
// whole, and drops its callbacks first so that its own events no longer call back into it. The
// window is left to the destructor.
void TYRNCubeViewer::DestroyRespond() {
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DestroyModel();
  DestroyTextureProviders();
  DestroyDataSources();
  TYRNObject::DestroyRespond();
}

// Builds the menus, pop-ups, tool bars, excavation and flip controls and the GL display. Without a
// display it returns early and leaves the window unmade.
void TYRNCubeViewer::BuildWindow() {
  if (!wuxDisplay) return;
  // The layer's name prefixes the window, bar and tool names, which tells the viewers of different
  // layers apart by name.
  const char* name = layer && layer->GetNameRef() ? layer->GetNameRef() : "";
  const char* description = layer && layer->GetDescription() ? layer->GetDescription() : "";
  std::string windowName = std::string(name) + ":CViewer_MainW";
  char* title = HSPrintf("%s - %s", NLSLookup("@CViewer-3DDataCubeW:3-D Data Cube Viewer"), description);
  window = new WUXWindow(wuxDisplay, windowName.c_str(), wuxTitle, title, wuxEnd);
  std::free(title);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, this, nullptr);
  BuildMenus();
  BuildPopups();
  auto* buttons =
      new WUXArea(window, "ButtonBarA", wuxXOff, 0, wuxYOff, 0, wuxXSize, 670, wuxYSize, 40, wuxResizable, 3, wuxEnd);
  // Makes one tool button. The number travels as the callback's user data, cast through intptr_t,
  // and ToolCB casts it back to choose the action.
  auto newTool = [&](const char* format, const char* hint, const char* group, int index) {
    char* toolName = HSPrintf(format, name);
    auto* tool = new YXTButconDefn(nullptr, toolName, wuxText, hint, wuxHintText, hint, YXTResGroup, group, wuxEnd);
    std::free(toolName);
    tool->AddCallback(YXTButconSelectEvent::Code, ToolCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(index)));
    return tool;
  };
  // Unlike newTool, this appends its argument to the layer name and does no formatting, so the
  // text begins with the colon and has no placeholder.
  auto newBar = [&](const char* format) {
    return new YXTButconBar(buttons, (std::string(name) + format).c_str(), wuxButtonStyle, 5, wuxEnd);
  };
  fileBar = newBar(":CViewer_FileButtonBarBCB");
  saveTool = newTool("%s:CViewer_SaveBCD", "@@Save", "FileUtils", kSaveTool);
  fileBar->AddButcon(saveTool, 0);
  editBar = newBar(":CViewer_EditButtonBarBCB");
  pctTool = newTool("%s:CViewer_PCTBCD", "@CViewer-PCTBCD:Pseudo-color Table", "EditUtils", kPCTTool);
  editBar->AddButcon(pctTool, 0);
  viewBar = newBar(":CViewer_ViewButtonBarBCB");
  // The position in this table is the tool's number. ToolCB's cases 0 to 6 and the indices 1, 5
  // and 6 in ShowMode depend on this order.
  const struct {
    const char* name;
    const char* hint;
  } toolTable[7] = {{"%s:CViewer_OverviewBCD", "@@Overview"},
                    {"%s:CViewer_ZoomWinBCD", "@ZoomWindow:Zoom Window"},
                    {"%s:CViewer_ZoomInBCD", "@ZoomIn:Zoom In"},
                    {"%s:CViewer_ZoomOutBCD", "@ZoomOut:Zoom Out"},
                    {"%s:CViewer_Zoom100PercentBCD", "@CViewer-Zoom100PercentCD:Zoom 1:1"},
                    {"%s:CViewer_PanBCD", "@@wPan"},
                    {"%s:CViewer_RotateBCD", "@CViewer-RotateBCD:Rotate the excavated cube"}};
  for (int i = 0; i < 7; ++i) {
    tools[i] = newTool(toolTable[i].name, toolTable[i].hint, i == 6 ? "TransformUtils" : "ViewUtils", i);
    viewBar->AddButcon(tools[i], 0);
  }
  // The bars side by side: file, edit, view.
  YXTButconBar* bars[3] = {fileBar, editBar, viewBar};
  // Each bar is sized to its need and placed at the right edge of the one before. With widths 40,
  // 40 and 250 the bars start at 0, 40 and 80, and right ends at 330. The button area then takes
  // the larger of that plus its margins and 670, and the height of the tallest bar.
  int right = 0, height = 40;
  for (YXTButconBar* bar : bars) {
    int barWidth = 0, barHeight = 0, widest = 0, tallest = 0;
    bar->CalculateNeededSize(&barWidth, &barHeight, &widest, &tallest, 0, 0);
    bar->Resize(barWidth, barHeight);
    bar->Move(right, 0);
    right = bar->GetXOff() + barWidth;
    height = std::max(height, barHeight);
  }
  // Room for the area's margins and frame on either side.
  buttons->Resize(std::max(right + 4 * buttons->GetMargin() + 16, 670), height);
  auto* controls = new WUXArea(window, "ControlAreaA", wuxXOff, 6, wuxYOff, 44, wuxEnd);
  auto* excavation = new WUXArea(controls, "ExcavationA", wuxFrame, 1, wuxTitle, "@CubeExcavation:Cube Excavation",
                                 wuxXOff, 0, wuxYOff, 0, wuxEnd);
  const char* labels[3][2] = {{"ExcavateXL", "@XL:X:"}, {"ExcavateYL", "@YL:Y:"}, {"ExcavateZL", "@ZL:Z:"}};
  const char* boxNames[3] = {"WheelExcavateXCB", "WheelExcavateYCB", "WheelExcavateZCB"};
  const char* sliderNames[3] = {"ExcavationXS", "ExcavationYS", "ExcavationZS"};
  // One block per axis, 56 pixels apart (rows 20, 76 and 132): label, field and wheel box on the
  // first line, the slider 28 pixels below.
  for (int a = 0; a < 3; ++a) {
    const int row = 20 + 56 * a;
    new WUXLabel(excavation, labels[a][0], wuxText, labels[a][1], wuxXOff, 8, wuxYOff, row + 4, wuxEnd);
    // The range is 0 to 0 for now; CreateModel sets the upper limit to the axis's size once the
    // data is known.
    fields[a] = new WUXTextField(excavation, kFieldNames[a], wuxFieldType, 1, wuxWidthInChars, 6, wuxMin, 0, wuxMax, 0,
                                 wuxXOff, 36, wuxYOff, row, wuxEnd);
    fields[a]->AddCallback(WUXValueChangedEvent::Code, ExcavateCB, EvImmediate, this, nullptr);
    auto* box = new WUXCheckBox(excavation, boxNames[a], wuxXOff, 110, wuxYOff, row + 2, wuxEnd);
    // Unpressed boxes let the wheel move the planes last picked with the mouse; a pressed box ties
    // the wheel to its own axis. See WheelExcavate.
    box->SetPressed(0, 0);
    wheelBoxes[a] = box;
    // The smallest normal float as the step: the thumb moves continuously.
    sliders[a] = new WUXSlider(excavation, sliderNames[a], wuxXOff, 8, wuxYOff, row + 28, wuxXSize, 126, wuxYSize, 20,
                               wuxClickInc, double(FLT_MIN), wuxEnd);
    // Both events lead to SliderCB, which compares the text before setting it, so getting both for
    // one move excavates only once.
    sliders[a]->AddCallback(WUXSelectEvent::Code, SliderCB, EvImmediate, this, nullptr);
    sliders[a]->AddCallback(WUXValueChangedEvent::Code, SliderCB, EvImmediate, this, nullptr);
  }
  auto* flipArea = new WUXArea(controls, "FlipButtonsA", wuxFrame, 1, wuxTitle, "@FlipControls:Flip Controls", wuxXOff,
                               0, wuxYOff, 196, wuxEnd);
  const char* flipTexts[3] = {"@FlipX:Flip X", "@FlipY:Flip Y", "@FlipZ:Flip Z"};
  for (int a = 0; a < 3; ++a) {
    // FlipCB recognises the button by its pointer in this array, not by its name.
    flips[a] = new WUXButton(flipArea, kFlipNames[a], wuxText, flipTexts[a], wuxXOff, 8, wuxYOff, 20 + 30 * a, wuxEnd);
    flips[a]->AddCallback(WUXSelectEvent::Code, FlipCB, EvImmediate, this, nullptr);
  }
  auto* area = new WUXArea(window, "DisplayAreaA", wuxXOff, 150, wuxYOff, 44, wuxEnd);
  // The 512 x 512 here is also the size CreateModel assumes for the viewport while the display is
  // not realized; change the two together.
  display = new WUXGLPixmap(area, "DisplayP", wuxXSize, 512, wuxYSize, 512, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  display->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  display->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, this, nullptr);
  display->AddCallback(WUXButtonMotionEvent::Code, MotionCB, EvImmediate, this, nullptr);
  display->AddCallback(WUXButtonReleaseEvent::Code, ReleaseCB, EvImmediate, this, nullptr);
  display->AddCallback(WUXMouseWheelMotionEvent::Code, WheelCB, EvImmediate, this, nullptr);
}

namespace {

// The four percentage commands must stay consecutive and in this order: Command subtracts
// kCubeZoom50 to index its table of factors.
enum CubeMenuCommand {
  kCubeSave,
  kCubeLoadPCT,
  kCubePCT,
  kCubeExit,
  kCubeBackground,
  kCubeImageLayer,
  kCubeSides,
  kCubeOverview,
  kCubeZoomIn,
  kCubeZoomOut,
  kCubeOneToOne,
  kCubeZoom50,
  kCubeZoom100,
  kCubeZoom200,
  kCubeZoom400
};

// One menu entry: the menu it belongs to, its element name, its label and the command its callback
// passes on. BuildMenus compares the menu name as text, and a name it doesn't know lands in the
// view menu.
struct CubeMenuEntry {
  const char* menu;
  const char* name;
  const char* text;
  int command;
};

// The entries of the menu bar, menu by menu ("ZoomToMI" and
// "ZoomPercentMI" are cascades of "ViewMI").
const CubeMenuEntry kCubeMenu[] = {
    {"FileMI", "SaveMI", "@CViewer-SaveMI:Export image ...", kCubeSave},
    {"FileMI", "LoadPCTMI", "@CViewer-LoadPCTMI:Load PCT ...", kCubeLoadPCT},
    {"FileMI", "ExitMI", "@@Exit", kCubeExit},
    {"EditMI", "PCTMI", "@CViewer-PCTMI:Edit PCT ...", kCubePCT},
    {"EditMI", "BackgroundColorMI", "@BGColor:Background Color", kCubeBackground},
    {"ViewMI", "ImageLayerCB", "@ImageLayer:Image Layer", kCubeImageLayer},
    {"ViewMI", "CubeSidesCB", "@CViewer-CubeSidesCB:Cube Sides", kCubeSides},
    {"ZoomToMI", "OverviewMI", "@@Overview", kCubeOverview},
    {"ZoomToMI", "ZoomInMI", "@ZoomIn:Zoom In", kCubeZoomIn},
    {"ZoomToMI", "ZoomOutMI", "@ZoomOut:Zoom Out", kCubeZoomOut},
    {"ZoomToMI", "ZoomOne2OneMI", "@Action-OneToOne:1:1 Image Resolution", kCubeOneToOne},
    {"ZoomPercentMI", "Zoom50MI", "50%", kCubeZoom50},
    {"ZoomPercentMI", "Zoom100MI", "100%", kCubeZoom100},
    {"ZoomPercentMI", "Zoom200MI", "200%", kCubeZoom200},
    {"ZoomPercentMI", "Zoom400MI", "400%", kCubeZoom400},
};

}  // namespace

// Creates the three menus, then walks kCubeMenu once, hanging each entry under its menu and
// passing its command to MenuCB as user data.
void TYRNCubeViewer::BuildMenus() {
  auto* file = new WUXMenuItem(window, "FileMI", wuxText, "@@File", wuxMnemonic, int('F'), wuxEnd);
  auto* edit = new WUXMenuItem(window, "EditMI", wuxText, "@@Edit", wuxMnemonic, int('E'), wuxEnd);
  auto* view = new WUXMenuItem(window, "ViewMI", wuxText, "@@View", wuxMnemonic, int('V'), wuxEnd);
  WUXMenuItem* zoomTo = nullptr;
  WUXMenuItem* zoomPercent = nullptr;
  // Counts along with the table, so menuEntries[i] is the element of kCubeMenu[i]. GetMenuEntry
  // and SetControlsSensitive rely on the two arrays running in parallel.
  int index = 0;
  for (const CubeMenuEntry& e : kCubeMenu) {
    WUXParent* menu = !strcmp(e.menu, "FileMI")   ? static_cast<WUXParent*>(file)
                      : !strcmp(e.menu, "EditMI") ? static_cast<WUXParent*>(edit)
                                                  : static_cast<WUXParent*>(view);
    // A cascade is made when its first entry turns up, so it stands in the view menu at the place
    // its entries have in the table.
    if (!strcmp(e.menu, "ZoomToMI")) {
      if (!zoomTo) zoomTo = new WUXMenuItem(view, "ZoomToMI", wuxText, "@ZoomTo:Zoom To", wuxEnd);
      menu = zoomTo;
    } else if (!strcmp(e.menu, "ZoomPercentMI")) {
      if (!zoomPercent)
        zoomPercent = new WUXMenuItem(view, "ZoomPercentMI", wuxText, "@ZoomPercent:Zoom Percent", wuxEnd);
      menu = zoomPercent;
    }
    // The file menu's entries stand apart.
    if (e.command == kCubeLoadPCT || e.command == kCubeExit) new WUXPopupItem(menu, "SEPARATOR", wuxEnd);
    WUXElement* entry;
    // These two are check boxes, remembered separately because Command reads their state. They
    // start pressed, and CloseLayer returns them to that.
    if (e.command == kCubeImageLayer || e.command == kCubeSides) {
      auto* box = new WUXCheckBox(menu, e.name, wuxText, e.text, wuxEnd);
      box->SetPressed(1, 0);
      entry = box;
      (e.command == kCubeImageLayer ? imageLayerBox : cubeSidesBox) = entry;
      entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(e.command)));
    } else {
      entry = new WUXMenuItem(menu, e.name, wuxText, e.text, wuxEnd);
      entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(e.command)));
    }
    menuEntries[index++] = entry;
  }
}

// Finds the element by its table name through the parallel arrays. A null or unknown name gives
// null; the cascades themselves are not in the table and are not found.
WUXElement* TYRNCubeViewer::GetMenuEntry(const char* name) const {
  for (size_t i = 0; name && i < sizeof kCubeMenu / sizeof kCubeMenu[0]; ++i)
    if (!strcmp(kCubeMenu[i].name, name)) return menuEntries[i];
  return nullptr;
}

void TYRNCubeViewer::MenuCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget()))
    self->Command(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

// Carries out a menu command; the save and table tools come through here too. Cases that change
// the picture break out to the redraw at the end, while those that open a panel, export or close
// return directly. The close must return, since the viewer is destroyed by then.
void TYRNCubeViewer::Command(int command) {
  // Factors of the four percentage commands, relative to the zoom that shows the data 1:1.
  const double presets[4] = {0.5, 1.0, 2.0, 4.0};
  switch (command) {
    case kCubeSave:
      // The hook runs only with a layer open, so it can count on a loaded model.
      if (gExportHook && opened) gExportHook(this, window);
      return;
    case kCubeLoadPCT: {
      if (!opened) return;
      // One panel at a time; it goes when it pops down.
      if (loadPanel) loadPanel->RemoveCallback(WUXValueChangedEvent::Code, LoadPCTChosenCB, EvAny, this, nullptr);
      // The panel is a named child of the viewer and is reused if it is still up. Its value
      // callback was taken off just above and is added again below, so a repeated request does not
      // make one choice load the table twice.
      auto* panel = dynamic_cast<TYRNLayerSelectPanel*>(GetNamedChild("LoadPCTPanel"));
      if (!panel) {
        // Both table kinds, plain and breakpoint, are offered in the panel.
        const int kinds[2] = {GDB_SEG_PCT, GDB_SEG_BREAKPOINT_PCT};
        panel = new TYRNLayerSelectPanel(window, this, "LoadPCTPanel",
                                         NLSLookup("@CViewer_SelectPCTLayer:Select PCT Layer"), "@@Input", nullptr,
                                         "*.*", "Vezide_Rozezi|Load_PCT", kinds, 2, 0, 0);
        // The pop-down callback is added once, when the panel is made, and stays for its life.
        // Only the value callback is renewed on each request.
        panel->AddCallback(WUXPopdownEvent::Code, LoadPCTChosenCB, EvLow, this, nullptr);
      }
      loadPanel = panel;
      panel->AddCallback(WUXValueChangedEvent::Code, LoadPCTChosenCB, EvImmediate, this, nullptr);
      panel->Popup(0);
      return;
    }
    case kCubePCT:
      // The temporary layer's table port holds the sides' own table, so editing this hidden layer
      // recolours the cube sides through SidesPCTChangedCB.
      if (tempLayer) TYRNOpenPCTEditor(tempLayer);
      return;
    case kCubeExit:
      // The viewer is destroyed inside this call, so nothing of it may be touched afterwards, not
      // even for a redraw.
      Popdown();
      return;
    case kCubeBackground: {
      // One panel at a time: a second request brings it up again.
      if (colorPanel) {
        colorPanel->Popup(0);
        return;
      }
      // The background is held as fractions of 1 and the panel works in 0 to 255. The cast cuts
      // off: 0.5 becomes 127.
      XOMColor start(static_cast<int>(background[0] * 255), static_cast<int>(background[1] * 255),
                     static_cast<int>(background[2] * 255));
      colorPanel =
          new ColorPanel(window, this, "TYRNCubeViewer:BackgroundColorP", "@ChangeColour:Change Color", &start);
      // Three events are followed: a chosen colour is applied at once, a pop-down disposes of the
      // panel, and a destruction from elsewhere clears the pointer so that the next request makes
      // a new panel.
      colorPanel->AddCallback(WUXValueChangedEvent::Code, ColorChosenCB, EvImmediate, this, nullptr);
      colorPanel->AddCallback(WUXPopdownEvent::Code, ColorPopdownCB, EvNormal, this, nullptr);
      colorPanel->AddCallback(WObjectDestroyEvent::Code, ColorGoneCB, EvImmediate, this, nullptr);
      colorPanel->Popup(0);
      return;
    }
    case kCubeImageLayer:
      if (cube) cube->ShowImageLayer(static_cast<WUXToggle*>(imageLayerBox)->GetPressed());
      break;
    case kCubeSides:
      if (cube) cube->ShowCubeSides(static_cast<WUXToggle*>(cubeSidesBox)->GetPressed());
      break;
    case kCubeOverview:
      // With 0 only zoom and position go back; rotation, excavation and flips stay as the user
      // left them.
      ResetView(0);
      break;
    case kCubeZoomIn:
      // The second argument 1 makes the factor relative to the present zoom; with 0, as in the 1:1
      // and percentage commands, the value is the new zoom itself.
      if (viewer) viewer->Zoom(2, 1);
      break;
    case kCubeZoomOut:
      if (viewer) viewer->Zoom(0.5, 1);
      break;
    case kCubeOneToOne:
      if (viewer) viewer->Zoom(viewer->Get100PercentZoom(), 0);
      break;
    default:
      // The range test keeps the index within the table. For kCubeZoom200 it is 2, so the zoom
      // becomes 2.0 times the 1:1 zoom.
      if (viewer && command >= kCubeZoom50 && command <= kCubeZoom400)
        viewer->Zoom(presets[command - kCubeZoom50] * viewer->Get100PercentZoom(), 0);
      break;
  }
  RequestRedraw();
}

// Turns the panel's 0 to 255 components back into fractions, with full opacity. SetBackground
// redraws, so the choice shows while the panel is still up.
void TYRNCubeViewer::ColorChosenCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  if (!self || !self->colorPanel) return;
  XOMColor chosen;
  self->colorPanel->GetColor(&chosen);
  self->SetBackground(chosen.red / 255.0f, chosen.green / 255.0f, chosen.blue / 255.0f, 1.0f);
}

void TYRNCubeViewer::ColorPopdownCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  if (!self || !self->colorPanel) return;
  ColorPanel* panel = self->colorPanel;
  // The pointer is cleared and the callbacks removed before the panel is destroyed. Otherwise its
  // destroy event would come back to ColorGoneCB, and a new request could find a dying panel.
  self->colorPanel = nullptr;
  panel->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  panel->ChangeParent(nullptr);
  panel->Destroy();
}

// Covers a panel destroyed by something other than its own pop-down. Without it colorPanel would
// point at freed memory.
void TYRNCubeViewer::ColorGoneCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->colorPanel = nullptr;
}

// Switches all controls that need a model, except the exit entry, which has to work when no layer
// could be opened. The null tests cover a viewer whose window was never built.
void TYRNCubeViewer::SetControlsSensitive(int flag) {
  for (size_t i = 0; i < sizeof kCubeMenu / sizeof kCubeMenu[0]; ++i)
    if (menuEntries[i] && kCubeMenu[i].command != kCubeExit) menuEntries[i]->SetSensitive(flag);
  for (YXTButconDefn* t : {saveTool, pctTool})
    if (t) t->SetSensitive(flag);
  for (YXTButconDefn* t : tools)
    if (t) t->SetSensitive(flag);
  for (int a = 0; a < 3; ++a)
    for (WUXElement* e :
         {static_cast<WUXElement*>(fields[a]), flips[a], static_cast<WUXElement*>(sliders[a]), wheelBoxes[a]})
      if (e) e->SetSensitive(flag);
  DebugOver(2, "Sensitivity of mapoElements elements set to %d\n", flag);
}

void TYRNCubeViewer::SetExportHook(ExportHook hook) { gExportHook = hook; }

// One handler for two events of the panel, told apart by the event code: a changed value loads the
// chosen table, anything else is the pop-down that disposes of the panel.
void TYRNCubeViewer::LoadPCTChosenCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  auto* panel = self ? dynamic_cast<TYRNLayerSelectPanel*>(self->loadPanel) : nullptr;
  if (!panel) return;
  if (event->GetCode() == WUXValueChangedEvent::Code) {
    // A choice that is no colour table, or none at all, is ignored by SetLoadedPCT, and the
    // present colours stay.
    self->SetLoadedPCT(panel->GetLayer());
    return;
  }
  // Down: the panel goes; the next request makes a new one.
  self->loadPanel = nullptr;
  panel->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  panel->ChangeParent(nullptr);
  panel->Destroy();
}

// Works out what the layer shows: kind 1 for three guns, 2 for one channel through a colour table,
// 0 for anything else, which CreateDataSources refuses. It also sets the channel numbers and
// fileName, a strdup copy the viewer owns and frees here and in the destructor.
void TYRNCubeViewer::ReadLayer() {
  channels[0] = channels[1] = channels[2] = 0;
  std::free(fileName);
  fileName = nullptr;
  kind = 0;
  // Channel 0 stands for a port without an image.
  auto channelOf = [](TYRNObject* object) {
    auto* image = dynamic_cast<TYRNLayer*>(object);
    return image ? image->GetIndex() : 0;
  };
  if (dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    kind = 1;
    const char* ports[3] = {"RedImage", "GreenImage", "BlueImage"};
    // All three channel numbers are later read from one file, the one of the blue image, whose
    // name is taken below.
    for (int c = 0; c < 3; ++c) channels[c] = channelOf(CubePort(layer, ports[c]));
    if (auto* blue = dynamic_cast<TYRNLayer*>(CubePort(layer, "BlueImage")))
      fileName = strdup(blue->GetFilename() ? blue->GetFilename() : "");
  } else if (dynamic_cast<TYRNMapPCTLayer*>(layer)) {
    kind = 2;
    TYRNObject* image = CubePort(layer, "PCTImage");
    // The three entries are set alike, but for this kind the data source is told to use only the
    // first.
    channels[0] = channels[1] = channels[2] = channelOf(image);
    if (auto* l = dynamic_cast<TYRNLayer*>(image)) fileName = strdup(l->GetFilename() ? l->GetFilename() : "");
  }
}

// The largest texture side in pixels. A number in the preference wins; "Auto", also stored when
// the preference is missing, asks OpenGL.
int TYRNCubeViewer::TextureSize() {
  const char* value = WPrefFetch("TextureSize");
  if (!value) {
    WPrefSet("TextureSize", "Auto");
    value = WPrefFetch("TextureSize");
  }
  // Text that is no number gives 0 here, and OpenLayer then does no subsampling at all, since it
  // tests for a size above 0.
  if (value && strcasecmp(value, "Auto") != 0) return std::atoi(value);
  int size = 0;
  if (OpenGLWrapper* gl = OpenGLWrapper::GetInstance()) {
    // glGetIntegerv answers only for a current context, so the display's is made current first. If
    // that fails, size stays 0 and the fallback of 1024 below applies.
    if (display && display->IsRealized()) IMPTrapCallHere([&] { display->MakeCurrent(); });
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  }
  DebugOver(1, "Maximum texture size supported is %d\n", size);
  return size > 0 ? size : 1024;
}

// Loads a layer in a fixed order: sources, providers, model. Each needs the one before. It returns
// 0 at the first failure without undoing the earlier steps; Open then pops the viewer down, whose
// destruction removes them.
int TYRNCubeViewer::OpenLayer(TYRNMapLayer* shown, const int* win, int bandCount, const int* bands,
                              const float* wavelengths, int bandOption) {
  subsampleX = subsampleY = 1;
  if (opened) CloseLayer();
  if (!OpenGLWrapper::GetInstance()) return 0;
  layer = shown;
  // Clears the display before the reading starts. When no viewer exists at this point, Draw paints
  // just the background.
  Draw();
  std::free(dataWindow);
  dataWindow = nullptr;
  if (win) {
    // A private copy, because it is needed again after this call: RebuildImagePlane reads the
    // image through it each time the layer changes. Elements 2 and 3 are its width and height.
    // DestroyModel frees it.
    dataWindow = static_cast<int*>(std::malloc(4 * sizeof(int)));
    std::memcpy(dataWindow, win, 4 * sizeof(int));
  }
  ReadLayer();
  const int size = TextureSize();
  int pixels = 0, lines = 0;
  // The size to be textured is the window's, or the whole raster's when there is no window or an
  // empty one.
  if (dataWindow && dataWindow[2] > 0 && dataWindow[3] > 0) {
    pixels = dataWindow[2];
    lines = dataWindow[3];
  } else if (auto* image = dynamic_cast<TYRNLayer*>(CubePort(layer, kind == 2 ? "PCTImage" : "BlueImage"))) {
    int count = 0;
    // A failed query is trapped and leaves the sizes at 0, so no subsampling is offered.
    if (FILE* fp = image->GetFilePointer()) IMPTrapCallHere([&] { GDBSizeInfo(fp, &pixels, &lines, &count); });
  }
  if (size > 0 && (size < pixels || size < lines)) {
    // Rounds up so that the reduced size fits. With a texture size of 2048 and 5000 x 3000 pixels,
    // the steps are 7047 / 2048 = 3 and 5047 / 2048 = 2, giving about 1667 x 1500.
    subsampleX = (pixels + size - 1) / size;
    subsampleY = (lines + size - 1) / size;
    char* text = HSPrintf(NLSLookup("@CViewer-TexSizeT:The supported texture size is smaller than the size of the "
                                    "selected window.\nIf you choose to continue, subsampling rate of %d and %d will "
                                    "be applied respectively to the pixel and line size of the dataset."),
                          subsampleX, subsampleY);
    // Answer 1 is the first button, Yes. Without a display to ask on, the answer counts as No and
    // the layer is not opened.
    int answer = wuxDisplay ? wuxDisplay->PopupDialog(YXTDialogQuestion, "@@Warning", text, "@@Yes|@@No", 2) : 2;
    std::free(text);
    if (answer != 1) return 0;
  }
  if (!CreateDataSources(bandCount, bands, wavelengths, bandOption)) return 0;
  if (!CreateTextureProviders()) return 0;
  if (!CreateModel()) return 0;
  SetControlsSensitive(1);
  // Comes after CreateModel, which sets the ranges of the fields and sliders; the starting
  // excavation would otherwise not fit them.
  ResetView(1);
  // Set only when every step has succeeded. CloseLayer, exporting, loading a table and the pop-up
  // menus all depend on it.
  opened = 1;
  RequestRedraw();
  DebugOver(1, "Model successfully opened\n");
  return 1;
}

// Takes the model and data down but keeps the window, so that another layer or window can be
// opened in it. Does nothing unless a layer was fully opened.
void TYRNCubeViewer::CloseLayer() {
  if (!opened) return;
  DestroyModel();
  DestroyTextureProviders();
  DestroyDataSources();
  SetControlsSensitive(0);
  SetTransformMode(kNone, 0);
  // The 0 in these calls sets the value without notifying. A notification would run the excavation
  // handlers with no cube behind them.
  for (WUXTextField* f : fields)
    if (f) f->SetText("", 0);
  for (WUXSlider* slider : sliders)
    if (slider) slider->SetValue(0, 0);
  for (WUXElement* box : {imageLayerBox, cubeSidesBox})
    if (auto* toggle = dynamic_cast<WUXCheckBox*>(box)) toggle->SetPressed(1, 0);
  pickFlags = 0;
  opened = 0;
}

// Makes both readers over the same file, window and subsampling, so the image plane lines up with
// the cube. Both must succeed; one made alone stays until DestroyDataSources.
int TYRNCubeViewer::CreateDataSources(int bandCount, const int* bands, const float* wavelengths, int bandOption) {
  DestroyDataSources();
  if (!fileName || kind == 0) return 0;
  cubeData = GLHYDataSrc::CreateInstance(window, fileName, dataWindow, bandCount, bands, wavelengths, bandOption,
                                         subsampleX, subsampleY);
  // Three channels for a three-gun layer, one for a colour-table layer; channels holds what
  // ReadLayer found.
  imageData =
      GLGDBDataSrc::CreateInstance(window, fileName, dataWindow, kind == 1 ? 3 : 1, channels, subsampleX, subsampleY);
  dataLoaded = cubeData && imageData;
  return dataLoaded;
}

// Must come after DestroyTextureProviders, since the providers are built on these sources. Calling
// it again is harmless: deleting null does nothing.
void TYRNCubeViewer::DestroyDataSources() {
  delete cubeData;
  cubeData = nullptr;
  delete imageData;
  imageData = nullptr;
  if (dataLoaded) DebugOver(1, "Data unloaded.\n");
  dataLoaded = 0;
}

// The side colours: the smooth ramp over the cube's values less 2 % at
// either end, taken from a copy of at most 1024 x 1024 values held as a
// temporary pseudo-colour layer, whose table the table editor then edits.
int TYRNCubeViewer::CreateTextureProviders() {
  // Starts from nothing, so callbacks, the temporary layer and providers of an earlier build
  // cannot linger beside the new ones.
  DestroyTextureProviders();
  if (!cubeData || !imageData) {
    Debug("Error! No data providers present. Aborting\n");
    return 0;
  }
  TYRNProject* project = TYRNGetCurrentProject();
  if (!project || !project->GetFileManager()) {
    Debug("System error! The project or the file manager are NULL\n");
    return 0;
  }
  uint32_t x, y, z;
  cubeData->GetDataSize(&x, &y, &z);
  int sx, sy, sz;
  // Picks a smaller size for the cube. The extents below cover its whole range but ask for only
  // sx, sy, sz samples, which keeps the copy and its histogram small for large data.
  GLUtil::ReduceImage(int(x), int(y), int(z), &sx, &sy, &sz, 1024, 1024);
  GLDataExtents reduced(0, x, 0, y, 0, z, uint32_t(sx), uint32_t(sy), uint32_t(sz));
  GLData* data = cubeData->GetData(&reduced);
  if (!data) {
    Debug("GLHYDataSrc::GetData() failed\n");
    return 0;
  }
  double lo = 0, hi = 0;
  const int made = MakeSidesLayer(data, &lo, &hi);
  // The copy is ours to free. It has been written to the temporary file by now, and only lo and hi
  // are needed further on.
  delete data;
  if (!made) {
    // A failed MakeSidesLayer may have left a temporary file or layer behind; this clears them.
    DestroyTextureProviders();
    return 0;
  }
  // Only a starting table for the provider, destroyed right after. From then on the table that
  // counts is the provider's own, fetched by FollowSidesTable.
  auto* table = new TYRNPCT(nullptr, "DefaultPCT");
  table->SetKnownPCT(kSmoothPCT, lo, hi);
  cubeTextures = new GLPCTTexSrc(cubeData, table);
  table->DestroyNow();
  FollowSidesTable();
  imageTextures = MakeImageProvider();
  // Null means the layer is neither of the two kinds MakeImageProvider knows.
  if (!imageTextures) {
    Debug("Error! mpoMapLayer has wrong class type\n");
    DestroyTextureProviders();
    return 0;
  }
  providersReady = 1;
  DebugOver(1, "Texture providers created successfully.\n");
  return 1;
}

// Makes the image plane's colour source for the present kind and starts following the layer's
// tables. Each followed object is noted in followed, from which UnfollowImage later takes the
// callbacks off.
GLTexProvider* TYRNCubeViewer::MakeImageProvider() {
  if (kind == 1) {
    const char* names[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
    TYRNLUT* luts[3];
    // A gun without a table shows its values as they are.
    TYRNLUT identity(nullptr, "Identity");
    // Two entries, 0 to 0 and 255 to 255, make a table that changes nothing.
    TYRNLUTEntry ends[2] = {TYRNLUTEntry(0, 0), TYRNLUTEntry(255, 255)};
    identity.SetEntries(2, ends);
    for (int c = 0; c < 3; ++c) {
      TYRNObject* port = CubePort(layer, names[c]);
      luts[c] = AsLUT(port);
      followed[c] = port;
      // The port's name goes along as user data so that LUTChangedCB knows which gun changed. It
      // is a string literal and lives as long as the program.
      if (port) port->AddCallback(JLUTChangedEvent::Code, LUTChangedCB, EvImmediate, this, const_cast<char*>(names[c]));
    }
    return new GLRGBTexSrc(imageData, luts[0] ? luts[0] : &identity, luts[1] ? luts[1] : &identity,
                           luts[2] ? luts[2] : &identity);
  }
  if (kind == 2) {
    TYRNObject* port = CubePort(layer, "PCT");
    followed[0] = port;
    if (port) port->AddCallback(JPCTChangedEvent::Code, PCTChangedCB, EvImmediate, this, nullptr);
    return new GLPCTTexSrc(imageData, AsPCT(port));
  }
  return nullptr;
}

// The reduced cube as one raster (the bands' rows side by side) in a
// temporary file, shown by a hidden pseudo-colour layer; low and high are
// its values at 2 % from either end of its histogram.
int TYRNCubeViewer::MakeSidesLayer(GLData* data, double* low, double* high) {
  // Returns 0 on failure and leaves what it had made in tempFile and tempLayer; the caller clears
  // them through DestroyTextureProviders.
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!files) return 0;
  const uint64_t rows = data->GetYSize();
  // The products are formed in 64 bits and tested before they are cast to int for the raster
  // calls. A copy of 64 x 50 values in 40 bands gives a raster 2560 wide and 50 high, 128000
  // values.
  const uint64_t width = uint64_t(data->GetXSize()) * data->GetZSize();
  const uint64_t n = width * rows;
  if (n == 0 || width > uint64_t(INT32_MAX) || rows > uint64_t(INT32_MAX)) return 0;
  const int type = data->GetDataType();
  // Only these four channel types can be written below; others are turned down before a file is
  // made.
  if (type != GDB_CHAN_8U && type != GDB_CHAN_16S && type != GDB_CHAN_16U && type != GDB_CHAN_32R) return 0;
  const int id = files->CreateTempFile(GDB_FORMAT_COMPRESSED_MEMORY, int(width), int(rows), 1, type, "");
  FMGDBFile* entry = id >= 0 ? files->FindById(id) : nullptr;
  tempFile = entry ? entry->GetGDBFile() : nullptr;
  if (!tempFile) {
    Debug("In-memory file creation failed\n");
    return 0;
  }
  const int channel = 1;
  // Raster errors are trapped here and come out as 0 instead of ending the program.
  const int written = IMPTrapCallHere([&] {
    if (type == GDB_CHAN_8U) {
      GDBByteChanIO(tempFile, 1, 0, 0, int(width), int(rows), static_cast<uint8_t*>(data->GetData()), int(width),
                    int(rows), 1, &channel);
    } else if (type == GDB_CHAN_32R) {
      GDBRealChanIO(tempFile, 1, 0, 0, int(width), int(rows), static_cast<float*>(data->GetData()), int(width),
                    int(rows), 1, &channel);
    } else {
      // The 16-bit types, signed and unsigned, have no direct branch here and are widened to
      // 32-bit integers, which hold both ranges. The other two types are written straight from the
      // data's buffer.
      std::vector<int32_t> wide(n);
      for (uint64_t i = 0; i < n; ++i) wide[i] = static_cast<int32_t>(data->GetValue(i));
      GDBIntChanIO(tempFile, 1, 0, 0, int(width), int(rows), wide.data(), int(width), int(rows), 1, &channel);
    }
  });
  if (!written) return 0;
  TYRNMapLayer* made = TYRNMapLayerFactory::Instance(project)->CreatePCTLayer(tempFile, 1, 2);
  tempLayer = dynamic_cast<TYRNMapPCTLayer*>(made);
  if (!tempLayer) {
    // A layer of another class is of no use here and is destroyed at once, as nothing else would
    // own it.
    if (made) made->DestroyNow();
    return 0;
  }
  // The layer joins the project so that the table editor can work on it, but is neither displayed
  // nor shown to the user.
  tempLayer->ChangeParent(project);
  tempLayer->SetDescription("Temporary PCT Layer");
  tempLayer->SetDisplayable(0);
  tempLayer->SetUserVisible(0);
  TYRNHistogram* histogram = tempLayer->GetHistogram("PCTImage", 1, 1, nullptr);
  // Without bins there are no tails to cut and no range for the ramp, so the sides cannot be
  // coloured.
  if (!histogram || histogram->GetBinCount() <= 0) return 0;
  int left = 0, right = 0;
  // Every bin, the last one included (the end is exclusive).
  histogram->GetPercentTails(2, &left, &right, 0, histogram->GetBinCount());
  *low = histogram->BinToValue(left);
  *high = histogram->BinToValue(right);
  return 1;
}

// The layer goes before the file it reads from.
void TYRNCubeViewer::DestroySidesLayer() {
  if (tempLayer) {
    // The port lets go of the table first, because the table belongs to the provider and must not
    // be affected by the layer's end.
    if (TYRNMapLayerPort* port = tempLayer->FindPort("PCT")) port->SetObject(nullptr);
    tempLayer->ChangeParent(nullptr);
    tempLayer->DestroyNow();
    tempLayer = nullptr;
  }
  if (tempFile) {
    TYRNProject* project = TYRNGetCurrentProject();
    // The file is closed only if the file manager still lists it; it may have been closed there
    // already, and the handle would then be stale.
    if (FMFileManager* files = project ? project->GetFileManager() : nullptr)
      if (files->FindByHandle(tempFile)) files->CloseHandle(tempFile, 1);
    tempFile = nullptr;
  }
}

// The sides' table is the provider's own: the temporary layer shows it and
// the table editor edits it; its changes recolour the sides.
void TYRNCubeViewer::FollowSidesTable() {
  // Also called after a new table is loaded, so any earlier table is released before the
  // provider's present one is taken.
  if (followedSides) followedSides->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  followedSides = cubeTextures ? cubeTextures->GetPCTRef() : nullptr;
  if (!followedSides) return;
  if (tempLayer)
    if (TYRNMapLayerPort* port = tempLayer->FindPort("PCT")) port->SetObject(followedSides);
  // The change event recolours the sides. The destroy event clears the pointer, so that a later
  // RemoveCallback does not go to a destroyed table.
  followedSides->AddCallback(JPCTChangedEvent::Code, SidesPCTChangedCB, EvImmediate, this, nullptr);
  followedSides->AddCallback(WObjectDestroyEvent::Code, SidesPCTGoneCB, EvImmediate, this, nullptr);
}

// The table is gone and took its callbacks with it; only the pointer is left to clear.
void TYRNCubeViewer::SidesPCTGoneCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->followedSides = nullptr;
}

// Takes the viewer's callbacks off the layer's tables. The loop variable is a reference, so the
// array itself is nulled and a second call does nothing.
void TYRNCubeViewer::UnfollowImage() {
  for (TYRNObject*& f : followed) {
    if (f) f->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    f = nullptr;
  }
}

// Releases the image plane's tables and the sides' table. RebuildImagePlane uses only the first
// half, since the sides stay as they are.
void TYRNCubeViewer::Unfollow() {
  UnfollowImage();
  if (followedSides) followedSides->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  followedSides = nullptr;
}

// The order matters: first the callbacks come off, then the temporary layer drops the table, and
// only then is the provider that owns the table deleted.
void TYRNCubeViewer::DestroyTextureProviders() {
  Unfollow();
  DestroySidesLayer();
  delete cubeTextures;
  cubeTextures = nullptr;
  delete imageTextures;
  imageTextures = nullptr;
  providersReady = 0;
}

int TYRNCubeViewer::CreateModel() {
  // The window copied at the open lives with the model: only a model
  // built before goes here.
  if (modelCreated || cube) DestroyModel();
  // Needs both data sources. The providers are not tested here; OpenLayer creates them first.
  if (!cubeData || !imageData) return 0;
  uint32_t x, y, z, fx, fy, fz;
  cubeData->GetDataSize(&x, &y, &z);
  // The full size, before subsampling, shapes the cube, while the reduced size limits the controls
  // and texture extents. A subsampled cube thus keeps its true proportions.
  cubeData->GetFullDataSize(&fx, &fy, &fz);
  // The longest side becomes 1 and the others follow in proportion: 400 x 200 pixels with 100
  // bands give a cube of 1 x 0.5 x 0.25.
  const double a = std::max({double(fx), double(fy), double(z)});
  const uint32_t sizes[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis)
    if (fields[axis]) {
      // Fields and sliders run from 0 to the number of samples along their axis. ExcavateCB
      // divides by this maximum to get the fraction the cube works with.
      fields[axis]->SetMin(0);
      fields[axis]->SetMax(sizes[axis]);
      fields[axis]->SetText("0", 0);
    }
  for (int axis = 0; axis < 3; ++axis)
    if (sliders[axis]) {
      sliders[axis]->SetRange(0, sizes[axis], 0);
      sliders[axis]->SetValue(0, 0);
    }
  cube = new GL3DExCube(fx / a, fy / a, z / a);
  auto* sides = new GLTexExtents(GL_RGB, 0, 2);
  // A single extent over all rows, columns and bands for the sides.
  sides->AddDataExtents(new GLDataExtents(0, x, 0, y, 0, z, 1, 1, 1), 0);
  cube->SetExCubeTexProvider(cubeTextures);
  cube->SetExCubeTexExtents(sides);
  auto* image = new GLTexExtents(GL_RGB, 0, 2);
  // One extent per gun, each one layer deep at depth c; a colour-table image has just the first.
  for (uint32_t c = 0; c < (kind == 1 ? 3u : 1u); ++c)
    image->AddDataExtents(new GLDataExtents(0, x, 0, y, c, 1, 1, 1, 1), int(c));
  cube->SetExCubeImageLayerTexProvider(imageTextures);
  cube->SetExCubeImageLayerTexExtents(image);
  cube->SetTextureMapped(1);
  cube->SetFrontPolygonMode(GL_FILL);
  cube->SetBackPolygonMode(GL_FILL);
  const int width = display && display->IsRealized() ? display->GetXSize() : 512;
  const int height = display && display->IsRealized() ? display->GetYSize() : 512;
  // The 0.6 is the same zoom that ResetView goes back to.
  viewer = new GL3DViewer(cube, 0, 0, width, height, 0.6);
  viewer->SetMaxZoomLevel(unsigned(a));
  viewer->SetMinZoomLevel();
  // Followed only while a model exists; DestroyModel takes it off again. It leads to
  // RebuildImagePlane when the layer changes what it shows.
  if (layer) layer->AddCallback(LYRModifiedEvent::Code, LayerModifiedCB, EvImmediate, this, nullptr);
  modelCreated = 1;
  DebugOver(1, "Model created.\n");
  return 1;
}

// Also runs for a viewer that never had a model; every step allows for null. The layer's callback
// goes first, so a change of the layer cannot reach a model being taken apart.
void TYRNCubeViewer::DestroyModel() {
  if (layer) layer->RemoveCallback(LYRModifiedEvent::Code, LayerModifiedCB, EvAny, this, nullptr);
  delete band;
  band = nullptr;
  // The viewer was built on the cube, so it goes before it.
  delete viewer;
  viewer = nullptr;
  // GL objects belong to the context they were made in, so that context is made current before the
  // cube is deleted.
  if (cube && display && display->IsRealized()) IMPTrapCallHere([&] { display->MakeCurrent(); });
  delete cube;
  cube = nullptr;
  // The window copy lives as long as the model. CreateModel therefore calls this function only for
  // a model built before, or it would lose the copy OpenLayer has just made.
  std::free(dataWindow);
  dataWindow = nullptr;
  if (modelCreated) DebugOver(1, "Model destroyed.\n");
  modelCreated = 0;
}

// A port or a panel may hand over the table itself or a layer holding one; both give the table
// here. Anything else, null included, gives null.
TYRNPCT* TYRNCubeViewer::AsPCT(TYRNObject* object) {
  if (auto* pct = dynamic_cast<TYRNPCT*>(object)) return pct;
  if (auto* l = dynamic_cast<TYRNPCTLayer*>(object)) return l->GetPCTRef();
  return nullptr;
}

TYRNLUT* TYRNCubeViewer::AsLUT(TYRNObject* object) {
  if (auto* lut = dynamic_cast<TYRNLUT*>(object)) return lut;
  if (auto* l = dynamic_cast<TYRNLUTLayer*>(object)) return l->GetLUTRef();
  return nullptr;
}

// Colours the sides with a table of the user's choice. Without a model, or with an object that
// holds no table, nothing changes.
void TYRNCubeViewer::SetLoadedPCT(TYRNObject* object) {
  TYRNPCT* table = AsPCT(object);
  if (!table || !cubeTextures || !cube) return;
  if (tempLayer)
    if (TYRNMapLayerPort* port = tempLayer->FindPort("PCT")) port->SetObject(nullptr);
  // The port and the callbacks release the old table before SetPCT, which may replace it.
  // FollowSidesTable then takes up whatever table the provider holds afterwards.
  if (followedSides) followedSides->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  followedSides = nullptr;
  cubeTextures->SetPCT(table);
  FollowSidesTable();
  // The cube is told that its side colours changed; the redraw alone would not say so.
  cube->SendEvent(new GLPCTTexProviderChangedEvent(nullptr));
  RequestRedraw();
}

// ------------------------------------------------------------ following

void TYRNCubeViewer::LUTChangedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const char* name = static_cast<const char*>(event->GetUserData());
  auto* rgb = self ? dynamic_cast<GLRGBTexSrc*>(self->imageTextures) : nullptr;
  if (!rgb || !name || !self->cube) return;
  // The table is fetched anew from the layer's port by name, so the present one is used even if
  // the port now holds another.
  TYRNLUT* lut = AsLUT(CubePort(self->layer, name));
  if (!lut) return;
  // Only the changed gun is filled in; the other two are passed as null. Any name other than the
  // red and green ones counts as blue.
  const TYRNLUT* guns[3] = {nullptr, nullptr, nullptr};
  guns[!strcmp(name, "RedLUT") ? 0 : !strcmp(name, "GreenLUT") ? 1 : 2] = lut;
  rgb->SetLUT(guns[0], guns[1], guns[2]);
  self->cube->SendEvent(new GLImageLayerTexProviderChangedEvent(nullptr));
  self->RequestRedraw();
}

// The counterpart of LUTChangedCB for a colour-table layer: the provider gets the port's present
// table, and the cube is told that its image plane changed.
void TYRNCubeViewer::PCTChangedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  auto* pct = self ? dynamic_cast<GLPCTTexSrc*>(self->imageTextures) : nullptr;
  if (!pct || !self->cube) return;
  if (TYRNPCT* table = AsPCT(CubePort(self->layer, "PCT"))) pct->SetPCT(table);
  self->cube->SendEvent(new GLImageLayerTexProviderChangedEvent(nullptr));
  self->RequestRedraw();
}

void TYRNCubeViewer::SidesPCTChangedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  if (!self || !self->cube) return;
  // No SetPCT is needed here, unlike in PCTChangedCB: the table that changed is the provider's
  // own.
  self->cube->SendEvent(new GLPCTTexProviderChangedEvent(nullptr));
  self->RequestRedraw();
}

// ------------------------------------------------------------ the window

void TYRNCubeViewer::Popdown() {
  // Hides the window, then sends the event PopdownCB waits for. As that handler destroys the
  // viewer, callers must return without touching it.
  if (window) window->Popdown();
  SendEvent(new WUXPopdownEvent(nullptr));
}

void TYRNCubeViewer::PopdownCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  if (!self) return;
  // The viewer leaves the layer's children first, so Open cannot find it again under its name.
  self->ChangeParent(nullptr);
  self->DestroyNow();
}

// The window's close button takes the same way out as the exit entry.
void TYRNCubeViewer::CloseRequestCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->Popdown();
}

// Components are fractions from 0 to 1, as glClearColor expects them. The picture is redrawn at
// once.
void TYRNCubeViewer::SetBackground(float red, float green, float blue, float opacity) {
  background[0] = red;
  background[1] = green;
  background[2] = blue;
  background[3] = opacity;
  RequestRedraw();
}

// The steps in pixels and lines, 1 and 1 without subsampling. Either pointer may be null.
void TYRNCubeViewer::GetSubsample(int* x, int* y) const {
  if (x) *x = subsampleX;
  if (y) *y = subsampleY;
}

// Paints the whole picture: background, then the model if there is one, then the buffer swap.
// Until the display is realized it does nothing, so it can be called at any stage of opening or
// closing.
void TYRNCubeViewer::Draw() {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl || !display || !display->IsRealized()) return;
  if (!IMPTrapCallHere([&] { display->MakeCurrent(); })) return;
  gl->glClearColor(background[0], background[1], background[2], background[3]);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (viewer) viewer->Display();
  gl->glFlush();
  IMPTrapCallHere([&] { display->SwapBuffers(); });
  // glGetError hands out one pending error per call, so it is repeated until none is left. The
  // limit of 32 stops the loop where the call keeps reporting an error.
  for (unsigned error = gl->glGetError(), guard = 0; error != GL_NO_ERROR && guard < 32;
       error = gl->glGetError(), ++guard)
    Debug("GL error: 0x%x\n", error);
}

// Draws immediately, not at the next idle moment, so the model has to be consistent when this is
// called.
void TYRNCubeViewer::RequestRedraw() { Draw(); }

void TYRNCubeViewer::ExposeCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->Draw();
}

// ------------------------------------------------------------ navigation

int TYRNCubeViewer::Height() const { return display ? display->GetYSize() : 0; }

// Sets what a mouse drag does. With toggle set, choosing the current mode again switches it off,
// as pressing a tool twice does; with 0 the mode is simply set. An unknown mode becomes none.
void TYRNCubeViewer::SetTransformMode(int mode, int toggle) {
  transformMode = toggle && mode == transformMode ? kNone : mode;
  DebugOver(2, "Transform mode set to %d\n", transformMode);
  if (transformMode != kNone && transformMode != kRotate && transformMode != kPan && transformMode != kZoomWindow) {
    Debug("Illegal value specified for nTransformMode %d\n", transformMode);
    transformMode = kNone;
  }
  ShowMode();
}

// The tool bar shows the current tool pressed.
void TYRNCubeViewer::ShowMode() {
  // Pairs of a mode and its tool number in the view bar. All three are set each time, so switching
  // one tool on releases the others.
  const int modeTool[3][2] = {{kRotate, 6}, {kPan, 5}, {kZoomWindow, 1}};
  for (const auto& m : modeTool)
    if (tools[m[1]]) tools[m[1]]->SetPressed(transformMode == m[0], nullptr);
}

// stickyMode is the mode FinishTransform returns to after a drag. Pan and rotate stay on until
// changed, while the zoom window is left after one use.
void TYRNCubeViewer::ToolCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  if (!self) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case 0:
      self->ResetView(0);
      self->RequestRedraw();
      break;
    case 1:
      self->stickyMode = kNone;
      self->SetTransformMode(kZoomWindow, 1);
      break;
    case 2:
      if (self->viewer) self->viewer->Zoom(2, 1);
      self->RequestRedraw();
      break;
    case 3:
      if (self->viewer) self->viewer->Zoom(0.5, 1);
      self->RequestRedraw();
      break;
    case 4:
      if (self->viewer) self->viewer->Zoom(self->viewer->Get100PercentZoom(), 0);
      self->RequestRedraw();
      break;
    case 5:
      self->stickyMode = kPan;
      self->SetTransformMode(kPan, 1);
      break;
    case 6:
      self->stickyMode = kRotate;
      self->SetTransformMode(kRotate, 1);
      break;
    case kSaveTool:
      // Save and table editing go through Command, so the button and the menu entry share the same
      // conditions.
      self->Command(kCubeSave);
      break;
    case kPCTTool:
      self->Command(kCubePCT);
      break;
    default:
      break;
  }
}

// With 0 it restores zoom and position. With 1, used once after opening, it also sets the starting
// rotation, cuts each axis at its middle and flips X and Y.
void TYRNCubeViewer::ResetView(int firstTime) {
  if (!viewer || !cube) return;
  viewer->Zoom(0.6, 0);
  viewer->InitTranslation();
  if (!firstTime) return;
  viewer->InitRotation();
  viewer->Rotate(-45, -45);
  viewer->FinalizeRotation();
  uint32_t sizes[3];
  cubeData->GetDataSize(&sizes[0], &sizes[1], &sizes[2]);
  for (int axis = 0; axis < 3; ++axis) {
    // Integer half: a size of 101 gives 50, shown in field and slider, and the cube is cut at 50 /
    // 101. The controls are set without notifying, so the cube is excavated directly below.
    const uint32_t half = sizes[axis] / 2;
    if (sliders[axis]) sliders[axis]->SetValue(half, 0);
    if (fields[axis]) {
      char text[16];
      std::snprintf(text, sizeof text, "%u", half);
      fields[axis]->SetText(text, 0);
    }
    cube->Excavate(kCubePlane[axis], sizes[axis] ? double(half) / sizes[axis] : 0);
  }
  // Planes 1 and 0 are the X and Y axes, as in kCubePlane.
  cube->Flip(1);
  cube->Flip(0);
}

// Turns the cube to a face, numbered as in kCubePopups; case 2 and unknown numbers keep both
// angles at 0.
void TYRNCubeViewer::SetFaceView(int view) {
  if (!viewer || !cube) return;
  double a = 0, b = 0;
  switch (view) {
    case 0:
      a = 180;
      break;
    case 1:
      a = -90, b = 90;
      break;
    case 2:
      break;
    case 3:
      a = -90, b = -90;
      break;
    case 4:
      a = -90;
      break;
    case 5:
      a = -90, b = 180;
      break;
    case 6: {
      // The corner that is cut out moves with the flips, so the view has to follow it. Straight
      // after opening X and Y are flipped and Z is not: a is -45, and b is -225 - 90 = -315.
      const int fx = cube->GetFlip(1), fy = cube->GetFlip(0), fz = cube->GetFlip(2);
      a = fz ? 135 : -45;
      b = fx ? -225 : -135;
      if (fy && !fx) b += 90;
      if (fy && fx) b -= 90;
      if (fz) b += 180;
      break;
    }
    default:
      break;
  }
  // The rotation is reset first, so the angles give an absolute view and do not add to the present
  // one.
  viewer->InitRotation();
  viewer->Rotate(a, b);
  viewer->FinalizeRotation();
  RequestRedraw();
}

// Remembers zoom, position and rotation before a window zoom, for RestoreViewState to bring back.
void TYRNCubeViewer::SaveViewState() {
  if (!viewer) return;
  savedZoom = viewer->GetZoom();
  viewer->GetTranslate(&savedTranslation[0], &savedTranslation[1], &savedTranslation[2]);
  viewer->GetRotate(&savedRotation[0], &savedRotation[1]);
  viewSaved = 1;
}

void TYRNCubeViewer::RestoreViewState() {
  // The saved view serves once: the flag is cleared below, so a second request does nothing until
  // another window zoom has saved a view.
  if (!viewSaved || !viewer) return;
  viewer->InitTranslation();
  viewer->Translate(savedTranslation[0], savedTranslation[1], savedTranslation[2]);
  viewer->FinalizeTranslation();
  viewer->InitRotation();
  viewer->Rotate(savedRotation[0], savedRotation[1]);
  viewer->FinalizeRotation();
  viewer->Zoom(savedZoom, 0);
  viewSaved = 0;
  DebugOver(2, "View state restored\n");
  RequestRedraw();
}

// A new drag makes the saved view obsolete. Only the zoom window saves one again, so after a pan
// or a rotation there is nothing to return to.
void TYRNCubeViewer::BeginTransform(int x, int y) {
  viewSaved = 0;
  if (transformMode == kZoomWindow && viewer) {
    SaveViewState();
    int vx, vy, vw, vh;
    viewer->GetViewport(&vx, &vy, &vw, &vh);
    delete band;
    // Mouse rows count from the top and GL rows from the bottom, hence the subtraction: row 100 of
    // a display 512 high becomes 412. The picking and view conversions do the same.
    band = new GLRubberBand(vx, vy, vw, vh, x, Height() - y);
  }
}

// Works out the turn since the button went down, not since the last motion. The viewer holds it as
// provisional until FinishTransform finalizes it or CancelTransform drops it.
void TYRNCubeViewer::DragRotate(int x, int y) {
  if (!viewer) return;
  const int h = Height();
  int vx, vy, vw, vh;
  viewer->GetViewport(&vx, &vy, &vw, &vh);
  double q1[3], q2[3];
  viewer->WindowToView(pressX, h - pressY, 0, &q1[0], &q1[1], &q1[2]);
  viewer->WindowToView(x, h - y, 0, &q2[0], &q2[1], &q2[2]);
  const double e = viewer->GetMaxExtents();
  // The first estimate takes the drag in pixels, half a turn per viewport length: 100 pixels in a
  // viewport of 512 give 35.2 degrees. A zero size is replaced by 1 to avoid dividing by it.
  const double a1 = std::fabs(double((h - y) - (h - pressY))) * 180 / (vw ? vw : 1);
  const double a2 = std::fabs(double(x - pressX)) * 180 / (vh ? vh : 1);
  // The second estimate measures the drag in model units against the model's extent; the larger of
  // the two is used for each direction.
  const double b1 = std::fabs(q2[1] - q1[1]) * 180 / e, b2 = std::fabs(q2[0] - q1[0]) * 180 / e;
  double first = std::max(a1, b1), second = std::max(a2, b2);
  // The estimates have no sign. Dragging down or to the right turns positively, up or to the left
  // negatively.
  if (!(y > pressY)) first = -first;
  if (!(x > pressX)) second = -second;
  viewer->Rotate(first, second);
}

// Converts the press point and the present point to view coordinates and shifts by their
// difference, so the model follows the pointer. Like the rotation, the shift counts from the
// press.
void TYRNCubeViewer::DragPan(int x, int y) {
  if (!viewer) return;
  const int h = Height();
  double q1[3], q2[3];
  viewer->WindowToView(pressX, h - pressY, 0, &q1[0], &q1[1], &q1[2]);
  viewer->WindowToView(x, h - y, 0, &q2[0], &q2[1], &q2[2]);
  viewer->Translate(q2[0] - q1[0], q2[1] - q1[1], 0);
}

// Makes the drag permanent and chooses the mode that follows: the sticky one, or the zoom window
// again when it was drawn with the right button.
void TYRNCubeViewer::FinishTransform(int rightButton) {
  int after = stickyMode;
  if (viewer && transformMode == kRotate) viewer->FinalizeRotation();
  if (viewer && transformMode == kPan) viewer->FinalizeTranslation();
  if (transformMode == kZoomWindow && band && viewer) {
    int ax, ay, mx, my, vx, vy, vw, vh;
    band->GetAnchorVertex(&ax, &ay);
    band->GetMovingVertex(&mx, &my);
    viewer->GetViewport(&vx, &vy, &vw, &vh);
    const int dx = std::abs(mx - ax), dy = std::abs(my - ay), h = Height();
    // A click that moves at most one pixel in both directions draws no usable box, so the view
    // stays. This also keeps the divisions below from meeting two zeros.
    if (dx > 1 || dy > 1) {
      // The side that fills its viewport side first sets the zoom. In a 512 x 512 viewport a box
      // of 200 x 100 gives 512 / 200 = 2.56, and so does one of 100 x 200. A flat box uses its
      // width, one without width its height.
      const double factor =
          dy == 0 || (dx != 0 && double(dx) / dy > double(vw) / vh) ? double(vw) / dx : double(vh) / dy;
      double r[3], v[3];
      viewer->WindowToView((ax + mx) / 2, h - (h - (ay + my) / 2), 0, &r[0], &r[1], &r[2]);
      viewer->WindowToView((vx + vw) / 2, h - (h - (vy + vh) / 2), 0, &v[0], &v[1], &v[2]);
      double tx, ty, tz;
      viewer->GetTranslate(&tx, &ty, &tz);
      // The box's centre is moved to the middle of the view before zooming, so the zoom enlarges
      // the part that was framed.
      viewer->Translate(v[0] - r[0], v[1] - r[1], 0);
      viewer->FinalizeTranslation();
      viewer->Zoom(factor, 1);
    }
    delete band;
    band = nullptr;
    if (rightButton) after = kZoomWindow;
  }
  // Toggle is 0 here, or returning to the mode that is already on would switch it off.
  SetTransformMode(after, 0);
  RequestRedraw();
}

// Drops the provisional turn, shift or zoom box and shows the view as it was before the press. The
// mode stays on.
void TYRNCubeViewer::CancelTransform() {
  if (viewer && transformMode == kRotate) viewer->CancelRotation();
  if (viewer && transformMode == kPan) viewer->CancelTranslation();
  if (transformMode == kZoomWindow) {
    delete band;
    band = nullptr;
  }
  RequestRedraw();
}

// The left button picks the excavation planes in every mode, even when it also starts a drag. The
// middle button opens a pop-up menu, and the right one without a tool brings back the view before
// the last window zoom.
void TYRNCubeViewer::PressCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const auto* press = static_cast<const WUXButtonPressEvent*>(event);
  if (!self || !self->display || !self->display->IsRealized()) return;
  IMPTrapCallHere([&] { self->display->MakeCurrent(); });
  const int button = press->GetButton();
  if (button == 1) self->PickExcavationPlanes(press->GetXPos(), self->Height() - press->GetYPos());
  if (button == 2) {
    WUXPopupItem* menu = self->GetPopup((press->GetModifier() & WUXModShift) != 0);
    if (menu && self->opened) menu->Popup(press->GetXPos(), press->GetYPos(), button);
    return;
  }
  if (self->transformMode != kNone) {
    if (button == 1) {
      // Pressing the other button during a drag only notes the cancel; it is carried out when the
      // button that began the drag is released.
      if (self->rightDown) {
        self->cancel = 1;
        return;
      }
      self->leftDown = 1;
    } else if (button == 3) {
      if (self->leftDown) {
        self->cancel = 1;
        return;
      }
      self->rightDown = 1;
    } else {
      return;
    }
    self->pressX = press->GetXPos();
    self->pressY = press->GetYPos();
    self->BeginTransform(self->pressX, self->pressY);
  } else if (button == 3) {
    self->RestoreViewState();
  }
}

void TYRNCubeViewer::MotionCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const auto* motion = static_cast<const WUXButtonMotionEvent*>(event);
  // Motion counts only after a press that began a transform.
  if (!self || !self->display || !self->display->IsRealized() || (!self->leftDown && !self->rightDown)) return;
  IMPTrapCallHere([&] { self->display->MakeCurrent(); });
  switch (self->transformMode) {
    case kRotate:
      self->DragRotate(motion->GetXPos(), motion->GetYPos());
      self->RequestRedraw();
      break;
    case kPan:
      self->DragPan(motion->GetXPos(), motion->GetYPos());
      self->RequestRedraw();
      break;
    case kZoomWindow:
      // No redraw here, as Draw paints the model and not the zoom box.
      if (self->band) self->band->Update(motion->GetXPos(), self->Height() - motion->GetYPos());
      break;
    default:
      break;
  }
}

void TYRNCubeViewer::ReleaseCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const auto* release = static_cast<const WUXButtonReleaseEvent*>(event);
  if (!self || !self->display || !self->display->IsRealized() || self->transformMode == kNone) return;
  IMPTrapCallHere([&] { self->display->MakeCurrent(); });
  const int button = release->GetButton();
  int* down = button == 1 ? &self->leftDown : button == 3 ? &self->rightDown : nullptr;
  // Only the button that began the drag ends it. After left down and right down, the release of
  // the right finds rightDown at 0 and is ignored; the release of the left then cancels.
  if (!down || !*down) return;
  if (self->cancel) {
    self->CancelTransform();
    self->cancel = 0;
  } else {
    self->FinishTransform(button == 3);
  }
  *down = 0;
}

// The one place where user input cuts the cube: typed values arrive directly, slider and wheel
// moves by way of the field's text.
void TYRNCubeViewer::ExcavateCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  auto* field = dynamic_cast<WUXTextField*>(event->GetSource());
  const int axis = field ? CubeFieldAxis(field->GetName()) : -1;
  if (!self || axis < 0 || !self->cube) return;
  const char* text = field->GetText();
  // Empty text or text without a number counts as 0.
  double v = text ? std::atof(text) : 0;
  double lo = 0, hi = 0;
  field->GetMaxMin(&lo, &hi);
  if (v < lo || v > hi) {
    if (self->wuxDisplay)
      self->wuxDisplay->PopupDialog(YXTDialogWarning, "Illegal Value", "Value outside the acceptable range!", "Ok", 1);
    // The field goes back to what the cube shows: a fraction of 0.5 with a maximum of 200 gives
    // 100, rounded to a whole number. The cube is then excavated with that same value.
    v = self->cube->GetExcavate(kCubePlane[axis]) * hi;
    char back[32];
    std::snprintf(back, sizeof back, "%d", static_cast<int>(v + 0.5));
    field->SetText(back, 0);
  }
  // The slider follows without notifying; otherwise SliderCB would write the field again in turn.
  if (self->sliders[axis]) self->sliders[axis]->SetValue(v, 0);
  // The cube takes a fraction of the axis: 50 of 200 is 0.25. An axis without length gives 0 and
  // avoids a division by zero.
  self->cube->Excavate(kCubePlane[axis], hi > 0 ? v / hi : 0);
  self->RequestRedraw();
}

// Matches the button by pointer and flips its axis, using the cube's own numbering of the planes.
void TYRNCubeViewer::FlipCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  auto* button = dynamic_cast<WUXElement*>(event->GetSource());
  if (!self || !button || !self->cube) return;
  for (int axis = 0; axis < 3; ++axis)
    if (self->flips[axis] == button) self->cube->Flip(kCubePlane[axis]);
  self->RequestRedraw();
}

// ------------------------------------------------------------ excavation

void TYRNCubeViewer::SliderCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  auto* slider = dynamic_cast<WUXSlider*>(event->GetSource());
  if (!self || !slider) return;
  for (int axis = 0; axis < 3; ++axis)
    if (self->sliders[axis] == slider && self->fields[axis]) {
      char text[32];
      // The fraction is cut off, so 37.9 shows as 37. Moves within the same whole number leave the
      // text alone and cause no new excavation.
      std::snprintf(text, sizeof text, "%d", static_cast<int>(slider->GetValue()));
      // The field's own change then excavates, when the text changed.
      const char* before = self->fields[axis]->GetText();
      if (!before || strcmp(before, text) != 0) self->fields[axis]->SetText(text, 1);
    }
}

// Works out which planes the wheel moves, as bits 1, 2 and 4 for X, Y and Z. The row is counted
// from the bottom, and the GL context must be current.
void TYRNCubeViewer::PickExcavationPlanes(int x, int y) {
  if (!viewer || !cube || !cubeData) return;
  pickFlags = 0;
  unsigned hits[120] = {};
  int count = 0;
  IMPTrapCallHere([&] { count = viewer->Picking(x, y, 3, 3, hits, 120); });
  // An overflowing buffer still holds as many whole records as fit.
  if (count < 0) count = 23;
  // A GL selection record holds the number of names, the nearest and farthest depth, then the
  // names. With two names that is 5 values, so the buffer of 120 holds 24 records.
  const int kRecord = 5;
  int part = -1;
  unsigned nearest = 0;
  for (int h = 0; h < count && (h + 1) * kRecord <= 120; ++h) {
    const unsigned* record = hits + h * kRecord;
    if (record[0] < 1) continue;
    // The smallest nearest depth is the part in front. Its first name is the part's number, 0 to
    // 7.
    if (part < 0 || record[1] < nearest) {
      nearest = record[1];
      part = static_cast<int>(record[3]);
    }
  }
  if (part >= 0 && part < 8) {
    // A part next to a hidden one shows a cut face along that axis, so that plane gets its bit.
    // With the X and Z neighbours hidden, pickFlags is 1 + 4 = 5.
    GL3DCube* neighbours[3] = {cube->GetXNeighborCube(part), cube->GetYNeighborCube(part),
                               cube->GetZNeighborCube(part)};
    for (int axis = 0; axis < 3; ++axis)
      if (neighbours[axis] && !neighbours[axis]->IsVisible()) pickFlags |= 1 << axis;
    return;
  }
  // Off the cube: the plane that sits at the far end of its axis.
  uint32_t sizes[3];
  cubeData->GetDataSize(&sizes[0], &sizes[1], &sizes[2]);
  // A plane at the far end leaves no cut face to click on, so a click beside the cube selects it.
  // The flags are assigned and not added, so at most one plane is chosen this way.
  for (int axis = 0; axis < 3; ++axis)
    if (sizes[axis] && cube->GetExcavate(kCubePlane[axis]) * sizes[axis] == double(sizes[axis])) pickFlags = 1 << axis;
}

// Moves planes by a step in samples. Pressed wheel boxes decide; only when none is pressed do the
// planes picked by the last click move.
void TYRNCubeViewer::WheelExcavate(int step) {
  if (step == 0) return;
  auto pressed = [&](int axis) {
    auto* box = dynamic_cast<WUXToggle*>(wheelBoxes[axis]);
    return box && box->GetPressed();
  };
  auto move = [&](int axis) {
    // Set with notification: the slider's change writes the field in SliderCB, and the field's
    // change excavates and redraws in ExcavateCB. At 50 a step of 1 leads to the text 51.
    if (sliders[axis]) sliders[axis]->SetValue(sliders[axis]->GetValue() + step, 1);
  };
  if (pressed(0)) move(0);
  if (!pressed(0) && !pressed(1) && !pressed(2)) {
    for (int axis = 0; axis < 3; ++axis)
      if (pickFlags & (1 << axis)) move(axis);
    return;
  }
  if (pressed(1)) move(1);
  if (pressed(2)) move(2);
}

void TYRNCubeViewer::WheelCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const auto* wheel = static_cast<const WUXMouseWheelBaseEvent*>(event);
  // Direction 1 is a notch towards the user.
  if (self) self->WheelExcavate(wheel->direction ? -1 : 1);
}

// ------------------------------------------------------------ pop-up menus

namespace {

// rotate decides both the menu the entry goes to and how value is read.
struct CubePopupEntry {
  int rotate;
  const char* name;
  const char* text;
  int value;  // a zoom preset in percent, or a face view
};

// The face values are the case numbers of SetFaceView and must follow it.
const CubePopupEntry kCubePopups[] = {
    {0, "Zoom50PI", "50%", 50},
    {0, "Zoom100PI", "100%", 100},
    {0, "Zoom200PI", "200%", 200},
    {0, "Zoom400PI", "400%", 400},
    {1, "LeftFacePI", "@CViewer-LeftViewPI:Left View", 1},
    {1, "RightFacePI", "@CViewer-RightViewPI:Right View", 3},
    {1, "FrontFacePI", "@CViewer-FrontViewPI:Front View", 4},
    {1, "BackFacePI", "@CViewer-BackViewPI:Back View", 5},
    {1, "TopFacePI", "@CViewer-TopViewPI:Top View", 2},
    {1, "BottomFacePI", "@CViewer-BottomViewPI:Bottom View", 0},
    {1, "ExcavatedZonePI", "@CViewer-ExcavatedViewPI:Excavated Zone View", 6},
};

}  // namespace

// Fills both pop-up menus from one table. The table index is the callback's user data and also the
// place in popupEntries, on which PopupCB and GetPopupEntry rely.
void TYRNCubeViewer::BuildPopups() {
  zoomPopup = new WUXPopupItem(window, "ZoomPI", wuxEnd);
  rotatePopup = new WUXPopupItem(window, "RotatePI", wuxEnd);
  for (size_t i = 0; i < sizeof kCubePopups / sizeof kCubePopups[0]; ++i) {
    const CubePopupEntry& e = kCubePopups[i];
    auto* entry = new WUXPopupItem(e.rotate ? rotatePopup : zoomPopup, e.name, wuxText, e.text, wuxEnd);
    popupEntries[i] = entry;
    entry->AddCallback(WUXSelectEvent::Code, PopupCB, EvImmediate, this, reinterpret_cast<void*>(i));
  }
}

WUXElement* TYRNCubeViewer::GetPopupEntry(const char* name) const {
  for (size_t i = 0; name && i < sizeof kCubePopups / sizeof kCubePopups[0]; ++i)
    if (!strcmp(kCubePopups[i].name, name)) return popupEntries[i];
  return nullptr;
}

void TYRNCubeViewer::PopupCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const size_t i = reinterpret_cast<size_t>(event->GetUserData());
  // The index is checked against the table before use, and without a viewer there is nothing to
  // turn or zoom.
  if (!self || i >= sizeof kCubePopups / sizeof kCubePopups[0] || !self->viewer) return;
  const CubePopupEntry& e = kCubePopups[i];
  if (e.rotate) {
    self->SetFaceView(e.value);
    return;
  }
  // Percent of the 1:1 zoom: 200 gives twice the value of Get100PercentZoom, the same as the
  // menu's entry.
  self->viewer->Zoom(e.value / 100.0 * self->viewer->Get100PercentZoom(), 0);
  self->RequestRedraw();
}

// ------------------------------------------------------------ the layer's channels

void TYRNCubeViewer::LayerModifiedCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->RebuildImagePlane();
}

// The layer shows other channels (or tables): the image plane is read and
// coloured again; the sides stay as they are.
void TYRNCubeViewer::RebuildImagePlane() {
  // The layer's event is followed only while a model exists, but a direct call without a cube ends
  // here.
  if (!cube) return;
  // The callbacks come off the old tables before ReadLayer and MakeImageProvider take up the new
  // ones; a table still in use would otherwise be followed twice.
  UnfollowImage();
  // From here until the new provider is set below, the cube still refers to the deleted one, so
  // nothing in between may draw.
  delete imageTextures;
  imageTextures = nullptr;
  delete imageData;
  imageData = nullptr;
  providersReady = 0;
  dataLoaded = 0;
  ReadLayer();
  // Reads through the window and subsampling of the opening, so the new image fits the cube that
  // stays.
  if (fileName && (kind == 1 || kind == 2))
    imageData =
        GLGDBDataSrc::CreateInstance(window, fileName, dataWindow, kind == 1 ? 3 : 1, channels, subsampleX, subsampleY);
  if (imageData) {
    dataLoaded = 1;
    imageTextures = MakeImageProvider();
  }
  // Set even when null, so the cube does not keep the deleted provider.
  cube->SetExCubeImageLayerTexProvider(imageTextures);
  if (!imageTextures) {
    // The layer can no longer be shown as an image plane, so the viewer closes. It is destroyed in
    // this call, hence the return.
    Popdown();
    return;
  }
  providersReady = 1;
  // The new image plane takes over the state of the menu's check box.
  if (auto* box = dynamic_cast<WUXToggle*>(imageLayerBox)) cube->ShowImageLayer(box->GetPressed());
  cube->SendEvent(new GLImageLayerTexProviderChangedEvent(nullptr));
  RequestRedraw();
}

// ------------------------------------------------------------ the program

int TYRNCubeViewerOpenGLAvailable() { return OpenGLWrapper::IsOpenGLAvailable(); }

// Opens the viewer on the whole layer, with no window and no band list. The first argument is not
// used; the application's display, or the default one, serves as owner.
void TYRNOpenCubeViewer(TYRNObject*, TYRNObject* layer) {
  TKVApp* app = GetTKVApp();
  TYRNCubeViewer::Open(app ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay(), layer, nullptr, 0, nullptr, nullptr,
                       0);
}
