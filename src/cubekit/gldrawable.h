// The scene of the cube viewer: bounding boxes, drawables with a parent,
// vertices, textured quadrilateral faces and cubes of six faces.
#pragma once

#include <cstdint>

#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cubekit/cbkapi.h"
#include "cubekit/gltex.h"

// An axis-aligned box whose ends are kept as given, neither sorted nor checked. A minimum may
// therefore exceed its maximum, and only the size getters hide this by returning absolute lengths.
class CBK_API GL3DExtents : public XOMObject {
 public:
  GL3DExtents() = default;
  GL3DExtents(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax) {
    SetExtents(xMin, xMax, yMin, yMax, zMin, zMax);
  }
  const char* GetClassName() const override { return "GL3DExtents"; }
  void SetExtents(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax);
  void GetExtents(double* xMin, double* xMax, double* yMin, double* yMax, double* zMin, double* zMax) const;
  double GetXSize() const;
  double GetYSize() const;
  double GetZSize() const;
  double GetXMin() const { return XMin; }
  double GetXMax() const { return XMax; }
  double GetYMin() const { return YMin; }
  double GetYMax() const { return YMax; }
  double GetZMin() const { return ZMin; }
  double GetZMax() const { return ZMax; }

 private:
  double XMin = 0, XMax = 1, YMin = 0, YMax = 1, ZMin = 0, ZMax = 1;
};

// Common base of what can be drawn. It owns its bounding box and deletes it, while the parent is
// only a back pointer. Making a drawable does not register it with its parent, so the link does
// not let the parent find or destroy it.
class CBK_API GLDrawable : public XOMEvObject {
 public:
  ~GLDrawable() override;
  const char* GetClassName() const override { return "GLDrawable"; }
  virtual void Draw() = 0;
  // Only stores the flag; GL3DCube overrides it to pass the flag on to its faces.
  virtual void SetPrepared(int flag) { prepared = flag; }

  // Takes ownership of the box, so it must come from new and must not be shared between drawables.
  void SetExtents(GL3DExtents* e);
  GL3DExtents* GetExtents() const { return extents; }
  void SetVisible(int flag) { visible = flag; }
  void Show() { visible = 1; }
  void Hide() { visible = 0; }
  int IsVisible() const { return visible; }
  GLDrawable* GetParent() const { return parent; }
  int IsPrepared() const { return prepared; }

 protected:
  // The parent may be null: the base only stores it and hands it out through GetParent.
  explicit GLDrawable(GLDrawable* parent) : parent(parent) {}
  int prepared = 0;
  int visible = 1;

 private:
  GL3DExtents* extents = nullptr;
  GLDrawable* parent;
};

// One polygon corner with its position, colour, texture coordinates and edge flag. Drawing it
// issues OpenGL vertex calls, so it has an effect only as part of a polygon that a face has begun.
class CBK_API GL3DVertex : public GLDrawable {
 public:
  explicit GL3DVertex(GLDrawable* parent) : GLDrawable(parent) {}
  GL3DVertex(GLDrawable* parent, double x, double y, double z) : GLDrawable(parent), coord{x, y, z} {}
  const char* GetClassName() const override { return "GL3DVertex"; }
  void Draw() override;

  void Move(double dx, double dy, double dz);
  void ScaleCoord(double sx, double sy, double sz);
  void SetCoord(double x, double y, double z);
  void GetCoord(double* x, double* y, double* z) const;
  void SetColor(double r, double g, double b, double a);
  void GetColor(double* r, double* g, double* b, double* a) const;
  void SetTexCoord(double s, double t, double r, double q);
  void GetTexCoord(double* s, double* t, double* r, double* q) const;
  void ScaleTexCoord(double s, double t, double r, double q);
  void ShiftTexCoord(double s, double t, double r, double q);
  void SetConnected(uint8_t flag) { connected = flag; }
  uint8_t IsConnected() const { return connected; }

 private:
  double coord[3] = {0, 0, 0};
  // The OpenGL edge flag: whether the edge starting at this vertex is a boundary. It shows only
  // when polygons are drawn as lines or points, where 0 hides the edge.
  uint8_t connected = 1;
  // Opaque white until SetColor is called.
  double color[4] = {1, 1, 1, 1};
  double tex[4] = {0, 0, 0, 1};
};

