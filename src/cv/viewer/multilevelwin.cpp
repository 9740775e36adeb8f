// The multi-level window: the full-resolution region and the overview of a
// file in a legacy image window, their loads, the zoom steps between them,
// the write-back of edits and the end of a temporary file with its window.
#include "cv/viewer/multilevelwin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/legacycoords.h"
#include "cv/viewer/legacycounter.h"
#include "cv/viewer/savepanel.h"
#include "gearkit/wuevents.h"
#include "wux/drawcontext.h"
#include "wux/resources.h"

namespace {

// Multi-level windows register here in their constructor and leave in their destructor. The list
// is a function-local static, so it is built on first use whatever the order in which other
// statics start. GetMLWForIWindow searches it.
std::vector<MultiLevelWin*>& Bag() {
  static std::vector<MultiLevelWin*> bag;
  return bag;
}

// While this is null CloseFile deletes no file at all, whatever the metadata says.
int (*gIsOwnTemporary)(const char*) = nullptr;

constexpr int kLoadFlag = 0x40;

// Installed as the window's zoomRequest hook. The hook receives just the image window, so its
// owner is looked up. The factors -10 and -20 are step requests; other values go to Zoom
// unchanged, with 0 asking for the overview.
void ZoomRequest(ImageWindow_t* window, int factor) {
  MultiLevelWin* self = GetMLWForIWindow(window);
  if (!self) return;
  if (factor == -10)
    self->ZoomUp();
  else if (factor == -20)
    self->ZoomDown();
  else
    self->Zoom(factor);
}

// Answers 0 for the overview, 1 when the view spans the image width, and otherwise the width ratio
// rounded up to a power of two, at most 128. An image 1000 wide seen through a view of 300 gives
// 3.33, so the answer is 4.
int ZoomQuery(ImageWindow_t* window) {
  MultiLevelWin* self = GetMLWForIWindow(window);
  if (self && self->IsOverviewShown()) return 0;
  if (window->view.width <= 0 || window->width == window->view.width) return 1;
  const double ratio = static_cast<double>(window->width) / window->view.width;
  int factor = 2;
  while (factor < 128 && factor < ratio) factor *= 2;
  return factor;
}

void SendToWindow(ImageWindow_t* window, XOMEvent* event) { window->SendEvent(event); }

}  // namespace

void MLWSetTemporaryFileTest(int (*isOwn)(const char*)) { gIsOwnTemporary = isOwn; }

// Linear search by window pointer. A window without an entry gives null and a debug line, so
// callers test the result.
MultiLevelWin* GetMLWForIWindow(const ImageWindow_t* window) {
  for (MultiLevelWin* m : Bag())
    if (m->GetImageWindow() == window) return m;
  Debug("<GetMLWForIWindow::Didn't find MLW for IWindow!>\n");
  return nullptr;
}

// Registers first, then builds the full-resolution planes at the window's present size and ties
// them to the guns before the callbacks go on. Callbacks carry this object as their user data and
// owner, which lets the destructor remove them from the window in one call.
MultiLevelWin::MultiLevelWin(ImageWindow_t* imageWindow) : window(imageWindow) {
  Bag().push_back(this);
  monitor = CreateCounter(nullptr, NLSLookup("@Load-ImageLoadMON:Loading Imagery ..."));
  MakeFullRes();
  TieGuns(fullRes);
  for (int code : {int{WButtonDownEvent::Code}, int{WButtonUpEvent::Code}, int{WResizeEvent::Code}})
    window->AddCallback(code, MLWManager, EvNormal, this, this);
  // At once: a queued notice of the window's end would be dropped with it.
  window->AddCallback(WObjectDestroyEvent::Code, MLWManager, EvImmediate, this, this);
  AddCallback(WObjectDestroyEvent::Code, MLWManager, EvLow, this, this);
  AddCallback(WRecomputeEvent::Code, MLWManager, EvLow, this, this);
  for (int code : {int{WButtonDownEvent::Code}, int{WButtonUpEvent::Code}})
    window->AddCallback(code, MLWOverviewDragCB, EvNormal, this, this);
  window->repaintFunctions.push_back(MLWOverviewRepaintCB);
  window->zoomRequest = ZoomRequest;
  window->zoomQuery = ZoomQuery;
  // This bit stays set while the window has a multi-level window; the destructor clears it.
  window->flags |= 0x80;
}

