// Drawing-exchange files read as vector layers: files of other programs
// against their own listing, the file structure, the entities' cases, the
// reading by id and hostile input.
#include "base/gdbfrmts/dxf/dxf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/omxinit.h"
#include "testsupport.h"

namespace dxf_test {

namespace {

struct Shape {
  std::string type, layer, handle, text, lineType;
  int color = 0;
  double width = 0;
  std::vector<GDBVertex> v;
  std::vector<std::string> extra;  // the attribute fields after the standard ones
};

std::vector<Shape> ReadLayer(GDBLayer_t* layer) {
  std::vector<Shape> out;
  for (int id = DXFGetNextShapeId(layer, -1); id != -1; id = DXFGetNextShapeId(layer, id)) {
    GDBShape* s = DXFGetShape(layer, id);
    if (!s) break;
    Shape r;
    GDBField* f = s->pasRecord;
    r.type = f[7].s;
    r.layer = f[3].s;
    r.handle = f[10].s;
    r.text = f[2].s;
    r.lineType = f[4].s;
    r.color = f[6].i;
    r.width = f[5].d;
    r.v.assign(s->pasVertices, s->pasVertices + s->nVertices);
    for (int k = 14; k < layer->nFields; k++) r.extra.push_back(f[k].s ? f[k].s : "");
    out.push_back(r);
  }
  return out;
}

// Traces written while the object lives.
std::string gTrace;
struct TraceCapture {
  DebugHandler old;
  TraceCapture() {
    gTrace.clear();
    DebugON();
    old = InstallDebugHandler([](const char* text) { gTrace += text; });
  }
  ~TraceCapture() {
    InstallDebugHandler(old);
    DebugRESTORE();
  }
};

// A whole file of the given sections' bodies; the ENTITIES section always.
std::string Dxf(const std::string& entities, const std::string& tables = "", const std::string& header = "",
                const std::string& blocks = "", const std::string& after = "") {
  std::string s;
  if (!header.empty()) s += "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n";
  if (!tables.empty()) s += "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n";
  if (!blocks.empty()) s += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  s += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n" + after + "0\nEOF\n";
  return s;
}

std::string LayerTable(const std::vector<std::pair<std::string, int>>& layers) {
  std::string s = "0\nTABLE\n2\nLAYER\n70\n" + std::to_string(layers.size()) + "\n";
  for (const auto& l : layers)
    s += "0\nLAYER\n5\n10\n2\n" + l.first + "\n70\n0\n62\n" + std::to_string(l.second) + "\n6\nDASHED\n";
  return s + "0\nENDTAB\n";
}

struct Open {
  FILE* fp = nullptr;
  Open(const TempDir& dir, const std::string& text, const char* name = "t.dxf") {
    const std::string path = dir.file(name);
    WriteFile(path, text);
    fp = DXFOpen(path.c_str(), "r");
  }
  ~Open() {
    if (fp) DXFClose(fp);
  }
  GDBLayer_t* Layer(int n) const { return DXFGetLayer(fp, n); }
};

// A drawing written by ezdxf, and the shapes it should give listed from
// ezdxf's own reading of its entities (inserted blocks through its own
// block expansion), one line per shape, layer by layer in file order.
const char* const kDrawingScript = R"PY(import ezdxf, sys
from ezdxf.math import Vec3


def make(ver, path):
    doc = ezdxf.new(ver)
    for name, col in (("B", 3), ("a", 7)):
        doc.layers.add(name, color=col)
    msp = doc.modelspace()
    blk = doc.blocks.new("BOX", base_point=(1, 1))
    blk.add_line((1, 1), (3, 1), dxfattribs={"layer": "0", "color": 4})
    blk.add_line((3, 1), (3, 4), dxfattribs={"layer": "0", "color": 5})
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "B", "color": 1})
    msp.add_point((2.5, 3.25), dxfattribs={"layer": "a"})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"layer": "B", "color": 2})
    msp.add_3dface([(0, 0, 1), (1, 0, 2), (1, 1, 3), (0, 1, 4)], dxfattribs={"layer": "a", "color": 6})
    msp.add_text("Label one", dxfattribs={"layer": "B", "insert": (4, 4), "height": 2, "color": 8})
    msp.add_polyline2d([(0, 0), (1, 2), (3, 1)], dxfattribs={"layer": "0", "color": 9})
    msp.add_polyline2d([(5, 5), (6, 7), (8, 6)], close=True, dxfattribs={"layer": "0", "color": 10})
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)], dxfattribs={"layer": "a", "color": 11})
    msp.add_blockref("BOX", (10, 20), dxfattribs={"layer": "B", "xscale": 2, "yscale": 3, "rotation": 90})
    if ver != "R12":
        msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)], dxfattribs={"layer": "a", "color": 12})
        msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)], close=True, dxfattribs={"layer": "a", "color": 13})
        msp.add_mtext("Plain words", dxfattribs={"layer": "B", "insert": (1, 2), "char_height": 1, "color": 14})
    doc.saveas(path)
    layer_color = {l.dxf.name.lower(): l.dxf.color for l in doc.layers}
    def colour(e, layer):
        c = e.dxf.color
        if c == 256:
            c = abs(layer_color.get(layer.lower(), 0))
        if c < 0 or c > 255:
            c = 255
        return 0 if c == 7 else c
    def pts(e):
        t = e.dxftype()
        if t == "LINE": return [e.dxf.start, e.dxf.end]
        if t == "POINT": return [e.dxf.location]
        if t == "SOLID": return [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2, e.dxf.vtx0]
        if t == "3DFACE": return [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
        if t in ("TEXT", "MTEXT"): return [e.dxf.insert]
        if t == "POLYLINE":
            v = [x.dxf.location for x in e.vertices]
            return v + ([v[0]] if e.is_closed else [])
        if t == "LWPOLYLINE":
            v = [Vec3(x[0], x[1], 0) for x in e.get_points("xy")]
            return v + ([v[0]] if e.closed else [])
        raise Exception(t)
    out = {}
    for e in msp:
        layer = e.dxf.layer
        if e.dxftype() == "INSERT":
            for src, v in zip(blk, e.virtual_entities()):
                out.setdefault(layer.lower(), []).append(
                    {"type": src.dxftype(), "layer": src.dxf.layer, "handle": src.dxf.handle,
                     "color": colour(src, layer), "text": "", "v": [list(p) for p in pts(v)]})
            continue
        text = e.dxf.text if e.dxftype() == "TEXT" else (e.plain_text() if e.dxftype() == "MTEXT" else "")
        out.setdefault(layer.lower(), []).append(
            {"type": e.dxftype(), "layer": layer, "handle": e.dxf.handle, "color": colour(e, layer), "text": text,
             "v": [list(p) for p in pts(e)]})
    for layer in sorted(out):
        for s in out[layer]:
            print(layer, s["type"], s["layer"], s["handle"] or "-", s["color"], len(s["v"]),
                  " ".join("%.17g %.17g %.17g" % tuple(p) for p in s["v"]), "|" + s["text"])


for ver, path in zip(sys.argv[1::2], sys.argv[2::2]):
    print("#" + ver)
    make(ver, path)
)PY";

