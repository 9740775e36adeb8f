// The image handler: reading the layers, box, size and reference system of a request, drawing them through a
// server view and encoding the picture, and answering feature-info requests with an HTML table.
#include "cv/mapserver/wmthandler.h"

#include <strings.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/help/domwriter.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/netlink.h"
#include "base/low/stringlist.h"
#include "base/low/xdr.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnstreams.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrnwriter.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layervisitor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapserver/gwsview.h"
#include "cv/mapserver/imageencoder.h"
#include "cv/mapserver/srsconvert.h"
#include "cv/mapserver/webserver.h"
#include "gearkit/wuutil.h"

namespace {

const int kMaxImageSide = 1500;
// A client asking for more features than this gets this many: every hit
// costs a pick, and a page of more rows is of no use to anyone.
const int kMaxFeatureCount = 1000;
const double kPickTolerance = 5.0;
// The largest raster side a view can take.
const double kLargestRaster = 2147483646.0;
const int kStreamPiece = 4096;
// How far the box's corner may stray from a pixel edge on its way from the
// client's ground coordinates over the sheet to view pixels. A box of whole
// file pixels lands up to some hundred-thousandths of a pixel beside them,
// the more the smaller the pixels and the box; a thousandth of a pixel
// is nothing anybody could see.
const double kEdgeSlack = 1e-3;
// How far apart two view raster sizes may be and still be one scale: the
// box's corners come over the sheet with some hundred-millionths of a
// pixel of rounding in the size of the raster; a millionth of a pixel over
// the whole raster moves no pixel.
const double kSizeSlack = 1e-6;

RUDSelectionHooks gSelectionSeams{};

// Whether two view raster sizes are one: apart by rounding alone, and with
// the same whole pixels, which decide where the raster ends.
bool SameSize(double a, double b) {
  return std::fabs(a - b) < kSizeSlack && std::trunc(a) == std::trunc(b) && std::ceil(a) == std::ceil(b);
}

// The view pixel whose top-left corner holds the raster position: a
// position next to an edge is on it, so that a box of whole pixels keeps
// its first row and column.
double PixelEdge(double position) {
  const double edge = std::round(position);
  return std::fabs(position - edge) <= kEdgeSlack ? edge : std::floor(position);
}

TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

void PostMissing(const char* name) { PostMessageF("@RUD-Missing-Param:Parameter %s is missing", name); }

void PostInvalid(const char* value, const char* name) {
  PostMessageF("@RUD-Invalid-Value:Value %s is invalid for parameter %s", value ? value : "", name);
}

// A decimal number of the request; nan and inf would travel into the
// projections and raster sizes, so they are refused like any bad value.
int ReadFinite(RUDRequest* request, const char* name, double* value) {
  const char* text = request->GetParameter(name);
  if (!text) {
    PostMissing(name);
    return 0;
  }
  *value = std::atof(text);
  if (std::isfinite(*value)) return 1;
  PostInvalid(text, name);
  return 0;
}

std::vector<TYRNMapLayer*> MapLayersOf(XOMBag* bag) {
  std::vector<TYRNMapLayer*> layers;
  XOMIter iter(bag);
  for (XOMObject* object = iter.Current(); object; object = iter.Next())
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) layers.push_back(layer);
  return layers;
}

struct BagDelete {
  void operator()(XOMBag* bag) const { delete bag; }
};
using OwnedBag = std::unique_ptr<XOMBag, BagDelete>;

// The layer name clients use, compared without case.
std::string ClientName(const TYRNObject* layer) {
  HeapText stripped(StripBlanksAndCommas(layer->GetNameRef()));
  return stripped ? std::string(stripped.get()) : std::string();
}

// Runs a function over every map layer under the root.
template <class Fn>
class EachLayer : public TYRNLayerCallback {
 public:
  explicit EachLayer(Fn fn) : fn(std::move(fn)) {}
  int Visit(TYRNObject* layer) override {
    fn(static_cast<TYRNMapLayer*>(layer));
    return 1;
  }

 private:
  Fn fn;
};

template <class Fn>
void ForEachLayer(TYRNObject* root, Fn fn) {
  EachLayer<Fn> callback(std::move(fn));
  TYRNLayerVisitor visitor;
  visitor.VisitMaps(&callback, root);
  visitor.ResetStopping();
}

