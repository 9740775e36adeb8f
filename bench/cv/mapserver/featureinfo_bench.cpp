// Feature queries answered in GML: a FeatureInfo query over loopback that
// returns 10,000 polygon features of a native file, each with its geometry
// and ten fields, selected by the attribute query "Code >= 0", against
// "ogr2ogr -f GML" writing the same features, read from a GeoPackage,
// with the same filter ("-where") (gdal-bin). Ours is the whole round
// trip: the request, the query, the answer built and sent and read by the
// client; ogr2ogr writes its file. The counter "ogr2ogr_over_ours" is the
// time ratio; both give the features and bytes they wrote.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapserver/webserver.h"
#include "shellproject.h"

namespace featureinfo_bench {

namespace {

constexpr int kGrid = 100;
constexpr int kFeatures = kGrid * kGrid;
constexpr double kCell = 10.0;
// Used in both the request and the ogr2ogr command. Codes run from 0 to 9,999, so it selects every
// feature while still making both sides evaluate it.
const char* const kFilter = "Code >= 0";

TYRNProject* gCurrent = nullptr;

// Shape i: the square of grid cell i, and its ten fields.
struct Feature {
  std::vector<GDBVertex> ring;
  std::string name;
  int code;
  double values[8];
};

// Depends on i alone, so the native file and the GeoPackage get identical features. For i = 205
// the cell is column 5, row 2: the square runs from (50, 20) to (59, 29), the name is "parcel 205"
// and the values are 102.5 to 109.5.
Feature FeatureOf(int i) {
  Feature f;
  const double x = (i % kGrid) * kCell, y = (i / kGrid) * kCell, e = kCell * 0.9;
  f.ring = {{x, y, 0}, {x + e, y, 0}, {x + e, y + e, 0}, {x, y + e, 0}, {x, y, 0}};
  f.name = "parcel " + std::to_string(i);
  f.code = i;
  for (int k = 0; k < 8; ++k) f.values[k] = i * 0.5 + k;
  return f;
}

std::string WriteNativeFile(int* segment) {
  const std::string path = BenchDir() + "/parcels.zyq";
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  if (!fp) return "";
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Parcels", "D", "");
  *segment = GDBLayer2Segment(gdb);
  GDBSetLayerType(gdb, 0);
  // The order of these calls fixes the field numbers used below: 0 for Name, 1 for Code and 2 + k
  // for the doubles.
  GDBAddField(gdb, "Name", GDB_FIELD_STRING, nullptr);
  GDBAddField(gdb, "Code", GDB_FIELD_INTEGER, nullptr);
  for (int k = 0; k < 8; ++k) GDBAddField(gdb, ("v" + std::to_string(k)).c_str(), GDB_FIELD_DOUBLE, nullptr);
  for (int i = 0; i < kFeatures; ++i) {
    const Feature f = FeatureOf(i);
    const int id = GDBCreateShape(gdb, -1);
    GDBSetVertices(gdb, id, static_cast<int>(f.ring.size()), f.ring.data());
    GDBField value;
    // The pointer is into f.name, so f has to live through the GDBSetFieldValue call. The same
    // value is then refilled through the member that fits each field's type.
    value.s = const_cast<char*>(f.name.c_str());
    GDBSetFieldValue(gdb, id, 0, value);
    value.i = f.code;
    GDBSetFieldValue(gdb, id, 1, value);
    for (int k = 0; k < 8; ++k) {
      value.d = f.values[k];
      GDBSetFieldValue(gdb, id, 2 + k, value);
    }
  }
  GDBClose(fp);
  return path;
}

// The same features as a GeoPackage, by way of a CSV of WKT.
bool WriteGeoPackage(const std::string& gpkg) {
  const std::string csv = BenchDir() + "/parcels.csv";
  FILE* f = std::fopen(csv.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "WKT,Name,Code,v0,v1,v2,v3,v4,v5,v6,v7\n");
  for (int i = 0; i < kFeatures; ++i) {
    const Feature feature = FeatureOf(i);
    // The WKT is quoted because its vertices are separated by commas, which would otherwise split
    // it into columns. The names are written bare, so they must stay free of commas and quotes.
    // Seventeen digits let every double read back exactly.
    std::fprintf(f, "\"POLYGON ((");
    for (size_t k = 0; k < feature.ring.size(); ++k)
      std::fprintf(f, "%s%.17g %.17g", k ? "," : "", feature.ring[k].x, feature.ring[k].y);
    std::fprintf(f, "))\",%s,%d", feature.name.c_str(), feature.code);
    for (double v : feature.values) std::fprintf(f, ",%.17g", v);
    std::fprintf(f, "\n");
  }
  std::fclose(f);
  // Type detection makes Code a number, so that the -where filter compares numerically. The WKT
  // column becomes the geometry and isn't kept as a field as well, and the layer name set here is
  // the element name counted later in the GML.
  const std::string command =
      "ogr2ogr -q -f GPKG " + gpkg + " " + csv +
      " -nln parcels -oo AUTODETECT_TYPE=YES -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO";
  // A GeoPackage left by an earlier run would make ogr2ogr refuse to create the layer again.
  std::remove(gpkg.c_str());
  return std::system(command.c_str()) == 0;
}

struct Scene {
  TerravaneSocketServer* server = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
};

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    gCurrent = StartShellProject();
    GetTKVApp()->SetProject(gCurrent);
    auto* map = new TYRNMap(gCurrent, "Sheet");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    int segment = -1;
    const std::string path = WriteNativeFile(&segment);
    const int fileId = gCurrent->GetFileManager()->OpenFile(path.c_str(), "r");
    s.layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
    // The request in BM_FeatureInfoOurs names the layer by this string, so the two must agree.
    s.layer->SetName("Parcels");
    map->AddLayer(s.layer, area, 1, 1, 0);
    TKVStartWebServer(-1);
    // The result is null if the server isn't of this type or didn't start; BM_FeatureInfoOurs
    // checks it before sending anything.
    s.server = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
    if (s.server) s.server->SetWaitMs(0);
    return s;
  }();
  return scene;
}