std::string Describe(const std::string& layer, const Shape& s) {
  std::ostringstream o;
  o.precision(17);
  std::string lower = layer;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  o << lower << " " << s.type << " " << s.layer << " " << (s.handle.empty() ? "-" : s.handle) << " " << s.color << " "
    << s.v.size();
  for (const GDBVertex& v : s.v) o << " " << v.x << " " << v.y << " " << v.z;
  o << " |" << s.text;
  return o.str();
}

// Lines equal but for numbers within 1e-9.
bool SameListing(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string s, t;
  while (true) {
    const bool more = static_cast<bool>(x >> s), other = static_cast<bool>(y >> t);
    if (more != other) return false;
    if (!more) return true;
    if (s == t) continue;
    char* e1;
    char* e2;
    const double u = std::strtod(s.c_str(), &e1), v = std::strtod(t.c_str(), &e2);
    if (*e1 || *e2 || std::fabs(u - v) > 1e-9) return false;
  }
}

}  // namespace

// R12 and R2000 drawings, with LF and with CR LF line ends: the layers in
// the order 0, a, B, Defpoints, and every shape as ezdxf lists it.
TEST(DXF, ReadsDrawingsOfAnotherProgram) {
  TempDir dir;
  const std::string script = dir.file("drawing.py");
  WriteFile(script, kDrawingScript);
  std::string command = "/usr/bin/python3 '" + script + "'";
  for (const char* version : {"R12", "R2000"})
    command += std::string(" ") + version + " '" + dir.file(version) + ".dxf'";
  std::map<std::string, std::string> listings;
  {
    std::istringstream all(CommandOutput(command));
    std::string version;
    for (std::string line; std::getline(all, line);)
      if (line.rfind("#", 0) == 0)
        version = line.substr(1);
      else
        listings[version] += line + "\n";
  }
  for (const char* version : {"R12", "R2000"})
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(version) + (crlf ? " CR LF" : " LF"));
      const std::string path = dir.file(std::string(version) + (crlf ? "crlf" : "") + ".dxf");
      const std::string& expected = listings[version];
      if (crlf) {
        std::string text = ReadFile(dir.file(std::string(version) + ".dxf")), out;
        for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteFile(path, out);
      }
      FILE* fp = DXFOpen(path.c_str(), "r");
      ASSERT_TRUE(fp);
      // ezdxf adds the empty layer Defpoints to every drawing.
      ASSERT_EQ(DXFLayerCount(fp), 4);
      EXPECT_STREQ(DXFGetLayer(fp, 4)->pszName, "Defpoint");
      std::vector<std::string> got;
      std::vector<GDBVertex> vertices;
      for (int n = 1; n <= 4; n++) {
        GDBLayer_t* layer = DXFGetLayer(fp, n);
        for (const Shape& s : ReadLayer(layer)) {
          got.push_back(Describe(layer->pszDescription, s));
          vertices.insert(vertices.end(), s.v.begin(), s.v.end());
        }
      }
      // ezdxf leaves its header's extents unmeasured: the drawing's extents
      // hold every vertex all the same, as a view fitted to them shows.
      double lo[3], hi[3];
      ASSERT_EQ(DXFExtents(fp, lo, hi), 1);
      for (const GDBVertex& v : vertices) {
        EXPECT_LE(lo[0], v.x);
        EXPECT_LE(v.x, hi[0]);
        EXPECT_LE(lo[1], v.y);
        EXPECT_LE(v.y, hi[1]);
      }
      EXPECT_STREQ(DXFGetLayer(fp, 1)->pszName, "0");
      EXPECT_STREQ(DXFGetLayer(fp, 2)->pszName, "a");
      EXPECT_STREQ(DXFGetLayer(fp, 3)->pszName, "B");
      std::istringstream lines(expected);
      std::string line;
      size_t i = 0;
      for (; std::getline(lines, line); i++) {
        ASSERT_LT(i, got.size()) << "missing: " << line;
        EXPECT_TRUE(SameListing(got[i], line)) << "got      " << got[i] << "\nexpected " << line;
      }
      EXPECT_EQ(i, got.size());
      DXFClose(fp);
    }
}

