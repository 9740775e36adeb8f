// The layers handed out per open file, so that a sync or close of the file
// can drop their read caches and topology links, and a deleted or re-read
// layer can be taken out alone. Layers of the in-memory format (60) are
// never registered.
#pragma once

#include <cstdio>

struct GDBLayer_t;

void GDBRegisterOpenLayer(FILE* fp, GDBLayer_t* layer);
// Flushes the layer's caches and takes it out of the handle's entries (the
// last layer of an entry takes its place).
void GDBUnregisterOpenLayer(FILE* fp, GDBLayer_t* layer);
// Flushes every layer of the handle, drops their topology links and
// forgets them.
void GDBFlushFileLayers(FILE* fp);

// The layers registered for the handle, in registry order: answers their
// number and copies up to capacity of them.
int GDBGetOpenLayers(FILE* fp, GDBLayer_t** layers, int capacity);
// 1 while some file has registered layers (the registry exists).
int GDBOpenLayerRegistryInUse();
