// The quick image viewer: opening the file, choosing its channels and the
// window's size, the window with its controls and multi-level picture,
// and its end with the window.
#include "cv/viewer/fileviewer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/multilevelwin.h"
#include "cv/viewer/zoomcontrol.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"

namespace {

// Builds a viewer in one pass: the constructor opens the raster, settles channels and window size,
// creates the window and its image window, and hands file and channels to a MultiLevelWin. The
// window's pop-down and the viewer's own destroy event both arrive at ManagerCB, which starts the
// teardown that the destructor finishes. The setters change tables of the image window and then
// send it an event. The counter below only numbers the window names and is never lowered, so a
// viewer that failed to open uses up a number too.
int gViewerCount = 0;

}  // namespace

// Channels of 1 or more are kept as given and not compared with the count. For -1, -1, -1 a file
// of one channel gives 1, 1, 1, of two gives 1, 2, 2, and of three or more 1, 2, 3.
void FileViewer::DefaultChannels(int count, int* red, int* green, int* blue) {
  if (*red < 1) *red = 1;
  if (*green < 1) *green = count < 3 ? count : 2;
  if (*blue < 1) *blue = count < 4 ? count : 3;
}

// The longer side is cut to its maximum and the other follows in proportion: 2000 x 1000 within
// 512 x 512 becomes 512 x 256. A smaller file is not enlarged. The 64-bit product keeps large
// rasters from overflowing, and an empty file ends in the second branch, where the height test
// avoids a division by zero.
void FileViewer::ImageSize(int fileWidth, int fileHeight, int maxWidth, int maxHeight, int* width, int* height) {
  if (fileWidth > fileHeight) {
    *width = std::min(maxWidth, fileWidth);
    *height = static_cast<int>(int64_t{*width} * fileHeight / fileWidth);
  } else {
    *height = std::min(maxHeight, fileHeight);
    *width = fileHeight > 0 ? static_cast<int>(int64_t{*height} * fileWidth / fileHeight) : 0;
  }
}

FileViewer::FileViewer(const FileViewerRequest& request) {
  const int n = gViewerCount++;
  {
    IMPFatalScope quiet(0);
    IMPSetErrno(0);
    file = GDBOpen(request.fileName.c_str(), (request.flags & FV_UPDATE) ? "r+" : "r");
  }
  if (!file) {
    PopupWarningF("@SRA-UnableToOpenFile:Unable to open file:%s\n\n%s\n", request.fileName.c_str(),
                  IMPErrString() ? IMPErrString() : "");
    IMPSetErrno(0);
    // The pointers keep their null initial values here, which is what the destructor and the
    // setters test for.
    return;
  }
  const int count = IMPWithoutFatal([&] { return GDBChanNum(file); });
  int red = request.red, green = request.green, blue = request.blue;
  DefaultChannels(count, &red, &green, &blue);

  AddCallback(WObjectDestroyEvent::Code, ManagerCB, EvLow, this, this);
  const std::string windowName = GKFormat("FileViewer-%dW", n);
  const std::string title = request.title.empty() ? request.fileName : request.title;
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), windowName.c_str(), wuxTitle, title.c_str(), wuxResizable, 3,
                         wuxMargin, 0, wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, ManagerCB, EvNormal, this, this);

  int width = 0, height = 0;
  ImageSize(IMPWithoutFatal([&] { return GDBChanXSize(file); }), IMPWithoutFatal([&] { return GDBChanYSize(file); }),
            request.maxWidth, request.maxHeight, &width, &height);
  // The division in ImageSize rounds down, so a strip of 10000 x 10 gets the height 512 * 10 /
  // 10000 = 0.
  width = std::max(width, 1);
  height = std::max(height, 1);

  // The controls in one row, the picture below the first of them.
  WUXElement* first = nullptr;
  WUXElement* second = nullptr;
  auto* imageArea = new WUXArea(window, "FVImageA", wuxMargin, 0, wuxEnd);
  const std::string imageName = GKFormat("FVIWindow-%d", n);
  imageWindow = CreateImageWindow(imageArea, 0, imageName.c_str(), width, height, 0, 0);
  if (request.flags & FV_PCT_MODE) {
    imageWindow->mode = 2;
    imageWindow->SendEvent(new WModeChangeEvent(imageWindow));
  }
  // The memory image is the window's size: the multi-level window fills it.
  imageWindow->width = width;
  imageWindow->height = height;
  mlw = new MultiLevelWin(imageWindow);
  const int rgb[3] = {red, green, blue};
  // Three equal channels are loaded as a single one, as happens with the defaults of a one-channel
  // file.
  if (red == green && green == blue)
    mlw->SetFile(file, 1, rgb);
  else
    mlw->SetFile(file, 3, rgb);
  mlw->SetOptions(MLW_LOAD_FLAG | ((request.flags & FV_UPDATE) ? MLW_SAVE_EDITS : 0));

  if (!(request.flags & FV_NO_ZOOM_CONTROL)) {
    zoomControl = new ZoomControl_t(imageWindow, window, 0, 1, 0);
    first = zoomControl->GetArea();
  }
  if (!(request.flags & FV_NO_TRACKER)) {
    tracker = new Tracker_t(imageWindow, window, 0, 0);
    tracker->SetKind((request.flags & FV_TRACK_HOLD) ? TRACK_HOLD : TRACK_LINEAR);
    (first ? second : first) = tracker->GetMenu();
  }
  if (first && second) WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, first, wuxElement, second, wuxEnd);
  if (first) imageArea->Place(wuxTopAttach, first, wuxEnd);

  mlw->Zoom(0);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

