// The File Utility's reproject panel ("Reproject"): chosen layers of the
// context's file written into a new file in another projection, images
// resampled and vector vertices transformed; and the entry point that
// opens it on a file of the caller's.
#pragma once

#include <cstdio>

#include "cv/viewer/fbutilitypanel.h"
#include "platform/export/zyqapi.h"

class Context_t;
class DBSizeMan;
class GeoEdit_t;
class Georef_t;
class WUXElement;
class WUXOptionMenu;
class WUXTextField;

class ZYQ_API FBReproj : public FBUtilityPanel {
 public:
  explicit FBReproj(Context_t* context);
  ~FBReproj() override;
  const char* GetClassName() const override { return "FBReproj"; }

  WUXElement* GetReprojectButton() const { return reprojectButton; }
  WUXElement* GetBoundsButton() const { return boundsButton; }
  WUXOptionMenu* GetResamplingMenu() const { return resampling; }
  WUXOptionMenu* GetOrderMenu() const { return order; }
  WUXTextField* GetSamplingField() const { return sampling; }
  // The editor whose size and georeferencing define the output.
  GeoEdit_t* GetEditor() const { return editor; }
  Georef_t* GetGeoref() const { return georef; }

  void Refresh() override;
  // The reproject button: 1 when the file was written.
  int ReprojectFile();
  // "Maximum Bounds": the output covers the whole source image.
  void MaximumBounds();
  void Close() override;

 private:
  void Action(int which) override;
  static void SamplingCB(XOMEvent* event);
  int Reproject();

  WUXElement* reprojectButton = nullptr;
  WUXElement* boundsButton = nullptr;
  WUXOptionMenu* resampling = nullptr;
  WUXOptionMenu* order = nullptr;
  WUXTextField* sampling = nullptr;
  Georef_t* georef = nullptr;
  DBSizeMan* sizeControl = nullptr;
  GeoEdit_t* editor = nullptr;
};

// Makes the panel on the context when there is none, raises and refreshes it.
ZYQ_API FBReproj* OpenReprojectPanel(Context_t* context);
// The panel while it exists, else null.
ZYQ_API FBReproj* GetReprojectPanel();
ZYQ_API void CloseReprojectPanel();

// Fits the output georeferencing to a width x height image that covers the
// source image (of the same size) reprojected, keeping the source's
// orientation; 0, changing nothing, when either system cannot be
// reprojected or no corner of the grid carries over.
ZYQ_API int ComputeMaximumBounds(Georef_t* output, const Georef_t* source, int width, int height);

// "FReprojectContext": binds the file and opens the reproject panel on it.
ZYQ_API void ReprojectFileUtility(FILE* file);
