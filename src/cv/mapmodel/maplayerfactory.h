// The one place that decides which kind of map layer shows an open file,
// or a given channel or segment of it, and builds that layer. It also
// offers to build overviews when a large native raster open for update has
// none, since drawing such a file without them is painfully slow.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNLayer;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNMapVectorLayer;
class TYRNProject;

// What the factory asks of layer kinds and panels built later. A null
// entry leaves that step out: no such layer is made, no window opens, the
// question is not asked.
struct TYRNMapLayerFactoryHooks {
  // A pseudo-colour layer on a channel or bitmap layer object, or null;
  // without one the factory makes its own TYRNMapPCTLayer.
  TYRNMapLayer* (*createPCTLayer)(TYRNLayer* source, int mode);
  // A vector layer on a segment of the file-manager file, with no style
  // table and flag 0, or null.
  TYRNMapLayer* (*createVectorLayer)(int32_t fileId, int segment);
  // The file's band centre wavelengths in nanometres, in channel order;
  // none when the file records no wavelengths.
  void (*bandWavelengths)(FILE* file, std::vector<double>* centres);
  // The channel whose wavelength range holds nm (or the nearer of two
  // neighbours); 0 leaves the choice to the nearest band centre.
  int (*channelAtWavelength)(FILE* file, double nm);
  // Opens and pops up the attribute spreadsheet of a table segment; 1
  // when a window resulted.
  int (*openTableWindow)(FILE* file, int segment);
  // The attribute manager of the project's viewer, and handing it a layer.
  TYRNObject* (*attributeManager)(TYRNProject* project);
  void (*giveToAttributeManager)(TYRNObject* manager, TYRNMapLayer* layer);
  // Runs the overview panel on the file modally, until it closes.
  void (*runOverviewPanel)(FILE* file);
};
// Answers the table installed before (null when none).
ZYQ_API const TYRNMapLayerFactoryHooks* TYRNSetMapLayerFactoryHooks(const TYRNMapLayerFactoryHooks* seams);

class ZYQ_API TYRNMapLayerFactory : public TYRNObject {
 public:
  explicit TYRNMapLayerFactory(TYRNObject* parent);
  ~TYRNMapLayerFactory() override;
  const char* GetClassName() const override { return "TYRNMapLayerFactory"; }

  // The process's factory, moved under parent when it hangs elsewhere and
  // created there when there is none.
  static TYRNMapLayerFactory* Instance(TYRNObject* parent);

  // Kinds: 1 the factory chooses, 2 a raster channel, 116 a vector segment,
  // 101 a bitmap segment. Number 0 lets the factory choose. None of these
  // adds the layer to a map, except CreateAllVectorLayers (which answers
  // null all the same).
  TYRNMapLayer* CreateLayer(FILE* file, int kind, int number);
  TYRNMapLayer* CreateVectorLayer(FILE* file, int segment);
  TYRNMapLayer* CreateGreyLayer(FILE* file, int channel);
  TYRNMapLayer* CreateRGBLayer(FILE* file, int red, int green, int blue);
  // A pair whose file is null is not given: the answer is then null.
  TYRNMapLayer* CreateRGBLayerFromChannels(FILE* redFile, int red, FILE* greenFile, int green, FILE* blueFile,
                                           int blue);
  // -1 stands for channels 1, 2 and 3.
  TYRNMapLayer* CreateRGBLayerFromFile(FILE* file, int red, int green, int blue);
  // A positive number is a channel; 0 or -n is bitmap segment n.
  TYRNMapLayer* CreatePCTLayer(FILE* file, int number, int mode);
  TYRNMapLayer* CreateBitmapLayer(FILE* file, int segment);
  // A pseudo-colour layer on the bitmap of a file that is a 1-bit picture,
  // in the two colours the bitmap offers (black on white for the formats
  // that draw so by custom); null for a bitmap of no such file.
  TYRNMapLayer* CreateBitPictureLayer(FILE* file, int segment);
  TYRNMapLayer* CreateAllVectorLayers(FILE* file);

  // 1 when the file has something to show; number is read and written.
  int ChooseDefaultLayer(FILE* file, int* number, int* kind, int* drawing);
  void ChooseRGBChannels(FILE* file, int* red, int* green, int* blue);
  void OfferOverviews(FILE* file);

  // ---- label layers ----
  // A vector layer on a valid file whose segment is marked "LABEL_LAYER".
  static int IsLabelLayer(TYRNMapLayer* layer);
  // The vector layer of the current map that the label layer labels.
  static TYRNMapVectorLayer* FindLabelSource(TYRNMapLayer* labelLayer);
  // Ties a label layer read back to its source, when that is shown.
  static void RelinkLabelLayer(TYRNMapLayer* layer);
  static void LinkLabelLayer(TYRNMapLayer* labelLayer, TYRNMapVectorLayer* source);
};

// The area's map layer of a layer of an open file (kind by its short name):
// one of the area's layers when it shows that layer, else a new layer from
// the factory, hidden from lists, not displayable and added to the area's
// map (*created becomes 1). Null when the file is not open in the project
// or no layer can be made.
TYRNMapLayer* TYRNAreaLayerOfFile(TYRNMapArea* area, const char* fileName, const char* kindName, int32_t number,
                                  int32_t* created);