// A polygon that owns its vertices and draws them in array order as a single GL_POLYGON, so they
// should be coplanar and form a convex outline. When mapping is on, the texture comes from
// SetTexture if one is set, and otherwise from the provider and extents held in texInfo.
class CBK_API GL3DFace : public GLDrawable {
 public:
  explicit GL3DFace(GLDrawable* parent);
  GL3DFace(GLDrawable* parent, GLTexProvider* provider, GLTexExtents* extents);
  ~GL3DFace() override;
  const char* GetClassName() const override { return "GL3DFace"; }
  void Draw() override;

  void AddVertex(GL3DVertex* v);
  // Stores at a chosen slot and ignores a negative index. The slot decides the vertex's place in
  // the outline.
  void AddVertex(GL3DVertex* v, int index);
  // The vertex replaced, or null (and nothing stored) past the last index.
  GL3DVertex* ChangeVertex(GL3DVertex* v, int index);
  // Takes the vertex out without destroying it and closes the gap.
  void RemoveVertex(GL3DVertex* v);
  XOMArray* GetVertices() { return &vertices; }
  GL3DVertex* GetVertex(int index) const;
  // Does nothing when the slot holds no vertex.
  void SetVertexTexCoord(double s, double t, double r, double q, int index);
  void LinearTransformTexCoord(double fs, double ft, double fr, double fq, double os, double ot, double orr, double oq);

  void SetTexProvider(GLTexProvider* p) { texInfo.SetTexProvider(p); }
  GLTexProvider* GetTexProvider() const { return texInfo.GetTexProvider(); }
  void SetTexExtents(GLTexExtents* e) { texInfo.SetTexExtents(e); }
  GLTexExtents* GetTexExtents() const { return texInfo.GetTexExtents(); }
  // The pair as it stands; the copy does not own the extents.
  void GetTexInfo(GLTexProvider** provider, GLTexExtents** extents) const;
  // The face keeps the bare pointer and does not delete it, so the texture must outlive its use
  // here. Null returns the face to the provider.
  void SetTexture(GLTex* t) { texture = t; }
  GLTex* GetTexture() const { return texture; }
  void SetTextureMapped(int flag) { textureMapped = flag; }
  int IsTextureMapped() const { return textureMapped; }
  // Takes an OpenGL polygon mode, GL_FILL, GL_LINE or GL_POINT, handed unchanged to glPolygonMode
  // at each draw.
  void SetFrontPolygonMode(unsigned mode) { frontMode = mode; }
  unsigned GetFrontPolygonMode() const { return frontMode; }
  void SetBackPolygonMode(unsigned mode) { backMode = mode; }
  unsigned GetBackPolygonMode() const { return backMode; }

 private:
  XOMArray vertices;
  int textureMapped = 0;
  GLTexInfo texInfo;
  GLTex* texture = nullptr;
  unsigned frontMode, backMode;
};

// A box of six faces that it owns, each built with four vertices from the shared tables. Face
// numbers 0 to 5 index those tables and also serve as the selection names while drawing, so they
// must stay in step. A slot may be empty, and drawing then passes over it.
class CBK_API GL3DCube : public GLDrawable {
 public:
  // A unit cube centred on 0.
  static GL3DCube* CreateInstance(GLDrawable* parent);
  // Null unless all three sizes are non-zero.
  static GL3DCube* CreateInstance(GLDrawable* parent, double x, double y, double z, double sx, double sy, double sz);
  ~GL3DCube() override;
  const char* GetClassName() const override { return "GL3DCube"; }
  void Draw() override;
  void SetPrepared(int flag) override;

  // Null for an index outside 0 to 5 as well as for an empty slot, so callers need only one test.
  GL3DFace* GetFace(int index) const { return index >= 0 && index < 6 ? faces[index] : nullptr; }
  void ShowFace(int index, int flag);
  void AddFace(GL3DFace* face, int index);
  GL3DFace* ChangeFace(GL3DFace* face, int index);
  void RemoveFace(int index);
  void InitTexCoord(int index);
  // Leaves all six slots empty and keeps the cube usable; origin and size are unchanged.
  void DestroyFaces();
  void GetOrigin(double* x, double* y, double* z) const;
  void GetSize(double* x, double* y, double* z) const;

  static const double madfVertices[8][3];
  static const int madfFaces[6][4];
  static const double madfTexCoord[6][4][2];

 private:
  // Private so that cubes come from CreateInstance, which refuses a zero size before anything is
  // built.
  GL3DCube(GLDrawable* parent, double x, double y, double z, double sx, double sy, double sz);
  void Construct();
  GL3DFace* faces[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  // The corner where the unit cube has 0, 0, 0. A negative size makes the box extend below it on
  // that axis.
  double origin[3];
  double size[3];
};