// Shows exactly the layers of the set; whether any layer changed.
int SyncLayerVisibility(TYRNObject* root, XOMBag* layers) {
  int altered = 0;
  ForEachLayer(root, [&](TYRNMapLayer* layer) {
    const int wanted = layers->IsMember(layer) ? 1 : 0;
    if ((layer->IsDisplayable() ? 1 : 0) == wanted) return;
    layer->SetDisplayable(wanted);
    altered = 1;
  });
  return altered;
}

// The one map of all the layers, or null (with *unique 0) when they
// belong to several; the same for their area.
TYRNMap* CommonMap(XOMBag* layers, int* uniqueMap, TYRNObject** area, int* uniqueArea) {
  TYRNMap* map = nullptr;
  *uniqueMap = 1;
  if (area) *area = nullptr;
  if (uniqueArea) *uniqueArea = 1;
  int first = 1;
  for (TYRNMapLayer* layer : MapLayersOf(layers)) {
    TYRNMap* layerMap = layer->GetMap();
    TYRNObject* layerArea = layer->GetArea();
    if (first) {
      first = 0;
      map = layerMap;
      if (area) *area = layerArea;
      continue;
    }
    if (layerMap != map) *uniqueMap = 0;
    if (area && layerArea != *area) *uniqueArea = 0;
  }
  if (!map) *uniqueMap = 0;
  return *uniqueMap ? map : nullptr;
}

void PostNoUniqueMap() { PostMessageF("@RUD-NoUniqueMap:No unique map could be found for requested layers"); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}

// Names and values come from files the server does not control; a page
// must show them, never run them.
std::string EscapeHtml(const char* text) { return EscapeMarkup(text); }

void WriteCell(TYRNCharArrayWriter* writer, GDBLayer_t* gdb, int shapeId, int field) {
  const GDBDefn* defn = GDBGetFieldDefn(gdb, field);
  const GDBField* value = GDBGetFieldValue(gdb, shapeId, field);
  if (!defn || !value) {
    writer->Write("\t\t<TD>---</TD>\n");
    return;
  }
  switch (defn->nType) {
    case GDB_FIELD_FLOAT:
      writer->Write(Format("\t\t<TD>%f</TD>\n", static_cast<double>(value->f)).c_str());
      return;
    case GDB_FIELD_DOUBLE:
      writer->Write(Format("\t\t<TD>%f</TD>\n", value->d).c_str());
      return;
    case GDB_FIELD_STRING:
      writer->Write(Format("\t\t<TD>%s</TD>\n", EscapeHtml(value->s).c_str()).c_str());
      return;
    case GDB_FIELD_INTEGER:
      writer->Write(Format("\t\t<TD>%d</TD>\n", value->i).c_str());
      return;
    case GDB_FIELD_COUNTED_INT: {
      std::string cell = "\t\t<TD>";
      const int32_t count = value->l ? value->l[0] : 0;
      for (int32_t k = 1; k <= count; ++k) cell += Format(k < count ? "%d," : "%d", value->l[k]);
      writer->Write((cell + "</TD>\n").c_str());
      return;
    }
    default:
      writer->Write("\t\t<TD>---</TD>\n");
  }
}

void WriteTableHead(TYRNCharArrayWriter* writer, TYRNMapLayer* layer, GDBLayer_t* gdb) {
  writer->Write(EscapeHtml(layer->GetNameRef()).c_str());
  writer->Write("<TABLE BORDER=1>\n\t<TR>\n");
  writer->Write("\t\t<TH>Shape Id</TH>\n");
  const int fields = GDBGetNumFields(gdb);
  for (int f = 0; f < fields; ++f) {
    const char* description = GDBGetFieldDesc(gdb, f);
    const char* title = description && description[0] ? description : GDBGetFieldName(gdb, f);
    writer->Write(Format("\t\t<TH>%s</TH>\n", EscapeHtml(title).c_str()).c_str());
  }
  writer->Write("\t</TR>\n");
}

}  // namespace

void RUDSetSelectionHooks(const RUDSelectionHooks* seams) { gSelectionSeams = seams ? *seams : RUDSelectionHooks{}; }

// ---- the server view ----

RUDViewHolder::~RUDViewHolder() { DropView(); }

void RUDViewHolder::ViewDestroyedCB(XOMEvent* event) {
  auto* holder = static_cast<RUDViewHolder*>(event->GetUserData());
  if (holder) holder->view = nullptr;
}

