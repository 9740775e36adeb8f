// The layer factory at work: choosing the default layer and RGB channels of a file (by wavelength when it can),
// building each kind of layer, offering overviews, and finding the layer of an area that shows a file's layer.
#include "cv/mapmodel/maplayerfactory.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chanpid.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdbfrmts/ppm/ppm.h"
#include "base/gdbfrmts/xbm/xbm.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "wux/display.h"

namespace {

// The latest factory built, shared through Instance. The constructor sets it and the destructor
// clears it, so it is null while no factory lives.
TYRNMapLayerFactory* gInstance = nullptr;
// Stays true after a factory is destroyed, so a later one does not register the class a second
// time.
bool gRegistered = false;
// A copy of the installed table, with null entries when none is installed. Each use in this code
// tests its entry first, because any step may be absent.
TYRNMapLayerFactoryHooks gSeams{};
// The caller's own pointer, kept only so that it can be handed back as the former table. Calls go
// through the copy in gSeams.
const TYRNMapLayerFactoryHooks* gInstalled = nullptr;

// Formats whose vector segments are the levels of one drawing: all of them
// are shown at once.
bool IsDrawingFormat(int format) { return format == 15 || format == 31 || format == 33 || format == 36; }
// Formats whose bitmap is a picture drawn black on white when the file
// names no colours of its own: X bitmaps and portable bitmaps.
bool IsBlackOnWhiteFormat(int format) { return format == XBM_FORMAT || format == PPM_FORMAT; }
constexpr int kArcCoverageFormat = 169;
constexpr int kQuestionDialogKind = 2;

// Gives 0 for an invalid handle as well as for a size query that fails, so callers can read 0 as
// "no raster to show" without handling errors themselves.
int ChannelCount(FILE* file) {
  if (!IMPHandleValid(file)) return 0;
  int pixels = 0, lines = 0, channels = 0;
  if (!IMPTrapCallBody([&] { IMPWithoutFatal([&] { return GDBSizeInfo(file, &pixels, &lines, &channels); }); }))
    return 0;
  return channels;
}

// The layer object of a channel or segment of the handle's file object.
TYRNLayer* LayerObject(FILE* file, int type, int index) {
  // Channels and segments count from 1. Callers rely on this test when a segment search found
  // nothing and they pass its result straight on.
  if (!IMPHandleValid(file) || index <= 0) return nullptr;
  TYRNLayer* layer = nullptr;
  // The lookup runs inside the error trap and stores its result in the outer variable, which stays
  // null if the call is cut short.
  IMPTrapCallBody([&] {
    IMPWithoutFatal([&] {
      if (TYRNFile* object = fp2TYRNFile(file)) layer = object->GetLayerRef(type, index);
      return 0;
    });
  });
  return layer;
}

// Null also when the object exists but is not a raster layer, so one test by the caller covers
// both cases.
TYRNRasterLayer* ChannelObject(FILE* file, int channel) {
  return dynamic_cast<TYRNRasterLayer*>(LayerObject(file, GDB_LAYERTYPE_IMAGE, channel));
}

// Classified channels carry their class colours in the metadata, and so
// does a bitmap that is a picture in two colours of its file's own.
bool HasClassColours(FILE* file, int channel, int layerType = GDB_LAYERTYPE_IMAGE) {
  // The list owns the metadata lines and frees them on both returns below.
  HeapList lines(IMPWithoutFatal([&] { return GDBMetaDataIO(file, 0, layerType, channel, nullptr); }));
  // A null list simply gives no match. The prefix is compared without regard to case but "_Color"
  // is not: "class_3_Color" counts, "Class_3_color" does not.
  for (char** line = lines.get(); line && *line; ++line)
    if (strncasecmp(*line, "Class_", 6) == 0 && std::strstr(*line, "_Color")) return true;
  return false;
}

// Whether the channel is shown through a colour table rather than grey
// levels; a default lookup table wins over a colour table.
bool ShowsColourTable(FILE* file, int channel) {
  // Only the existence of the reference matters here. It is still ours to destroy, as is the
  // colour table's below.
  if (GDBLRef* lut = IMPWithoutFatal([&] { return GDBDefaultLUT(file, channel); })) {
    GDBDestroyLRef(lut);
    return false;
  }
  if (GDBLRef* pct = IMPWithoutFatal([&] { return GDBDefaultPCT(file, channel); })) {
    GDBDestroyLRef(pct);
    return true;
  }
  // With neither table attached, class colours in the metadata still make this a colour table
  // channel.
  return HasClassColours(file, channel);
}

TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

// Without a file manager the id is -1, the same value the vector hook then receives.
int FileIdOf(FILE* file) {
  FMFileManager* manager = GetProjectFileManager();
  return manager ? manager->GetFileIdOfHandle(file) : -1;
}

const char* FileNameOf(FILE* file) {
  const char* name = IMPHandleValid(file) ? fp2filename(file) : nullptr;
  return name ? name : "Unknown";
}

// The channel nearest a wavelength when the data set cannot say.
int NearestBand(const std::vector<double>& centres, double nm) {
  // The result is an index from 0, or -1 for an empty list. The comparison is strict, so a tie
  // keeps the earlier band: for 485 and centres 480 and 490 it returns 0.
  int best = -1;
  for (size_t i = 0; i < centres.size(); ++i)
    if (best < 0 || std::fabs(centres[i] - nm) < std::fabs(centres[best] - nm)) best = static_cast<int>(i);
  return best;
}

int ChannelAt(FILE* file, const std::vector<double>& centres, double nm) {
  // An answer of 0 from the hook means it found no channel, and the nearest listed centre decides
  // instead.
  if (gSeams.channelAtWavelength)
    if (int channel = gSeams.channelAtWavelength(file, nm)) return channel;
  // Turns the index into a channel number counted from 1; an empty list becomes 0, which is no
  // channel.
  return NearestBand(centres, nm) + 1;
}

// The list must not be empty, because the last fallback reads its first and last entries.
// ChooseRGBChannels checks this before calling.
void ChooseByWavelength(FILE* file, const std::vector<double>& centres, int* red, int* green, int* blue) {
  struct Target {
    double nm, low, high;
  };
  // Blue, green, red and near infrared, each kept only inside its window.
  const Target targets[4] = {{485, 450, 520}, {560, 520, 600}, {660, 630, 690}, {830, 760, 900}};
  double found[4];
  bool have[4];
  for (int t = 0; t < 4; ++t) {
    // The nearest band alone is tested against the window, whose lower end belongs to it and whose
    // upper end does not. If the band nearest 485 lies at 520, blue counts as missing.
    const int band = NearestBand(centres, targets[t].nm);
    have[t] = band >= 0 && centres[band] >= targets[t].low && centres[band] < targets[t].high;
    found[t] = have[t] ? centres[band] : 0.0;
  }
  double r, g, b;
  // Blue, green and red are all present, so the picture gets natural colours, even when near
  // infrared is there too.
  if (have[0] && have[1] && have[2]) {
    r = found[2], g = found[1], b = found[0];
  } else if (have[1] && have[2] && have[3]) {
    // Blue is missing, so each gun moves up one band: near infrared shows as red, red as green and
    // green as blue.
    r = found[3], g = found[2], b = found[1];
  } else {
    // Otherwise the guns sit at one, three and five sixths of the range. Centres running from 1000
    // to 1600 give a step of about 100 and targets near 1100, 1300 and 1500. A descending list
    // gives a negative step and still stays inside the range; a single band serves all three guns.
    const double w0 = centres.front();
    const double s = (centres.back() - w0) * 0.16666667;
    r = w0 + s, g = w0 + 3 * s, b = w0 + 5 * s;
  }
  *red = ChannelAt(file, centres, r);
  *green = ChannelAt(file, centres, g);
  *blue = ChannelAt(file, centres, b);
}

// The first vector segment is an unconnected table: tell the user and show
// the table where attributes are looked at, not as a layer.
void ShowUnconnectedTables(TYRNMapLayerFactory* factory, FILE* file, int first) {
  int tables = 1;
  // Each call takes the previous segment number and returns the next, with zero or less at the
  // end. The count starts at 1 for the segment already found and only selects the singular or
  // plural message.
  for (int s = first; (s = IMPWithoutFatal([&] { return GDBSegNext(file, GDB_SEG_VECTOR, s); })) > 0;) ++tables;
  const char* tail =
      tables == 1 ? "@Only1Table:contains an Unconnected Table. Attributes can be viewed in the Attribute Manager."
                  : "@OnlyTables:contains only Unconnected Tables. Attributes can be viewed in the Attribute Manager.";
  const std::string text = std::string(NLSLookup("@@File")) + ", " + FileNameOf(file) + " " + NLSLookup(tail);
  PopupMessage(text.c_str(), nullptr);
  // A table window that opens settles the matter. Otherwise the attribute manager, if there is
  // one, is given a layer to read the table through.
  if (gSeams.openTableWindow && gSeams.openTableWindow(file, first)) return;
  TYRNProject* project = CurrentProject();
  TYRNObject* manager = project && gSeams.attributeManager ? gSeams.attributeManager(project) : nullptr;
  if (!manager) return;
  if (TYRNMapLayer* layer = factory->CreateVectorLayer(file, first)) {
    // Hidden before it is handed over, since the layer serves only as access to the attributes.
    layer->SetUserVisible(0);
    layer->SetDisplayable(0);
    if (gSeams.giveToAttributeManager)
      gSeams.giveToAttributeManager(manager, layer);
    else
      layer->DestroyNow();
  }
}

// A topology's arcs, nodes and areas: show its area layer when there is one.
void PreferTopologyAreas(FILE* file, int* number) {
  GDBLayer_t* layer = IMPWithoutFatal([&] { return GDBGetLayer(file, *number); });
  if (!layer) return;
  const int topo = IMPWithoutFatal([&] { return GDBIsTopoLayer(layer); });
  // Any other value means the layer is not one of a topology's three parts, and the caller's
  // number stays as it is.
  if (topo < 1 || topo > 3) return;
  GDBLayer_t* arcs = nullptr;
  GDBLayer_t* nodes = nullptr;
  GDBLayer_t* areas = nullptr;
  IMPWithoutFatal([&] { return GDBGetTopoLayers(layer, &arcs, &nodes, &areas); });
  // Areas come first, then arcs, then nodes. If none is reported the number is left alone.
  GDBLayer_t* chosen = areas ? areas : arcs ? arcs : nodes;
  if (chosen) *number = GDBLayer2Segment(chosen);
}

}  // namespace

