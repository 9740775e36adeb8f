// The tile-region process: its input and output slots and the callbacks hooked on their layers, the filling of an
// output region tile by tile, and the forwarding of input changes as output invalidations.

#include "base/render/renderers/tyrnprocess.h"

#include <array>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"

namespace {

// One past the highest filled slot: a layer in slot 1 with slot 0 empty
// still counts, which the number of layers held would miss.
int SlotEnd(XOMArray& slots) { return slots.GetMaxIndex(); }

TYRNTileLayer* Slot(const XOMArray& slots, int index) { return static_cast<TYRNTileLayer*>(slots[index]); }

// The part of a tile's extent along one axis that lies inside a layer of
// the given size.
int ExtentInside(int index, int tileSize, double layerSize) {
  if ((index + 1) * tileSize <= layerSize) return tileSize;
  return static_cast<int>(layerSize) - index * tileSize;
}

// The callbacks a process keeps on the layers of its slots: inputs report
// changes at once, outputs' queued requests wait for the dispatcher.
struct Registration {
  int code;
  XOMEventCallback fn;
  EvPriority priority;
};
using Registrations = std::array<Registration, 3>;

const Registrations& InputHooks() {
  static const Registrations hooks = {{{JTileInvalidatedEvent::Code, TYRNProcess::ProcessEventHandlerCB, EvImmediate},
                                       {JTileModifiedEvent::Code, TYRNProcess::ProcessEventHandlerCB, EvImmediate},
                                       {WObjectDestroyEvent::Code, TYRNProcess::InputLayerDestroyedCB, EvImmediate}}};
  return hooks;
}

const Registrations& OutputHooks() {
  static const Registrations hooks = {{{JDataRequestEvent::Code, TYRNProcess::ProcessEventHandlerCB, EvNormal},
                                       {JDataFetchEvent::Code, TYRNProcess::ProcessEventHandlerCB, EvImmediate},
                                       {WObjectDestroyEvent::Code, TYRNProcess::OutputLayerDestroyedCB, EvImmediate}}};
  return hooks;
}

void Hook(TYRNTileLayer* layer, const Registrations& hooks, TYRNProcess* process, bool add) {
  for (const Registration& r : hooks) {
    if (add)
      layer->AddCallback(r.code, r.fn, r.priority, process, nullptr);
    else
      layer->RemoveCallback(r.code, r.fn, r.priority, process, nullptr);
  }
}

}  // namespace

TYRNProcess::TYRNProcess(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNProcess", "TYRNObject", nullptr);
}

TYRNProcess::~TYRNProcess() = default;

// ---- slots ----

void TYRNProcess::AddInputLayer(TYRNTileLayer* layer, int index) {
  RemoveInputLayer(index);
  if (layer && index >= 0) {
    Hook(layer, InputHooks(), this, true);
    inputLayers.SetAt(index, layer);
  }
  InvalidateOutputRegion(nullptr);
}

void TYRNProcess::RemoveInputLayer(int index) {
  if (TYRNTileLayer* layer = GetInputLayer(index)) {
    Hook(layer, InputHooks(), this, false);
  }
  if (index >= 0) inputLayers.SetAt(index, nullptr);
}

void TYRNProcess::AddOutputLayer(TYRNTileLayer* layer, int index) {
  RemoveOutputLayer(index);
  if (!layer || index < 0) return;
  Hook(layer, OutputHooks(), this, true);
  outputLayers.SetAt(index, layer);
}

void TYRNProcess::RemoveOutputLayer(int index) {
  if (TYRNTileLayer* layer = GetOutputLayer(index)) {
    Hook(layer, OutputHooks(), this, false);
  }
  if (index >= 0) outputLayers.SetAt(index, nullptr);
}

TYRNTileLayer* TYRNProcess::GetInputLayer(int index) const { return Slot(inputLayers, index); }

TYRNTileLayer* TYRNProcess::GetOutputLayer(int index) const { return Slot(outputLayers, index); }

void TYRNProcess::CleanUpAfterInputLayerModified() {
  // Each destroyed output empties its own slot through its destroy event.
  for (int i = 0, end = SlotEnd(outputLayers); i < end; ++i)
    if (TYRNTileLayer* layer = GetOutputLayer(i)) layer->DestroyNow();
  for (int i = 0, end = SlotEnd(inputLayers); i < end; ++i) RemoveInputLayer(i);
}