void RUDViewHolder::DropView() {
  if (!view) return;
  TYRNGWSView* old = view;
  view = nullptr;
  old->RemoveCallback(WObjectDestroyEvent::Code, ViewDestroyedCB, EvAny, old, this);
  old->DestroyNow();
}

void RUDViewHolder::UseView(TYRNMap* map, TYRNObject* area) {
  if (view && view->GetParent() == map && view->GetArea() == area) return;
  DropView();
  view = new TYRNGWSView(map, "RUDView", map, area);
  view->AddCallback(WObjectDestroyEvent::Code, ViewDestroyedCB, EvImmediate, view, this);
}

int RUDViewHolder::SyncVisibility(XOMBag* layers) {
  TYRNProject* project = CurrentProject();
  return project && layers ? SyncLayerVisibility(project, layers) : 0;
}

InputStream* RUDViewHolder::Render(XOMBag* layers, SRSConvert* srs, const RUDBBox* box, int width, int height,
                                   ImageEncoder* encoder, int render) {
  if (!layers || !srs || !box || !encoder) return nullptr;
  int uniqueMap = 0, uniqueArea = 0;
  TYRNObject* area = nullptr;
  TYRNMap* map = CommonMap(layers, &uniqueMap, &area, &uniqueArea);
  if (!map) {
    PostNoUniqueMap();
    return nullptr;
  }
  if (!srs->IsGeoreferenced()) {
    area = nullptr;
  } else if (!uniqueArea) {
    PostMessageF("@RUD-NoUniqueArea:No unique area could be found for requested layers");
    return nullptr;
  }
  UseView(map, area);
  if (SyncVisibility(layers)) WUDispatchEvents(3);
  // The dispatcher may have taken the map or the view away meanwhile.
  if (!view) return nullptr;

  auto* mapArea = dynamic_cast<TYRNMapArea*>(area);
  double px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  srs->ToPaper(box->minX, box->minY, mapArea, &px0, &py0);
  srs->ToPaper(box->maxX, box->maxY, mapArea, &px1, &py1);
  if (std::fabs(px1 - px0) < 1e-9 || std::fabs(py1 - py0) < 1e-9) return nullptr;

  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  double sx = (paper.x + paper.width) * width / (px1 - px0);
  double sy = (paper.y + paper.height) * height / (py1 - py0);
  if (!(sx >= 1) || !(sy >= 1)) return nullptr;
  if (sx > kLargestRaster || sy > kLargestRaster) {
    // So small a box would need a view raster wider than a raster can be.
    const std::string text = Format("%.17g,%.17g,%.17g,%.17g", box->minX, box->minY, box->maxX, box->maxY);
    PostInvalid(text.c_str(), "BBox");
    return nullptr;
  }
  // The same scale asked again takes the view layer made for it before,
  // with the chain that renders and the pictures it keeps, where a raster
  // of a size apart by rounding alone would start both afresh.
  for (int i = 0; i < map->GetChildCount(); ++i) {
    auto* made = dynamic_cast<TYRNViewLayer*>(map->GetChild(i));
    if (made && made->GetView() == view && SameSize(made->GetXSize(), sx) && SameSize(made->GetYSize(), sy)) {
      sx = made->GetXSize();
      sy = made->GetYSize();
      break;
    }
  }
  view->SetRasterSize(sx, sy);
  TYRNViewLayer* viewLayer = view->GetViewLayerRef();
  if (!viewLayer) return nullptr;
  double rx = 0, ry = 0;
  viewLayer->MapToRaster(px0, py1, &rx, &ry);
  rx = PixelEdge(rx);
  ry = PixelEdge(ry);
  // A box far off the sheet lies past what a pixel position can hold.
  if (!(std::fabs(rx) <= kLargestRaster) || !(std::fabs(ry) <= kLargestRaster)) return nullptr;
  XOMRect rect(static_cast<int>(rx), static_cast<int>(ry), width, height);
  view->SetViewport(rect.x, rect.y, rect.width, rect.height);
  if (!render) return nullptr;
  // Each answer is a picture of its own, seldom asked again: what the view
  // layer keeps of earlier pictures outside this one makes room for it, so
  // that the system does not clear fresh pages for every answer.
  if (TYRNTileManager* tiles = TYRNTileManager::GetDefaultManager()) tiles->DiscardOutside(viewLayer, rect);

  unsigned char* planes[3] = {nullptr, nullptr, nullptr};
  view->GetRenderedBuffers(&rect, &planes[0], &planes[1], &planes[2]);
  InputStream* stream = nullptr;
  if (planes[0] && planes[1] && planes[2])
    stream = encoder->Encode(planes[0], planes[1], planes[2], rect, rect, 255, 255, 255);
  for (unsigned char* plane : planes) std::free(plane);
  return stream;
}

