// The excavated data cube: a box of columns, rows and bands split at an
// excavation point into eight sub-cubes, one left out, its faces showing
// the edge slices, the cut slices and an image layer on top.
#pragma once

#include "cubekit/gldrawable.h"

class CBK_API GL3DExCube : public GLDrawable {
 public:
  GL3DExCube();
  explicit GL3DExCube(double edge);
  GL3DExCube(double sx, double sy, double sz);
  GL3DExCube(double x, double y, double z, double edge);
  GL3DExCube(double x, double y, double z, double sx, double sy, double sz);
  ~GL3DExCube() override;
  const char* GetClassName() const override { return "GL3DExcCube"; }
  void Draw() override;

  void SetExCubeTexProvider(GLTexProvider* p) { cubeProvider = p; }
  void SetExCubeTexExtents(GLTexExtents* e);
  void SetExCubeImageLayerTexProvider(GLTexProvider* p) { imageProvider = p; }
  void SetExCubeImageLayerTexExtents(GLTexExtents* e);
  GLTexProvider* GetExCubeTexProvider() const { return cubeProvider; }
  GLTexExtents* GetExCubeTexExtents() const { return cubeExtents; }

  // Planes: 0 the y axis, 1 the x axis, 2 the z axis.
  void Excavate(int plane, double fraction);
  double GetExcavate(int plane) const;
  double GetXExcavate() const { return excavation[0]; }
  double GetYExcavate() const { return excavation[1]; }
  double GetZExcavate() const { return excavation[2]; }
  void Flip(int plane);
  int GetFlip(int plane) const;
  int GetXFlip() const { return flip[0]; }
  int GetYFlip() const { return flip[1]; }
  int GetZFlip() const { return flip[2]; }
  double GetXSize() const { return size[0]; }
  double GetYSize() const { return size[1]; }
  double GetZSize() const { return size[2]; }
  void GetOrigin(double* x, double* y, double* z) const;

  void ShowCubeSides(int flag);
  void ShowImageLayer(int flag);
  void SetTextureMapped(int flag);
  void SetFrontPolygonMode(unsigned mode);
  void SetBackPolygonMode(unsigned mode);
  int IsImageLayerShown() const { return showImage; }

  GL3DCube* GetCube(int index) const { return index >= 0 && index < 8 ? cubes[index] : nullptr; }
  GL3DCube* GetXNeighborCube(int index) const;
  GL3DCube* GetYNeighborCube(int index) const;
  GL3DCube* GetZNeighborCube(int index) const;
  // The sub-cube left out to show the inside.
  int GetExcavatedCube() const;
  GLTex* GetSideTexture(int face) const { return face >= 0 && face < 6 ? sides[face] : nullptr; }
  GLTex* GetImageTexture() const { return image; }
  GLTex* GetExcavationTexture(int axis) const { return axis >= 0 && axis < 3 ? cuts[axis] : nullptr; }

  static const int manXFlip[8];
  static const int manYFlip[8];
  static const int manZFlip[8];
  static const int manNeighbors[6][8];

 private:
  void Init(double x, double y, double z, double sx, double sy, double sz);
  static void GLModelChangedCB(XOMEvent* event);
  static void GLPCTTexProviderChangedCB(XOMEvent* event);
  static void GLImageLayerTexProviderChangedCB(XOMEvent* event);
  // Excavation plane to axis (0 x, 1 y, 2 z); -1 for a bad plane.
  static int Axis(int plane);
  void Construct();
  void PrepareForRendering();
  void CreateSideTextures();
  GLTex* MakeSlice(int direction, uint32_t index);
  void CreateExcavationTextures();
  void DeleteExTexture(int axis);
  void DeleteSideTextures();
  void AssignTextures();
  void AssignImageTexture();
  void AssignTextureCoords();
  void HideInvisibles();
  void HideCubeSides();
  void DestroyCubes();

  double origin[3] = {0, 0, 0};
  double size[3] = {1, 1, 1};
  double excavation[3] = {0, 0, 0};
  int flip[3] = {0, 0, 0};
  int textureMapped = 0, showSides = 1, showImage = 1;
  unsigned frontMode, backMode;
  GLTexProvider* cubeProvider = nullptr;
  GLTexExtents* cubeExtents = nullptr;
  GLTexProvider* imageProvider = nullptr;
  GLTexExtents* imageExtents = nullptr;
  GLTex* sides[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  GLTex* image = nullptr;
  GLTex* cuts[3] = {nullptr, nullptr, nullptr};
  GL3DCube* cubes[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// The rectangle that follows the mouse while a zoom box is dragged, drawn
// into the front buffer with exclusive-or so a second drawing removes it.
class CBK_API GLRubberBand : public XOMObject {
 public:
  GLRubberBand(int x, int y, int width, int height);
  GLRubberBand(int x, int y, int width, int height, int anchorX, int anchorY);
  ~GLRubberBand() override;
  GLRubberBand(const GLRubberBand&) = delete;
  GLRubberBand& operator=(const GLRubberBand&) = delete;
  const char* GetClassName() const override { return "GLRubberBand"; }
  virtual void Draw();

  int IsDisplayed() const { return displayed; }
  void Update(int x, int y);
  void SetMovingVertex(int x, int y);
  void GetMovingVertex(int* x, int* y) const;
  void SetAnchorVertex(int x, int y);
  void GetAnchorVertex(int* x, int* y) const;
  void SetColor(double r, double g, double b, double a);
  void SetLineWidth(float width);

 private:
  void EraseIfShown();
  int vx, vy, vwidth, vheight;
  int anchor[2], moving[2];
  int displayed = 0;
  double color[4] = {0.7, 0.7, 0.7, 1.0};
  float lineWidth = 1.0f;
};
