// Contexts, their image planes and bit planes, the list of live contexts
// and the handler that keeps a context's parts consistent.
#include "cv/viewer/legacycontext.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycoords.h"
#include "cv/viewer/legacyload.h"
#include "cv/viewer/legacyundo.h"
#include "cv/viewer/legacyvecdata.h"
#include "cv/viewer/legacyvectors.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"

namespace {

// Newest first.
std::vector<Context_t*>& ContextList() {
  // Built on the first call, so the list is ready however early a context is made. CreateContext
  // inserts at the front and DestroyContext takes contexts off.
  static std::vector<Context_t*> list;
  return list;
}

// Null gives an empty string. The copy comes from strdup, so its owner releases it with free, as
// the destructors here do.
char* CopyText(const char* text) { return strdup(text ? text : ""); }

// This is what turns a plane's destroy event into a delete. CreateImageData ties it to the plane,
// and the unchecked cast relies on the target being an ImageData_t.
void PlaneDestroyHandler(XOMEvent* event) {
  Debug(" <Destroy ImageData> ");
  delete static_cast<ImageData_t*>(event->GetTarget());
}

// Brings realLut into line with lut after a table change. Fractions held in realLut are lost by
// that: with lut[7] at 12, a realLut[7] of 12.6 becomes 12.0. Setting skipNextRebuild beforehand
// spares realLut for one event; the flag then clears itself.
void PlaneLUTHandler(XOMEvent* event) {
  auto* plane = static_cast<ImageData_t*>(event->GetTarget());
  if (plane->skipNextRebuild) {
    plane->skipNextRebuild = 0;
    return;
  }
  for (int i = 0; i < 256; i++) plane->realLut[i] = plane->lut[i];
}

void GraphicDestroyHandler(XOMEvent* event) { delete static_cast<GraphicData_t*>(event->GetTarget()); }

// A fresh empty georeferencing copied onto the old one.
void EmptyGeoref(Georef_t* georef) {
  // The Georef_t object itself stays in place and only its contents are replaced, so pointers to
  // it held elsewhere remain good.
  if (!georef) return;
  Georef_t empty;
  GeorefCopy(&empty, georef);
}

void ReleaseFile(Context_t* context) {
  FILE* previous = context->file;
  // Cleared first, so the context no longer names a file that is about to close.
  context->file = nullptr;
  if (!IMPHandleValid(previous)) return;
  // Above a count of 1 others still use the file, so only this context's reference is given back.
  // At 1 the context is the last holder and closes it.
  if (fpGetRefCount(previous) > 1)
    fpDereference(previous);
  else
    GDBClose(previous);
}

// Rebuilds the context's georeferencing from its parts: planes, bit planes, vector segments, then
// tied vector data. Everything is gathered in a local, so the context's own georeferencing changes
// once at the end and not part by part.
void RecomputeContextGeoref(Context_t* context) {
  if (GetDebugMode() > 2) Debug(" AG ");
  Georef_t merged;
  for (ImageData_t* plane : context->planes)
    if (plane) GeorefMerge(plane->georef, &merged);
  if (GraphicData_t* graphic = context->graphicData)
    for (Georef_t* georef : graphic->georefs) GeorefMerge(georef, &merged);
  for (VectorData_t* segment : context->vectorSegments) GeorefMerge(&segment->georef, &merged);
  for (GDBVecData* data : context->vecData) {
    // Vector data without a georeferencing, or with one of kind -1, has no say in the result.
    if (!data->georef || data->georef->kind == -1) continue;
    Georef_t* own = data->ContextGeoref(context);
    // No part has supplied a system so far, so this vector data does. Where it has a
    // georeferencing for this context, four terms of that transform replace those just copied.
    if (merged.kind == -1) {
      GeorefCopy(data->georef, &merged);
      if (own) {
        const double* t = own->transform;
        GeorefSetIfChanged(&merged, t[Georef_t::X0], t[Georef_t::A], t[Georef_t::Y0], t[Georef_t::E], 1);
      }
    } else if (own && !GeorefSameSystem(&merged, own)) {
      // Two differing systems cannot both hold for the context, so the merged one is reset instead
      // of one being picked.
      GeorefReset(&merged);
    }
  }
  GeorefCopy(&merged, context->georef);
}

// Reached through ContextManager on the context's destroy event. It ends by deleting the context,
// so nothing may use the pointer after that event was sent. Owned parts get destroy events of
// their own; tied vector data is only untied and lives on.
void DestroyContext(Context_t* context) {
  Debug(" <DestroyContext:%p> ", static_cast<void*>(context));
  ReleaseFile(context);
  // Off the list before any part is told, so no part finds it half gone.
  auto& list = ContextList();
  list.erase(std::remove(list.begin(), list.end(), context), list.end());
  SendDestroy(context->georef);
  if (context->imageWindow) SendDestroy(context->imageWindow);
  for (ImageData_t* plane : context->planes) SendDestroy(plane);
  SendDestroy(context->graphicData);
  for (VectorData_t* segment : context->vectorSegments) SendDestroy(segment);
  context->vectorSegments.clear();
  // Copied: each one unties itself when it goes.
  const std::vector<GDBVecData*> tied = context->vecData;
  if (context->activeVecData) DestroyUndoBuffer(context->activeVecData->undoBuffer);
  context->activeVecData = nullptr;
  // With the list empty, an UntieVecData call that comes in during the loop finds nothing and
  // returns at once.
  context->vecData.clear();
  for (GDBVecData* data : tied) {
    // TieVecData does not keep the handler its caller passed, so null stands in its place here and
    // the context identifies the registration.
    if (data->georef) data->georef->RemoveCallback(WGeorefChangeEvent::Code, nullptr, EvAny, context, nullptr);
    data->UntieContext(context);
  }
  for (XOMEvObject* object : context->attached) SendDestroy(object);
  context->attached.clear();
  for (LoadPanel_t*& request : context->loadPanels) {
    if (!request) continue;
    // The back pointer goes first, so a closing panel has no way back into a context that is half
    // torn down.
    request->context = nullptr;
    SendDestroy(request);
    request = nullptr;
  }
  context->RemoveCallback(-1, ContextManager, EvAny, context, nullptr);
  delete context;
}

}  // namespace