// The sections' cases: layer order and names, header variables, kept
// texts, block base points and the access mode.
TEST(DXF, FileStructure) {
  TempDir dir;
  const std::string line = "0\nLINE\n8\nB\n10\n0\n20\n0\n11\n4\n21\n3\n";
  {
    Open f(dir, Dxf(line, LayerTable({{"B", 1}, {"a", 2}, {"0", 3}, {"VERYLONGLAYERNAME", 4}})));
    ASSERT_TRUE(f.fp);
    ASSERT_EQ(DXFLayerCount(f.fp), 4);
    const char* names[] = {"0", "a", "B", "VERYLONG"};
    for (int n = 1; n <= 4; n++) EXPECT_STREQ(f.Layer(n)->pszName, names[n - 1]);
    EXPECT_STREQ(f.Layer(4)->pszDescription, "VERYLONGLAYERNAME");
    // The layer's record is kept as a template for its name.
    const char* kept = DXFFetchKeptText(f.fp, 3, "DXF_LAYER");
    ASSERT_TRUE(kept);
    EXPECT_NE(std::string(kept).find("  2\n%s\n"), std::string::npos) << kept;
    EXPECT_EQ(DXFFetchKeptText(f.fp, 0, "DXF_UNKNOWN_SECTIONS"), nullptr);
  }
  // Extents of no size, and the minimum above the maximum that a program
  // writes before it measured its drawing (ezdxf's 1e20 and -1e20), leave
  // them to the scan, which sees the block's vertices where the INSERT puts
  // them; $EXTMAX without z is followed by a variable that is still read.
  for (const char* extents : {"9\n$EXTMIN\n10\n1\n20\n1\n30\n0\n9\n$EXTMAX\n10\n1\n20\n1\n",
                              "9\n$EXTMIN\n10\n1e+20\n20\n1e+20\n30\n1e+20\n9\n$EXTMAX\n10\n-1e+20\n20\n-1e+20\n"}) {
    SCOPED_TRACE(extents);
    const std::string header = std::string(extents) + "9\n$TEXTSIZE\n40\n2.5\n";
    const std::string blocks =
        "0\nBLOCK\n8\n0\n2\nB1\n70\n0\n10\n5.0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n5\n20\n0\n11\n6\n21\n1\n0\nENDBLK\n";
    Open f(dir, Dxf(line + "0\nINSERT\n8\nB\n2\nB1\n10\n100\n20\n200\n0\nTEXT\n8\nB\n10\n0\n20\n0\n1\nt\n", "", header,
                    blocks, "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n0\nENDSEC\n"));
    ASSERT_TRUE(f.fp);
    double lo[3], hi[3];
    ASSERT_EQ(DXFExtents(f.fp, lo, hi), 1);
    EXPECT_DOUBLE_EQ(lo[0], 0);
    EXPECT_DOUBLE_EQ(hi[0], 101);
    EXPECT_DOUBLE_EQ(hi[1], 201);
    const char* name;
    double base[3];
    ASSERT_EQ(DXFBlockInfo(f.fp, 0, &name, base), 1);
    EXPECT_STREQ(name, "B1");
    EXPECT_EQ(base[0], -5.0);
    const std::vector<Shape> shapes = ReadLayer(f.Layer(1));
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[1].v[0].x, 100);
    GDBShape* text = DXFGetShape(f.Layer(1), 2);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->pasRecord[11].d, 2.5);
    const char* unknown = DXFFetchKeptText(f.fp, 0, "DXF_UNKNOWN_SECTIONS");
    ASSERT_TRUE(unknown);
    EXPECT_STREQ(unknown, "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n  0\nENDSEC\n");
    EXPECT_NE(std::string(DXFFetchKeptText(f.fp, 0, "DXF_HEADER")).find("$TEXTSIZE"), std::string::npos);
  }
  {
    TraceCapture trace;
    Open f(dir, Dxf(line, "", "9\n$TEXTSIZE\n70\n1\n"));
    EXPECT_EQ(f.fp, nullptr);
    EXPECT_NE(gTrace.find("Error ParsingHeaderf\n"), std::string::npos);
  }
  const std::string path = dir.file("t.dxf");
  EXPECT_EQ(DXFOpen(path.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(std::string(IMPErrString()).find("Unable to open DXF files for update access"), std::string::npos);
  // Files cut inside their tables or blocks do not open, and say so
  // naming the file.
  const std::string whole = Dxf(line, LayerTable({{"B", 1}}) + "0\nTABLE\n2\nSTYLE\n0\nENDTAB\n", "",
                                "0\nBLOCK\n2\nX\n10\n0\n20\n0\n0\nENDBLK\n");
  const struct {
    const char* cutBefore;
    const char* section;
  } cuts[] = {{"0\nENDTAB", "tables"},
              {"STYLE", "tables"},
              {"0\nENDSEC\n0\nSECTION\n2\nBLOCKS", "tables"},
              {"ENDBLK", "blocks"},
              {"0\nENDSEC\n0\nSECTION\n2\nENTITIES", "blocks"}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.cutBefore);
    IMPSetErrno(0);
    Open f(dir, whole.substr(0, whole.find(cut.cutBefore)), "cut short.dxf");
    EXPECT_EQ(f.fp, nullptr);
    EXPECT_EQ(IMPErrno(), 11);
    const std::string text = IMPErrString() ? IMPErrString() : "";
    EXPECT_NE(text.find("Unable to open corrupted DXF file " + dir.file("cut short.dxf")), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("inside its ") + cut.section), std::string::npos) << text;
  }
}