// ---- Feature_Info ----

TYRNCharArrayWriter* RUDFeatureInfoWriter::Query(XOMBag* queryLayers, double x, double y, int count) {
  if (!queryLayers) return nullptr;
  int uniqueMap = 0;
  TYRNMap* map = CommonMap(queryLayers, &uniqueMap, nullptr, nullptr);
  if (!map) {
    PostNoUniqueMap();
    return nullptr;
  }
  if (!map->GetParent()) return nullptr;
  SyncLayerVisibility(map->GetParent(), queryLayers);

  std::unique_ptr<RUDSelection> selection(gSelectionSeams.create ? gSelectionSeams.create(map, kPickTolerance)
                                                                 : nullptr);
  auto* writer = new TYRNCharArrayWriter(1024);
  writer->Write("<HTML>\n");
  writer->Write("\t<BODY>\n");
  int hits = 0;
  int32_t previousLayer = -1;
  int tableOpen = 0;
  // A pick that has run through its hits may start over; a repeated hit
  // ends the answer instead of filling it with copies.
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int n = 0; selection && n < count; ++n) {
    int32_t layerId = -1;
    const int32_t shapeId = selection->NextHit(x, y, &layerId);
    if (shapeId == -1 || !seen.insert({layerId, shapeId}).second) break;
    ++hits;
    TYRNMapLayer* layer = map->FindLayerById(layerId);
    if (!layer || !layer->IsA("TYRNMapVectorLayer")) continue;
    GDBLayer_t* gdb = layer->GetGDBLayer();
    if (!gdb) continue;
    if (layerId != previousLayer) {
      if (tableOpen) writer->Write("</TABLE>\n");
      previousLayer = layerId;
      WriteTableHead(writer, layer, gdb);
      tableOpen = 1;
    }
    writer->Write("\t<TR>\n");
    writer->Write(Format("\t\t<TD>%d</TD>\n", shapeId).c_str());
    const int fields = GDBGetNumFields(gdb);
    for (int f = 0; f < fields; ++f) WriteCell(writer, gdb, shapeId, f);
    writer->Write("\t</TR>\n");
  }
  if (tableOpen) writer->Write("</TABLE>\n");
  writer->Write(Format("%d feature sent\n", hits).c_str());
  writer->Write("\t</BODY>\n");
  writer->Write("</HTML>\n");
  writer->Close();
  return writer;
}

// ---- the handler ----

namespace {

RUDHandler* MakeImageHandler(const char* name) { return new WMTHandler(nullptr, name); }

}  // namespace

void WMTInstallHandlerMaker() { RUDSetImageHandlerMaker(MakeImageHandler); }

WMTHandler::WMTHandler(TYRNObject* parent, const char* name) : RUDHandler(parent, name) {
  mcRegisterTYRNClass("WMTHandler", "RUDHandler", nullptr);
  srsList = new TYRNObject(this, "SRSList");
  encoderList = new TYRNObject(this, "EncoderList");
  new JPegEncoder(encoderList, "JPEG");
  new ZyqEncoder(encoderList, "ZYQ");
  new GifEncoder(encoderList, "GIF");
  new GifBWEncoder(encoderList, "GIFBW");
}

WMTHandler::~WMTHandler() {
  if (namesProject)
    namesProject->RemoveCallback(WObjectDestroyEvent::Code, ProjectDestroyedCB, EvAny, namesProject, this);
  DestroyStringList(projectLayerNames);
}

void WMTHandler::ProjectDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<WMTHandler*>(event->GetUserData());
  if (!self) return;
  DestroyStringList(self->projectLayerNames);
  self->projectLayerNames = nullptr;
  self->namesProject = nullptr;
}

void WMTHandler::CollectProjectLayerNames() {
  TYRNProject* project = CurrentProject();
  if (projectLayerNames || !project) return;
  StringList names = nullptr;
  ForEachLayer(project, [&](TYRNMapLayer* layer) {
    if (layer->IsDisplayable()) names = AddStringToList(names, ClientName(layer).c_str());
  });
  projectLayerNames = names;
  namesProject = project;
  project->AddCallback(WObjectDestroyEvent::Code, ProjectDestroyedCB, EvImmediate, project, this);
}