// Kind 0 is what makes DataToFile and FileToData refuse the source afterwards. The name is
// released with free, so it must come from malloc or strdup.
void SourceDesc_t::Reset(int width, int height) {
  std::free(fileName);
  fileName = nullptr;
  kind = 0;
  channel = 0;
  source = XOMRect(0, 0, 1, 1);
  destination = XOMRect(0, 0, width, height);
}

// Types other than 2, 3 and 4 count as one byte. A 100 x 50 plane of type 3 takes 100 * 50 * 2 =
// 10000 bytes.
int ImageData_t::BytesPerPixel() const { return dataType == 4 ? 4 : dataType == 2 || dataType == 3 ? 2 : 1; }

// The georeferencing is an event object and is told to go; the other members are malloc blocks and
// are freed directly.
ImageData_t::~ImageData_t() {
  SendDestroy(georef);
  std::free(description);
  std::free(source.fileName);
  std::free(pixels);
  std::free(savedHistogram);
}

void ImageData_t::Resize(int newWidth, int newHeight) {
  if (newWidth == width && newHeight == height) return;
  // Worked out in 64 bits because int would overflow: 40000 x 40000 pixels of 4 bytes are 6.4
  // billion bytes.
  const int64_t needed = int64_t{newWidth} * newHeight * BytesPerPixel();
  if (needed > bufferLength) {
    auto* grown = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(needed), 1));
    // Without memory the plane stays whole at its old size and no event is sent.
    if (!grown) return;
    std::free(pixels);
    pixels = grown;
    bufferLength = needed;
  }
  EmptyGeoref(georef);
  source.Reset(newWidth, newHeight);
  width = newWidth;
  height = newHeight;
  SendEvent(new WResizeEvent(this));
  SendEvent(new WDataChangeEvent(this));
  if (pixels) std::memset(pixels, 0, static_cast<size_t>(bufferLength));
}

