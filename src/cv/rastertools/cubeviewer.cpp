// The cube viewer: reading the layer into the cube's data sources, the
// side and image-plane colours, the model and its camera, the window with
// its display and excavation controls, and the mouse and excavation
// behaviour that drive the camera.
#include "cv/rastertools/cubeviewer.h"

#include <GL/gl.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "cubekit/gl3dexcube.h"
#include "cubekit/gldata.h"
#include "cubekit/glutil.h"
#include "cubekit/glviewer.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/panels/colorselect.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/glpixmap.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/opengl.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Excavation planes of the axes X, Y, Z as the cube numbers them.
const int kCubePlane[3] = {1, 0, 2};
const char* const kFieldNames[3] = {"ExcavateXTF", "ExcavateYTF", "ExcavateZTF"};
const char* const kFlipNames[3] = {"FlipXB", "FlipYB", "FlipZB"};

TYRNObject* CubePort(TYRNMapLayer* layer, const char* name) {
  TYRNMapLayerPort* port = layer ? layer->FindPort(name) : nullptr;
  return port ? port->GetObject() : nullptr;
}

int CubeFieldAxis(const char* name) {
  for (int a = 0; a < 3; ++a)
    if (name && !strcmp(name, kFieldNames[a])) return a;
  return -1;
}

}  // namespace

// ------------------------------------------------------------ opening

TYRNCubeViewer* TYRNCubeViewer::Open(WUXParent* owner, TYRNObject* object, const int* window, int bandCount,
                                     const int* bands, const float* wavelengths, int bandOption) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return nullptr;
  TYRNCubeViewer* viewer;
  {
    TKVBusyCursor busy;
    viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
    if (!viewer) viewer = new TYRNCubeViewer(owner, layer);
  }
  if (viewer->window) viewer->window->Popup(0, static_cast<const WUXArray*>(nullptr));
  viewer->CloseLayer();
  if (viewer->OpenLayer(layer, window, bandCount, bands, wavelengths, bandOption)) return viewer;
  viewer->Popdown();
  return nullptr;
}

TYRNCubeViewer::TYRNCubeViewer(WUXParent* owner, TYRNMapLayer* shown)
    : TYRNObject(shown, "TYRNCubeViewer"), owner(owner), layer(shown) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNCubeViewer"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNCubeViewer", "TYRNObject", nullptr);
  TKVApp* app = GetTKVApp();
  wuxDisplay = owner && owner->GetDisplay()
                   ? owner->GetDisplay()
                   : (app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay());
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, this, nullptr);
  BuildWindow();
  SetControlsSensitive(0);
}

