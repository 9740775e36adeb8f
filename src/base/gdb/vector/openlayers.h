// The layers handed out per open file, so that a sync or close of the file
// can drop their read caches and topology links, and a deleted or re-read
// layer can be taken out alone. Layers of the in-memory format (60) are
// never registered.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBLayer_t;

ZYQ_API void GDBRegisterOpenLayer(FILE* fp, GDBLayer_t* layer);
// Flushes the layer's caches and takes it out of the handle's entries (the
// last layer of an entry takes its place).
ZYQ_API void GDBUnregisterOpenLayer(FILE* fp, GDBLayer_t* layer);
// Flushes every layer of the handle, drops their topology links and
// forgets them.
ZYQ_API void GDBFlushFileLayers(FILE* fp);

// The layers registered for the handle, in registry order: answers their
// number and copies up to capacity of them.
int GDBGetOpenLayers(FILE* fp, GDBLayer_t** layers, int capacity);
// 1 while some file has registered layers (the registry exists).
int GDBOpenLayerRegistryInUse();