GraphicData_t::~GraphicData_t() {
  for (Georef_t* georef : georefs) SendDestroy(georef);
  for (SourceDesc_t& s : sources) std::free(s.fileName);
  // Resize fills the mask that planeCount calls for; the other one is normally null, which free
  // ignores.
  std::free(mask8);
  std::free(mask16);
}

void GraphicData_t::Resize(int newWidth, int newHeight) {
  if (newWidth == width && newHeight == height) return;
  const int64_t pixelsNeeded = int64_t{newWidth} * newHeight;
  // bufferLength counts bytes, not pixels: at 100 x 100, nine planes need 20000 and eight need
  // 10000.
  if (planeCount > 8) {
    if (!mask16 || 2 * pixelsNeeded > bufferLength) {
      std::free(mask16);
      mask16 = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(pixelsNeeded), 2));
      // A failed allocation leaves length 0 and a null mask, so the next change of size tries
      // again.
      bufferLength = mask16 ? 2 * pixelsNeeded : 0;
    }
  } else if (!mask8 || pixelsNeeded > bufferLength) {
    std::free(mask8);
    mask8 = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pixelsNeeded), 1));
    bufferLength = mask8 ? pixelsNeeded : 0;
  }
  for (Georef_t* georef : georefs) EmptyGeoref(georef);
  for (SourceDesc_t& s : sources) s.Reset(newWidth, newHeight);
  width = newWidth;
  height = newHeight;
  SendEvent(new WResizeEvent(this));
  SendEvent(new WDataChangeEvent(this));
}

GraphicData_t* CreateGraphicData(int planeCount, int width, int height) {
  auto* graphic = new GraphicData_t;
  graphic->planeCount = planeCount;
  graphic->sources.resize(static_cast<size_t>(planeCount));
  // Three bytes per plane, all 255, so planes start out white.
  graphic->colours.assign(static_cast<size_t>(planeCount) * 3, 255);
  for (int i = 0; i < planeCount; i++) graphic->georefs.push_back(CreateGeoref());
  graphic->AddCallback(WObjectDestroyEvent::Code, GraphicDestroyHandler, EvLow, graphic, nullptr);
  // Width and height are still 0, so any other size counts as a change and gets its mask
  // allocated. Resize chooses the mask by planeCount and walks sources and georefs, so those have
  // to be filled in before this call.
  graphic->Resize(width, height);
  return graphic;
}

ImageData_t* CreateImageData(int width, int height, int dataType, int withPixels) {
  auto* plane = new ImageData_t;
  plane->width = width;
  plane->height = height;
  plane->dataType = dataType;
  plane->description = CopyText("");
  plane->source.destination = XOMRect(0, 0, width, height);
  // Both tables start as the identity: 100 maps to 100 and to 100.0.
  for (int i = 0; i < 256; i++) {
    plane->lut[i] = static_cast<uint8_t>(i);
    plane->realLut[i] = static_cast<float>(i);
  }
  // The default access reads plane->pixels, so a plane made without pixels needs a buffer or its
  // own access function before it is read.
  plane->access = DefaultPlaneDataAccess;
  if (withPixels) {
    const int64_t bytes = int64_t{width} * height * plane->BytesPerPixel();
    plane->pixels = bytes > 0 ? static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1)) : nullptr;
    // Testing bytes again tells a failed allocation from an empty plane: a plane 0 pixels wide is
    // returned with null pixels.
    if (bytes > 0 && !plane->pixels) {
      // No destroy handler is registered yet, so an event would not free the plane; it is deleted
      // directly.
      delete plane;
      return nullptr;
    }
    plane->bufferLength = bytes;
  }
  plane->georef = CreateGeoref();
  plane->AddCallback(WObjectDestroyEvent::Code, PlaneDestroyHandler, EvLow, plane, nullptr);
  plane->AddCallback(WLUTChangeEvent::Code, PlaneLUTHandler, EvImmediate, plane, nullptr);
  return plane;
}

// Frees just the two strings. Planes, window, segments and the rest are let go in DestroyContext,
// so a context has to end through its destroy event and not through a plain delete.
Context_t::~Context_t() {
  std::free(name);
  std::free(source.fileName);
}

