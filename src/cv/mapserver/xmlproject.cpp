// Writing the project's map-service configuration (header, project entry, one entry per layer with its boxes) and
// the handler that serves it to a client.
#include "cv/mapserver/xmlproject.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/help/domwriter.h"
#include "base/low/heap.h"
#include "base/omxrst/geometry.h"
#include "base/proj/epsg.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnwriter.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapserver/webserver.h"
#include "gearkit/wpref.h"

namespace {

// Layer names and the host name come from files and the machine, not from
// this program: escaped, they can never end an attribute or a text.
std::string EscapeXml(const char* text) { return EscapeMarkup(text); }

// The format must take exactly four doubles and uses them in the order a to d. It reaches snprintf
// as a variable, so the compiler cannot be relied on to check this.
std::string Printf(const char* format, double a, double b, double c, double d) {
  char text[512];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// The layer's extents (x1, y1, x2, y2) in the target's system: as they are
// when the systems agree, converted when they can be; 0 otherwise. The
// y values come back ordered.
int ExtentIn(TYRNMapLayer* layer, TYRNGeoref* target, double* box) {
  TYRNGeoref* own = layer->GetGeorefRef();
  // A layer or target without a georeference gives 0, and Visit then leaves that box out instead
  // of writing an invented one.
  if (!own || !target) return 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!own->GetExtents(&x1, &y1, &x2, &y2)) return 0;
  if (!own->IsGeosysCompatible(target)) {
    if (!own->Projectable(target)) return 0;
    double xs[2] = {x1, x2};
    double ys[2] = {y1, y2};
    // Only the two opposite corners are converted, not points along the edges.
    if (!own->GeorefToGeoref(target, xs, ys, 2)) return 0;
    x1 = xs[0];
    x2 = xs[1];
    y1 = ys[0];
    y2 = ys[1];
  }
  box[0] = x1;
  // The extents may start at the upper edge: y1 = 500 and y2 = 100 come back as box[1] = 100 and
  // box[3] = 500. The x values keep the order they came in.
  box[1] = y1 < y2 ? y1 : y2;
  box[2] = x2;
  box[3] = y1 < y2 ? y2 : y1;
  return 1;
}

// Child order decides which map is taken. A null project fails the loop condition at once and
// gives null, which WriteHeader accepts.
TYRNMap* FirstMap(TYRNObject* project) {
  for (int i = 0; project && i < project->GetChildCount(); ++i)
    if (project->GetChild(i) && project->GetChild(i)->IsA("TYRNMap"))
      return static_cast<TYRNMap*>(project->GetChild(i));
  return nullptr;
}

// Each handler constructor calls this, and the static flag keeps the registration to one per
// process.
void RegisterClassOnce() {
  static int registered = 0;
  if (registered) return;
  registered = 1;
  GetTYRNRegistry()->RegisterClass(nullptr, "XMLProjectHandler", "RUDHandler", nullptr);
}

// A plain name of a file inside the folder: no separators and no way up.
int IsPlainFileName(const char* name) {
  // The dot tests compare the whole name, so "..", which would name the parent folder, is refused
  // while "..x" passes. "a/b.xml" fails on its separator and "map.xml" is accepted.
  return name && name[0] && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// A null value is replaced by an empty text because "%s" must not be given a null pointer.
void PostInvalid(const char* value, const char* name) {
  PostMessageF("@RUD-Invalid-Value:Value %s is invalid for parameter %s", value ? value : "", name);
}

TYRNObject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

}  // namespace

// ---- the configuration writer ----

MapServiceConfigWriter::MapServiceConfigWriter(TYRNWriter* writer, const char* hostName, int port)
    : writer(writer), hostName(hostName ? _HString(hostName) : nullptr), port(port) {}

// Only the host name belongs to this object. The writer stays with whoever passed it in.
MapServiceConfigWriter::~MapServiceConfigWriter() { std::free(hostName); }

// Without a map the opened elements are still written, so WriteTrailer has to follow in either
// case to close them.
void MapServiceConfigWriter::WriteHeader(TYRNMap* map) {
  if (!writer) return;
  writer->Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  writer->Write("<mapservice-config>\n");
  writer->Write("\t<map>\n");
  if (!map) return;
  WriteEntryHead("AllProject", 0);
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  // The paper comes as origin and size while WriteEntryTail wants corners: x = 10 with width 200
  // gives a maximum x of 210.
  const double box[4] = {paper.x, paper.y, paper.x + paper.width, paper.y + paper.height};
  WriteEntryTail(box);
}

// Closes the two elements WriteHeader opened, so it must come after the last entry and only once.
void MapServiceConfigWriter::WriteTrailer() {
  if (!writer) return;
  writer->Write("\t</map>\n");
  writer->Write("</mapservice-config>\n");
}

// The visitor calls Visit back for the layers. The trailer is written even when Visit ended the
// walk early, so the document is closed either way.
void MapServiceConfigWriter::WriteProject(TYRNObject* project) {
  WriteHeader(FirstMap(project));
  TYRNLayerVisitor visitor;
  visitor.VisitMaps(this, project);
  visitor.ResetStopping();
  WriteTrailer();
}

// Opens a maplayer element that only WriteEntryTail closes. Boxes written between the two calls
// land inside that entry. Callers check writer first, as it is used here without a test.
void MapServiceConfigWriter::WriteEntryHead(const char* layerId, int queryable) {
  writer->Write(("\t\t<maplayer layerid=\"" + EscapeXml(layerId) + "\" ").c_str());
  writer->Write(queryable ? "queryable=\"true\">\n" : "queryable=\"false\">\n");
  writer->Write("\t\t\t<layertype>image</layertype>\n");
  writer->Write("\t\t\t<mapprovider>CentrixConnector</mapprovider>\n");
  if (port != -1) writer->Write(("\t\t\t<port>" + std::to_string(port) + "</port>\n").c_str());
  if (hostName) writer->Write(("\t\t\t<hostname>" + EscapeXml(hostName) + "</hostname>\n").c_str());
}

// box: minimum x, minimum y, maximum x, maximum y.
void MapServiceConfigWriter::WriteBox(const char* head, const double* box) {
  writer->Write(head);
  // The attributes pair up by axis while the array pairs up by corner, hence the index order 0, 2,
  // 1, 3. A box of {1, 2, 3, 4} gives minx 1, maxx 3, miny 2 and maxy 4.
  writer->Write(Printf(" minx=\"%f\" maxx=\"%f\" miny=\"%f\" maxy=\"%f\"/>\n", box[0], box[2], box[1], box[3]).c_str());
}

// Must be the last call for an entry, since it ends the maplayer element. The paper box carries
// the SRS "NONE" because it lies in no ground system.
void MapServiceConfigWriter::WriteEntryTail(const double* paperBox) {
  WriteBox("\t\t\t<bbox SRS=\"NONE\"", paperBox);
  writer->Write("\t\t\t<style>\n");
  writer->Write("\t\t\t\t<name>Default</name>\n");
  writer->Write("\t\t\t</style>\n");
  writer->Write("\t\t</maplayer>\n");
}

// The result steers the walk: 0 ends it, 1 goes on. The name is tested before the type, so a
// nameless object of another class ends the walk too, while a named one is passed over without an
// entry.
int MapServiceConfigWriter::Visit(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  const char* name = object ? object->GetNameRef() : nullptr;
  if (!name || !name[0]) return 0;
  if (!writer || !layer) return 1;
  HeapText id(StripBlanksAndCommas(name));
  // Vector layers alone are marked queryable. The id may come back null from the stripping and is
  // then written empty.
  WriteEntryHead(id ? id.get() : "", object->IsA("TYRNMapVectorLayer"));

  ProjInfo_t geographic;
  InitProjInfo(&geographic, 0);
  // EPSG 4326 is WGS 84 longitude and latitude. If the code cannot be resolved or the layer cannot
  // be converted, the entry simply has no latlongbbox.
  if (EPSGCodeToProjInfo(4326, &geographic)) {
    auto* lonLat = new TYRNGeoref(nullptr, "EPSG:4326");
    lonLat->SetProjection(&geographic);
    double box[4];
    if (ExtentIn(layer, lonLat, box)) WriteBox("\t\t\t<latlongbbox ", box);
    // This georeference has no parent and serves one conversion, so it is destroyed by hand once
    // the box is written.
    lonLat->DestroyNow();
  }

  TYRNMapArea* area = layer->GetArea();
  TYRNGeoref* areaGeoref = area ? area->GetGeorefRef() : nullptr;
  // An area without a georeference is treated like one whose projection has no usable code: -1 and
  // 0 both suppress the coded box.
  const int code = areaGeoref ? ProjInfoToEPSGCode(areaGeoref->GetProjectionRef()) : -1;
  double extent[4];
  if (code != -1 && code != 0 && ExtentIn(layer, areaGeoref, extent)) {
    const ANCRect ground = area->GetGroundRect();
    // The ground corners may come in either order, so each axis is sorted before the intersection:
    // y0 = 900 and y1 = 100 become 100 and 900.
    const double groundBox[4] = {
        ground.x0 < ground.x1 ? ground.x0 : ground.x1, ground.y0 < ground.y1 ? ground.y0 : ground.y1,
        ground.x0 < ground.x1 ? ground.x1 : ground.x0, ground.y0 < ground.y1 ? ground.y1 : ground.y0};
    double both[4];
    LSCRangeIntersection(groundBox, extent, both);
    WriteBox(("\t\t\t<bbox SRS=\"" + std::to_string(code) + "\"").c_str(), both);
  }

  double paper[4] = {0, 0, 0, 0};
  // In a generation area the layer is reported with the area's whole paper rectangle. Elsewhere it
  // gets its own extents within the area.
  if (area && area->IsGenerationArea()) {
    const ANCRect rect = area->GetPaperRect();
    paper[0] = rect.x0;
    paper[1] = rect.y0;
    paper[2] = rect.x1;
    paper[3] = rect.y1;
  } else {
    layer->GetExtentsInArea(paper);
  }
  // Swapped so that miny is never above maxy, whichever branch supplied the values.
  if (paper[1] > paper[3]) std::swap(paper[1], paper[3]);
  WriteEntryTail(paper);
  return 1;
}

// ---- the handler ----

XMLProjectHandler::XMLProjectHandler(TYRNObject* parent, const char* name) : RUDHandler(parent, name) {
  RegisterClassOnce();
}

// The parameters are checked before the project is looked up or a file is created, so a refused
// request leaves nothing behind. Bad parameters post a message, while a missing project or
// connection ends the call silently.
void XMLProjectHandler::Handle(RUDRequest* request, RUDConnection* connection) {
  const char* output = request->GetParameter("output");
  if (!output) {
    PostMessageF("@RUD-Missing-Param:Parameter %s is missing", "output");
    return;
  }
  const int toSocket = strcasecmp(output, "socket") == 0;
  if (!toSocket && strcasecmp(output, "file") != 0) {
    PostInvalid(output, "output");
    return;
  }
  // A client may only have a file written where the user said files may
  // go, and only under a plain name there.
  std::string folder, target;
  if (!toSocket) {
    const char* directory = WPrefFetch("WebServerOutputDirectory");
    if (!directory || !directory[0]) {
      PostInvalid(output, "output");
      return;
    }
    const char* file = request->GetParameter("file");
    if (!file) {
      PostMessageF("@RUD-Missing-Param:Parameter %s is missing", "file");
      return;
    }
    if (!IsPlainFileName(file)) {
      PostInvalid(file, "file");
      return;
    }
    folder = directory;
    target = folder + "/" + file;
  }
  TYRNObject* project = CurrentProject();
  if (!project) return;
  if (toSocket) {
    if (!connection) return;
    TYRNSocketWriter socket(connection->client);
    MapServiceConfigWriter(&socket, request->GetHostName(), request->GetPort()).WriteProject(project);
    return;
  }
  // Written aside and renamed over the target, so a reader never sees half
  // a description and a failed write leaves the former file.
  std::string staged = folder + "/.xmlproject.XXXXXX";
  // mkstemp fills in the X characters in place, so it needs the string's own buffer. The staging
  // file sits in the target folder because rename cannot cross file systems.
  const int fd = mkstemp(&staged[0]);
  if (fd < 0) return;
  // The process mask can only be read by setting it, so it is put back at once. mkstemp creates
  // the file for its owner alone, and a mask of 022 turns that into 0644 here.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* file = fdopen(fd, "w");
  // When fdopen fails the descriptor is still open and the staging file exists, so both are
  // cleaned up here.
  if (!file) {
    close(fd);
    unlink(staged.c_str());
    return;
  }
  int ok = 0;
  {
    TYRNFileWriter writer(file);
    MapServiceConfigWriter(&writer, request->GetHostName(), request->GetPort()).WriteProject(project);
    // fflush hands the buffer to the system, ferror reports writes that failed earlier, and fsync
    // waits for the disk. All three must succeed before the rename may replace the former file.
    ok = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  }
  // After a failed write the rename is not even tried. In both failure cases the staging file is
  // removed.
  if (!ok || std::rename(staged.c_str(), target.c_str()) != 0) unlink(staged.c_str());
}