namespace {

// One entity (or several) on layer L, whose colour and line type the
// table gives, read back as the shapes of layer L.
std::vector<Shape> ShapesOf(const std::string& entities, const std::string& blocks = "", int layerColor = 7,
                            const std::string& classes = "") {
  TempDir dir;
  std::string text = Dxf(entities, LayerTable({{"L", layerColor}, {"M", 1}}), "", blocks);
  if (!classes.empty()) text = "0\nSECTION\n2\nCLASSES\n" + classes + "0\nENDSEC\n" + text;
  Open f(dir, text);
  EXPECT_TRUE(f.fp);
  if (!f.fp) return {};
  return ReadLayer(f.Layer(DXFGetLayer(f.fp, 1)->pszName == std::string("L") ? 1 : 2));
}

std::vector<GDBVertex> Ring(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<GDBVertex> v;
  for (const auto& p : xy) v.push_back({p.first, p.second, 0});
  return v;
}

void ExpectVertices(const std::vector<GDBVertex>& got, const std::vector<GDBVertex>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

}  // namespace

// The entities' cases, each a small file.
TEST(DXF, EntitiesToShapes) {
  const std::string arc90 = "0\nARC\n8\nL\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n";
  // A LINE on another layer gives nothing here.
  EXPECT_TRUE(ShapesOf("0\nLINE\n8\nM\n10\n0\n20\n0\n11\n1\n21\n1\n").empty());
  // Colours: 7 is black as 0, a negative one 255, BYLAYER the layer's.
  struct ColorCase {
    std::string group;
    int layerColor, color;
  };
  for (const ColorCase& c : {ColorCase{"62\n7\n", 1, 0}, ColorCase{"62\n-3\n", 1, 255}, ColorCase{"", 7, 0},
                             ColorCase{"", -5, 5}, ColorCase{"62\n300\n", 1, 255}}) {
    const std::vector<Shape> s = ShapesOf("0\nPOINT\n8\nL\n" + c.group + "10\n1\n20\n2\n", "", c.layerColor);
    ASSERT_EQ(s.size(), 1u) << c.group;
    EXPECT_EQ(s[0].color, c.color) << c.group << " on " << c.layerColor;
    EXPECT_EQ(s[0].width, 0.2);  // a point without thickness
  }
  for (const char* type : {"6\nBYLAYER\n", ""}) {
    const std::vector<Shape> s = ShapesOf(std::string("0\nLINE\n8\nL\n") + type + "10\n0\n20\n0\n11\n1\n21\n1\n");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].lineType, "DASHED");
  }
  std::vector<Shape> s = ShapesOf("0\nLWPOLYLINE\n8\nL\n90\n3\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n");
  ASSERT_EQ(s.size(), 1u);
  ExpectVertices(s[0].v, Ring({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
  s = ShapesOf("0\nMTEXT\n8\nL\n10\n0\n20\n0\n1\n{\\fArial;Hello}\\PWorld\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].text, "Hello\nWorld");
  s = ShapesOf(arc90 + "0\nARC\n8\nL\n10\n0\n20\n0\n40\n1\n50\n350\n51\n10\n0\nCIRCLE\n8\nL\n10\n0\n20\n0\n40\n1\n");
  ASSERT_EQ(s.size(), 3u);
  ASSERT_EQ(s[0].v.size(), 11u);
  EXPECT_NEAR(s[0].v[10].x, 0, 1e-9);
  EXPECT_NEAR(s[0].v[10].y, 1, 1e-9);
  ASSERT_EQ(s[1].v.size(), 10u + static_cast<size_t>(20 * M_PI / 180));
  EXPECT_NEAR(std::atan2(s[1].v.front().y, s[1].v.front().x), -10 * M_PI / 180, 1e-9);
  EXPECT_NEAR(std::atan2(s[1].v.back().y, s[1].v.back().x), 10 * M_PI / 180, 1e-9);
  EXPECT_EQ(s[2].v.size(), 17u);
  s = ShapesOf("0\nSOLID\n8\nL\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n");
  ASSERT_EQ(s.size(), 1u);
  ExpectVertices(s[0].v, Ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));

  // Insertions: scales 0 count as 1; a mirroring one reverses its arcs
  // until its ENDBLK; the block's layer-0 entities go to the INSERT's.
  const std::string blocks =
      "0\nBLOCK\n8\n0\n2\nARCS\n10\n0\n20\n0\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n"
      "0\nENDBLK\n8\n0\n";
  s = ShapesOf(
      "0\nINSERT\n8\nL\n2\nARCS\n10\n10\n20\n0\n41\n0\n42\n0\n43\n0\n0\nINSERT\n8\nL\n2\nARCS\n10\n0\n20\n0\n"
      "41\n-1\n" +
          arc90,
      blocks);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].layer, "0");
  EXPECT_NEAR(s[0].v.front().x, 11, 1e-9);  // scale 1 at (10, 0)
  EXPECT_NEAR(s[1].v.front().y, 1, 1e-9);   // mirrored: from (-0, 1) back to (-1, 0)
  EXPECT_NEAR(s[1].v.back().x, -1, 1e-9);
  EXPECT_NEAR(s[2].v.front().x, 1, 1e-9);  // after the ENDBLK: in order again

  // ATTRIBs of an INSERT are texts at their own places, each a shape
  // before the block's, and the values of its block's shapes.
  const std::string attBlock =
      "0\nBLOCK\n2\nTAGGED\n10\n0\n20\n0\n0\nATTDEF\n8\n0\n10\n0\n20\n0\n1\n\n2\nOWNER\n3\nOwner name\n"
      "0\nPOINT\n8\n0\n10\n1\n20\n1\n0\nENDBLK\n";
  s = ShapesOf(
      "0\nINSERT\n8\nL\n66\n1\n2\nTAGGED\n10\n50\n20\n60\n0\nATTRIB\n8\nL\n10\n50\n20\n61\n40\n2.5\n2\nOWNER\n"
      "1\nJane\n0\nATTRIB\n8\nL\n10\n52\n20\n58\n2\nROOM\n1\nB12\n0\nSEQEND\n0\nPOINT\n8\nL\n10\n9\n20\n9\n",
      attBlock);
  ASSERT_EQ(s.size(), 4u);
  const char* texts[] = {"Jane", "B12"};
  const GDBVertex places[] = {{50, 61, 0}, {52, 58, 0}};
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(texts[k]);
    EXPECT_EQ(s[k].type, "MTEXT");
    EXPECT_EQ(s[k].text, texts[k]);
    EXPECT_EQ(s[k].layer, "L");
    ExpectVertices(s[k].v, {places[k]});  // not moved by the block's placement
  }
  EXPECT_EQ(s[2].type, "POINT");
  ExpectVertices(s[2].v, {{51, 61, 0}});
  ASSERT_EQ(s[2].extra.size(), 1u);
  EXPECT_EQ(s[2].extra[0], "Jane");
  EXPECT_EQ(s[3].type, "POINT");  // after the block, reading goes on
  ExpectVertices(s[3].v, {{9, 9, 0}});

  // A class's record name used as an entity type converts by its class.
  s = ShapesOf("0\nMYPOLY\n8\nL\n10\n0\n20\n0\n10\n2\n20\n0\n", "", 7,
               "0\nCLASS\n1\nMYPOLY\n2\nAcDbPolyline\n3\napp\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].type, "POLYLINE");
  EXPECT_EQ(s[0].v.size(), 2u);

  // A further 20 group with no vertex begun is a corrupted file.
  TempDir dir;
  Open f(dir, Dxf("0\nLINE\n8\nL\n10\n0\n20\n0\n20\n5\n"));
  EXPECT_EQ(f.fp, nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(std::string(IMPErrString()).find("Unable to open corrupted DXF file."), std::string::npos);
}

// A drawing that GDAL's ogr2ogr writes from a line and a point.
TEST(DXF, ReadsADrawingOfOgr2ogr) {
  TempDir dir;
  WriteFile(dir.file("in.json"),
            "{\"type\":\"FeatureCollection\",\"features\":["
            "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\","
            "\"coordinates\":[[0,0],[1,2],[3,1]]}},"
            "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Point\",\"coordinates\":[5,6]}}]}");
  const std::string path = dir.file("out.dxf");
  CommandOutput("ogr2ogr -f DXF '" + path + "' '" + dir.file("in.json") + "' 2>&1");
  FILE* fp = DXFOpen(path.c_str(), "r");
  ASSERT_TRUE(fp);
  const std::vector<Shape> s = ReadLayer(DXFGetLayer(fp, 1));
  DXFClose(fp);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].type, "LWPOLYLINE");
  ExpectVertices(s[0].v, Ring({{0, 0}, {1, 2}, {3, 1}}));
  EXPECT_EQ(s[1].type, "POINT");
  ExpectVertices(s[1].v, Ring({{5, 6}}));
  EXPECT_EQ(s[0].handle, "20000");
}