// Returns the table installed before, so a caller can put it back later. Null removes all hooks.
// The entries are copied at this moment, so changing the caller's table afterwards has no effect
// until it is installed again.
const TYRNMapLayerFactoryHooks* TYRNSetMapLayerFactoryHooks(const TYRNMapLayerFactoryHooks* seams) {
  const TYRNMapLayerFactoryHooks* former = gInstalled;
  gInstalled = seams;
  gSeams = seams ? *seams : TYRNMapLayerFactoryHooks{};
  return former;
}

TYRNMapLayerFactory::TYRNMapLayerFactory(TYRNObject* parent) : TYRNObject(parent, "TYRNMapLayerFactory") {
  if (!gRegistered) {
    GetTYRNRegistry()->RegisterClass(this, "TYRNMapLayerFactory", "TYRNObject", nullptr);
    gRegistered = true;
  }
  // The newest factory takes over as the shared one, even if an older one still exists.
  gInstance = this;
}

TYRNMapLayerFactory::~TYRNMapLayerFactory() {
  // An older factory that goes away must not clear the pointer to a newer one.
  if (gInstance == this) gInstance = nullptr;
}

TYRNMapLayerFactory* TYRNMapLayerFactory::Instance(TYRNObject* parent) {
  if (!gInstance) return new TYRNMapLayerFactory(parent);
  // The one factory moves to whichever parent asked last, rather than a second one being built.
  if (gInstance->GetParent() != parent) gInstance->ChangeParent(parent);
  return gInstance;
}

