// Raster layers: the object of one image channel (or bitmap segment) of an
// open file, giving its pixels as a tile layer whose tiles are filled from
// the file on demand and written back when the layer commits (or, while no
// changes are held, when the tile manager frees a modified tile), together
// with the channel's size, display range, histograms, no-data value and
// transparency.
//
// A layer built with scale factors other than 1 stands for a reduced view
// of the channel: it reads the file window under each tile scaled by the
// factors, has a georeferencing of its own ("LocalGeoref") and pulls in the
// edits held by the full-resolution tile layer it is linked to.
//
// An image channel may have an attribute table: a vector layer whose
// records are keyed by pixel value, joined to the channel. The layer
// keeps that join and a key index over the table's key field, so that
// pixel values find their records and shapes.
//
// Edits are never dropped quietly: a layer that cannot write (locked, or a
// file not open for writing) keeps its modified tiles in memory, still
// marked modified, and its Commit warns that it cannot commit.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnlayer.h"

struct GDBFileObjectHooks;
struct GDBFileServiceHooks;

struct GDBField;
struct GDBJoinInfo_t;
struct GDBKeyIndex_t;
struct GDBLayer_t;
struct GDBShape;
class ImageNoDataValue;
class ImageRangeTransparency;
class TYRNGeoref;
class TYRNHistogram;
class TYRNTile;
class TYRNTileLayer;
class TYRNTileRegion;
class TYRNTransparencyNoDataValue;
class XOMContainer;

class ZYQ_API TYRNRasterLayer : public TYRNLayer {
 public:
  ~TYRNRasterLayer() override;
  const char* GetClassName() const override { return "TYRNRasterLayer"; }
  void DestroyRespond() override;
  void EnableUndo(int on) override;
  void UndoMark() override;
  void Commit() override;
  void DiscardChanges() override;
  void SetHoldTillCommit(int hold) override;
  void SetLocked(int locked) override;
  int IsRotated(double* angle) override;
  void FlushReadCache() override;

  // 1 8-bit unsigned, 2 16-bit signed, 3 16-bit unsigned, 4 32-bit real,
  // 10 one bit.
  virtual int GetDataType() const = 0;
  // The tile layer, made on the first call: sizes of -1 take the channel's
  // native tiling, else 127 x 127.
  virtual TYRNTileLayer* GetTileLayerRef(int tileXSize = -1, int tileYSize = -1);
  // For image channels the native tile size (and 1) when the file keeps the
  // channel in tiles; 0 otherwise.
  virtual int GetNTVTileInfo(int* xSize, int* ySize) const;
  // Links (or, with null, unlinks) the full-resolution tile layer whose
  // edits a reduced layer mirrors.
  virtual void SetFullResTileLayer(TYRNTileLayer* tiles);
  virtual TYRNTileLayer* GetFullResTileLayerRef() const { return fullRes; }

  int GetXSize() const;
  int GetYSize() const;
  TYRNGeoref* GetFileGeorefRef() const;
  int HasTileLayer() const { return tileLayer != nullptr; }
  int IsTiled() const { return tiled; }
  int LayerHasOverviews() const { return overviews; }
  void SetLayerOverviews(int flag) { overviews = flag; }
  TYRNTransparencyNoDataValue* GetTransparencyRef() const { return transparency; }
  double GetXScale() const { return xScale; }
  double GetYScale() const { return yScale; }

  // ---- no-data value and transparency ----
  // A new no-data value for the layer's type, unless it is the current one;
  // drops the actual histogram and sends JNoDataValueChangedEvent.
  void ResetNoDataValue(double value);
  // Takes the holder over unconditionally.
  void ResetNoDataValue(ImageNoDataValue* noData);
  // Does nothing: transparent values are changed on the transparency
  // object.
  void ResetTransparency(ImageRangeTransparency* set);

  // ---- display range, data range and histograms ----
  double GetScalingMin();
  double GetScalingMax();
  // Kept in the layer; on a writable file also stored in the channel's
  // metadata ("SCALING_MIN", "SCALING_MAX").
  void SetScalingMinMax(double minimum, double maximum);
  // The range of the actual histogram (built when needed); the last values
  // when no histogram can be had.
  double GetMinValue();
  double GetMaxValue();
  TYRNHistogram* GetHistogram(const char* name) const;
  // The histogram stored in the metadata, while no modified tile makes it
  // stale; null otherwise.
  TYRNHistogram* GetActualHistogram();
  TYRNHistogram* GetApproxHistogram() const;
  // The actual histogram, computed over the whole tile layer when missing.
  TYRNHistogram* BuildActualHistogram();
  // Removes the histogram (null: the approximate and the actual one) and
  // its metadata.
  void DestroyHistogram(const char* name);
  // Not provided: raises error -1 and answers null.
  TYRNHistogram* ComputeApproximateHistogram(int (*progress)(double, const char*, void*), void* data);

  // Pulls the full-resolution layer's modified tiles that overlap the
  // region into the region's tile layer.
  void ResampleCachedEdits(TYRNTileRegion* region);

  // ---- the attribute table joined to the channel ----
  // The joined table after InitializeJoin; null without handle or join.
  GDBLayer_t* GetGDBLayer() const;
  // Joins the channel to its one active attribute table and answers the
  // table (its key field into *keyField when given); null when there is
  // none, or more than one active (a warning), which a later call tries
  // again. One-bit layers have no join.
  GDBLayer_t* InitializeJoin(int* keyField);
  void RemoveJoin();
  // The shape id joined to a pixel value, -1 without one. A key field
  // other than a float, double or integer one is error -1.
  int ValueToShapeId(double value);
  GDBShape* GetShapeRef(double value);
  GDBField* GetRecordRef(double value);
  // Store under the key the record holds, creating the table's shape for
  // a key that has none yet.
  void SetShape(const GDBShape* shape);
  void SetRecord(const GDBField* record);