namespace {

void DropRepaintHook(ImageWindow_t* window) {
  auto& hooks = window->repaintFunctions;
  hooks.erase(std::remove(hooks.begin(), hooks.end(), MLWOverviewRepaintCB), hooks.end());
}

}  // namespace

// Runs with a live window, or with a null one after MLWManager has handled the window's end. In
// the first case edits are saved and the hooks removed here; in the second that is already done.
// The file closes after the save, which still needs it.
MultiLevelWin::~MultiLevelWin() {
  Debug("<Destroy MultiLevelWin> = %p\n", static_cast<void*>(this));
  Bag().erase(std::remove(Bag().begin(), Bag().end(), this), Bag().end());
  if (window) {
    SaveFullResIfModified(0);
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    DropRepaintHook(window);
    // The hooks are cleared just when they are still the ones set here, so a replacement installed
    // by other code survives.
    if (window->zoomRequest == ZoomRequest) window->zoomRequest = nullptr;
    if (window->zoomQuery == ZoomQuery) window->zoomQuery = nullptr;
    window->flags &= ~0x80;
  }
  DropOverview(0);
  // The watched list holds plane pointers taken from fullRes, so the callbacks come off before
  // that context is destroyed.
  WatchPlanes(0);
  saver.reset();
  saveSource.reset();
  if (overview) DestroyImageContext(overview);
  if (fullRes) DestroyImageContext(fullRes);
  overview = fullRes = nullptr;
  CloseFile();
  if (monitor) {
    CounterSetValue(monitor, 1);
    // The counter and its monitor are the window's to end.
    EndCounter(monitor);
  }
}