// Kind 1 leaves both the kind and the number to ChooseDefaultLayer. For images, number 0 means
// "choose the channels", a positive number names one channel and a negative one gives no layer.
// The caller receives a layer that is not yet in a map, except for drawing formats, whose layers
// are added here and null is returned.
TYRNMapLayer* TYRNMapLayerFactory::CreateLayer(FILE* file, int kind, int number) {
  // Must start at 0: ChooseDefaultLayer leaves it untouched when it settles on a raster or a
  // bitmap.
  int drawing = 0;
  // Remembered now because ChooseDefaultLayer overwrites the kind, and the bitmap case below needs
  // to know whether the caller asked for one outright.
  const bool chosen = kind == 1;
  if (kind == 1 && !ChooseDefaultLayer(file, &number, &kind, &drawing)) return nullptr;
  switch (kind) {
    case GDB_LAYERTYPE_IMAGE: {
      const int channels = ChannelCount(file);
      bool colourTable = false;
      const int tested = number ? number : 1;
      // A negative number shows nothing; its channel is not looked at.
      if (channels >= 1 && tested > 0) {
        // Channel 1 stands in for an open choice. If it has a colour table it is shown alone
        // through that table, even in a file with three or more channels.
        colourTable = ShowsColourTable(file, tested);
        if (colourTable && number == 0) number = 1;
      }
      // One or two channels cannot fill three guns, so the first is shown alone.
      if (number == 0 && (channels == 1 || channels == 2)) number = 1;
      if (number > 0 && !colourTable)
        colourTable = IMPWithoutFatal([&] { return GDBGetNumberJoins(file, GDB_LAYERTYPE_IMAGE, number); }) != 0;
      if (number < 0) return nullptr;
      // The number is positive by now only if it was asked for or one of the steps above settled
      // on channel 1.
      if (number > 0) return colourTable ? CreatePCTLayer(file, number, 2) : CreateGreyLayer(file, number);
      int red = 1, green = 2, blue = 3;
      ChooseRGBChannels(file, &red, &green, &blue);
      return CreateRGBLayer(file, red, green, blue);
    }
    case GDB_SEG_VECTOR:
      return drawing ? CreateAllVectorLayers(file) : CreateVectorLayer(file, number);
    case GDB_SEG_BITMAP:
      // A file that holds nothing but a 1-bit picture shows it in the
      // colours it gives: a mask of its own would take a pool colour.
      if (chosen)
        if (TYRNMapLayer* picture = CreateBitPictureLayer(file, number)) return picture;
      return CreateBitmapLayer(file, number);
    default:
      return nullptr;
  }
}

