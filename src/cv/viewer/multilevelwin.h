// A legacy image window over an image file of any size: the window shows a
// memory image of its own size, which the multi-level window fills with a
// region of the file at full resolution or with an overview of the whole
// file, loading another region as the user roams or zooms and writing
// edited full-resolution data back into the file.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "cv/viewer/imagewindow.h"
#include "platform/export/zyqapi.h"

class SavePanel_t;

enum {
  MLW_OVERVIEW_OPTION = 1,  // passed to the overview's loads
  MLW_SAVE_EDITS = 2,       // edits may be written back
  MLW_LOAD_FLAG = 4         // loads get their flag 0x40
};

class ZYQ_API MultiLevelWin : public XOMEvObject {
 public:
  // Serves the window from now on: a full-resolution memory image of the
  // window's size with three planes on the three guns.
  explicit MultiLevelWin(ImageWindow_t* window);
  ~MultiLevelWin() override;
  MultiLevelWin(const MultiLevelWin&) = delete;
  MultiLevelWin& operator=(const MultiLevelWin&) = delete;
  const char* GetClassName() const override { return "MultiLevelWin"; }

  // The file (referenced while shown) and the file channels of the planes.
  void SetFile(FILE* file, int count, const int* channels);
  // The file rectangle to hold, made the window's size about its centre
  // and kept inside the file; none: the whole file.
  void SetFullResRect(const XOMRect* rect);
  void Reload(int keepEdits);
  // 1 when edits were written.
  int SaveFullResIfModified(int force);
  // Factor 0 shows the overview; others the full resolution at that
  // subsampling.
  void Zoom(int factor);
  void ZoomUp();
  void ZoomDown();
  void ReloadAroundCursor();
  void BuildOverview();
  void DropOverview(int rebuild);
  void SetOptions(int bits);
  int HasOption(int bit) const { return options & bit; }
  // Asked before a save that is not forced; 0 refuses it.
  void SetSaveCheck(int (*check)(MultiLevelWin* window)) { saveCheck = check; }
  // Told the name of a temporary file whose deletion failed.
  void SetErrorFunction(void (*function)(const char* name)) { errorFunction = function; }
  void SetProgress(int on) { progress = on; }

  ImageWindow_t* GetImageWindow() const { return window; }
  const XOMRect& GetRegion() const { return region; }
  const XOMRect& GetOverviewRect() const { return overviewRect; }
  int IsOverviewShown() const { return overviewShown; }
  int IsModified() const { return modified; }
  int IsReloadPending() const { return reloadPending; }
  int GetChannelCount() const { return channelCount; }
  const std::vector<int>& GetChannels() const { return channels; }
  int IsDragging() const { return dragging; }
  const XOMRect& GetDragRect() const { return dragRect; }
  ImageContext_t* GetFullResContext() const { return fullRes; }
  ImageContext_t* GetOverviewContext() const { return overview; }

  static void MLWManager(XOMEvent* event);

  friend void MLWDrawOverviewRect(MultiLevelWin* self, const XOMRect* rect, int invert);
  friend void MLWOverviewRepaintCB(ImageWindow_t* window, const XOMRect* area);
  friend void MLWOverviewDragCB(XOMEvent* event);

 private:
  void MakeFullRes();
  void TieGuns(ImageContext_t* context);
  void ReleaseGuns();
  void WatchPlanes(int on);
  // Memory-image position to file position and back, by what is shown.
  bool ToFile(double x, double y, double* fx, double* fy) const;
  void FromFile(double fx, double fy, double* x, double* y) const;
  void ShowFullRes();
  void ShowOverview();
  void OnResize();
  void CloseFile();

  ImageWindow_t* window;
  FILE* file = nullptr;
  int fileWidth = 0, fileHeight = 0;
  int channelCount = 3;
  std::vector<int> channels{1, 2, 3};
  ImageContext_t* fullRes = nullptr;
  ImageContext_t* overview = nullptr;
  XOMRect region;
  // The file rectangle the full-resolution memory image holds now.
  XOMRect loaded;
  std::unique_ptr<SavePanel_t> saver;
  // The planes' record the saver reads, named after the full-resolution
  // memory image.
  std::unique_ptr<ImageWindow_t> saveSource;
  int overviewShown = 0;
  int reloadPending = 0;
  int modified = 0;
  XOMRect overviewRect;
  Counter_t* monitor = nullptr;
  int options = 0;
  int (*saveCheck)(MultiLevelWin*) = nullptr;
  void (*errorFunction)(const char*) = nullptr;
  int progress = 1;
  std::vector<XOMEvObject*> watched;
  // The outline the user drags over the overview, in overview pixels; its
  // place stays from one drag to the next.
  int dragging = 0;
  XOMRect dragRect{0, 0, 0, 0};
};

// The outline of a rectangle of overview pixels on the window's pixmap, in
// white, or inverting what lies under it (drawn twice, it is gone).
ZYQ_API void MLWDrawOverviewRect(MultiLevelWin* self, const XOMRect* rect, int invert);
// After each repaint: while the overview is shown, the full-resolution
// rectangle outlined on it.
ZYQ_API void MLWOverviewRepaintCB(ImageWindow_t* window, const XOMRect* area);
// The first button drags that outline over the overview; its release
// moves the full-resolution rectangle there.
ZYQ_API void MLWOverviewDragCB(XOMEvent* event);

// The multi-level window serving the image window; null with a trace.
ZYQ_API MultiLevelWin* GetMLWForIWindow(const ImageWindow_t* window);

// Whether a file marked temporary in its metadata was made by this
// program and may be deleted when its last window closes; without a test
// none is deleted.
ZYQ_API void MLWSetTemporaryFileTest(int (*isOwn)(const char* name));
