// The file object: the rendering library's side of an open data set.
//
// Every handle that the data access layer has open gets one TYRNFile, made
// on first use by fp2TYRNFile and destroyed when the handle closes
// (GDBCloseTYRNFile). The file object is itself the layer of type 1, index
// 0 of its handle, and the parent of one layer object per image channel
// ("LAYER_IMAGE_<channel>") and per segment ("SEG_<short type>_<segment>").
// It owns the file's georeferencing object, passes commit, discard, hold
// till commit, undo and cache flushes on to its layers, creates vector
// layers and segments through the driver, adds and deletes channels, and
// renumbers its channel layers after the driver rewrote the file.
//
// Layer classes that live in sources of their own (image, bitmap, lookup
// table, pseudo-colour table and GCP layers) are made through makers that
// those sources register by class name (TYRNRegisterLayerMaker, once, for
// instance from a static initialiser). While a class has no maker, its
// layers are plain TYRNLayer objects of the same type and index.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnlayer.h"

struct GDBFileObjectHooks;
struct GDBFileServiceHooks;

struct GDBCaps_t;
struct GDBLayer_t;
struct ProjInfo_t;
class MapFiller;
class TYRNGeoref;
class TYRNFile;

typedef int (*GDBProgressFunc)(double fraction, const char* text, void* data);

// Makes the layer object of channel or segment `index` of the handle as a
// child of parent, named name (full resolution, no linked tile layer).
typedef TYRNLayer* (*TYRNLayerMaker)(int index, FILE* fp, TYRNObject* parent, const char* name);
// Registers (or, with null, removes) the maker of a class: "TYRNImageLayer",
// "TYRNBitmapLayer", "TYRNLUTLayer", "TYRNPCTLayer", "TYRNBreakPointLUTLayer",
// "TYRNBreakPointPCTLayer" or "TYRNGCPLayer".
void TYRNRegisterLayerMaker(const char* className, TYRNLayerMaker maker);
// The exit function that releases the style layer's table of allocation
// counts, which the first file object registers when it is not registered
// yet. The style layer sits above this one and installs it.
void TYRNSetCountAllocRelease(void (*release)());
TYRNLayerMaker TYRNGetLayerMaker(const char* className);

// The file object of a handle, made with its child layers on first use.
// The handle is not validated: callers validate it first.
ZYQ_API TYRNFile* fp2TYRNFile(FILE* fp);
// The handle's file object when it exists, without making one.
TYRNFile* TYRNFindFileObject(FILE* fp);
// The file object of a handle that is open, made on first use; null for a
// handle that is not.
ZYQ_API TYRNFile* TYRNFileOfHandle(FILE* fp);
// The layer object of (type, number) of an open handle's file object, made
// on first use, or only when the file object exists already; null when
// there is none.
TYRNLayer* TYRNLayerOfHandle(FILE* fp, int type, int number);
ZYQ_API TYRNLayer* TYRNExistingLayerOfHandle(FILE* fp, int type, int number);
// One metadata entry of a layer of a data set: a layer object of the handle
// holds the list (and what it holds till commit); without one the driver is
// asked. A fetched entry is not the caller's.
void TYRNSetLayerMetaDataEntry(FILE* fp, int type, int index, const char* key, const char* value);
const char* TYRNFetchLayerMetaDataEntry(FILE* fp, int type, int index, const char* key);
// Destroys the handle's file object at once, when there is one.
ZYQ_API void GDBCloseTYRNFile(FILE* fp);
// Registers the class names of the library's layers, tables, models and
// filters with the registry, once per process.
ZYQ_API void GDBRegisterWithTYRNRegistry();
// HardSync on the handle's file object; nothing for a null handle.
ZYQ_API void GDBTYRNHardSync(FILE* fp, int dropImageLayers);
// What the native driver calls once it rewrote a file for a channel
// addition or deletion. The map holds, for each channel of the new file,
// its old channel number (-1 for an added one); its length is the new
// channel count (additions) or the remaining count (deletions).
ZYQ_API void GDBTYRNRemapAndCommitChannelAdditions(FILE* fp, const int* map, int mapLength, int oldCount);
ZYQ_API void GDBTYRNRemapAndCommitChannelDeletions(FILE* fp, const int* map, int mapLength, int oldCount);
ZYQ_API void GDBTYRNFillChannelsAddedList(FILE* fp, const int* map, int mapLength, int oldCount);
// The remapping half of HardSync (MapFiller*), without the commit.
ZYQ_API void TYRNFileRemapLayers(TYRNFile* file, MapFiller* filler);
// The file object's members of the data access layer's file tables, which
// other files of this layer fill too: TYRNInitLayer builds each table from
// all of them and installs it once.
void TYRNFillDataAccessHooks(GDBFileObjectHooks& objects, GDBFileServiceHooks& services);
// Installs the tables only the file object and the vector layer fill: the
// channel frame's, the native driver's and the vector layers' (part of
// TYRNInitLayer).
void TYRNInstallFileObjectHooks();
// Both of the above, keeping the members other files installed in the
// shared tables: for a harness that installs the file object alone, or
// reinstalls it after every hook was removed.
void TYRNInstallDataAccessHooks();