TYRNMapLayer* TYRNMapLayerFactory::CreateBitPictureLayer(FILE* file, int segment) {
  const bool ownColours = HasClassColours(file, segment, GDB_SEG_BITMAP);
  if (!ownColours && !IsBlackOnWhiteFormat(fp2type(file))) return nullptr;
  // The negative number tells CreatePCTLayer that this is a bitmap segment, not a channel. It may
  // return null, and CreateLayer then falls back to an ordinary bitmap layer.
  TYRNMapLayer* layer = CreatePCTLayer(file, -segment, 2);
  auto* picture = dynamic_cast<TYRNMapPCTLayer*>(layer);
  // White and black are bound only when the layer found no usable colour table, so colours read
  // from the file are kept.
  if (picture && !picture->HasUsablePCT()) picture->BindBitColours(XOMColor(255, 255, 255), XOMColor(0, 0, 0));
  return layer;
}

TYRNMapLayer* TYRNMapLayerFactory::CreateVectorLayer(FILE* file, int segment) {
  if (!IMPHandleValid(file)) return nullptr;
  // Segment 0 asks for the file's first vector segment. A negative number, such as the -1 set for
  // an unconnected table, is refused below.
  if (segment == 0) segment = IMPWithoutFatal([&] { return GDBSegNext(file, GDB_SEG_VECTOR, 0); });
  if (segment <= 0 || !gSeams.createVectorLayer) return nullptr;
  return gSeams.createVectorLayer(FileIdOf(file), segment);
}

TYRNMapLayer* TYRNMapLayerFactory::CreateGreyLayer(FILE* file, int channel) {
  TYRNRasterLayer* gun = ChannelObject(file, channel);
  if (!gun) return nullptr;
  // One channel feeds all three guns, so grey needs no layer class of its own.
  auto* layer = new TYRNMapRGBLayer(gun, gun, gun, -1);
  layer->SetLayerColourMode(1);
  OfferOverviews(file);
  return layer;
}

TYRNMapLayer* TYRNMapLayerFactory::CreateRGBLayer(FILE* file, int red, int green, int blue) {
  TYRNRasterLayer* guns[3] = {ChannelObject(file, red), ChannelObject(file, green), ChannelObject(file, blue)};
  // All three channels are checked before anything is built, so a failure leaves no half-made
  // layer behind.
  if (!guns[0] || !guns[1] || !guns[2]) return nullptr;
  auto* layer = new TYRNMapRGBLayer(guns[0], guns[1], guns[2], -1);
  OfferOverviews(file);
  return layer;
}