// An INSERT of a block with two attribute definitions, written by ezdxf:
// each attribute text is a text shape where ezdxf placed it, ahead of the
// block's circle. ezdxf does not declare the INSERT's layer in the layer
// table; its shapes are read all the same.
TEST(DXF, InsertAttributesOfAnotherProgramAreTexts) {
  TempDir dir;
  WriteFile(dir.file("make.py"), R"PY(import sys, ezdxf
doc = ezdxf.new("R2000")
blk = doc.blocks.new("TAG")
blk.add_circle((0, 0), 1)
blk.add_attdef("OWNER", (0, 2), dxfattribs={"height": 0.5})
blk.add_attdef("ROOM", (0, -2), dxfattribs={"height": 0.5})
ref = doc.modelspace().add_blockref("TAG", (100, 50), dxfattribs={"layer": "ROOMS", "xscale": 2, "yscale": 2})
ref.add_auto_attribs({"OWNER": "Jane", "ROOM": "B12"})
doc.saveas(sys.argv[1])
for a in ref.attribs:
    print(a.dxf.text, "%.17g %.17g" % (a.dxf.insert.x, a.dxf.insert.y))
)PY");
  const std::string path = dir.file("tag.dxf");
  std::istringstream expected(CommandOutput("/usr/bin/python3 '" + dir.file("make.py") + "' '" + path + "'"));
  FILE* fp = DXFOpen(path.c_str(), "r");
  ASSERT_TRUE(fp);
  GDBLayer_t* layer = nullptr;
  for (int n = 1; n <= DXFLayerCount(fp); n++)
    if (std::string(DXFGetLayer(fp, n)->pszName) == "ROOMS") layer = DXFGetLayer(fp, n);
  ASSERT_TRUE(layer);
  const std::vector<Shape> s = ReadLayer(layer);
  DXFClose(fp);
  ASSERT_EQ(s.size(), 3u);
  for (int k = 0; k < 2; k++) {
    std::string text;
    double x = 0, y = 0;
    ASSERT_TRUE(static_cast<bool>(expected >> text >> x >> y));
    SCOPED_TRACE(text);
    EXPECT_EQ(s[k].type, "MTEXT");
    EXPECT_EQ(s[k].text, text);
    ExpectVertices(s[k].v, {{x, y, 0}});
  }
  EXPECT_EQ(s[2].type, "CIRCLE");
  EXPECT_NEAR(s[2].v.front().x, 102, 1e-9);  // the block's circle, scaled 2 about (100, 50)
}