class ZYQ_API TYRNFile : public TYRNLayer {
 public:
  ~TYRNFile() override;
  const char* GetClassName() const override { return "TYRNFile"; }
  void DestroyRespond() override;
  void EnableUndo(int on) override;
  // Marks the file level only; its layers mark themselves.
  void UndoMark() override;
  void Commit() override;
  void DiscardChanges() override;
  void SetHoldTillCommit(int hold) override;
  int GetModified() const override;
  int IsRotated(double* angle) override;
  void FlushReadCache() override;

  // ---- the child layers ----
  // Makes the layer of every channel and of every segment, once.
  void BuildChildrenLayers();
  // Type 1 answers the file object; index -1 means channel 1 (type 2) or
  // the first segment of the type. Made on demand; null when the channel
  // or segment does not exist.
  TYRNLayer* GetLayerRef(int type, int index);
  // 1 when the layer's name can be made and a child of that name exists.
  int CheckLayerRef(int type, int index) const;
  // The layer of the next channel, or of the next segment of the same type.
  TYRNLayer* GetNextLayerRef(const TYRNLayer* layer);
  // The child name of a layer, a heap text the caller frees; null when the
  // channel or segment does not exist.
  char* GenerateLayerName(int type, int index) const;

  // ---- the data set ----
  int GetXSize() const;
  int GetYSize() const;
  // The channel count; with a counts array of at least 5 entries, also adds
  // one to counts[data type] for each channel.
  int GetChanNum(int* counts = nullptr, int length = 0) const;
  // The capability block of the format's driver record, null without one.
  const GDBCaps_t* GetCapabilities() const;
  // 0 when the file name names nothing on disk.
  int IsRealFile() const;
  int IsLayerCompatible(const TYRNLayer* layer);
  int CanAddLayer(const TYRNLayer* layer);
  // Raster layers mark the file when they make a full-resolution tile layer.
  int HasSomeTileLayers() const { return hasTileLayers; }
  void SetHasSomeTileLayers() { hasTileLayers = 1; }

  // ---- georeferencing ----
  // The file's georeferencing object, made on first use (null after a
  // trapped error); copied into the target when one is given.
  TYRNGeoref* GetGeorefRef(TYRNGeoref* target = nullptr);
  // Fills the record; 0 when there is no georeferencing object.
  int GetGeorefRef(ProjInfo_t* projection);
  void SetGeoref(const TYRNGeoref* georef);
  void SetGeoref(const ProjInfo_t* projection);
  // The rotation of a georef's affine transform, in degrees into *angle;
  // answers it truncated to an int.
  static int GeorefRotation(TYRNGeoref* georef, double* angle);

  // ---- changes through the driver ----
  // Each answers the driver slot's result, 0 (-1, null) after a trapped
  // error.
  int ChanAdd(int dataType, int count, GDBProgressFunc progress);
  int ChanDelete(int count, const int* channels, GDBProgressFunc progress);
  GDBLayer_t* CreateLayer(const char* name, const char* description, const char* options);
  int SegCreate(const char* name, const char* description, int type);

  // ---- synchronisation ----
  // Commits, then renumbers the channel layers as the filler says.
  void HardSync(MapFiller* filler);
  // Commits, then (with the flag) drops the image layers; they are made
  // again on demand.
  void HardSync(int dropImageLayers);
  // Commit and FlushReadCache.
  void Sync();
  // Closes the handle and destroys the object.
  void Close();

  // A segment the program created, which a discard deletes again.
  void SetNewSegmentAdded(int segment);
  void SetNewChannelsAddedFromLastChanAdd(const int* map, int mapLength, int oldCount);
  // The channels (1-based) that the last addition added; not a copy.
  const int* GetNewChannelsAddedFromLastChanAdd(int* count) const;

  static void GeorefChangedCB(XOMEvent* event);

 protected:
  void SetModified(int modified) override;

 private:
  friend TYRNFile* fp2TYRNFile(FILE* fp);
  friend class LayerRemappingEntry;
  explicit TYRNFile(FILE* fp);

  TYRNLayer* CreateChildLayer(int type, int index);
  // Makes the child layer object of the type's class under the name.
  TYRNLayer* MakeLayer(int type, int index, const char* name);
  void InitializeChildRasterLayers();
  // Reads the file's projection and placement through the driver.
  void ReadProjection(ProjInfo_t* projection);
  void CommitGeoref();
  // Puts the georef back to what the file holds.
  void ReloadGeoref();
  void DeleteNewSegments();

  TYRNGeoref* georef = nullptr;
  int hasTileLayers = 0;
  int childrenPending = 1;
  int* channelsAdded = nullptr;
  int channelsAddedCount = 0;
  int* newSegments = nullptr;
  int newSegmentsCount = 0;
  int georefModified = 0;
};