TYRNMapLayer* TYRNMapLayerFactory::CreateRGBLayerFromChannels(FILE* redFile, int red, FILE* greenFile, int green,
                                                              FILE* blueFile, int blue) {
  if (!redFile || !greenFile || !blueFile) return nullptr;
  TYRNRasterLayer* guns[3] = {ChannelObject(redFile, red), ChannelObject(greenFile, green),
                              ChannelObject(blueFile, blue)};
  if (!guns[0] || !guns[1] || !guns[2]) return nullptr;
  auto* layer = new TYRNMapRGBLayer(guns[0], guns[1], guns[2], -1);
  OfferOverviews(redFile);
  // Each file is offered once. With red and blue from one file and green from another, the
  // question can come up twice, not three times.
  if (greenFile != redFile) OfferOverviews(greenFile);
  if (blueFile != redFile && blueFile != greenFile) OfferOverviews(blueFile);
  return layer;
}

TYRNMapLayer* TYRNMapLayerFactory::CreateRGBLayerFromFile(FILE* file, int red, int green, int blue) {
  if (red == -1) red = 1;
  if (green == -1) green = 2;
  if (blue == -1) blue = 3;
  const int channels = ChannelCount(file);
  // Above 14 channels the choice is made afresh and replaces the numbers passed in, including
  // those the caller gave.
  if (channels > 14) ChooseRGBChannels(file, &red, &green, &blue);
  TYRNRasterLayer* redGun = channels >= 1 ? ChannelObject(file, red) : nullptr;
  if (!redGun) return nullptr;
  // Missing channels are filled with the red one. A file with two channels and no numbers given
  // shows 1, 2, 1, and a file with one shows it in all three guns.
  TYRNRasterLayer* greenGun = channels < 2 ? redGun : ChannelObject(file, green);
  TYRNRasterLayer* blueGun = channels < 3 ? redGun : ChannelObject(file, blue);
  if (!greenGun || !blueGun) return nullptr;
  return new TYRNMapRGBLayer(redGun, greenGun, blueGun, 2);
}

TYRNMapLayer* TYRNMapLayerFactory::CreatePCTLayer(FILE* file, int number, int mode) {
  // The sign selects the source: 5 is channel 5, -5 is bitmap segment 5. Zero finds nothing and
  // gives null.
  TYRNLayer* source =
      number > 0 ? LayerObject(file, GDB_LAYERTYPE_IMAGE, number) : LayerObject(file, GDB_SEG_BITMAP, -number);
  if (!source) return nullptr;
  TYRNMapLayer* layer = nullptr;
  // An installed hook has the final say: if it returns null, the plain layer is not tried. The
  // mode reaches only the hook.
  if (gSeams.createPCTLayer)
    layer = gSeams.createPCTLayer(source, mode);
  else if (auto* image = dynamic_cast<TYRNRasterLayer*>(source))
    layer = new TYRNMapPCTLayer(image);
  if (layer) OfferOverviews(file);
  return layer;
}

TYRNMapLayer* TYRNMapLayerFactory::CreateBitmapLayer(FILE* file, int segment) {
  if (!IMPHandleValid(file)) return nullptr;
  // Accepts the negative form used for bitmaps by CreatePCTLayer as well as the plain segment
  // number.
  segment = std::abs(segment);
  if (segment == 0) segment = IMPWithoutFatal([&] { return GDBSegNext(file, GDB_SEG_BITMAP, 0); });
  TYRNLayer* source = LayerObject(file, GDB_SEG_BITMAP, segment);
  return source ? new TYRNMapBitmapLayer(source) : nullptr;
}

