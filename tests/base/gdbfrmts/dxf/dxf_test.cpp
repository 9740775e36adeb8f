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
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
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
ver, path = sys.argv[1], sys.argv[2]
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
  for (const char* version : {"R12", "R2000"})
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(version) + (crlf ? " CR LF" : " LF"));
      const std::string path = dir.file(std::string(version) + (crlf ? "crlf" : "") + ".dxf");
      const std::string expected = CommandOutput("/usr/bin/python3 '" + script + "' " + version + " '" + path + "'");
      if (crlf) {
        std::string text = ReadFile(path), out;
        for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteFile(path, out);
      }
      FILE* fp = DXFOpen(path.c_str(), "r");
      ASSERT_TRUE(fp);
      // ezdxf adds the empty layer Defpoints to every drawing.
      ASSERT_EQ(DXFLayerCount(fp), 4);
      EXPECT_STREQ(DXFGetLayer(fp, 4)->pszName, "Defpoint");
      std::vector<std::string> got;
      for (int n = 1; n <= 4; n++) {
        GDBLayer_t* layer = DXFGetLayer(fp, n);
        for (const Shape& s : ReadLayer(layer)) got.push_back(Describe(layer->pszDescription, s));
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