FileViewer::~FileViewer() {
  if (file) {
    fpDereference(file);
    // The file is closed here only when no reference is left; another holder keeps it open.
    if (fpGetRefCount(file) < 1) {
      const char* name = fp2filename(file);
      Debug("<FileViewer::~FileViewer (%s) - closing file>\n", name ? name : "");
      GDBClose(file);
    }
    file = nullptr;
  }
  // Must come before the window is destroyed, or its pop-down could still call ManagerCB on a
  // viewer already in its destructor.
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (mlw) {
    MultiLevelWin* going = mlw;
    mlw = nullptr;
    going->DestroyNow();
  }
  if (imageWindow) imageWindow->SendEvent(new WObjectDestroyEvent(imageWindow));
  imageWindow = nullptr;
  if (window) window->Destroy();
  window = nullptr;
  Debug("<FileViewer::~FileViewer()>\n");
}

void FileViewer::SetPCT(const uint8_t table[768]) {
  if (!imageWindow || !table) return;
  std::memcpy(imageWindow->pct, table, sizeof imageWindow->pct);
  imageWindow->SendEvent(new WPCTChangeEvent(imageWindow));
}

void FileViewer::SetGunTables(const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
  if (!imageWindow) return;
  const uint8_t* given[3] = {red, green, blue};
  for (int gun = 0; gun < 3; ++gun) {
    if (given[gun]) std::memcpy(gunTables[gun], given[gun], 256);
    // The image window keeps a pointer, not a copy, so the table is first copied into the viewer,
    // and the caller may free its own.
    imageWindow->gunTables[gun] = given[gun] ? gunTables[gun] : nullptr;
  }
  imageWindow->SendEvent(new WLUTChangeEvent(imageWindow));
}

// A pop-down only asks for destruction. The deletion waits for the destroy event and is deferred
// even then, because the viewer is still delivering that event.
void FileViewer::ManagerCB(XOMEvent* event) {
  auto* self = static_cast<FileViewer*>(event->GetUserData());
  if (event->GetCode() == WUXPopdownEvent::Code) {
    self->Destroy();
  } else if (event->GetCode() == WObjectDestroyEvent::Code && event->GetSource() == self) {
    self->RequestDeferredDelete();
  } else {
    Debug("<Unhandled event in FileViewer::ManagerCB()>\n");
  }
}