TYRNMapLayer* TYRNMapLayerFactory::CreateAllVectorLayers(FILE* file) {
  TYRNProject* project = CurrentProject();
  if (!project || !IMPHandleValid(file) || !gSeams.createVectorLayer) return nullptr;
  auto* map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
  if (!map) map = NewMapForFile(project, file);
  TYRNMapArea* area = map->GetCurrentArea();
  if (!area) area = map->FindAreaByIndex(map->NewArea(-1.0, -1.0));
  const int fileId = FileIdOf(file);
  int last = -1;
  // A first pass to learn the last segment number, which the second pass needs in order to set the
  // displayable state of each layer as it is added.
  for (int s = 0; (s = IMPWithoutFatal([&] { return GDBSegNext(file, GDB_SEG_VECTOR, s); })) > 0;) last = s;
  for (int s = 0; (s = IMPWithoutFatal([&] { return GDBSegNext(file, GDB_SEG_VECTOR, s); })) > 0;) {
    TYRNMapLayer* layer = gSeams.createVectorLayer(fileId, s);
    // A segment that yields no layer is skipped, and the rest of the drawing still loads.
    if (!layer) continue;
    layer->SetInMemory(0);
    layer->SetPriority(0, 1);
    layer->SetDisplayable(s == last ? 1 : 0);
    map->AddLayer(layer, area, 1, 1, 1);
  }
  // Done once after the loop, when all the layers are in the area, rather than after each one.
  if (project->GetViewWindow()) {
    const TKVAppHooks* links = TKVGetAppHooks();
    TYRNObject* view = project->GetActiveWUXView();
    if (view && links && links->zoomToAreaOverview) links->zoomToAreaOverview(view);
  }
  // Null does not signal failure here: the layers are already in the map, so there is none for the
  // caller to add.
  return nullptr;
}

// Looks for raster channels first, then vector segments, then bitmaps, and returns 0 if the file
// has none of them. The drawing flag is optional and is written only for vectors.
int TYRNMapLayerFactory::ChooseDefaultLayer(FILE* file, int* number, int* kind, int* drawing) {
  if (!IMPHandleValid(file) || !number || !kind) return 0;
  if (ChannelCount(file) >= 1) {
    *kind = GDB_LAYERTYPE_IMAGE;
    // A positive channel from the caller is kept; a negative one becomes 0, which leaves the
    // choice of channels to CreateLayer.
    if (*number < 0) *number = 0;
    return 1;
  }
  const int first = IMPWithoutFatal([&] { return GDBSegNext(file, GDB_SEG_VECTOR, 0); });
  if (first <= 0) {
    const int bitmap = IMPWithoutFatal([&] { return GDBSegNext(file, GDB_SEG_BITMAP, 0); });
    if (bitmap <= 0) return 0;
    *kind = GDB_SEG_BITMAP;
    *number = bitmap;
    return 1;
  }
  *kind = GDB_SEG_VECTOR;
  *number = first;
  GDBLayer_t* layer = IMPWithoutFatal([&] { return GDBGetLayer(file, first); });
  // A table has nothing to draw. The number becomes -1, which CreateVectorLayer refuses, and the
  // user is shown the table another way.
  if (layer && GDBGetLayerType(layer, 0) == GDB_LTYPE_TABLE) {
    *number = -1;
    ShowUnconnectedTables(this, file, first);
  } else {
    const char* name = fp2filename(file);
    // Such a file keeps its first vector segment, without the preference for areas. The name needs
    // only to contain ".adf", in upper or lower case.
    const bool coverageFile = fp2type(file) == kArcCoverageFormat && name && strcasestr(name, ".adf");
    if (!coverageFile) PreferTopologyAreas(file, number);
  }
  if (drawing) *drawing = IsDrawingFormat(fp2type(file)) ? 1 : 0;
  return 1;
}

void TYRNMapLayerFactory::ChooseRGBChannels(FILE* file, int* red, int* green, int* blue) {
  if (!red || !green || !blue) return;
  std::vector<double> centres;
  if (gSeams.bandWavelengths) gSeams.bandWavelengths(file, &centres);
  // Known wavelengths decide alone; the counting below is for files that give none.
  if (!centres.empty()) {
    ChooseByWavelength(file, centres, red, green, blue);
    return;
  }
  *red = 1, *green = 2, *blue = 3;
  const int channels = ChannelCount(file);
  // Below 50 channels the plain 1, 2, 3 stands, whether or not the file has that many.
  if (channels < 50) return;
  const int type = IMPWithoutFatal([&] { return GDBChanType(file, 1); });
  // Counts the leading channels that share the type of channel 1, so that channels of another type
  // at the end do not shift the choice.
  int same = 1;
  while (same < channels && IMPWithoutFatal([&] { return GDBChanType(file, same + 1); }) == type) ++same;
  if (same < 50) return;
  // Spreads the guns over the run at about one, two and three quarters. With 200 equal channels
  // the quarter is 50 and the guns are 51, 101 and 151; with 50 it rounds down to 12, giving 13,
  // 25 and 37.
  const int q = same / 4;
  *red = q + 1, *green = 2 * q + 1, *blue = 3 * q + 1;
}