TYRNCubeViewer::~TYRNCubeViewer() {
  DestroyModel();
  DestroyTextureProviders();
  DestroyDataSources();
  std::free(fileName);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

void TYRNCubeViewer::DestroyRespond() {
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DestroyModel();
  DestroyTextureProviders();
  DestroyDataSources();
  TYRNObject::DestroyRespond();
}

void TYRNCubeViewer::BuildWindow() {
  if (!wuxDisplay) return;
  const char* name = layer && layer->GetNameRef() ? layer->GetNameRef() : "";
  const char* description = layer && layer->GetDescription() ? layer->GetDescription() : "";
  std::string windowName = std::string(name) + ":CViewer_MainW";
  char* title = HSPrintf("%s - %s", NLSLookup("@CViewer-3DDataCubeW:3-D Data Cube Viewer"), description);
  window = new WUXWindow(wuxDisplay, windowName.c_str(), wuxTitle, title, wuxEnd);
  std::free(title);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, this, nullptr);
  BuildMenus();
  auto* buttons = new WUXArea(window, "ButtonBarA", wuxXOff, 0, wuxYOff, 0, wuxXSize, 670, wuxYSize, 40, wuxEnd);
  viewBar =
      new YXTButconBar(buttons, (std::string(name) + ":CViewer_ViewButtonBarBCB").c_str(), wuxButtonStyle, 5, wuxEnd);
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
    char* toolName = HSPrintf(toolTable[i].name, name);
    tools[i] = new YXTButconDefn(nullptr, toolName, wuxText, toolTable[i].hint, wuxHintText, toolTable[i].hint,
                                 YXTResGroup, i == 6 ? "TransformUtils" : "ViewUtils", wuxEnd);
    std::free(toolName);
    tools[i]->AddCallback(YXTButconSelectEvent::Code, ToolCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(i)));
    viewBar->AddButcon(tools[i], 0);
  }
  int barWidth = 0, barHeight = 0, widest = 0, tallest = 0;
  viewBar->CalculateNeededSize(&barWidth, &barHeight, &widest, &tallest, 0, 0);
  viewBar->Resize(barWidth, barHeight);
  auto* controls = new WUXArea(window, "ControlAreaA", wuxXOff, 6, wuxYOff, 44, wuxEnd);
  auto* excavation = new WUXArea(controls, "ExcavationA", wuxFrame, 1, wuxTitle, "@CubeExcavation:Cube Excavation",
                                 wuxXOff, 0, wuxYOff, 0, wuxEnd);
  const char* labels[3][2] = {{"ExcavateXL", "@XL:X:"}, {"ExcavateYL", "@YL:Y:"}, {"ExcavateZL", "@ZL:Z:"}};
  for (int a = 0; a < 3; ++a) {
    new WUXLabel(excavation, labels[a][0], wuxText, labels[a][1], wuxXOff, 8, wuxYOff, 20 + 30 * a, wuxEnd);
    fields[a] = new WUXTextField(excavation, kFieldNames[a], wuxFieldType, 1, wuxWidthInChars, 6, wuxMin, 0, wuxMax, 0,
                                 wuxXOff, 36, wuxYOff, 16 + 30 * a, wuxEnd);
    fields[a]->AddCallback(WUXValueChangedEvent::Code, ExcavateCB, EvImmediate, this, nullptr);
  }
  auto* flipArea = new WUXArea(controls, "FlipButtonsA", wuxFrame, 1, wuxTitle, "@FlipControls:Flip Controls", wuxXOff,
                               0, wuxYOff, 120, wuxEnd);
  const char* flipTexts[3] = {"@FlipX:Flip X", "@FlipY:Flip Y", "@FlipZ:Flip Z"};
  for (int a = 0; a < 3; ++a) {
    flips[a] = new WUXButton(flipArea, kFlipNames[a], wuxText, flipTexts[a], wuxXOff, 8, wuxYOff, 20 + 30 * a, wuxEnd);
    flips[a]->AddCallback(WUXSelectEvent::Code, FlipCB, EvImmediate, this, nullptr);
  }
  auto* area = new WUXArea(window, "DisplayAreaA", wuxXOff, 150, wuxYOff, 44, wuxEnd);
  display = new WUXGLPixmap(area, "DisplayP", wuxXSize, 512, wuxYSize, 512, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  display->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  display->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, this, nullptr);
  display->AddCallback(WUXButtonMotionEvent::Code, MotionCB, EvImmediate, this, nullptr);
  display->AddCallback(WUXButtonReleaseEvent::Code, ReleaseCB, EvImmediate, this, nullptr);
}

