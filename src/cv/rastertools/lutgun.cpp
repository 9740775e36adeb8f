// The lookup-table panels' hold on their gun.
#include "cv/rastertools/lutgun.h"

#include <cstring>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"

namespace {
// The order gives the gun its number, 0 red, 1 green, 2 blue. A position found in this list is
// used to index kImageNames, so the two lists must stay in step.
const char* const kLUTNames[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
const char* const kImageNames[3] = {"RedImage", "GreenImage", "BlueImage"};
}  // namespace

// A map layer port is first opened to the object it holds; what is then found is either a table
// itself or a layer that refers to one. Null and objects of other kinds give null, which Watch
// takes as nothing to listen to.
TYRNLUT* JLUTGun::SourceTable(TYRNObject* object) {
  auto* port = dynamic_cast<TYRNMapLayerPort*>(object);
  TYRNObject* held = port ? port->GetObject() : object;
  if (auto* table = dynamic_cast<TYRNLUT*>(held)) return table;
  if (auto* layer = dynamic_cast<TYRNLUTLayer*>(held)) return layer->GetLUTRef();
  return nullptr;
}

JLUTGun::JLUTGun(TYRNObject* object, void* p, const JLUTGunHandlers& h) : lutObject(object), panel(p), handlers(h) {
  const char* name = lutObject && lutObject->GetNameRef() ? lutObject->GetNameRef() : "";
  // A name that matches none of the three leaves gun at 0, so such an object is handled as red.
  for (int i = 0; i < 3; ++i)
    if (!std::strcmp(name, kLUTNames[i])) gun = i;
  mapLayer = dynamic_cast<TYRNMapRGBLayer*>(lutObject ? lutObject->GetParent() : nullptr);
  TYRNMapLayerPort* port = mapLayer ? mapLayer->FindPort(kImageNames[gun]) : nullptr;
  image = port;
  raster = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
  Watch(SourceTable(lutObject));
  if (lutObject) lutObject->AddCallback(LYRModifiedEvent::Code, handlers.portChanged, EvImmediate, nullptr, panel);
  if (mapLayer) mapLayer->AddCallback(WObjectDestroyEvent::Code, handlers.gone, EvImmediate, nullptr, panel);
  if (image) image->AddCallback(LYRModifiedEvent::Code, handlers.gone, EvNormal, nullptr, panel);
}

JLUTGun::~JLUTGun() {
  // The table is let go first, then the three objects. A map layer reported through MapLayerGone
  // is null by now and is passed over.
  Watch(nullptr);
  if (lutObject) lutObject->RemoveCallback(-1, handlers.portChanged, EvAny, nullptr, panel);
  if (mapLayer) mapLayer->RemoveCallback(-1, handlers.gone, EvAny, nullptr, panel);
  if (image) image->RemoveCallback(-1, handlers.gone, EvAny, nullptr, panel);
}

void JLUTGun::Watch(TYRNLUT* table) {
  // The old table is left before the new one is joined, so the panel listens to at most one table
  // and its handler is not added twice when the same table is watched again.
  if (watched) watched->RemoveCallback(-1, handlers.tableChanged, EvAny, nullptr, panel);
  watched = table;
  if (watched) watched->AddCallback(JLUTChangedEvent::Code, handlers.tableChanged, EvImmediate, nullptr, panel);
}

// Finds the table afresh from the LUT object, because a rebound port can hold a different one than
// when the panel was opened.
TYRNLUT* JLUTGun::Rewatch() {
  Watch(SourceTable(lutObject));
  return watched;
}
