// OpenGL view export: the picture of an OpenGL view redrawn into its
// pixmap at the pixmap's full size, read back and written as a
// three-channel 8-bit TIFF, JPEG or BMP file.
#pragma once

#include "platform/export/zyqapi.h"

#include "cv/printing/exportformats.h"

class GLViewer;
class WUXGLPixmap;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;

// The view a format draws, its pixmap and the pixmap's size in pixels when
// the format was made.
struct TKVGLViewSource {
  TKVGLViewSource(GLViewer* view, WUXGLPixmap* pixmap);
  GLViewer* view;
  WUXGLPixmap* pixmap;
  int width, height;
};

// TIFF is written by a plug-in that is not part of the system: the format
// is listed and says so when asked to export.
class ZYQ_API TKVExportGLTIFF : public TKVExportFormat {
 public:
  TKVExportGLTIFF(WUXParent* manager, GLViewer* view, WUXGLPixmap* pixmap);
  const char* GetClassName() const override { return "TKVExportGLTIFF"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  const char* GetExtension() override { return "tif"; }
  const char* GetDescription() override { return "@@TIFF"; }
  WUXOptionMenu* GetCompressionMenu() const { return compression; }
  WUXLabel* GetEstimateLabel() const { return estimate; }

 private:
  TKVGLViewSource source;
  WUXOptionMenu* compression = nullptr;
  WUXLabel* estimate = nullptr;
};

class ZYQ_API TKVExportGLJPEG : public TKVExportFormat {
 public:
  TKVExportGLJPEG(WUXParent* manager, GLViewer* view, WUXGLPixmap* pixmap);
  const char* GetClassName() const override { return "TKVExportGLJPEG"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  const char* GetExtension() override { return "jpg"; }
  const char* GetDescription() override { return "@TKVExport-JPEG:JPEG"; }
  // The field kept a whole number from 1 to 100 in digits, else "75";
  // then the estimate again.
  void CheckQuality();
  WUXTextField* GetCompressionField() const { return quality; }
  WUXLabel* GetEstimateLabel() const { return estimate; }

 private:
  TKVGLViewSource source;
  WUXTextField* quality = nullptr;
  WUXLabel* estimate = nullptr;
};

class ZYQ_API TKVExportGLBMP : public TKVExportFormat {
 public:
  TKVExportGLBMP(WUXParent* manager, GLViewer* view, WUXGLPixmap* pixmap);
  const char* GetClassName() const override { return "TKVExportGLBMP"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  const char* GetExtension() override { return "bmp"; }
  const char* GetDescription() override { return "@TKVExport-BITMAP:OS/2 or Windows Bitmap (bmp)"; }
  WUXLabel* GetEstimateLabel() const { return estimate; }

 private:
  TKVGLViewSource source;
  WUXLabel* estimate = nullptr;
};