namespace {

enum CubeMenuCommand {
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

struct CubeMenuEntry {
  const char* menu;
  const char* name;
  const char* text;
  int command;
};

// The entries of the menu bar, menu by menu ("ZoomToMI" and
// "ZoomPercentMI" are cascades of "ViewMI").
const CubeMenuEntry kCubeMenu[] = {
    {"FileMI", "ExitMI", "@@Exit", kCubeExit},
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

void TYRNCubeViewer::BuildMenus() {
  auto* file = new WUXMenuItem(window, "FileMI", wuxText, "@@File", wuxMnemonic, int('F'), wuxEnd);
  auto* edit = new WUXMenuItem(window, "EditMI", wuxText, "@@Edit", wuxMnemonic, int('E'), wuxEnd);
  auto* view = new WUXMenuItem(window, "ViewMI", wuxText, "@@View", wuxMnemonic, int('V'), wuxEnd);
  WUXMenuItem* zoomTo = nullptr;
  WUXMenuItem* zoomPercent = nullptr;
  int index = 0;
  for (const CubeMenuEntry& e : kCubeMenu) {
    WUXParent* menu = !strcmp(e.menu, "FileMI")   ? static_cast<WUXParent*>(file)
                      : !strcmp(e.menu, "EditMI") ? static_cast<WUXParent*>(edit)
                                                  : static_cast<WUXParent*>(view);
    if (!strcmp(e.menu, "ZoomToMI")) {
      if (!zoomTo) zoomTo = new WUXMenuItem(view, "ZoomToMI", wuxText, "@ZoomTo:Zoom To", wuxEnd);
      menu = zoomTo;
    } else if (!strcmp(e.menu, "ZoomPercentMI")) {
      if (!zoomPercent)
        zoomPercent = new WUXMenuItem(view, "ZoomPercentMI", wuxText, "@ZoomPercent:Zoom Percent", wuxEnd);
      menu = zoomPercent;
    }
    WUXElement* entry;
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

WUXElement* TYRNCubeViewer::GetMenuEntry(const char* name) const {
  for (size_t i = 0; name && i < sizeof kCubeMenu / sizeof kCubeMenu[0]; ++i)
    if (!strcmp(kCubeMenu[i].name, name)) return menuEntries[i];
  return nullptr;
}

void TYRNCubeViewer::MenuCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget()))
    self->Command(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

void TYRNCubeViewer::Command(int command) {
  const double presets[4] = {0.5, 1.0, 2.0, 4.0};
  switch (command) {
    case kCubeExit:
      Popdown();
      return;
    case kCubeBackground: {
      // One panel at a time: a second request brings it up again.
      if (colorPanel) {
        colorPanel->Popup(0);
        return;
      }
      XOMColor start(static_cast<int>(background[0] * 255), static_cast<int>(background[1] * 255),
                     static_cast<int>(background[2] * 255));
      colorPanel =
          new ColorPanel(window, this, "TYRNCubeViewer:BackgroundColorP", "@ChangeColour:Change Color", &start);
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
      ResetView(0);
      break;
    case kCubeZoomIn:
      if (viewer) viewer->Zoom(2, 1);
      break;
    case kCubeZoomOut:
      if (viewer) viewer->Zoom(0.5, 1);
      break;
    case kCubeOneToOne:
      if (viewer) viewer->Zoom(viewer->Get100PercentZoom(), 0);
      break;
    default:
      if (viewer && command >= kCubeZoom50 && command <= kCubeZoom400)
        viewer->Zoom(presets[command - kCubeZoom50] * viewer->Get100PercentZoom(), 0);
      break;
  }
  RequestRedraw();
}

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
  self->colorPanel = nullptr;
  panel->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  panel->ChangeParent(nullptr);
  panel->Destroy();
}

void TYRNCubeViewer::ColorGoneCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->colorPanel = nullptr;
}

void TYRNCubeViewer::SetControlsSensitive(int flag) {
  for (WUXElement* e : fields)
    if (e) e->SetSensitive(flag);
  for (WUXElement* e : flips)
    if (e) e->SetSensitive(flag);
  for (YXTButconDefn* t : tools)
    if (t) t->SetSensitive(flag);
  DebugOver(2, "Sensitivity of mapoElements elements set to %d\n", flag);
}

void TYRNCubeViewer::ReadLayer() {
  channels[0] = channels[1] = channels[2] = 0;
  std::free(fileName);
  fileName = nullptr;
  kind = 0;
  auto channelOf = [](TYRNObject* object) {
    auto* image = dynamic_cast<TYRNLayer*>(object);
    return image ? image->GetIndex() : 0;
  };
  if (dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    kind = 1;
    const char* ports[3] = {"RedImage", "GreenImage", "BlueImage"};
    for (int c = 0; c < 3; ++c) channels[c] = channelOf(CubePort(layer, ports[c]));
    if (auto* blue = dynamic_cast<TYRNLayer*>(CubePort(layer, "BlueImage")))
      fileName = strdup(blue->GetFilename() ? blue->GetFilename() : "");
  } else if (dynamic_cast<TYRNMapPCTLayer*>(layer)) {
    kind = 2;
    TYRNObject* image = CubePort(layer, "PCTImage");
    channels[0] = channels[1] = channels[2] = channelOf(image);
    if (auto* l = dynamic_cast<TYRNLayer*>(image)) fileName = strdup(l->GetFilename() ? l->GetFilename() : "");
  }
}

int TYRNCubeViewer::TextureSize() {
  const char* value = WPrefFetch("TextureSize");
  if (!value) {
    WPrefSet("TextureSize", "Auto");
    value = WPrefFetch("TextureSize");
  }
  if (value && strcasecmp(value, "Auto") != 0) return std::atoi(value);
  int size = 0;
  if (OpenGLWrapper* gl = OpenGLWrapper::GetInstance()) {
    if (display && display->IsRealized()) IMPTrapCallHere([&] { display->MakeCurrent(); });
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  }
  DebugOver(1, "Maximum texture size supported is %d\n", size);
  return size > 0 ? size : 1024;
}

int TYRNCubeViewer::OpenLayer(TYRNMapLayer* shown, const int* win, int bandCount, const int* bands,
                              const float* wavelengths, int bandOption) {
  subsampleX = subsampleY = 1;
  if (opened) CloseLayer();
  if (!OpenGLWrapper::GetInstance()) return 0;
  layer = shown;
  Draw();
  std::free(dataWindow);
  dataWindow = nullptr;
  if (win) {
    dataWindow = static_cast<int*>(std::malloc(4 * sizeof(int)));
    std::memcpy(dataWindow, win, 4 * sizeof(int));
  }
  ReadLayer();
  const int size = TextureSize();
  int pixels = 0, lines = 0;
  if (dataWindow && dataWindow[2] > 0 && dataWindow[3] > 0) {
    pixels = dataWindow[2];
    lines = dataWindow[3];
  } else if (auto* image = dynamic_cast<TYRNLayer*>(CubePort(layer, kind == 2 ? "PCTImage" : "BlueImage"))) {
    int count = 0;
    if (FILE* fp = image->GetFilePointer()) IMPTrapCallHere([&] { GDBSizeInfo(fp, &pixels, &lines, &count); });
  }
  if (size > 0 && (size < pixels || size < lines)) {
    subsampleX = (pixels + size - 1) / size;
    subsampleY = (lines + size - 1) / size;
    char* text = HSPrintf(NLSLookup("@CViewer-TexSizeT:The supported texture size is smaller than the size of the "
                                    "selected window.\nIf you choose to continue, subsampling rate of %d and %d will "
                                    "be applied respectively to the pixel and line size of the dataset."),
                          subsampleX, subsampleY);
    int answer = wuxDisplay ? wuxDisplay->PopupDialog(YXTDialogQuestion, "@@Warning", text, "@@Yes|@@No", 2) : 2;
    std::free(text);
    if (answer != 1) return 0;
  }
  if (!CreateDataSources(bandCount, bands, wavelengths, bandOption)) return 0;
  if (!CreateTextureProviders()) return 0;
  if (!CreateModel()) return 0;
  SetControlsSensitive(1);
  ResetView(1);
  opened = 1;
  RequestRedraw();
  DebugOver(1, "Model successfully opened\n");
  return 1;
}

void TYRNCubeViewer::CloseLayer() {
  if (!opened) return;
  DestroyModel();
  DestroyTextureProviders();
  DestroyDataSources();
  SetControlsSensitive(0);
  SetTransformMode(kNone, 0);
  for (WUXTextField* f : fields)
    if (f) f->SetText("", 0);
  opened = 0;
}

int TYRNCubeViewer::CreateDataSources(int bandCount, const int* bands, const float* wavelengths, int bandOption) {
  DestroyDataSources();
  if (!fileName || kind == 0) return 0;
  cubeData = GLHYDataSrc::CreateInstance(window, fileName, dataWindow, bandCount, bands, wavelengths, bandOption,
                                         subsampleX, subsampleY);
  imageData =
      GLGDBDataSrc::CreateInstance(window, fileName, dataWindow, kind == 1 ? 3 : 1, channels, subsampleX, subsampleY);
  dataLoaded = cubeData && imageData;
  return dataLoaded;
}

void TYRNCubeViewer::DestroyDataSources() {
  delete cubeData;
  cubeData = nullptr;
  delete imageData;
  imageData = nullptr;
  if (dataLoaded) DebugOver(1, "Data unloaded.\n");
  dataLoaded = 0;
}

// The side colours: the smooth ramp over the cube's values less 2 % at
// either end, taken from a copy of at most 1024 x 1024 values.
int TYRNCubeViewer::CreateTextureProviders() {
  DestroyTextureProviders();
  if (!cubeData || !imageData) {
    Debug("Error! No data providers present. Aborting\n");
    return 0;
  }
  uint32_t x, y, z;
  cubeData->GetDataSize(&x, &y, &z);
  int sx, sy, sz;
  GLUtil::ReduceImage(int(x), int(y), int(z), &sx, &sy, &sz, 1024, 1024);
  GLDataExtents reduced(0, x, 0, y, 0, z, uint32_t(sx), uint32_t(sy), uint32_t(sz));
  GLData* data = cubeData->GetData(&reduced);
  if (!data) {
    Debug("GLHYDataSrc::GetData() failed\n");
    return 0;
  }
  const uint64_t n = uint64_t(data->GetXSize()) * data->GetYSize() * data->GetZSize();
  std::vector<double> values(n);
  for (uint64_t i = 0; i < n; ++i) values[i] = data->GetValue(i);
  delete data;
  std::sort(values.begin(), values.end());
  const uint64_t tail = n / 50;
  double lo = values[tail], hi = values[n - 1 - tail];
  auto* table = new TYRNPCT(nullptr, "DefaultPCT");
  table->SetKnownPCT(kSmoothPCT, lo, hi);
  cubeTextures = new GLPCTTexSrc(cubeData, table);
  table->DestroyNow();
  if (TYRNPCT* own = cubeTextures->GetPCTRef()) {
    own->AddCallback(JPCTChangedEvent::Code, SidesPCTChangedCB, EvImmediate, this, nullptr);
    followedSides = own;
  }
  imageTextures = MakeImageProvider();
  if (!imageTextures) {
    Debug("Error! mpoMapLayer has wrong class type\n");
    DestroyTextureProviders();
    return 0;
  }
  providersReady = 1;
  DebugOver(1, "Texture providers created successfully.\n");
  return 1;
}

GLTexProvider* TYRNCubeViewer::MakeImageProvider() {
  if (kind == 1) {
    const char* names[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
    TYRNLUT* luts[3];
    // A gun without a table shows its values as they are.
    TYRNLUT identity(nullptr, "Identity");
    TYRNLUTEntry ends[2] = {TYRNLUTEntry(0, 0), TYRNLUTEntry(255, 255)};
    identity.SetEntries(2, ends);
    for (int c = 0; c < 3; ++c) {
      TYRNObject* port = CubePort(layer, names[c]);
      luts[c] = AsLUT(port);
      followed[c] = port;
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

void TYRNCubeViewer::Unfollow() {
  for (TYRNObject*& f : followed) {
    if (f) f->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    f = nullptr;
  }
  if (followedSides) followedSides->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  followedSides = nullptr;
}

void TYRNCubeViewer::DestroyTextureProviders() {
  Unfollow();
  delete cubeTextures;
  cubeTextures = nullptr;
  delete imageTextures;
  imageTextures = nullptr;
  providersReady = 0;
}

int TYRNCubeViewer::CreateModel() {
  DestroyModel();
  if (!cubeData || !imageData) return 0;
  uint32_t x, y, z, fx, fy, fz;
  cubeData->GetDataSize(&x, &y, &z);
  cubeData->GetFullDataSize(&fx, &fy, &fz);
  const double a = std::max({double(fx), double(fy), double(z)});
  const uint32_t sizes[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis)
    if (fields[axis]) {
      fields[axis]->SetMin(0);
      fields[axis]->SetMax(sizes[axis]);
      fields[axis]->SetText("0", 0);
    }
  cube = new GL3DExCube(fx / a, fy / a, z / a);
  auto* sides = new GLTexExtents(GL_RGB, 0, 2);
  sides->AddDataExtents(new GLDataExtents(0, x, 0, y, 0, z, 1, 1, 1), 0);
  cube->SetExCubeTexProvider(cubeTextures);
  cube->SetExCubeTexExtents(sides);
  auto* image = new GLTexExtents(GL_RGB, 0, 2);
  for (uint32_t c = 0; c < (kind == 1 ? 3u : 1u); ++c)
    image->AddDataExtents(new GLDataExtents(0, x, 0, y, c, 1, 1, 1, 1), int(c));
  cube->SetExCubeImageLayerTexProvider(imageTextures);
  cube->SetExCubeImageLayerTexExtents(image);
  cube->SetTextureMapped(1);
  cube->SetFrontPolygonMode(GL_FILL);
  cube->SetBackPolygonMode(GL_FILL);
  const int width = display && display->IsRealized() ? display->GetXSize() : 512;
  const int height = display && display->IsRealized() ? display->GetYSize() : 512;
  viewer = new GL3DViewer(cube, 0, 0, width, height, 0.6);
  viewer->SetMaxZoomLevel(unsigned(a));
  viewer->SetMinZoomLevel();
  modelCreated = 1;
  DebugOver(1, "Model created.\n");
  return 1;
}

void TYRNCubeViewer::DestroyModel() {
  delete band;
  band = nullptr;
  delete viewer;
  viewer = nullptr;
  if (cube && display && display->IsRealized()) IMPTrapCallHere([&] { display->MakeCurrent(); });
  delete cube;
  cube = nullptr;
  std::free(dataWindow);
  dataWindow = nullptr;
  if (modelCreated) DebugOver(1, "Model destroyed.\n");
  modelCreated = 0;
}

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

void TYRNCubeViewer::SetLoadedPCT(TYRNObject* object) {
  TYRNPCT* table = AsPCT(object);
  if (!table || !cubeTextures || !cube) return;
  if (followedSides) followedSides->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  cubeTextures->SetPCT(table);
  followedSides = cubeTextures->GetPCTRef();
  if (followedSides) followedSides->AddCallback(JPCTChangedEvent::Code, SidesPCTChangedCB, EvImmediate, this, nullptr);
  cube->SendEvent(new GLPCTTexProviderChangedEvent(nullptr));
  RequestRedraw();
}

// ------------------------------------------------------------ following

void TYRNCubeViewer::LUTChangedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const char* name = static_cast<const char*>(event->GetUserData());
  auto* rgb = self ? dynamic_cast<GLRGBTexSrc*>(self->imageTextures) : nullptr;
  if (!rgb || !name || !self->cube) return;
  TYRNLUT* lut = AsLUT(CubePort(self->layer, name));
  if (!lut) return;
  const TYRNLUT* guns[3] = {nullptr, nullptr, nullptr};
  guns[!strcmp(name, "RedLUT") ? 0 : !strcmp(name, "GreenLUT") ? 1 : 2] = lut;
  rgb->SetLUT(guns[0], guns[1], guns[2]);
  self->cube->SendEvent(new GLImageLayerTexProviderChangedEvent(nullptr));
  self->RequestRedraw();
}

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
  self->cube->SendEvent(new GLPCTTexProviderChangedEvent(nullptr));
  self->RequestRedraw();
}

// ------------------------------------------------------------ the window

void TYRNCubeViewer::Popdown() {
  if (window) window->Popdown();
  SendEvent(new WUXPopdownEvent(nullptr));
}

void TYRNCubeViewer::PopdownCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  if (!self) return;
  self->ChangeParent(nullptr);
  self->DestroyNow();
}

void TYRNCubeViewer::CloseRequestCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->Popdown();
}

void TYRNCubeViewer::SetBackground(float red, float green, float blue, float opacity) {
  background[0] = red;
  background[1] = green;
  background[2] = blue;
  background[3] = opacity;
  RequestRedraw();
}

void TYRNCubeViewer::GetSubsample(int* x, int* y) const {
  if (x) *x = subsampleX;
  if (y) *y = subsampleY;
}

void TYRNCubeViewer::Draw() {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl || !display || !display->IsRealized()) return;
  if (!IMPTrapCallHere([&] { display->MakeCurrent(); })) return;
  gl->glClearColor(background[0], background[1], background[2], background[3]);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (viewer) viewer->Display();
  gl->glFlush();
  IMPTrapCallHere([&] { display->SwapBuffers(); });
  for (unsigned error = gl->glGetError(), guard = 0; error != GL_NO_ERROR && guard < 32;
       error = gl->glGetError(), ++guard)
    Debug("GL error: 0x%x\n", error);
}

void TYRNCubeViewer::RequestRedraw() { Draw(); }

void TYRNCubeViewer::ExposeCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget())) self->Draw();
}

