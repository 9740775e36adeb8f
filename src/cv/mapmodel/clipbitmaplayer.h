// Clipping bitmap layers: the one-bit mask through which an area clips its
// layers. The mask lives on a temporary file and is never saved: the layer
// remembers the layer (and shapes) it was burnt from, writes that into the
// project and burns the mask again when the project is read back.
#pragma once

#include <cstdint>

#include "cv/mapmodel/mapbitmaplayer.h"

class PTNSubTree;
class TYRNMapArea;

// What the clipping layer asks of layer kinds built later. A null entry
// leaves that step out.
struct TYRNClipBitmapHooks {
  // A new array (the caller frees it) of the ids in a vector map layer's
  // selection, ascending; *count becomes their number. Null when none.
  int32_t* (*vectorSelectionIds)(TYRNMapLayer* vectorLayer, int32_t* count);
};
ZYQ_API void TYRNSetClipBitmapHooks(const TYRNClipBitmapHooks* seams);

// The port through which an image layer shows the raster its mask is
// burnt from: "RedImage", "BitmapImage" or "PCTImage".
const char* ClipSourceImagePort(const TYRNObject* imageLayer);

class ZYQ_API TYRNMapClipBitmapLayer : public TYRNMapBitmapLayer {
 public:
  // bitmap: the bitmap layer of the file that holds the mask.
  explicit TYRNMapClipBitmapLayer(TYRNObject* bitmap);
  ~TYRNMapClipBitmapLayer() override;
  TYRNMapClipBitmapLayer(const TYRNMapClipBitmapLayer&) = delete;
  TYRNMapClipBitmapLayer& operator=(const TYRNMapClipBitmapLayer&) = delete;

  const char* GetClassName() const override { return "TYRNMapClipBitmapLayer"; }
  const char* GetTypeDescription() const override;
  // Writes the source (file relative to the project, layer type, index and
  // the shape ids when there are any); 0 and nothing written when the
  // source file has no name.
  int Serialize(PTNSubTree* tree) const override;
  // Makes the layer its area's clipping layer; reads nothing.
  int Deserialize(const PTNSubTree* tree) override;

  // Remembers the layer the mask is burnt from and, with selection, the
  // ids of its selected shapes.
  void SetSource(TYRNMapLayer* source, int32_t withSelection);
  // Remembers the shapes the mask was burnt from (count 0: the whole
  // layer).
  void SetClipShapeIds(const int32_t* ids, int32_t count);

  int32_t GetSourceFileId() const { return sourceFileId; }
  int32_t GetSourceLayerIndex() const { return sourceLayerIndex; }
  int32_t GetSourceLayerType() const { return sourceLayerType; }
  const int32_t* GetClipShapeIds(int32_t* count) const;

  // The registry's create function: burns the mask again from the source
  // the tree names, under the area; null when the source is gone.
  static TYRNObject* CreateFromTree(TYRNObject* area, const char* name, PTNSubTree* tree);

 private:
  int32_t sourceFileId = -1;
  int32_t sourceLayerIndex = -1;
  int32_t sourceLayerType = -1;
  int32_t* clipShapeIds = nullptr;
  int32_t clipShapeCount = 0;
};
