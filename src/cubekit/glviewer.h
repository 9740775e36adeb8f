// The orthographic view of a model drawable: viewport, zoom limits,
// rotation and translation kept apart while in progress, picking, and the
// conversions between model, view and window coordinates.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "cubekit/cbkapi.h"

// The base class holds the viewport and the model pointer and runs drawing, picking and
// conversion, while the derived class supplies the matrices through pure virtual setters. A
// gesture calls Rotate or Translate repeatedly with its running total, then the matching Finalize
// to keep it or Cancel to drop it. The getters for the rotation and translation report finalized
// and pending parts together. Zoom and Resize recompute the projection bounds from the viewport,
// the zoom and the model's extents.
class GLDrawable;

class CBK_API GLViewer : public XOMEvObject {
 public:
  ~GLViewer() override;
  const char* GetClassName() const override { return "GLViewer"; }
  virtual void SetViewport(int x, int y, int width, int height);
  virtual void GetViewport(int* x, int* y, int* width, int* height) const;
  virtual void Resize(int width, int height) = 0;
  virtual void Display();
  // The number of hit records of a pick around (x, y).
  virtual int Picking(int x, int y, int width, int height, unsigned* buffer, int size);
  virtual void SetModelViewMatrix() = 0;
  virtual void SetProjectionMatrix() = 0;
  virtual void SetPickingMatrix(int x, int y, int width, int height) = 0;

  // Null when the viewer was made without a model; drawing is then skipped.
  GLDrawable* GetModel() const { return model; }
  void ModelToWindow(double x, double y, double z, double* wx, double* wy, double* wz);
  void WindowToModel(double x, double y, double z, double* mx, double* my, double* mz);
  void ViewToWindow(double x, double y, double z, double* wx, double* wy, double* wz);
  void WindowToView(double x, double y, double z, double* vx, double* vy, double* vz);
  void ModelToView(double x, double y, double z, double* vx, double* vy, double* vz);
  void ViewToModel(double x, double y, double z, double* mx, double* my, double* mz);
  // The same for count consecutive (x, y, z) triples.
  void ModelToWindow(const double* in, double* out, uint16_t count);
  // The out array needs room for 3 * count doubles.
  void WindowToModel(const double* in, double* out, uint16_t count);
  void ViewToWindow(const double* in, double* out, uint16_t count);
  void WindowToView(const double* in, double* out, uint16_t count);
  void ModelToView(const double* in, double* out, uint16_t count);
  void ViewToModel(const double* in, double* out, uint16_t count);

 protected:
  // Stores the pointer without taking ownership; the destructor does not delete the model.
  explicit GLViewer(GLDrawable* model) : model(model) {}
  int vx = 0, vy = 0, vwidth = 0, vheight = 0;
  GLDrawable* model;

 private:
  // Each name is k plus the public method's name, which the macro that defines those methods
  // relies on.
  enum Conversion { kModelToWindow, kWindowToModel, kViewToWindow, kWindowToView, kModelToView, kViewToModel };
  void Convert(Conversion c, const double* in, double* out, int count);
};

class CBK_API GL3DViewer : public GLViewer {
 public:
  GL3DViewer(GLDrawable* model, int x, int y, int width, int height, double zoom);
  ~GL3DViewer() override;
  const char* GetClassName() const override { return "GL3DViewer"; }
  void SetViewport(int x, int y, int width, int height) override;
  void Resize(int width, int height) override;
  void SetModelViewMatrix() override;
  void SetProjectionMatrix() override;
  void SetPickingMatrix(int x, int y, int width, int height) override;

  // A nonzero relative multiplies the current zoom; zero sets it. The result is held within the
  // limits either way.
  void Zoom(double factor, int relative);
  double GetZoom() const { return zoom; }
  void SetMaxZoomLevel(unsigned fullSize);
  // Takes no value: the lower limit follows from the viewport alone, and this recomputes both
  // limits.
  void SetMinZoomLevel();
  double GetMaxZoomLevel() const { return maxZoom; }
  double GetMinZoomLevel() const { return minZoom; }
  double Get100PercentZoom() const;
  double GetMaxExtents() const { return maxExtent; }

  // Zeroes base and pending angles without sending an event, unlike the other rotation changes.
  void InitRotation();
  void Rotate(double a, double b);
  void FinalizeRotation();
  void CancelRotation();
  void GetRotate(double* a, double* b) const;
  // Gives the unfinalized part alone, which may be a full turn away from what Rotate was given.
  void GetPendingRotate(double* a, double* b) const;

  void InitTranslation();
  void Translate(double dx, double dy, double dz);
  void FinalizeTranslation();
  void CancelTranslation();
  void GetTranslate(double* x, double* y, double* z) const;

  void SetProjection(double aspect);
  void SetProjection(double left, double right, double bottom, double top, double zNear, double zFar);
  void GetProjection(double* left, double* right, double* bottom, double* top, double* zNear, double* zFar) const;
  int IsModelChanged() const { return modelChanged; }
  void SetModelChanged(int flag) { modelChanged = flag; }

 private:
  static void GLModelChangedCB(XOMEvent* event);
  double Aspect() const;
  void ZoomLimits();

  // The matrix uses the sum of both; cancelling clears only the pending one.
  double translation[3] = {0, 0, 0}, pendingTranslation[3] = {0, 0, 0};
  // Degrees; A turns about x and B about z.
  double angleA = 0, angleB = 0, pendingA = 0, pendingB = 0;
  // Both limits stay 0 until a viewport with a positive side is set.
  double zoom, maxZoom = 0, minZoom = 0;
  unsigned fullSize = 1000;
  double left = -1, right = 1, bottom = -1, top = 1, zNear = -1, zFar = 1;
  // Taken from the model's extents once, in the constructor, as is maxExtent; a later model change
  // only raises modelChanged.
  double centre[3] = {0, 0, 0};
  double maxExtent = 1.0;
  // Starts raised, so the first check reports a model not yet seen.
  int modelChanged = 1;
};