// ------------------------------------------------------------ navigation

int TYRNCubeViewer::Height() const { return display ? display->GetYSize() : 0; }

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
  const int modeTool[3][2] = {{kRotate, 6}, {kPan, 5}, {kZoomWindow, 1}};
  for (const auto& m : modeTool)
    if (tools[m[1]]) tools[m[1]]->SetPressed(transformMode == m[0], nullptr);
}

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
    default:
      break;
  }
}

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
    const uint32_t half = sizes[axis] / 2;
    if (fields[axis]) {
      char text[16];
      std::snprintf(text, sizeof text, "%u", half);
      fields[axis]->SetText(text, 0);
    }
    cube->Excavate(kCubePlane[axis], sizes[axis] ? double(half) / sizes[axis] : 0);
  }
  cube->Flip(1);
  cube->Flip(0);
}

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
  viewer->InitRotation();
  viewer->Rotate(a, b);
  viewer->FinalizeRotation();
  RequestRedraw();
}

void TYRNCubeViewer::SaveViewState() {
  if (!viewer) return;
  savedZoom = viewer->GetZoom();
  viewer->GetTranslate(&savedTranslation[0], &savedTranslation[1], &savedTranslation[2]);
  viewer->GetRotate(&savedRotation[0], &savedRotation[1]);
  viewSaved = 1;
}