// Shapes by id: one entity read per shape in order, jumps back through the
// index, layers interleaved with others, and the end of a layer.
TEST(DXF, ShapesById) {
  TempDir dir;
  std::string entities;
  for (int i = 0; i < 10; i++) {
    const std::string x = std::to_string(i);
    entities += "0\nPOINT\n8\nA\n10\n" + x + "\n20\n0\n0\nPOINT\n8\nB\n10\n" + x + "\n20\n1\n";
  }
  const std::string blocks = "0\nBLOCK\n2\nP\n10\n0\n20\n0\n0\nPOINT\n8\n0\n10\n0\n20\n0\n0\nENDBLK\n";
  entities += "0\nINSERT\n8\nC\n2\nP\n10\n7\n20\n7\n0\nPOINT\n8\nC\n10\n8\n20\n8\n";
  Open f(dir, Dxf(entities, "", "", blocks));
  ASSERT_TRUE(f.fp);
  GDBLayer_t* a = f.Layer(1);
  GDBLayer_t* b = f.Layer(2);
  GDBLayer_t* c = f.Layer(3);
  ASSERT_STREQ(a->pszName, "A");
  for (int id = 0; id < 3; id++) {
    const int64_t before = DXFEntityReads(f.fp);
    GDBShape* shape = DXFGetShape(a, id);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->pasVertices[0].x, id);
    if (id > 0) EXPECT_EQ(DXFEntityReads(f.fp) - before, 1) << id;
  }
  ASSERT_TRUE(DXFGetShape(a, 9));
  const int64_t before = DXFEntityReads(f.fp);
  GDBShape* five = DXFGetShape(a, 5);
  ASSERT_TRUE(five);
  EXPECT_EQ(five->pasVertices[0].x, 5);
  EXPECT_EQ(DXFEntityReads(f.fp) - before, 1);
  // The other layer's shapes, between its own marks.
  const std::vector<Shape> bs = ReadLayer(b);
  ASSERT_EQ(bs.size(), 10u);
  for (int i = 0; i < 10; i++) EXPECT_EQ(bs[i].v[0].x, i);
  EXPECT_EQ(DXFAllShapesRead(b), 1);
  EXPECT_EQ(DXFGetNextShapeId(b, 9), -1);
  EXPECT_EQ(DXFLayerHasIndex(a), 1);
  // The layer that received the block's point keeps no index and still
  // reads in order, the block's point first.
  EXPECT_EQ(DXFLayerHasIndex(c), 0);
  const std::vector<Shape> cs = ReadLayer(c);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].v[0].x, 7);
  EXPECT_EQ(cs[1].v[0].x, 8);
  GDBShape* first = DXFGetShape(c, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pasVertices[0].x, 7);
}

