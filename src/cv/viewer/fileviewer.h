// The quick image viewer: a raster file opened by name and shown in a
// window of its own, grey or as a colour composite, with a zoom control
// and an enhancement selector above the picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

struct ImageWindow_t;
class MultiLevelWin;
class Tracker_t;
class WUXWindow;
class ZoomControl_t;

enum { FV_NO_ZOOM_CONTROL = 1, FV_NO_TRACKER = 2, FV_PCT_MODE = 4, FV_UPDATE = 8, FV_TRACK_HOLD = 16 };

struct ZYQ_API FileViewerRequest {
  std::string fileName;
  int flags = 0;
  // Below 1: the default channel.
  int red = -1, green = -1, blue = -1;
  // Empty: the file name.
  std::string title;
  int maxWidth = 512, maxHeight = 512;
};

class ZYQ_API FileViewer : public XOMEvObject {
 public:
  // Builds and shows the viewer; a file that does not open is warned
  // about and the viewer has no window.
  explicit FileViewer(const FileViewerRequest& request);
  ~FileViewer() override;
  FileViewer(const FileViewer&) = delete;
  FileViewer& operator=(const FileViewer&) = delete;
  const char* GetClassName() const override { return "FileViewer"; }

  WUXWindow* GetWindow() const { return window; }
  ImageWindow_t* GetImageWindow() const { return imageWindow; }
  MultiLevelWin* GetMultiLevelWin() const { return mlw; }
  ZoomControl_t* GetZoomControl() const { return zoomControl; }
  Tracker_t* GetTracker() const { return tracker; }
  FILE* GetFile() const { return file; }

  // A pseudo-colour table (256 reds, greens, blues) for the pseudo-colour
  // mode, and the red, green and blue lookup tables the picture is shown
  // through in place of its planes' (null: the plane's own).
  void SetPCT(const uint8_t table[768]);
  void SetGunTables(const uint8_t* red, const uint8_t* green, const uint8_t* blue);

  static void ManagerCB(XOMEvent* event);

  // The channels shown for a file of `count` channels (0 where a request
  // names none), and the image window's size for a file of the size.
  static void DefaultChannels(int count, int* red, int* green, int* blue);
  static void ImageSize(int fileWidth, int fileHeight, int maxWidth, int maxHeight, int* width, int* height);

 private:
  WUXWindow* window = nullptr;
  ImageWindow_t* imageWindow = nullptr;
  MultiLevelWin* mlw = nullptr;
  ZoomControl_t* zoomControl = nullptr;
  Tracker_t* tracker = nullptr;
  FILE* file = nullptr;
  uint8_t gunTables[3][256] = {};
};