void TYRNCubeViewer::RestoreViewState() {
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

void TYRNCubeViewer::BeginTransform(int x, int y) {
  viewSaved = 0;
  if (transformMode == kZoomWindow && viewer) {
    SaveViewState();
    int vx, vy, vw, vh;
    viewer->GetViewport(&vx, &vy, &vw, &vh);
    delete band;
    band = new GLRubberBand(vx, vy, vw, vh, x, Height() - y);
  }
}

void TYRNCubeViewer::DragRotate(int x, int y) {
  if (!viewer) return;
  const int h = Height();
  int vx, vy, vw, vh;
  viewer->GetViewport(&vx, &vy, &vw, &vh);
  double q1[3], q2[3];
  viewer->WindowToView(pressX, h - pressY, 0, &q1[0], &q1[1], &q1[2]);
  viewer->WindowToView(x, h - y, 0, &q2[0], &q2[1], &q2[2]);
  const double e = viewer->GetMaxExtents();
  const double a1 = std::fabs(double((h - y) - (h - pressY))) * 180 / (vw ? vw : 1);
  const double a2 = std::fabs(double(x - pressX)) * 180 / (vh ? vh : 1);
  const double b1 = std::fabs(q2[1] - q1[1]) * 180 / e, b2 = std::fabs(q2[0] - q1[0]) * 180 / e;
  double first = std::max(a1, b1), second = std::max(a2, b2);
  if (!(y > pressY)) first = -first;
  if (!(x > pressX)) second = -second;
  viewer->Rotate(first, second);
}

void TYRNCubeViewer::DragPan(int x, int y) {
  if (!viewer) return;
  const int h = Height();
  double q1[3], q2[3];
  viewer->WindowToView(pressX, h - pressY, 0, &q1[0], &q1[1], &q1[2]);
  viewer->WindowToView(x, h - y, 0, &q2[0], &q2[1], &q2[2]);
  viewer->Translate(q2[0] - q1[0], q2[1] - q1[1], 0);
}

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
    if (dx > 1 || dy > 1) {
      const double factor =
          dy == 0 || (dx != 0 && double(dx) / dy > double(vw) / vh) ? double(vw) / dx : double(vh) / dy;
      double r[3], v[3];
      viewer->WindowToView((ax + mx) / 2, h - (h - (ay + my) / 2), 0, &r[0], &r[1], &r[2]);
      viewer->WindowToView((vx + vw) / 2, h - (h - (vy + vh) / 2), 0, &v[0], &v[1], &v[2]);
      double tx, ty, tz;
      viewer->GetTranslate(&tx, &ty, &tz);
      viewer->Translate(v[0] - r[0], v[1] - r[1], 0);
      viewer->FinalizeTranslation();
      viewer->Zoom(factor, 1);
    }
    delete band;
    band = nullptr;
    if (rightButton) after = kZoomWindow;
  }
  SetTransformMode(after, 0);
  RequestRedraw();
}