// Hostile files end in an error or a bounded result, quickly.
TEST(DXF, HostileInput) {
  const auto start = std::chrono::steady_clock::now();
  // A block that inserts itself, and two that insert each other.
  const std::string loops =
      "0\nBLOCK\n2\nSELF\n10\n0\n20\n0\n0\nPOINT\n8\n0\n10\n1\n20\n1\n0\nINSERT\n8\n0\n2\nSELF\n10\n1\n20\n0\n"
      "0\nENDBLK\n0\nBLOCK\n2\nP1\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nP2\n10\n0\n20\n0\n0\nENDBLK\n"
      "0\nBLOCK\n2\nP2\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nP1\n10\n0\n20\n0\n0\nENDBLK\n";
  std::vector<Shape> s = ShapesOf(
      "0\nINSERT\n8\nL\n2\nSELF\n10\n0\n20\n0\n0\nINSERT\n8\nL\n2\nP1\n10\n0\n20\n0\n0\nPOINT\n8\nL\n10\n3\n20\n3\n",
      loops);
  ASSERT_EQ(s.size(), 2u);  // the block's point once, then the last point
  EXPECT_EQ(s[1].v[0].x, 3);
  // A huge circle has as many segments as the longest arc.
  s = ShapesOf("0\nCIRCLE\n8\nL\n10\n0\n20\n0\n40\n1e12\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].v.size(), 361u);
  // Face numbers beyond the polyface's vertices link nothing.
  s = ShapesOf(
      "0\nPOLYLINE\n8\nL\n66\n1\n70\n64\n10\n0\n20\n0\n0\nVERTEX\n8\nL\n70\n192\n10\n0\n20\n0\n0\nVERTEX\n8\nL\n"
      "70\n192\n10\n1\n20\n0\n0\nVERTEX\n8\nL\n70\n128\n10\n0\n20\n0\n71\n1\n72\n99\n73\n-2000000000\n74\n2\n"
      "0\nSEQEND\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_LE(s[0].v.size(), 3u);
  // A long text is held whole.
  const std::string longText(2000, 'w');
  s = ShapesOf("0\nTEXT\n8\nL\n10\n0\n20\n0\n1\n" + longText + "\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].text, longText);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Closing writes the representation schema into the file's folder; a
// folder that cannot take it does not fail the close.
TEST(DXF, CloseWritesTheSchema) {
  OMXInitLayer();
  TempDir dir;
  {
    Open f(dir, Dxf("0\nLINE\n8\nL\n10\n0\n20\n0\n11\n1\n21\n1\n"));
    ASSERT_TRUE(f.fp);
    GDBShape* line = DXFGetShape(f.Layer(1), 0);
    ASSERT_TRUE(line);
    EXPECT_GT(line->pasRecord[0].i, 0);  // a representation code of the schema
    EXPECT_EQ(DXFClose(f.fp), 0);
    f.fp = nullptr;
  }
  const std::string schema = ReadFile(dir.file("default.sma"));
  EXPECT_EQ(schema.rfind("Schema 3.0", 0), 0u) << schema;
  EXPECT_NE(schema.find("Line - Solid"), std::string::npos) << schema;

  TempDir other;
  ASSERT_EQ(mkdir(other.file("default.sma").c_str(), 0755), 0);  // not a file that can be written
  Open f(other, Dxf("0\nLINE\n8\nL\n10\n0\n20\n0\n11\n1\n21\n1\n"));
  ASSERT_TRUE(f.fp);
  chmod(other.path().c_str(), 0555);
  EXPECT_EQ(DXFClose(f.fp), 0);
  f.fp = nullptr;
  chmod(other.path().c_str(), 0755);
}

// The found symbol file of the "etc" folders.
std::string gSymbols;
char* FindSymbols(const char*, const char* name) {
  return std::strcmp(name, "symdata.sym") == 0 && !gSymbols.empty() ? strdup(gSymbols.c_str()) : nullptr;
}

// An entity's colour, width, symbol and text size reach the first part of
// its style; the list is in paper millimetres with the symbol file open.
// The open hands out the list so: a map layer takes its copy before it
// reads a shape.
TEST(DXF, EntitiesSetTheirStylesParameters) {
  ALLRegister();
  ARTInitSystem();  // the primitives the schema's styles are made of
  OMXInitLayer();
  TempDir dir;
  gSymbols = dir.file("symdata.sym");
  ARTStyleList_t* maker = ARTAllocStyleList();
  ASSERT_EQ(ARTCreateSymbolDataSet(maker, gSymbols.c_str(), GDB_FORMAT_NATIVE), 1);
  ARTDestroyStyleList(maker);
  IMPOverrideFindFileFunc(FindSymbols);
  const std::string header = "9\n$EXTMIN\n10\n0\n20\n0\n9\n$EXTMAX\n10\n100\n20\n140\n";
  Open f(dir, Dxf("0\nLWPOLYLINE\n8\nL\n62\n1\n43\n0.75\n90\n2\n10\n0\n20\n0\n10\n5\n20\n5\n"
                  "0\nPOINT\n8\nL\n62\n3\n10\n1\n20\n1\n"
                  "0\nTEXT\n8\nL\n62\n5\n10\n4\n20\n4\n40\n2\n1\nNorth\n",
                  "", header));
  IMPOverrideFindFileFunc(nullptr);
  ASSERT_TRUE(f.fp);
  GDBLayer_t* layer = f.Layer(1);
  ASSERT_TRUE(layer);
  ARTStyleList_t* list = DXFGetRst(layer);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->units.type, 1);
  EXPECT_EQ(list->units.value, 1);
  EXPECT_EQ(ARTGetNumberOfSymbolFiles(list), 1);
  ARTStyleList_t* taken = ARTCopyStyleList(list);
  const std::vector<Shape> shapes = ReadLayer(layer);
  ASSERT_EQ(shapes.size(), 3u);
  struct Case {
    uint8_t r, g, b;
  } colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int id = DXFGetNextShapeId(layer, -1), i = 0; id != -1 && i < 3; id = DXFGetNextShapeId(layer, id), ++i) {
    SCOPED_TRACE(shapes[i].type);
    GDBShape* shape = DXFGetShape(layer, id);
    ASSERT_TRUE(shape);
    const ARTStyle_t* style = ARTGetStyleById(taken, shape->pasRecord[0].i);
    ASSERT_TRUE(style);
    const ARTPart_t* part = ARTGetPart(style, 0);
    ASSERT_TRUE(part);
    const OMXColor2_t* colour = nullptr;
    ASSERT_EQ(ARTGetPartParam(part, ART_PARAM_COLOR, &colour), 0);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->c.byte[0], colours[i].r);
    EXPECT_EQ(colour->c.byte[1], colours[i].g);
    EXPECT_EQ(colour->c.byte[2], colours[i].b);
    double value = -1;
    if (i == 0) {
      ASSERT_EQ(ARTGetPartParam(part, ART_PARAM_WIDTH, &value), 0);
      EXPECT_DOUBLE_EQ(value, shapes[0].width);
    } else if (i == 1) {
      const ARTSymbolStruct_t* symbol = nullptr;
      ASSERT_EQ(ARTGetPartParam(part, ART_PARAM_SYMBOLID, &symbol), 0);
      ASSERT_TRUE(symbol);
      EXPECT_EQ(symbol->id, 1);
      EXPECT_STREQ(symbol->fileName, gSymbols.c_str());
    } else {
      ASSERT_EQ(ARTGetPartParam(part, ART_PARAM_SIZE, &value), 0);
      EXPECT_DOUBLE_EQ(value, 280.0 / 140 * 2) << "sized against the drawing's height";
      const char* font = nullptr;
      ASSERT_EQ(ARTGetPartParam(part, ART_PARAM_FONT, &font), 0);
      EXPECT_STREQ(font, "Arial\tWestern");
    }
  }
  ARTDestroyStyleList(taken);
  gSymbols.clear();
}

TEST(DXF, OpensAFileOfOnlyEntities) {
  TempDir dir;
  Open f(dir, Dxf("0\nLINE\n8\nroads\n10\n0\n20\n0\n11\n1\n21\n2\n0\nPOINT\n8\nwells\n10\n5\n20\n6\n"));
  ASSERT_TRUE(f.fp);
  ASSERT_EQ(DXFLayerCount(f.fp), 2);
  EXPECT_STREQ(f.Layer(1)->pszName, "roads");
  const std::vector<Shape> roads = ReadLayer(f.Layer(1));
  ASSERT_EQ(roads.size(), 1u);
  EXPECT_EQ(roads[0].v.size(), 2u);
}

}  // namespace dxf_test
