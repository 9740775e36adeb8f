// The cube viewer: a raster map layer's file shown as a three-dimensional
// image cube of pixels, lines and bands in a window of its own, its sides
// coloured by a stretch over the cube's values and its top by the layer's
// own colours, rotated, panned, zoomed and excavated by the user.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

#include <cstdio>

class ColorPanel;
class GL3DExCube;
class GL3DViewer;
class GLData;
class GLDataProvider;
class GLGDBDataSrc;
class GLHYDataSrc;
class GLPCTTexSrc;
class GLRubberBand;
class GLTexProvider;
class TYRNLUT;
class TYRNMapLayer;
class TYRNMapPCTLayer;
class TYRNPCT;
class WUXDisplay;
class WUXElement;
class WUXGLPixmap;
class WUXParent;
class WUXPopupItem;
class WUXSlider;
class WUXTextField;
class WUXWindow;
class YXTButconBar;
class YXTButconDefn;
class XOMEvent;

class ZYQ_API TYRNCubeViewer : public TYRNObject {
 public:
  enum { kNone = 0, kRotate = 3, kPan = 4, kZoomWindow = 5 };

  // The viewer of the layer (made once per layer), popped up and showing
  // the layer; null when the layer cannot be shown (the window is gone).
  static TYRNCubeViewer* Open(WUXParent* owner, TYRNObject* layer, const int* window, int bandCount, const int* bands,
                              const float* wavelengths, int bandOption);
  TYRNCubeViewer(WUXParent* owner, TYRNMapLayer* layer);
  ~TYRNCubeViewer() override;
  const char* GetClassName() const override { return "TYRNCubeViewer"; }
  void DestroyRespond() override;

  int OpenLayer(TYRNMapLayer* layer, const int* window, int bandCount, const int* bands, const float* wavelengths,
                int bandOption);
  void CloseLayer();
  void Popdown();
  int IsOpened() const { return opened; }

  // The colour tables of an object: itself or the table of its layer.
  static TYRNPCT* AsPCT(TYRNObject* object);
  static TYRNLUT* AsLUT(TYRNObject* object);
  void SetLoadedPCT(TYRNObject* object);
  // The pseudo-colour layer over the cube's values whose table colours the
  // sides; null while no layer is open.
  TYRNMapPCTLayer* GetSidesLayer() const { return tempLayer; }

  void SetTransformMode(int mode, int toggle);
  int GetTransformMode() const { return transformMode; }
  void ResetView(int firstTime);
  void SetFaceView(int view);
  // The excavation planes bordering the excavated corner at a point of
  // the display (y upwards), which the wheel then moves.
  void PickExcavationPlanes(int x, int y);
  int GetPickFlags() const { return pickFlags; }
  void WheelExcavate(int step);
  void SetBackground(float red, float green, float blue, float opacity);
  void Draw();
  void RequestRedraw();

  WUXWindow* GetWindow() const { return window; }
  WUXGLPixmap* GetDisplayPixmap() const { return display; }
  GL3DExCube* GetCube() const { return cube; }
  GL3DViewer* GetViewer() const { return viewer; }
  int GetKind() const { return kind; }
  void GetSubsample(int* x, int* y) const;
  // The menu commands by entry name ("BackgroundColorMI", "ImageLayerCB",
  // "CubeSidesCB", "ZoomInMI", ...), as the window's menus run them.
  WUXElement* GetMenuEntry(const char* name) const;
  ColorPanel* GetColorPanel() const { return colorPanel; }
  YXTButconBar* GetViewBar() const { return viewBar; }
  YXTButconDefn* GetTool(int index) const { return index >= 0 && index < 7 ? tools[index] : nullptr; }
  WUXTextField* GetExcavateField(int axis) const { return axis >= 0 && axis < 3 ? fields[axis] : nullptr; }
  WUXSlider* GetSlider(int axis) const { return axis >= 0 && axis < 3 ? sliders[axis] : nullptr; }
  WUXElement* GetWheelBox(int axis) const { return axis >= 0 && axis < 3 ? wheelBoxes[axis] : nullptr; }
  YXTButconDefn* GetSaveTool() const { return saveTool; }
  YXTButconDefn* GetPCTTool() const { return pctTool; }
  YXTButconBar* GetFileBar() const { return fileBar; }
  YXTButconBar* GetEditBar() const { return editBar; }
  // "ZoomPI" and "RotatePI", shown by a middle click over the display
  // (with Shift, the face views).
  WUXPopupItem* GetPopup(int rotate) const { return rotate ? rotatePopup : zoomPopup; }
  // The entry of a pop-up menu by name ("Zoom200PI", "TopFacePI", ...).
  WUXElement* GetPopupEntry(const char* name) const;

  // The image export of the display, offered by the program's printing
  // side; without it "Export image" does nothing.
  typedef void (*ExportHook)(TYRNCubeViewer* viewer, WUXParent* parent);
  static void SetExportHook(ExportHook hook);