void Context_t::AttachFile(FILE* newFile, int adopt) {
  if (newFile == file) return;
  // With adopt the caller's reference passes to the context; without it the context takes one of
  // its own. ReleaseFile later gives back exactly one.
  if (newFile && !adopt) fpReference(newFile);
  ReleaseFile(this);
  file = newFile;
  std::free(source.fileName);
  source.fileName = nullptr;
  if (file) {
    source.kind = 2;
    source.fileName = CopyText(fp2filename(file));
    // The whole file is spread over the whole context: 1000 file columns on a context 200 wide put
    // pixel 50 at column 50 / 200 * 1000 = 250.
    source.source = XOMRect(0, 0, GDBChanXSize(file), GDBChanYSize(file));
    source.destination = XOMRect(0, 0, width, height);
  } else {
    source.kind = 0;
  }
  SendEvent(new WFileChangeEvent(this));
  SendEvent(new WViewChangeEvent(this));
}

// Inserting at the front makes FindObjectByClass return the latest object of a class. The context
// owns the object from here on and destroys it with itself.
void Context_t::AddObject(XOMEvObject* object) { attached.insert(attached.begin(), object); }

XOMEvObject* Context_t::FindObjectByClass(const char* className) const {
  for (XOMEvObject* object : attached)
    if (strcasecmp(object->GetClassName(), className) == 0) return object;
  return nullptr;
}

void Context_t::TieVecData(GDBVecData* data, XOMEventCallback handler) {
  if (!data) return;
  vecData.push_back(data);
  if (handler && data->georef) data->georef->AddCallback(WGeorefChangeEvent::Code, handler, EvNormal, this, nullptr);
  data->TieContext(this);
  // ContextManager answers by recomputing the georeferencing unless it is locked, so the data must
  // already be in vecData.
  SendEvent(new WDataMappingEvent(this));
}

// Data that is not tied here is left alone and no event goes out. Otherwise it leaves the list
// before the event, so the recomputation no longer counts it.
void Context_t::UntieVecData(GDBVecData* data) {
  auto found = std::find(vecData.begin(), vecData.end(), data);
  if (found == vecData.end()) return;
  vecData.erase(found);
  // Vector data that goes away can no longer be edited here.
  if (activeVecData == data) activeVecData = nullptr;
  if (data->georef) data->georef->RemoveCallback(WGeorefChangeEvent::Code, nullptr, EvAny, this, nullptr);
  data->UntieContext(this);
  SendEvent(new WDataMappingEvent(this));
}

// Passing null just ends the editing. The undo buffer of the previous data goes with the switch,
// so its steps cannot be undone afterwards.
void Context_t::SetActiveVecData(GDBVecData* data) {
  GDBVecData* previous = activeVecData;
  if (previous) DestroyUndoBuffer(previous->undoBuffer);
  activeVecData = data;
  if (data) {
    if (data->undoBuffer) {
      Debug("*** Destroying old undo buffer ***");
      DestroyUndoBuffer(data->undoBuffer);
    }
    CreateUndoBuffer()->Tie(data);
  }
  auto* event = new WLayerChangeEvent;
  // The event carries the data that was active before; handlers get the new one from
  // GetActiveVecData.
  event->object = previous;
  SendEvent(event);
}

Context_t* CreateContext() {
  auto* context = new Context_t;
  char text[32];
  // Until it is given a name the context goes by its own address, so FindContext can find it all
  // the same.
  std::snprintf(text, sizeof(text), "%p", static_cast<void*>(context));
  context->name = CopyText(text);
  context->georef = CreateGeoref();
  context->planes.reserve(4);
  ContextList().insert(ContextList().begin(), context);
  // ContextManager casts the event's target to Context_t, so registrations on georeferencings pass
  // the context too, not the object they are made on.
  context->georef->AddCallback(WMiscChangeEvent::Code, ContextManager, EvNormal, context, nullptr);
  context->AddCallback(WDataMappingEvent::Code, ContextManager, EvNormal, context, nullptr);
  context->AddCallback(WResizeEvent::Code, ContextManager, EvUrgent, context, nullptr);
  context->AddCallback(WObjectDestroyEvent::Code, ContextManager, EvImmediate, context, nullptr);
  Debug("<CreateContext() -> %p>", static_cast<void*>(context));
  return context;
}