XOMBag* WMTHandler::SelectLayers(StringList names) {
  TYRNProject* project = CurrentProject();
  if (!project || !names) return nullptr;
  const int all = IsInStringList(names, "AllProject");
  auto* bag = new XOMBag;
  ForEachLayer(project, [&](TYRNMapLayer* layer) {
    if (all || IsInStringList(names, ClientName(layer).c_str())) bag->Add(layer);
  });
  if (bag->GetCount() > 0) return bag;
  delete bag;
  return nullptr;
}

int WMTHandler::GetBBox(RUDRequest* request, RUDBBox* box) {
  HeapList values(request->GetParameterList("BBox"));
  if (!values) return 0;
  if (CountStringList(values.get()) < 4) {
    PostMessageF("@GWSBBox-4Values:A valid BBox must be at least 4 values");
    return 0;
  }
  double v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = std::atof(values.get()[i]);
    if (!std::isfinite(v[i])) {
      PostInvalid(request->GetParameter("BBox"), "BBox");
      return 0;
    }
  }
  box->minX = v[0];
  box->minY = v[1];
  box->maxX = v[2];
  box->maxY = v[3];
  if (box->minX >= box->maxX || box->minY >= box->maxY) {
    *box = RUDBBox{};
    PostMessageF("@GWSBBox-MinMaxError:BBox minimum shouldn't be greater than the maximum");
    return 0;
  }
  return 1;
}

int WMTHandler::GetSize(RUDRequest* request, const char* name, int* value) {
  if (!value) {
    PostMessageF("@RUD-UnexpectedError:Unexpected error!!!!");
    return 0;
  }
  const char* text = request->GetParameter(name);
  if (!text) {
    PostMissing(name);
    return 0;
  }
  // Read wide so that a huge number is refused rather than wrapped.
  const long long size = std::strtoll(text, nullptr, 10);
  if (size <= 0 || size > kMaxImageSide) {
    PostInvalid(text, name);
    PostMessageF("@RUD-MaximumValues:Valid range is between 1 and 1500");
    return 0;
  }
  *value = static_cast<int>(size);
  return 1;
}

SRSConvert* WMTHandler::FindSRS(const char* text) {
  // Keyed by the code, not the text, so that clients cannot grow the list
  // without end by spelling one code many ways.
  const int code = SRSGeneric::ParseCode(text);
  if (code < 0) return nullptr;
  const std::string key = code == 0 ? std::string("NONE") : Format("EPSG:%d", code);
  if (TYRNObject* known = srsList->GetNamedChild(key.c_str())) return static_cast<SRSConvert*>(known);
  auto* srs = new SRSGeneric(srsList, key.c_str(), code == 0 ? "NONE" : Format("%d", code).c_str());
  if (srs->IsValid()) return srs;
  srs->DestroyNow();
  return nullptr;
}

ImageEncoder* WMTHandler::FindEncoder(const char* name) const {
  for (int i = 0; i < encoderList->GetChildCount(); ++i) {
    TYRNObject* child = encoderList->GetChild(i);
    if (child && strcasecmp(child->GetNameRef(), name) == 0) return dynamic_cast<ImageEncoder*>(child);
  }
  return nullptr;
}

void WMTHandler::SendStream(InputStream* stream, RUDConnection* connection) {
  FILE* client = connection ? connection->client : nullptr;
  if (!client || (NETFlags(client) & NET_DEAD)) return;
  Debug("Image response - Writing %d byte to the socket\n", static_cast<int>(stream->Available()));
  unsigned char piece[kStreamPiece];
  for (;;) {
    const int count = stream->Read(piece, kStreamPiece);
    if (count < 0) break;
    if (count > 0) XDRSend(client, XDR_BYTE, count, piece);
    if (NETFlags(client) & NET_DEAD) break;
  }
}