// Gives up this object's reference. The file closes when no other reference remains, and is then
// deleted if its metadata marks it temporary and the installed test also claims the name.
void MultiLevelWin::CloseFile() {
  if (!file) return;
  FILE* fp = file;
  // The member is cleared first, so a second call returns at once and cannot drop the reference
  // twice.
  file = nullptr;
  if (fpDereference(fp) > 0) return;
  const char* recorded = fp2filename(fp);
  // Name and mark are read before GDBClose, since both are looked up through the open file
  // pointer. The name is copied because it is used after the close.
  const std::string name = recorded ? recorded : "";
  const char* mark = IMPWithoutFatal([&] { return GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE"); });
  const bool temporary = mark && IMPSameName(mark, "TRUE");
  Debug("<MultiLevelWin::MLWManager(%s) - closing file>\n", name.c_str());
  GDBClose(fp);
  // What a file's metadata says decides nothing alone: only a temporary
  // this program made goes.
  if (!temporary || name.empty() || !gIsOwnTemporary || !gIsOwnTemporary(name.c_str())) return;
  Debug("<MultiLevelWin::MLWManager (%s) - deleting file>\n", name.c_str());
  if (unlink(name.c_str()) != 0 && errorFunction) errorFunction(name.c_str());
  // Its companion shares the name with "aux" for the extension.
  const size_t slash = name.find_last_of('/'), dot = name.rfind('.');
  // A dot counts as an extension when it follows the last slash: "/d/scan.pix" gives
  // "/d/scan.aux", while "/d.1/scan" gives "/d.1/scan.aux".
  const std::string aux =
      (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot)) + ".aux";
  struct stat info;
  // The companion may be absent, so its existence is tested first and a missing one raises no
  // error.
  if (stat(aux.c_str(), &info) == 0 && unlink(aux.c_str()) != 0 && errorFunction) errorFunction(aux.c_str());
}

// Makes planes of the window's current size and channelCount, without loading or tying them. It
// does not free an earlier context: callers destroy that first. The save panel goes too, because
// its source window copied the former size.
void MultiLevelWin::MakeFullRes() {
  const std::string name = "MLW-" + window->name;
  fullRes = CreateImageContext(name.c_str(), window->width, window->height, channelCount);
  saveSource.reset();
  saver.reset();
}

// Guns 1 to 3 show the first three channels, the last channel repeating when there are fewer. One
// channel gives 0, 0, 0 and two give 0, 1, 1.
void MultiLevelWin::TieGuns(ImageContext_t* context) {
  const int last = std::max(0, channelCount - 1);
  TieImageToGun(window, context, 0, 1);
  TieImageToGun(window, context, std::min(1, last), 2);
  TieImageToGun(window, context, std::min(2, last), 3);
}

void MultiLevelWin::ReleaseGuns() {
  // A window without planes forgets its memory image's size; here the
  // next planes take the same size, which the multi-level window keeps.
  const int width = window->width, height = window->height;
  for (int gun = 1; gun <= 3; ++gun) ReleaseGun(window, gun);
  window->width = width;
  window->height = height;
}

// Takes the callbacks off the planes recorded last time, then, if asked, watches the current
// planes of fullRes. Calling it with 1 again therefore leaves no duplicates. Call it with 0 before
// destroying fullRes, as the recorded pointers would dangle.
void MultiLevelWin::WatchPlanes(int on) {
  for (XOMEvObject* plane : watched) plane->RemoveCallback(WDataChangeEvent::Code, MLWManager, EvAny, this, this);
  watched.clear();
  if (!on) return;
  for (int i = 0; i < channelCount; ++i)
    if (XOMEvObject* plane = ImageContextPlane(fullRes, i)) {
      // Immediate, so modified is already set when the next step asks whether edits need saving.
      plane->AddCallback(WDataChangeEvent::Code, MLWManager, EvImmediate, this, this);
      watched.push_back(plane);
    }
}

// Turns window image coordinates into file coordinates for whichever picture is shown. With an
// overview 400 wide of a file 1000 wide, x = 100 becomes 250. On false the outputs are left unset,
// so callers must test the answer.
bool MultiLevelWin::ToFile(double x, double y, double* fx, double* fy) const {
  if (!file) return false;
  if (overviewShown) {
    if (overviewRect.width <= 0 || overviewRect.height <= 0) return false;
    *fx = (x - overviewRect.x) * fileWidth / overviewRect.width;
    *fy = (y - overviewRect.y) * fileHeight / overviewRect.height;
    return true;
  }
  *fx = x + loaded.x;
  *fy = y + loaded.y;
  return true;
}

// The inverse of ToFile. Both depend on overviewShown, overviewRect and loaded, so a cursor is
// kept in place by calling ToFile before these change and FromFile afterwards.
void MultiLevelWin::FromFile(double fx, double fy, double* x, double* y) const {
  if (overviewShown && fileWidth > 0 && fileHeight > 0) {
    *x = overviewRect.x + fx * overviewRect.width / fileWidth;
    *y = overviewRect.y + fy * overviewRect.height / fileHeight;
    return;
  }
  *x = fx - loaded.x;
  *y = fy - loaded.y;
}

void MultiLevelWin::SetFile(FILE* newFile, int count, const int* list) {
  // Edits go out first, while file, channels and loaded still describe the planes that were
  // edited.
  SaveFullResIfModified(0);
  bool changed = newFile != file || count != channelCount;
  if (newFile != file) {
    CloseFile();
    file = newFile;
    if (file) {
      // This reference is balanced by CloseFile. Setting the same file again takes no second one.
      fpReference(file);
      fileWidth = GDBChanXSize(file);
      fileHeight = GDBChanYSize(file);
    } else {
      fileWidth = fileHeight = 0;
    }
  }
  // Runs when the counts are equal, since a different count has already set changed; the index
  // thus stays within the old channel list.
  for (int i = 0; !changed && i < count; ++i) changed = channels[static_cast<size_t>(i)] != list[i];
  // The number of planes is fixed when a context is made, so a new count needs a new one. Guns and
  // watches let go of the old planes before they are destroyed.
  if (count != channelCount) {
    ReleaseGuns();
    WatchPlanes(0);
    DestroyImageContext(fullRes);
    channelCount = count;
    MakeFullRes();
    TieGuns(fullRes);
  }
  channels.assign(list, list + count);
  // Starts in the middle of the file: 1000 columns in a window of 400 give x = 500 - 200 = 300.
  const XOMRect centred(fileWidth / 2 - window->width / 2, fileHeight / 2 - window->height / 2, window->width,
                        window->height);
  SetFullResRect(&centred);
  // SetFullResRect stays silent when the rectangle is unchanged, yet the same rectangle of another
  // file must still be loaded. If both events are queued, MLWManager drops the surplus one.
  SendEvent(new WRecomputeEvent(this));
  window->resizeLimit[0] = fileWidth;
  window->resizeLimit[1] = fileHeight;
  window->resizeStep[0] = window->resizeStep[1] = 1;
  if (changed) {
    DropOverview(1);
    // The full-resolution planes still hold the former data; Zoom reloads them on leaving the
    // overview if the recompute has not done so.
    reloadPending = 1;
  }
}

// Chooses the part of the file to hold and requests the load, without loading here. A rectangle of
// another size is fitted to the window's size about its own centre; null means the whole file and
// so ends up at its middle.
void MultiLevelWin::SetFullResRect(const XOMRect* rect) {
  SaveFullResIfModified(0);
  XOMRect wanted = rect ? *rect : XOMRect(0, 0, fileWidth, fileHeight);
  if (wanted.width != window->width) {
    // Keeps the centre. A point at 500 with width 0 in a window of 400 moves by (0 - 400) / 2 to
    // 300, which is how ReloadAroundCursor centres on a point.
    wanted.x += (wanted.width - window->width) / 2;
    wanted.width = window->width;
  }
  if (wanted.height != window->height) {
    wanted.y += (wanted.height - window->height) / 2;
    wanted.height = window->height;
  }
  // Inside the file: a window larger than the file holds the whole file.
  wanted.x = std::clamp(wanted.x, 0, std::max(0, fileWidth - wanted.width));
  wanted.y = std::clamp(wanted.y, 0, std::max(0, fileHeight - wanted.height));
  if (wanted.x == region.x && wanted.y == region.y && wanted.width == region.width && wanted.height == region.height)
    return;
  region = wanted;
  SendEvent(new WRecomputeEvent(this));
}

// Reads region into the full-resolution planes and keeps the cursor on the same file position.
// With loaded.x at 300 a cursor at 50 stands on column 350; after loading from 320 it moves to 30.
// With keepEdits set, unsaved edits are not written before the planes are overwritten.
void MultiLevelWin::Reload(int keepEdits) {
  if (!keepEdits) SaveFullResIfModified(0);
  double fx = 0, fy = 0;
  const bool known = ToFile(window->cursor[0], window->cursor[1], &fx, &fy);
  const XOMRect target(0, 0, window->width, window->height);
  LoadContextImage(fullRes, file, channelCount, channels.data(), &region, &target,
                   HasOption(MLW_LOAD_FLAG) ? kLoadFlag : 0, progress == 1 ? monitor : nullptr);
  loaded = region;
  if (known) {
    double x = 0, y = 0;
    FromFile(fx, fy, &x, &y);
    SetImageWindowCursor(window, 0, x, y);
  }
  const double x = window->cursor[0], y = window->cursor[1];
  // The old file position may lie outside the new region. The view then shows the whole image
  // instead of following the cursor.
  if (x >= 0 && y >= 0 && x < window->width && y < window->height) {
    RecentreViewOnCursor(window);
  } else {
    window->view.Set(0, 0, window->width, window->height);
    SendToWindow(window, new WViewChangeEvent(window));
  }
  reloadPending = 0;
  // Cleared after the load, so a plane change announced while loading does not count as an edit.
  modified = 0;
  WatchPlanes(1);
}

// Answers 1 once the save panel has run for the channels, 0 when there was nothing to save or
// saving was refused. Force skips just the saveCheck question; the save option and the native
// format are still required.
int MultiLevelWin::SaveFullResIfModified(int force) {
  if (!modified) return 0;
  if (!HasOption(MLW_SAVE_EDITS)) {
    Debug("<MultiLevelWin::SaveFullResIfModified() - ignoring modifications>\n");
    return 0;
  }
  // Cleared before the remaining tests, so edits refused by format or by saveCheck are not offered
  // again at the next call.
  modified = 0;
  if (!file || fp2type(file) != GDB_FORMAT_NATIVE) {
    Debug("<MLevelWin::SaveFullResIfModified ... Src.Type not ZYQDSK, can't save>");
    return 0;
  }
  if (!force && saveCheck && !saveCheck(this)) {
    Debug("<MLevelWin::SaveFullResIfModified()... SaveCheck FALSE>\n");
    return 0;
  }
  Debug("<MLevelWin::SaveFullResIfModified() doing save>\n");
  // The panel is built at the first save and kept until MakeFullRes drops it.
  if (!saver) {
    saveSource = std::make_unique<ImageWindow_t>();
    saveSource->name = "MLW-" + window->name;
    saveSource->width = window->width;
    saveSource->height = window->height;
    saver.reset(CreateSavePanel(saveSource.get(), SAVE_IMAGE_PLANE));
    saver->monitor = monitor;
  }
  saveSource->planes.assign(static_cast<size_t>(channelCount), ImagePlane_t{});
  for (int i = 0; i < channelCount; ++i)
    saveSource->planes[static_cast<size_t>(i)].pixelType =
        IMPWithoutFatal([&] { return GDBChanType(file, channels[static_cast<size_t>(i)]); });
  saver->file = file;
  saver->hasRegion = true;
  // What the memory image holds, as far as the file reaches.
  saver->region[0] = loaded.x;
  saver->region[1] = loaded.y;
  // A window larger than the file has columns beyond its edge. With 800 loaded from 0 and a file
  // of 500, 500 are written.
  saver->region[2] = std::min(loaded.width, fileWidth - loaded.x);
  saver->region[3] = std::min(loaded.height, fileHeight - loaded.y);
  for (int i = 1; i <= channelCount; ++i) {
    // Items count from 1, the channel list from 0.
    saver->item = i;
    saver->target = channels[static_cast<size_t>(i - 1)];
    saver->Save();
  }
  return 1;
}

// Loads the whole file, reduced, into a context of the window's size. It does not tie the guns;
// callers do that. The previous overview is destroyed here, so its guns must be released
// beforehand.
void MultiLevelWin::BuildOverview() {
  if (overview) {
    DestroyImageContext(overview);
    overview = nullptr;
  }
  const std::string name = "MLW-O-" + window->name;
  overview = CreateImageContext(name.c_str(), window->width, window->height, channelCount);
  // The file's shape within the memory image.
  overviewRect.Set(0, 0, window->width, window->height);
  if (fileWidth > 0 && fileHeight > 0 && window->width > 0 && window->height > 0) {
    const double h = static_cast<double>(fileWidth) / fileHeight;
    const double l = static_cast<double>(window->width) / window->height;
    // The picture keeps the file's proportions, in the top left corner. In a window of 800 by 400,
    // a file of 1000 by 1000 gets 400 by 400 and one of 4000 by 1000 gets 800 by 200.
    if (std::fabs(h - l) > 0.0001) {
      if (h < l)
        overviewRect.width = static_cast<int>(h * window->width / l);
      else
        overviewRect.height = static_cast<int>(l * window->height / h);
    }
  }
  const XOMRect whole(0, 0, fileWidth, fileHeight);
  int flags = HasOption(MLW_LOAD_FLAG) ? kLoadFlag : 0;
  if (HasOption(MLW_OVERVIEW_OPTION)) flags |= MLW_OVERVIEW_OPTION;
  LoadContextImage(overview, file, channelCount, channels.data(), &whole, &overviewRect, flags,
                   progress == 1 ? monitor : nullptr);
  window->view.Set(0, 0, window->width, window->height);
  SendToWindow(window, new WViewChangeEvent(window));
}

void MultiLevelWin::DropOverview(int rebuild) {
  if (!overview || !overviewShown) return;
  ReleaseGuns();
  DestroyImageContext(overview);
  overview = nullptr;
  if (!rebuild) return;
  BuildOverview();
  TieGuns(overview);
}

// Needs an overview already built. The flag set here also switches ToFile and FromFile to overview
// coordinates.
void MultiLevelWin::ShowOverview() {
  ReleaseGuns();
  TieGuns(overview);
  overviewShown = 1;
}

void MultiLevelWin::ShowFullRes() {
  ReleaseGuns();
  TieGuns(fullRes);
  overviewShown = 0;
}

// Factor 0 shows the overview, larger ones the full-resolution planes enlarged. Changing between
// the two keeps the cursor on the same file position.
void MultiLevelWin::Zoom(int factor) {
  Debug("<MultiLevelWin::Zoom(%d)> ", factor);
  if (factor == 0) {
    SaveFullResIfModified(0);
    // When the file is exactly the window's size an overview would show the same pixels, so factor
    // 1 is used instead.
    if (fileWidth != window->width || fileHeight != window->height) {
      double fx = 0, fy = 0;
      const bool known = ToFile(window->cursor[0], window->cursor[1], &fx, &fy);
      if (!overview) BuildOverview();
      ShowOverview();
      if (known) {
        double x = 0, y = 0;
        FromFile(fx, fy, &x, &y);
        SetImageWindowCursor(window, 0, x, y);
      }
      window->view.Set(0, 0, window->width, window->height);
      SendToWindow(window, new WViewChangeEvent(window));
      return;
    }
    Debug("<Disallow zoom level zero for full res data.>\n");
    factor = 1;
  }
  if (overviewShown) {
    double fx = 0, fy = 0;
    // Taken before ShowFullRes, because afterwards ToFile would read the cursor as a
    // full-resolution position.
    const bool known = ToFile(window->cursor[0], window->cursor[1], &fx, &fy);
    ShowFullRes();
    // Catches up on loads put off while the overview was shown.
    if (reloadPending) Reload(0);
    if (known) {
      double x = 0, y = 0;
      FromFile(fx, fy, &x, &y);
      SetImageWindowCursor(window, 0, x, y);
    }
  }
  // Fractions of a pixel are not shown by a multi-level window: they
  // show the full resolution one to one.
  const int f = std::max(1, factor);
  // Rounded up, so the view never becomes empty: 1001 at factor 2 gives 501.
  window->view.width = (window->width + f - 1) / f;
  window->view.height = (window->height + f - 1) / f;
  if (!RecentreViewOnCursor(window)) {
    ClampRectToImage(window, &window->view);
    SendToWindow(window, new WViewChangeEvent(window));
  }
}

// Steps from the overview to 1, then 2, 4 and so on up to 128, where it stays.
void MultiLevelWin::ZoomUp() {
  int factor = overviewShown ? 0 : ImageWindowSubsampleFactor(window);
  factor *= 2;
  if (factor > 126) factor = 128;
  if (factor == 0) factor = 1;
  Zoom(factor);
}

void MultiLevelWin::ZoomDown() {
  if (overviewShown) {
    Zoom(0);
    return;
  }
  // Factor 1 halves to 0 in integer division, which takes the step from full resolution to the
  // overview.
  Zoom(ImageWindowSubsampleFactor(window) / 2);
}

void MultiLevelWin::ReloadAroundCursor() {
  double fx = 0, fy = 0;
  if (!ToFile(window->cursor[0], window->cursor[1], &fx, &fy)) {
    Debug("<MultiLevelWin::ReloadAroundCursor() - DataToFile failed!>\n");
    return;
  }
  // An empty rectangle at the cursor's file position; SetFullResRect gives it the window's size
  // around that point and moves it inside the file.
  const XOMRect point(static_cast<int>(std::lround(fx)), static_cast<int>(std::lround(fy)), 0, 0);
  SetFullResRect(&point);
}

void MultiLevelWin::SetOptions(int bits) {
  if (bits == options) return;
  options = bits;
}

// Contexts are made for one window size, so both are replaced. File position and view centre are
// taken first, while the old overviewRect is still in place.
void MultiLevelWin::OnResize() {
  SaveFullResIfModified(0);
  double fx = 0, fy = 0;
  const bool known = ToFile(window->cursor[0], window->cursor[1], &fx, &fy);
  const double centreX = window->view.x + window->view.width / 2.0;
  const double centreY = window->view.y + window->view.height / 2.0;
  ReleaseGuns();
  WatchPlanes(0);
  DestroyImageContext(fullRes);
  MakeFullRes();
  if (overview) {
    DestroyImageContext(overview);
    overview = nullptr;
  }
  if (overviewShown) {
    BuildOverview();
    TieGuns(overview);
  } else {
    TieGuns(fullRes);
  }
  const XOMRect again = region;
  // Cleared so that the unchanged test in SetFullResRect does not swallow the request: the new
  // planes are empty even if the rectangle comes out the same.
  region = XOMRect();
  SetFullResRect(&again);
  reloadPending = 1;
  if (!overviewShown) {
    XOMRect moved(static_cast<int>(centreX - window->view.width / 2.0),
                  static_cast<int>(centreY - window->view.height / 2.0), window->view.width, window->view.height);
    ClampRectToImage(window, &moved);
    window->view = moved;
  }
  if (known) {
    double x = 0, y = 0;
    FromFile(fx, fy, &x, &y);
    SetImageWindowCursor(window, 0, x, y);
  }
}

// Common callback for the window, the watched planes and this object itself; the user data tells
// which multi-level window is meant.
void MultiLevelWin::MLWManager(XOMEvent* event) {
  auto* self = static_cast<MultiLevelWin*>(event->GetUserData());
  switch (event->GetCode()) {
    case WButtonDownEvent::Code:
      if (static_cast<WButtonDownEvent*>(event)->value == 5) self->ReloadAroundCursor();
      return;
    case WRecomputeEvent::Code:
      // Several requests may be waiting, and one load of the latest region answers them together.
      DropQueuedEvents(WRecomputeEvent::Code, self, self);
      // Under the overview the file is not read: a repaint moves the outline and the load waits
      // until Zoom leaves the overview.
      if (self->overviewShown) {
        SendToWindow(self->window, new WRepaintEvent(self->window));
        self->reloadPending = 1;
        return;
      }
      self->Reload(0);
      return;
    case WDataChangeEvent::Code:
      if (self->overviewShown) {
        if (self->HasOption(MLW_SAVE_EDITS))
          Debug("<MLWManager: received a data change event on overview this change will not be saved!>");
        return;
      }
      self->modified = 1;
      return;
    case WResizeEvent::Code:
      self->OnResize();
      return;
    case WObjectDestroyEvent::Code:
      // The object's own end arrives here too and needs nothing. For the window's end the save
      // comes first, as it still uses the window's name and size.
      if (event->GetSource() == self->window) {
        // The window is going: nothing of it is touched any more.
        self->SaveFullResIfModified(0);
        self->window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
        DropRepaintHook(self->window);
        self->window->zoomRequest = nullptr;
        self->window->zoomQuery = nullptr;
        self->ReleaseGuns();
        self->window = nullptr;
        self->Destroy();
      }
      return;
    default:
      return;
  }
}

// Draws on the window's pixmap. With invert set, drawing the same rectangle a second time restores
// the pixels, and the drag uses this to erase its outline.
void MLWDrawOverviewRect(MultiLevelWin* self, const XOMRect* rect, int invert) {
  ImageWindow_t* window = self ? self->window : nullptr;
  if (!window || !window->pixmap || !rect) return;
  const XOMColor white(255, 255, 255);
  WUXDrawContext context(window->pixmap, wuxDrawColor, &white, wuxEnd);
  if (invert) context.Change(wuxDrawFunction, WUXDrawInvert, wuxEnd);
  // Corner pixels (x, y) and (x + width, y + height).
  context.DrawRectangle(rect->x, rect->y, rect->width + 1, rect->height + 1);
}

void MLWOverviewRepaintCB(ImageWindow_t* window, const XOMRect*) {
  MultiLevelWin* self = GetMLWForIWindow(window);
  if (!self || !self->overviewShown || self->fileWidth <= 0 || self->fileHeight <= 0) return;
  const XOMRect& full = self->region;
  // 64 bits, since a file position times an overview width can pass the int range: 50000 * 50000
  // is 2500000000.
  const int64_t ow = self->overviewRect.width, oh = self->overviewRect.height;
  const XOMRect outline(
      static_cast<int>(full.x * ow / self->fileWidth), static_cast<int>(full.y * oh / self->fileHeight),
      static_cast<int>(full.width * ow / self->fileWidth), static_cast<int>(full.height * oh / self->fileHeight));
  MLWDrawOverviewRect(self, &outline, 0);
}

// Button 1 on the overview drags an outline the size of the loaded region; its release makes that
// place the new region. The outline is inverted on the pixmap, so dragRect must always match what
// is drawn.
void MLWOverviewDragCB(XOMEvent* event) {
  auto* self = static_cast<MultiLevelWin*>(event->GetUserData());
  ImageWindow_t* window = self ? self->window : nullptr;
  if (!window) return;
  const int code = event->GetCode();
  if (code == WButtonDownEvent::Code) {
    if (!self->overviewShown || static_cast<WButtonDownEvent*>(event)->value != 1 || self->fileWidth <= 0 ||
        self->fileHeight <= 0)
      return;
    self->dragging = 1;
    self->dragRect.width = static_cast<int>(int64_t{self->overviewRect.width} * self->region.width / self->fileWidth);
    self->dragRect.height =
        static_cast<int>(int64_t{self->overviewRect.height} * self->region.height / self->fileHeight);
    MLWDrawOverviewRect(self, &self->dragRect, 1);
    // Cursor moves are listened to just while the button is down. The press then runs on into the
    // move step, which brings the outline under the cursor at once.
    window->AddCallback(WCursorMoveEvent::Code, MLWOverviewDragCB, EvNormal, self, self);
  } else if (code == WButtonUpEvent::Code) {
    if (!self->dragging || static_cast<WButtonUpEvent*>(event)->value != 1) return;
    self->dragging = 0;
    window->RemoveCallback(WCursorMoveEvent::Code, MLWOverviewDragCB, EvNormal, self, self);
    // The second inversion erases the outline before the repaint.
    MLWDrawOverviewRect(self, &self->dragRect, 1);
    if (self->overviewRect.width <= 0 || self->overviewRect.height <= 0) return;
    // Scales from overview to file: x = 100 in an overview 500 wide of a file 10000 wide gives
    // 2000.
    XOMRect full(static_cast<int>(int64_t{self->dragRect.x} * self->fileWidth / self->overviewRect.width),
                 static_cast<int>(int64_t{self->dragRect.y} * self->fileHeight / self->overviewRect.height),
                 window->width, window->height);
    ClampRectToImage(&full, self->fileWidth, self->fileHeight);
    // The overview is still shown, so this leads to a postponed load; the region is read when the
    // user zooms in.
    self->SetFullResRect(&full);
    auto* repaint = new WRepaintEvent(nullptr);
    repaint->rect = XOMRect(-1, -1, -1, -1);
    window->SendEvent(repaint);
    return;
  } else if (code != WCursorMoveEvent::Code) {
    return;
  }
  // The move step, also at the end of a press.
  if (!self->dragging) return;
  const int cx = static_cast<int>(window->cursor[0]), cy = static_cast<int>(window->cursor[1]);
  XOMRect moved(cx - self->dragRect.width / 2, cy - self->dragRect.height / 2, self->dragRect.width,
                self->dragRect.height);
  // Limited to the picture and not to the window, which may be larger than the overview on one
  // side.
  ClampRectToImage(&moved, self->overviewRect.width, self->overviewRect.height);
  // Without movement nothing is redrawn, which spares an erase and redraw of the same outline.
  if (moved.x == self->dragRect.x && moved.y == self->dragRect.y) return;
  MLWDrawOverviewRect(self, &self->dragRect, 1);
  self->dragRect = moved;
  MLWDrawOverviewRect(self, &self->dragRect, 1);
}