void TYRNCubeViewer::CancelTransform() {
  if (viewer && transformMode == kRotate) viewer->CancelRotation();
  if (viewer && transformMode == kPan) viewer->CancelTranslation();
  if (transformMode == kZoomWindow) {
    delete band;
    band = nullptr;
  }
  RequestRedraw();
}

void TYRNCubeViewer::PressCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  const auto* press = static_cast<const WUXButtonPressEvent*>(event);
  if (!self || !self->display || !self->display->IsRealized()) return;
  IMPTrapCallHere([&] { self->display->MakeCurrent(); });
  const int button = press->GetButton();
  if (self->transformMode != kNone) {
    if (button == 1) {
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
  if (!down || !*down) return;
  if (self->cancel) {
    self->CancelTransform();
    self->cancel = 0;
  } else {
    self->FinishTransform(button == 3);
  }
  *down = 0;
}

void TYRNCubeViewer::ExcavateCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  auto* field = dynamic_cast<WUXTextField*>(event->GetSource());
  const int axis = field ? CubeFieldAxis(field->GetName()) : -1;
  if (!self || axis < 0 || !self->cube) return;
  const char* text = field->GetText();
  double v = text ? std::atof(text) : 0;
  double lo = 0, hi = 0;
  field->GetMaxMin(&lo, &hi);
  if (v < lo || v > hi) {
    if (self->wuxDisplay)
      self->wuxDisplay->PopupDialog(YXTDialogWarning, "Illegal Value", "Value outside the acceptable range!", "Ok", 1);
    v = self->cube->GetExcavate(kCubePlane[axis]) * hi;
    char back[32];
    std::snprintf(back, sizeof back, "%d", static_cast<int>(v + 0.5));
    field->SetText(back, 0);
  }
  self->cube->Excavate(kCubePlane[axis], hi > 0 ? v / hi : 0);
  self->RequestRedraw();
}

void TYRNCubeViewer::FlipCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNCubeViewer*>(event->GetTarget());
  auto* button = dynamic_cast<WUXElement*>(event->GetSource());
  if (!self || !button || !self->cube) return;
  for (int axis = 0; axis < 3; ++axis)
    if (self->flips[axis] == button) self->cube->Flip(kCubePlane[axis]);
  self->RequestRedraw();
}

// ------------------------------------------------------------ the program

int TYRNCubeViewerOpenGLAvailable() { return OpenGLWrapper::IsOpenGLAvailable(); }

void TYRNOpenCubeViewer(TYRNObject*, TYRNObject* layer) {
  TKVApp* app = GetTKVApp();
  TYRNCubeViewer::Open(app ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay(), layer, nullptr, 0, nullptr, nullptr,
                       0);
}