Context_t* CreateNamedContext(const char* name, int width, int height, int planeCount) {
  Context_t* context = CreateContext();
  context->width = width;
  context->height = height;
  context->planes.reserve(static_cast<size_t>(std::max(planeCount + 1, 8)));
  if (name) {
    std::free(context->name);
    context->name = CopyText(name);
    Debug("<Assigned Context Name %s>\n", name);
  }
  for (int i = 0; i < planeCount; i++) {
    ImageData_t* plane = CreateImageData(width, height, 1, 1);
    // Running out of memory ends the loop early. planeCount is taken from the planes obtained, so
    // it can be less than was asked for.
    if (!plane) break;
    plane->georef->AddCallback(WGeorefChangeEvent::Code, ContextManager, EvNormal, context, nullptr);
    context->planes.push_back(plane);
  }
  context->planeCount = static_cast<int>(context->planes.size());
  return context;
}

Context_t* FindContext(const char* name) {
  if (!name) return nullptr;
  for (Context_t* context : ContextList())
    if (strcasecmp(context->name, name) == 0) return context;
  return nullptr;
}

// Expects the context as target, whichever part raised the event. Most cases end in
// RecomputeContextGeoref or pass a state on to the image window.
void ContextManager(XOMEvent* event) {
  auto* context = static_cast<Context_t*>(event->GetTarget());
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code:
      DestroyContext(context);
      break;
    case WResizeEvent::Code:
      // The new size is read from the context, so width and height must be set before the resize
      // event is sent.
      for (ImageData_t* plane : context->planes) plane->Resize(context->width, context->height);
      if (context->graphicData) context->graphicData->Resize(context->width, context->height);
      break;
    case WMiscChangeEvent::Code: {
      Georef_t* windowGeoref = context->imageWindow ? context->imageWindow->georef : nullptr;
      bool changed = false;
      if (context->georef->lock) {
        // The lock is passed on once, and not when the window's georeferencing was locked already:
        // georefLockHeld records that the lock is the context's own, so that a foreign lock is not
        // lifted later.
        if (windowGeoref && !context->georefLockHeld && !windowGeoref->lock) {
          Debug(" <ContextManager() seizes IWindow georef lock> ");
          context->georefLockHeld = 1;
          windowGeoref->lock = 1;
          // While the lock is held, changes of the context's georeferencing have to reach the
          // window, so they are watched until it is released.
          context->georef->AddCallback(WGeorefChangeEvent::Code, ContextManager, EvNormal, context, nullptr);
          changed = true;
        }
      } else {
        RecomputeContextGeoref(context);
        if (context->georefLockHeld && windowGeoref) {
          Debug(" <ContextManager() Liberates IWindow Georef> ");
          context->georef->RemoveCallback(WGeorefChangeEvent::Code, ContextManager, EvAny, context, nullptr);
          context->georefLockHeld = 0;
          windowGeoref->lock = 0;
          changed = true;
        }
      }
      // changed is set only in branches that tested windowGeoref, so the pointer is not null here.
      if (changed) windowGeoref->SendEvent(new WMiscChangeEvent(windowGeoref));
      break;
    }
    case WDataMappingEvent::Code:
      // A locked georeferencing keeps its value whatever is tied or untied.
      if (!context->georef->lock) RecomputeContextGeoref(context);
      for (VectorData_t* segment : context->vectorSegments)
        segment->georef.AddCallback(WGeorefChangeEvent::Code, ContextManager, EvNormal, context, nullptr);
      break;
    case WGeorefChangeEvent::Code:
      if (context->georef->lock && context->georefLockHeld && context->imageWindow) {
        Debug(" <Context Georef --> IWindow> ");
        Georef_t* windowGeoref = context->imageWindow->georef;
        // The context itself holds this lock, so it lifts it for the length of the copy and puts
        // it back.
        windowGeoref->lock = 0;
        GeorefCopy(context->georef, windowGeoref);
        windowGeoref->lock = 1;
      } else {
        // Without a held lock the event comes from one of the parts, and the context's
        // georeferencing is derived afresh from them.
        RecomputeContextGeoref(context);
      }
      break;
    default:
      break;
  }
}