 private:
  static void PopdownCB(XOMEvent* event);
  static void CloseRequestCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void MotionCB(XOMEvent* event);
  static void ReleaseCB(XOMEvent* event);
  static void ExcavateCB(XOMEvent* event);
  static void FlipCB(XOMEvent* event);
  static void ToolCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  static void ColorChosenCB(XOMEvent* event);
  static void ColorPopdownCB(XOMEvent* event);
  static void ColorGoneCB(XOMEvent* event);
  static void LUTChangedCB(XOMEvent* event);
  static void PCTChangedCB(XOMEvent* event);
  static void SidesPCTChangedCB(XOMEvent* event);
  static void SidesPCTGoneCB(XOMEvent* event);
  static void SliderCB(XOMEvent* event);
  static void WheelCB(XOMEvent* event);
  static void LayerModifiedCB(XOMEvent* event);
  static void LoadPCTChosenCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);

  void BuildWindow();
  void ReadLayer();
  int TextureSize();
  int CreateDataSources(int bandCount, const int* bands, const float* wavelengths, int bandOption);
  void DestroyDataSources();
  int CreateTextureProviders();
  GLTexProvider* MakeImageProvider();
  void DestroyTextureProviders();
  int MakeSidesLayer(GLData* data, double* low, double* high);
  void DestroySidesLayer();
  void FollowSidesTable();
  void RebuildImagePlane();
  void BuildPopups();
  int CreateModel();
  void DestroyModel();
  void Unfollow();
  void UnfollowImage();
  void SetControlsSensitive(int flag);
  void ShowMode();
  void BuildMenus();
  void Command(int command);
  void BeginTransform(int x, int y);
  void FinishTransform(int rightButton);
  void CancelTransform();
  void DragRotate(int x, int y);
  void DragPan(int x, int y);
  void SaveViewState();
  void RestoreViewState();
  int Height() const;

  WUXParent* owner;
  WUXDisplay* wuxDisplay;
  GL3DExCube* cube = nullptr;
  GL3DViewer* viewer = nullptr;
  GLPCTTexSrc* cubeTextures = nullptr;
  GLHYDataSrc* cubeData = nullptr;
  GLGDBDataSrc* imageData = nullptr;
  GLTexProvider* imageTextures = nullptr;
  TYRNMapLayer* layer;
  int channels[3] = {0, 0, 0};
  int kind = 0;
  char* fileName = nullptr;
  int* dataWindow = nullptr;
  int dataLoaded = 0, providersReady = 0, modelCreated = 0, opened = 0;
  int subsampleX = 1, subsampleY = 1;
  float background[4] = {0, 0, 0, 0};
  // The tables followed for the image plane (not owned).
  TYRNObject* followed[3] = {nullptr, nullptr, nullptr};
  TYRNObject* followedSides = nullptr;
  TYRNMapPCTLayer* tempLayer = nullptr;
  FILE* tempFile = nullptr;

  WUXWindow* window = nullptr;
  WUXGLPixmap* display = nullptr;
  WUXTextField* fields[3] = {nullptr, nullptr, nullptr};
  WUXElement* flips[3] = {nullptr, nullptr, nullptr};
  WUXSlider* sliders[3] = {nullptr, nullptr, nullptr};
  WUXElement* wheelBoxes[3] = {nullptr, nullptr, nullptr};
  YXTButconDefn* saveTool = nullptr;
  YXTButconDefn* pctTool = nullptr;
  YXTButconBar* fileBar = nullptr;
  YXTButconBar* editBar = nullptr;
  WUXPopupItem* zoomPopup = nullptr;
  WUXPopupItem* rotatePopup = nullptr;
  WUXElement* popupEntries[11] = {};
  TYRNObject* loadPanel = nullptr;
  YXTButconBar* viewBar = nullptr;
  WUXElement* imageLayerBox = nullptr;
  WUXElement* cubeSidesBox = nullptr;
  ColorPanel* colorPanel = nullptr;
  // The menu entries in the order the window builds them.
  WUXElement* menuEntries[16] = {};
  // Overview, ZoomWin, ZoomIn, ZoomOut, Zoom100Percent, Pan, Rotate.
  YXTButconDefn* tools[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

  int transformMode = kNone, stickyMode = kNone;
  int cancel = 0, leftDown = 0, rightDown = 0;
  int pressX = 0, pressY = 0;
  GLRubberBand* band = nullptr;
  double savedZoom = 1.0, savedTranslation[3] = {0, 0, 0}, savedRotation[2] = {0, 0};
  int viewSaved = 0;
  int pickFlags = 0;
};

// Fills the viewer's entries of the viewer window's panel table: whether
// OpenGL is there and the cube viewer on a layer of a view.
ZYQ_API int TYRNCubeViewerOpenGLAvailable();
ZYQ_API void TYRNOpenCubeViewer(TYRNObject* view, TYRNObject* layer);