  static void DataFetchCB(XOMEvent* event);
  static void DataModifiedCB(XOMEvent* event);
  static void DataCommitCB(XOMEvent* event);
  static void MetaDataChangedCB(XOMEvent* event);
  static void OverviewChangedCB(XOMEvent* event);
  static void GeorefChangedCB(XOMEvent* event);
  static void FileGeorefChangedCB(XOMEvent* event);
  static void FullResEventHandlerCB(XOMEvent* event);
  static void AttributeDestroyedCB(XOMEvent* event);

 protected:
  TYRNRasterLayer(FILE* handle, TYRNObject* parent, const char* name, int index, int type, double xScale, double yScale,
                  TYRNTileLayer* fullRes);

 private:
  bool IsFullResolution() const;
  // The file cannot take writes from this layer.
  bool CannotWrite() const;
  // Modified tiles stay in memory while changes are held or cannot be
  // written.
  void UpdateTileLocking();
  void RemoveTileLayerCallbacks();
  void FetchScaling();
  void FillTiles(TYRNTileRegion* region);
  void FillTilesOneByOne(TYRNTileRegion* region);
  void FillTilesInOneRead(TYRNTileRegion* region);
  // Reads one band of rows (lines within one tile row) whose tiles are all
  // missing: the tiles are requested as always, and their fill reads the
  // band's lines straight into the caller's rows and fills the tiles from
  // there. False when the band is not such a band or the rows were not
  // delivered; the caller then copies the band from the tiles.
  bool ReadBandStraight(int x, int y, int width, int height, uint8_t* rows);
  friend void TYRNReadByteRowsThroughTiles(TYRNRasterLayer* layer, int x, int y, int width, int height, uint8_t* rows);
  // Writes the modified tiles that hold data; answers the number that could
  // not be written (they stay modified).
  int WriteTiles(XOMContainer* tiles);
  // Writes one tile; false when the file refused it.
  bool WriteTile(TYRNTile* tile, void* buffer);

  // The stored shape id of a key, creating the table's shape when the key
  // has none; -1 without join or when the shape cannot be made.
  int KeyToShapeId(const GDBField* key);

  int joinKeyField = -1;
  GDBJoinInfo_t* joinInfo = nullptr;
  GDBKeyIndex_t* keyIndex = nullptr;
  int keyType = 0;
  GDBLayer_t* joinLayer = nullptr;
  // The joined table's layer object whose destruction ends the join.
  TYRNObject* joinOwner = nullptr;
  int scalingFetched = 0;
  double scalingMin = 0;
  double scalingMax = 0;
  double minValue = 0;
  double maxValue = 0;
  int tiled = 0;
  int overviews = 0;
  double xScale = 1.0;
  double yScale = 1.0;
  TYRNGeoref* localGeoref = nullptr;
  TYRNTileLayer* fullRes = nullptr;
  TYRNTileLayer* tileLayer = nullptr;
  TYRNTransparencyNoDataValue* transparency = nullptr;
  // The file object whose georeferencing change this layer follows.
  TYRNObject* georefSource = nullptr;
  // Caller's rows that the next fill of this layer's tiles may read into
  // (see ReadBandStraight); set only while that band's tiles are requested.
  struct StraightRows {
    uint8_t* rows;
    int x, y, width, height;
    bool delivered;
  };
  StraightRows* straightRows = nullptr;
};

// The raster layer of an image channel (layer type 2).
class ZYQ_API TYRNImageLayer : public TYRNRasterLayer {
 public:
  // Locked on a native-format file open for writing exactly when byte 200
  // of the channel's image header is "W"; on a read-only native file
  // always; on any other format when the handle is not open for writing.
  TYRNImageLayer(int channel, FILE* handle, TYRNObject* parent, const char* name, double xScale = 1.0,
                 double yScale = 1.0, TYRNTileLayer* fullRes = nullptr);
  const char* GetClassName() const override { return "TYRNImageLayer"; }
  void SetMetaData(char** list) override;
  // Native-format files only: writes "W" or a blank at byte 200 of the
  // channel's image header and sends JMiscChangedEvent.
  void SetLocked(int locked) override;
  int GetDataType() const override;
  int GetPID(unsigned* pid) const;
};

// The raster layers' services: registers the makers of image and bitmap
// layers with the file object and fills the channel transfers through tile
// layers and the tile layers made at open (TYRNInitLayer installs the
// tables).
void TYRNFillRasterLayerHooks(GDBFileObjectHooks& objects, GDBFileServiceHooks& services);
// The same into the installed tables, keeping their other members.
void TYRNInstallRasterLayerHooks();
// Reads a window of the layer's 8-bit channel at full size into rows of
// width bytes, one after the other, through the layer's tile layer: what
// TYRNResampleBufferFromTileLayer gives, byte for byte, and the tiles are
// left as it leaves them. Bands whose tiles are all missing are read from
// the data set straight into the rows instead of through the tiles.
void TYRNReadByteRowsThroughTiles(TYRNRasterLayer* layer, int x, int y, int width, int height, uint8_t* rows);
// Installs the joined records and shapes of image channels in the data
// access layer (GDBRasterJoinHooks) and the undo record of replaced
// representation tables (GDBRasterAttrHooks): part of the layer's
// start-up.
void TYRNInstallRasterJoinHooks();