void TYRNProcess::InvalidateOutputRegion(const XOMRect* rect) {
  for (int i = 0, end = SlotEnd(outputLayers); i < end; ++i)
    if (TYRNTileLayer* layer = GetOutputLayer(i)) layer->InvalidatePix(rect);
}

// ---- computing ----

void TYRNProcess::ProcessTile(TYRNTile*, int, int) {}

void TYRNProcess::ProcessRegion(TYRNTileRegion* region) {
  if (!region || region->IsValid()) return;
  TYRNTileLayer* output = region->GetTileLayerRef();
  const int index = outputLayers.GetIndex(output);
  TYRNTileLayer* input = index >= 0 ? GetInputLayer(index) : nullptr;
  // The extents come from the paired input: without one there is nothing
  // that could be read, and the tiles stay invalid.
  if (!input) {
    Debug("TYRNProcess::ProcessRegion(): layer %p has no input layer in this process.\n", static_cast<void*>(output));
    return;
  }
  const XOMArray* tiles = region->GetTilesRef();
  const int count = tiles->GetCount();
  Debug("%%%%%%%%%%%% PROCESS Region %%%%%%%%%% = %p\nSourceTileLayer = %p\nOutputTileLayer = %p\n",
        static_cast<void*>(this), static_cast<void*>(input), static_cast<void*>(output));
  Debug("Number of tiles to process = %d\n", count);
  int processed = 0;
  for (int i = 0; i < count; ++i) {
    TYRNTile* tile = static_cast<TYRNTile*>((*tiles)[i]);
    if (!tile || tile->IsValid()) continue;
    Debug("Tile being process = %p\n", static_cast<void*>(tile));
    const int xExtent = ExtentInside(tile->GetCol(), tile->GetXSize(), input->GetXSize());
    const int yExtent = ExtentInside(tile->GetRow(), tile->GetYSize(), input->GetYSize());
    ProcessTile(tile, xExtent, yExtent);
    tile->SetValid(1);
    ++processed;
    JProcessProgressEvent* progress = new JProcessProgressEvent(nullptr);
    progress->SetAttributes("Processing", i, count - 1, 0.0, 1.0);
    GetTYRNProgressMonitor()->SendEvent(progress);
  }
  Debug("Number of tiles that have been process = %d\n", processed);
  Debug("Copying mask.\n");
  const int x = region->GetStartCol() * output->GetTileXSize();
  const int y = region->GetStartRow() * output->GetTileYSize();
  output->CopyMask(input, x, y, static_cast<int>(region->GetXSize()), static_cast<int>(region->GetYSize()), x, y);
  Debug("Finished copying mask.\n");
}

// ---- events ----

void TYRNProcess::ProcessEventHandlerCB(XOMEvent* event) {
  TYRNProcess* self = static_cast<TYRNProcess*>(event->GetTarget());
  if (!self) return;
  switch (event->GetCode()) {
    case JDataRequestEvent::Code: {
      TYRNTileRegion* region = static_cast<JDataRequestEvent*>(event)->region;
      if (!region) return;
      self->ProcessRegion(region);
      // Whoever queued the request learns that the data is there.
      region->SendEvent(new JRequestReadyEvent(nullptr));
      break;
    }
    case JDataFetchEvent::Code:
      self->ProcessRegion(static_cast<JDataFetchEvent*>(event)->region);
      break;
    case JTileModifiedEvent::Code:
    case JTileInvalidatedEvent::Code:
      self->InvalidateOutputRegion(&static_cast<XOMRectEvent*>(event)->rect);
      break;
    default:
      break;
  }
}

void TYRNProcess::InputLayerDestroyedCB(XOMEvent* event) {
  TYRNProcess* self = static_cast<TYRNProcess*>(event->GetTarget());
  if (!self || !event->GetSource()) return;
  const int index = self->inputLayers.GetIndex(event->GetSource());
  if (index >= 0) self->RemoveInputLayer(index);
}

void TYRNProcess::OutputLayerDestroyedCB(XOMEvent* event) {
  TYRNProcess* self = static_cast<TYRNProcess*>(event->GetTarget());
  if (!self || !event->GetSource()) return;
  const int index = self->outputLayers.GetIndex(event->GetSource());
  if (index >= 0) self->RemoveOutputLayer(index);
}