// One request over loopback; the answer as the client reads it.
std::string Request(TerravaneSocketServer* server, const std::string& body) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server->GetPort()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return "";
  }
  auto client = std::async(std::launch::async, [s, body] {
    // The body is preceded by its length in four bytes, lowest first, not counting the prefix
    // itself: 300 bytes gives 44, 1, 0, 0.
    const uint32_t n = static_cast<uint32_t>(body.size());
    const unsigned char prefix[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                     static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    const std::string framed = std::string(reinterpret_cast<const char*>(prefix), 4) + body;
    send(s, framed.data(), framed.size(), MSG_NOSIGNAL);
    std::string answer;
    std::vector<char> buffer(1 << 16);
    // The answer ends when recv returns 0, so the loop depends on the server closing the
    // connection. The client thread then closes its own end.
    for (ssize_t got; (got = recv(s, buffer.data(), buffer.size(), 0)) > 0;)
      answer.append(buffer.data(), static_cast<size_t>(got));
    close(s);
    return answer;
  });
  while (client.wait_for(std::chrono::seconds(0)) != std::future_status::ready) server->Poll();
  return client.get();
}

// Searching resumes one character after each match, so overlapping matches would count separately;
// the tags looked for here can't overlap.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

double gOurs = 0;

void BM_FeatureInfoOurs(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.server || !s.layer->GetGDBLayer()) return state.SkipWithError("no server or no layer");
  // The ">" of the filter may stand as it is in XML text, but a filter with "<" or "&" would have
  // to be escaped.
  const std::string body = std::string("FeatureInfo?message=<LayerInfoRequest><LayerQuery layerid=\"Parcels\">") +
                           "<PropertyFilter>" + kFilter + "</PropertyFilter></LayerQuery></LayerInfoRequest>";
  double seconds = 0;
  std::string answer;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    answer = Request(s.server, body);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const size_t features = Count(answer, "<LayerMember>");
  // Checked before gOurs is set, so a short or empty answer never yields a time ratio. Only the
  // last answer is counted, outside the timed loop.
  if (features != kFeatures)
    return state.SkipWithError(("the answer holds " + std::to_string(features) + " features").c_str());
  gOurs = seconds / double(state.iterations());
  state.counters["features"] = static_cast<double>(features);
  state.counters["bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(BM_FeatureInfoOurs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FeatureInfoOgr2ogr(benchmark::State& state) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) return state.SkipWithError("gdal-bin is not installed");
  const std::string gpkg = BenchDir() + "/parcels.gpkg", out = BenchDir() + "/parcels.gml";
  if (!WriteGeoPackage(gpkg)) return state.SkipWithError("ogr2ogr could not write the GeoPackage");
  const std::string command = "ogr2ogr -q -f GML " + out + " " + gpkg + " -where \"" + kFilter + "\"";
  double seconds = 0;
  for (auto _ : state) {
    // The GML driver writes a schema file beside its output. Both are removed before the clock
    // starts, so that each run creates them anew.
    std::remove(out.c_str());
    std::remove((BenchDir() + "/parcels.xsd").c_str());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ogr2ogr failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::string text;
  if (FILE* f = std::fopen(out.c_str(), "r")) {
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  // The trailing space matches opening tags that carry attributes; closing tags begin with "</"
  // and are passed over.
  state.counters["features"] = static_cast<double>(Count(text, "<ogr:parcels "));
  state.counters["bytes"] = static_cast<double>(text.size());
  // Mean seconds of ogr2ogr over mean seconds of ours: 0.6 against 0.2 gives 3. It is left out
  // when BM_FeatureInfoOurs, registered first, set no time.
  if (gOurs > 0) state.counters["ogr2ogr_over_ours"] = seconds / double(state.iterations()) / gOurs;
}
BENCHMARK(BM_FeatureInfoOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

}  // namespace featureinfo_bench
