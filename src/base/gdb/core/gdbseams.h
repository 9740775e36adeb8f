// Services of later layers that opening, closing and the segment
// operations need: the rendering library's file objects, the vector layer
// upgrades at open and the native format's segment check. Those layers
// install their functions here from their start-up; until they do, a
// missing hook behaves as "no file object" or "nothing to upgrade".
#pragma once

#include <cstdint>
#include <cstdio>

struct GDBLayer_t;
struct GDBLutBreakPoint;
struct GDBPctBreakPoint;

// The file object of a handle and its layer objects (one per channel and
// segment, found by layer type and number).
struct GDBFileObjectHooks {
  // Creates the handle's file object, if needed, and its child layers.
  void (*BuildFileObject)(FILE* fp);
  // Destroys the file object of a handle being closed.
  void (*DestroyFileObject)(FILE* fp);
  // Nonzero when the file object exists and has that layer object.
  int (*HasLayer)(FILE* fp, int layerType, int number);
  // Makes the raster layer's tile layer exist now.
  void (*CreateTileLayer)(FILE* fp, int layerType, int number);
  // The layer's description (owned by the layer), or null.
  const char* (*GetDescription)(FILE* fp, int layerType, int number);
  void (*SetDescription)(FILE* fp, int layerType, int number, const char* text);
  // The classic tables of a LUT (170) or PCT (171) layer over inputs 0..255:
  // mode 0 fills the table, mode 1 sets the layer's table from it.
  void (*ClassicLUT)(FILE* fp, int mode, int segment, uint8_t* table256);
  void (*ClassicPCT)(FILE* fp, int mode, int segment, uint8_t* table768);
  // Break-point layers (172, 173): reading answers the entry count and a
  // new malloc'ed array (null for none); writing replaces the entries.
  int (*GetLUTPoints)(FILE* fp, int segment, GDBLutBreakPoint** points);
  void (*SetLUTPoints)(FILE* fp, int segment, int count, const GDBLutBreakPoint* points);
  int (*GetPCTPoints)(FILE* fp, int segment, GDBPctBreakPoint** points);
  void (*SetPCTPoints)(FILE* fp, int segment, int count, const GDBPctBreakPoint* points);
  // Creates a vector layer through the file object; null when it fails.
  GDBLayer_t* (*CreateLayer)(FILE* fp, const char* name, const char* description, const char* options);
  // A vector layer is handed out as its joined view: the owner object
  // moves from plain to joined, and the file object's layer of the
  // segment takes the view's handle and drops what it holds read.
  void (*LayerJoined)(FILE* fp, int segment, GDBLayer_t* plain, GDBLayer_t* joined);
  // Metadata lists are held by the file object's layer objects. The handle
  // the layer object of (type, number) works on (the file object is made
  // on first use); null when there is no such layer object.
  FILE* (*MetaDataLayerHandle)(FILE* fp, int layerType, int number);
  // The layer object's list and one entry (owned by the object), and
  // changes through it: the object copies the list, holds changes till
  // commit when it is asked to, and announces every change.
  char** (*GetLayerMetaData)(FILE* fp, int layerType, int number);
  void (*SetLayerMetaData)(FILE* fp, int layerType, int number, char** list);
  const char* (*GetLayerMetaDataEntry)(FILE* fp, int layerType, int number, const char* key);
  void (*SetLayerMetaDataEntry)(FILE* fp, int layerType, int number, const char* key, const char* value);
  // Announces a change written past the layer object (JMetaDataChangedEvent).
  void (*MetaDataChanged)(FILE* fp, int layerType, int number, const char* key);
};

// Upgrades of the vector layers of a file opened for update, by vector
// segment number. The child-list conversion belongs to the vector
// geometry of the output layer (OMXInitLayer fills both of its members);
// the node-layer upgrade is the topology's (GDBInstallTopoUpgradeHooks).
struct GDBVectorUpgradeHooks {
  // Nonzero when the layer still has a ChildList field
  // (GDBLayerHasChildList).
  int (*HasChildList)(FILE* fp, int segment);
  // Turns the layer's child lists into RingStart rings and writes it.
  void (*ConvertChildList)(FILE* fp, int segment);
  // Nonzero for a topological arc layer with linked layers but no node layer.
  int (*LacksNodeLayer)(FILE* fp, int segment);
  // Builds and writes the missing node layer; 1 done, 0 failed.
  int (*BuildNodeLayer)(FILE* fp, int segment);
};

// Install (a copy of) the hooks; null removes them all.
void GDBSetFileObjectHooks(const GDBFileObjectHooks* hooks);
const GDBFileObjectHooks& GDBGetFileObjectHooks();
void GDBSetVectorUpgradeHooks(const GDBVectorUpgradeHooks* hooks);
const GDBVectorUpgradeHooks& GDBGetVectorUpgradeHooks();

// Closes an open data set as GDBClose does (gdbclose.h); 0 done, nonzero
// failed.
int GDBCloseHandle(FILE* fp);

// Makes a handle that a driver has just opened or created a data set of
// the data access layer: sharable, with its file object.
void GDBAdoptHandle(FILE* fp);

// Closes a handle that a driver opened or created when a later step of the
// open or create fails: nobody else holds it then. Clear fp once the
// handle is handed out.
struct GDBCloseOnFailure {
  FILE* fp = nullptr;
  GDBCloseOnFailure() = default;
  GDBCloseOnFailure(const GDBCloseOnFailure&) = delete;
  GDBCloseOnFailure& operator=(const GDBCloseOnFailure&) = delete;
  ~GDBCloseOnFailure();
};

// The native format's own check of segment numbers (its errors name the
// parameter); until installed, native files are checked like any other.
typedef void (*GDBSegCheckFunc)(FILE* fp, const int* segments, int count, int layerType, const char* name);
GDBSegCheckFunc GDBSetNativeSegCheck(GDBSegCheckFunc check);
GDBSegCheckFunc GDBGetNativeSegCheck();