void WMTHandler::Handle(RUDRequest* request, RUDConnection* connection) {
  if (!request) return;
  int failed = 0;

  const char* kind = request->GetParameter("Request");
  const int isMap = kind && strcasecmp(kind, "Map") == 0;
  const int isInfo = kind && strcasecmp(kind, "Feature_Info") == 0;
  if (!kind)
    PostMissing("Request");
  else if (!isMap && !isInfo)
    PostInvalid(kind, "Request");
  if (!isMap && !isInfo) failed = 1;

  RUDBBox box;
  if (!GetBBox(request, &box)) failed = 1;

  SRSConvert* srs = nullptr;
  if (const char* text = request->GetParameter("SRS")) {
    srs = FindSRS(text);
    if (!srs) {
      PostInvalid(text, "SRS");
      failed = 1;
    }
  } else {
    PostMissing("SRS");
    failed = 1;
  }

  int width = 0, height = 0;
  if (!GetSize(request, "Width", &width)) failed = 1;
  if (!GetSize(request, "Height", &height)) failed = 1;

  ImageEncoder* encoder = nullptr;
  if (const char* format = request->GetParameter("Format")) {
    encoder = FindEncoder(format);
    if (!encoder) {
      PostInvalid(format, "Format");
      failed = 1;
    }
  } else {
    PostMissing("Format");
    failed = 1;
  }

  CollectProjectLayerNames();

  OwnedBag layers;
  HeapList names(request->GetParameterList("Layers"));
  if (!names) {
    PostMissing("Layers");
    failed = 1;
  } else {
    const int all = FindEntryInStringList(names.get(), "AllProject");
    if (all >= 0 && projectLayerNames) {
      StringList expanded = nullptr;
      for (int i = 0; i < all; ++i) expanded = AddStringToList(expanded, names.get()[i]);
      expanded = AddStringList(expanded, projectLayerNames);
      for (int i = all + 1; names.get()[i]; ++i) expanded = AddStringToList(expanded, names.get()[i]);
      names.reset(expanded);
    }
    layers.reset(SelectLayers(names.get()));
    if (!layers) {
      PostMessageF("@RUD-Value-Unavailable:%s %s is unavailable", "Layers",
                   CountStringList(names.get()) > 0 ? names.get()[0] : "");
      failed = 1;
    } else if (CountStringList(names.get()) > 0 && strcasecmp(names.get()[0], "AllProject") != 0) {
      for (TYRNMapLayer* layer : MapLayersOf(layers.get())) {
        const int position = FindEntryInStringList(names.get(), ClientName(layer).c_str());
        if (position >= 0) layer->SetPriority(position, 1);
      }
    }
  }

  OwnedBag queryLayers;
  double x = 0, y = 0;
  int count = 0;
  if (isInfo) {
    HeapList queryNames(request->GetParameterList("Query_Layers"));
    if (!queryNames) {
      PostMissing("Query_Layers");
      failed = 1;
    } else {
      queryLayers.reset(SelectLayers(queryNames.get()));
      if (!queryLayers) {
        PostMessageF("@RUD-Value-Unavailable:%s %s is unavailable", "Query_Layers",
                     CountStringList(queryNames.get()) > 0 ? queryNames.get()[0] : "");
        failed = 1;
      }
    }
    if (!ReadFinite(request, "X", &x)) failed = 1;
    if (!ReadFinite(request, "Y", &y)) failed = 1;
    const char* countText = request->GetParameter("FEATURE_COUNT");
    if (!countText) {
      PostMissing("FEATURE_COUNT");
      return;
    }
    const long long asked = std::strtoll(countText, nullptr, 10);
    count = static_cast<int>(asked < 0 ? 0 : asked > kMaxFeatureCount ? kMaxFeatureCount : asked);
  }
  if (failed) return;

  if (isMap) {
    std::unique_ptr<InputStream> stream(viewHolder.Render(layers.get(), srs, &box, width, height, encoder, 1));
    if (stream)
      SendStream(stream.get(), connection);
    else
      PostMessageF("@RUDError:Error processing request");
  } else {
    viewHolder.Render(layers.get(), srs, &box, width, height, encoder, 0);
    std::unique_ptr<TYRNCharArrayWriter> writer(featureInfoWriter.Query(queryLayers.get(), x, y, count));
    FILE* client = connection ? connection->client : nullptr;
    if (writer && client && !(NETFlags(client) & NET_DEAD)) {
      Debug("Query response - Writing %d byte to the socket\n", writer->GetSize());
      if (writer->GetSize() > 0) XDRSend(client, XDR_BYTE, writer->GetSize(), writer->GetCharArray());
    }
  }
  Debug("...WMT Request completed\n");
}