// Called once a layer exists, and its outcome never changes that layer. Every test that fails ends
// it silently, so the user is asked only when building overviews is possible and worthwhile.
void TYRNMapLayerFactory::OfferOverviews(FILE* file) {
  FMFileManager* manager = GetProjectFileManager();
  if (!manager || !IMPHandleValid(file)) return;
  FMGDBFile* entry = manager->FindByHandle(file);
  // Algorithm output lives in temporary files that are about to go.
  if (!entry || entry->IsDeletedAtClose()) return;
  int pixels = 0, lines = 0, channels = 0;
  IMPWithoutFatal([&] { return GDBSizeInfo(file, &pixels, &lines, &channels); });
  // One side above 8192 is enough: 8193 by 100 qualifies, 8192 by 8192 does not. A failed size
  // query leaves zeros and ends here too.
  if (channels < 1 || (pixels <= 8192 && lines <= 8192)) return;
  if (fp2type(file) != GDB_FORMAT_NATIVE || !fpTestFlag(file, FPF_WRITE)) return;
  int levels = 0;
  // Only the number of levels is used; the holder frees the returned list on every way out.
  std::unique_ptr<GDBOverview, HeapFree> overviews(IMPWithoutFatal([&] { return GDBGetOverviews(file, &levels); }));
  if (levels > 0) return;
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  const int yes = display->PopupDialog(kQuestionDialogKind, "@@Warning",
                                       "@BuildOver:This raster data does not have prebuilt overviews which will "
                                       "enhance performance.\nDo you wish to create overviews now?",
                                       "@@Yes|@@No", 1);
  if (yes != 1) return;
  if (gSeams.runOverviewPanel) gSeams.runOverviewPanel(file);
  if (TKVApp* app = GetTKVApp()) app->SetCursor(1, 1);
}

namespace {

// Whether the map layer shows that layer of the file: image layers through
// their first image port, vector layers through their vector port.
bool ShowsLayer(TYRNMapLayer* layer, int fileId, int number) {
  // Checked first because channel and segment numbers repeat from file to file.
  if (layer->GetFileId() != fileId) return false;
  // The first port found decides. An RGB layer is therefore known by its red channel alone: one
  // showing 3, 2, 1 matches 3 but not 2 or 1.
  const char* ports[] = {"RedImage", "BitmapImage", "PCTImage"};
  TYRNMapLayerPort* port = nullptr;
  if (TYRNMapLayer::IsImageLayer(layer)) {
    for (const char* name : ports)
      if ((port = layer->FindPort(name))) break;
  } else {
    port = layer->FindPort("Vector");
  }
  return port && port->GetLayerIndex() == number;
}

}  // namespace

// Returns a layer already in the area if one shows that number of the file, and otherwise builds
// one and adds it hidden. The file must already be known to the project's file manager. Null means
// that nothing was added by this function.
TYRNMapLayer* TYRNAreaLayerOfFile(TYRNMapArea* area, const char* fileName, const char* kindName, int32_t number,
                                  int32_t* created) {
  // Cleared before any early return, so the caller can read it after a failure as well.
  if (created) *created = 0;
  FMFileManager* manager = GetProjectFileManager();
  FMGDBFile* entry = manager && fileName ? manager->FindByName(fileName) : nullptr;
  if (!area || !entry) return nullptr;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (layer && ShowsLayer(layer, entry->GetFileId(), number)) return layer;
  }
  const int kind = IMPWithoutFatal([&] { return GDBShortNameToLayerType(kindName); });
  TYRNMapLayer* layer = TYRNMapLayerFactory::Instance(CurrentProject())->CreateLayer(entry->GetGDBFile(), kind, number);
  if (!layer) return nullptr;
  TYRNMap* map = area->GetMap();
  if (!map) {
    // Without a map nothing would take the new layer over, so it is destroyed rather than leaked.
    layer->DestroyNow();
    return nullptr;
  }
  // Hidden before it joins the map, so the lookup does not change what the user sees.
  layer->SetUserVisible(0);
  layer->SetDisplayable(0);
  map->AddLayer(layer, area, 0, 0, 1);
  // Set only once the layer is in the map, which lets the caller tell a new layer from one that
  // was already there.
  if (created) *created = 1;
  return layer;
}
