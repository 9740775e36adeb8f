// The cube viewer: a raster map layer's file shown as a three-dimensional
// image cube of pixels, lines and bands in a window of its own, its sides
// coloured by a stretch over the cube's values and its top by the layer's
// own colours, rotated, panned, zoomed and excavated by the user.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class ColorPanel;
class GL3DExCube;
class GL3DViewer;
class GLDataProvider;
class GLGDBDataSrc;
class GLHYDataSrc;
class GLPCTTexSrc;
class GLRubberBand;
class GLTexProvider;
class TYRNLUT;
class TYRNMapLayer;
class TYRNPCT;
class WUXDisplay;
class WUXElement;
class WUXGLPixmap;
class WUXParent;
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

  void SetTransformMode(int mode, int toggle);
  int GetTransformMode() const { return transformMode; }
  void ResetView(int firstTime);
  void SetFaceView(int view);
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

  void BuildWindow();
  void ReadLayer();
  int TextureSize();
  int CreateDataSources(int bandCount, const int* bands, const float* wavelengths, int bandOption);
  void DestroyDataSources();
  int CreateTextureProviders();
  GLTexProvider* MakeImageProvider();
  void DestroyTextureProviders();
  int CreateModel();
  void DestroyModel();
  void Unfollow();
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

  WUXWindow* window = nullptr;
  WUXGLPixmap* display = nullptr;
  WUXTextField* fields[3] = {nullptr, nullptr, nullptr};
  WUXElement* flips[3] = {nullptr, nullptr, nullptr};
  YXTButconBar* viewBar = nullptr;
  WUXElement* imageLayerBox = nullptr;
  WUXElement* cubeSidesBox = nullptr;
  ColorPanel* colorPanel = nullptr;
  // The menu entries in the order the window builds them.
  WUXElement* menuEntries[12] = {};
  // Overview, ZoomWin, ZoomIn, ZoomOut, Zoom100Percent, Pan, Rotate.
  YXTButconDefn* tools[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

  int transformMode = kNone, stickyMode = kNone;
  int cancel = 0, leftDown = 0, rightDown = 0;
  int pressX = 0, pressY = 0;
  GLRubberBand* band = nullptr;
  double savedZoom = 1.0, savedTranslation[3] = {0, 0, 0}, savedRotation[2] = {0, 0};
  int viewSaved = 0;
};

// Fills the viewer's entries of the viewer window's panel table: whether
// OpenGL is there and the cube viewer on a layer of a view.
ZYQ_API int TYRNCubeViewerOpenGLAvailable();
ZYQ_API void TYRNOpenCubeViewer(TYRNObject* view, TYRNObject* layer);
