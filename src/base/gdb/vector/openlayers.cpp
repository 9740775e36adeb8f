// The registry of open layers per file: registering, unregistering, and the flush at a file's sync or close, after
// which a registry that no file uses any more is freed.
#include "base/gdb/vector/openlayers.h"

#include <algorithm>
#include <vector>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace {

struct Entry {
  FILE* fp = nullptr;  // null: the entry is free
  std::vector<GDBLayer_t*> layers;
};

// Exists only while some file has registered layers.
std::vector<Entry>* gRegistry = nullptr;

}  // namespace

void GDBRegisterOpenLayer(FILE* fp, GDBLayer_t* layer) {
  if (!layer) return;
  int format = fp && fpValidate(fp) ? fp2type(fp) : GDBLayer2Type(layer);
  if (format == GDB_FORMAT_MEMORY) return;
  if (!gRegistry) gRegistry = new std::vector<Entry>();
  Entry* entry = nullptr;
  for (Entry& e : *gRegistry)
    if (e.fp == fp || !e.fp) {
      entry = &e;
      break;
    }
  if (!entry) {
    gRegistry->emplace_back();
    entry = &gRegistry->back();
  }
  if (std::find(entry->layers.begin(), entry->layers.end(), layer) != entry->layers.end()) return;
  entry->layers.push_back(layer);
  entry->fp = fp;
}

void GDBUnregisterOpenLayer(FILE* fp, GDBLayer_t* layer) {
  if (!gRegistry || !fp) return;
  for (Entry& e : *gRegistry) {
    if (e.fp != fp) continue;
    auto it = std::find(e.layers.begin(), e.layers.end(), layer);
    if (it == e.layers.end()) continue;
    GDBFlushCache(layer);
    *it = e.layers.back();
    e.layers.pop_back();
  }
}

void GDBFlushFileLayers(FILE* fp) {
  if (!gRegistry || !fp) return;
  // A layer whose shapes fail to be written leaves the others theirs, and
  // every layer is let go from the list (the file may close next); the
  // first failure is raised after.
  IMPFirstFailure failure;
  for (Entry& e : *gRegistry) {
    if (e.fp != fp) continue;
    for (GDBLayer_t* layer : e.layers) {
      failure.Run([&] { GDBFlushCache(layer); });
      failure.Run([&] { GDBUnlinkTopoLayers(layer); });
    }
    e.layers.clear();
    e.layers.shrink_to_fit();
    e.fp = nullptr;
  }
  bool used = false;
  for (const Entry& e : *gRegistry) used = used || e.fp;
  if (!used) {
    delete gRegistry;
    gRegistry = nullptr;
  }
  failure.Raise();
}

int GDBGetOpenLayers(FILE* fp, GDBLayer_t** layers, int capacity) {
  int n = 0;
  if (!gRegistry) return 0;
  for (const Entry& e : *gRegistry)
    if (e.fp == fp && fp)
      for (GDBLayer_t* layer : e.layers) {
        if (layers && n < capacity) layers[n] = layer;
        ++n;
      }
  return n;
}

int GDBOpenLayerRegistryInUse() { return gRegistry ? 1 : 0; }
