// Services that layers, math models and their factory take from the file
// object and from parts of the data access layer that come later. Those
// install their functions here; until they do, a missing hook behaves as
// described beside it.
#pragma once

#include <cstdio>

class TYRNFile;
class TYRNLayer;
class TYRNMathModel;
class TYRNObject;

struct TYRNLayerHooks {
  // The file object of a handle, made on first use (fp2TYRNFile). Missing:
  // no file object.
  TYRNFile* (*FileObjectOf)(FILE* fp);
  // The object, which is of class TYRNFile, as a file object. Missing: the
  // parent is not taken as the file object.
  TYRNFile* (*AsFileObject)(TYRNObject* object);
  // The child name the file object gives a layer of (type, index), a new
  // heap text; null for none (TYRNFile::GenerateLayerName). Missing: no
  // name, so a renumbered layer keeps its name.
  char* (*GenerateLayerName)(TYRNFile* file, int type, int index);
  // History record number of a layer (GDBReadHistory). Missing: the
  // layer's own history through its driver.
  const char* (*ReadHistory)(FILE* fp, int type, int index, int number);
  // Sets one metadata entry of a layer of a data set (GDBSetMetaDataEntry).
  // Missing: the layer sets it on itself, as the data access layer does
  // for a layer object of the handle.
  void (*SetMetaDataEntry)(FILE* fp, int type, int index, const char* key, const char* value);
  // One metadata entry of a layer of a data set (GDBFetchMetaDataEntry),
  // not owned by the caller. Missing: none.
  const char* (*FetchMetaDataEntry)(FILE* fp, int type, int index, const char* key);
  // The description and the name of a vector segment's layer record
  // (GDBGetLayer). Missing: none.
  const char* (*VectorLayerDescription)(FILE* fp, int segment);
  const char* (*VectorLayerName)(FILE* fp, int segment);
  // The pixel data type of an image-channel layer (the raster layer's
  // GetDataType). Missing: 0.
  int (*ChannelDataType)(const TYRNLayer* layer);
  // " 8U", "16S", "16U", "32R" or "N/A" (GDBChanDataType2String). Missing:
  // "N/A".
  const char* (*ChanDataType2String)(int dataType);
  // A new GCP model ("GCPTransform", no parent, the caller's) over the GCP
  // set of the data set's GCP layer of that segment; null when the data set
  // has no such layer. Missing: null.
  TYRNMathModel* (*NewGCPModel)(FILE* fp, int segment);
};

// Installs (a copy of) the hooks; null removes them all. Answers nothing:
// callers that stack hooks keep their own copy of TYRNGetLayerHooks().
void TYRNSetLayerHooks(const TYRNLayerHooks* hooks);
const TYRNLayerHooks& TYRNGetLayerHooks();
