// Files, layers, georeferencing, transforms, masks, tiles and iterators
// as scripts use them: a window of a real file's channel summed through
// tile iterators against python3-gdal, tiles written and read back, and
// the refusals of bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/render/renderers/rasterview.h"
#include "slvorn/vorndb.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vorntyrn.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vorntyrndata_test {

namespace {

struct TyrnData : vorntest::InFolder {
  void SetUp() override {
    InFolder::SetUp();
    NVIRegister();
  }
  void TearDown() override {
    vorntest::CloseScriptFiles();
    InFolder::TearDown();
  }
};

bool HaveGdal() {
  int status = -1;
  CommandOutput("/usr/bin/python3 -c 'import numpy, osgeo.gdal' 2>/dev/null", &status);
  return status == 0;
}

// A 3-channel 8-bit ENVI file of 300 by 280 pixels in UTM zone 11 made by
// python3-gdal; channel b pixel (x, y) = (x * 7 + y * 3 + b * 50) % 251.
const char* const kMake =
    "import sys, numpy\nfrom osgeo import gdal, osr\n"
    "d = gdal.GetDriverByName('ENVI').Create(sys.argv[1], 300, 280, 3, gdal.GDT_Byte)\n"
    "d.SetGeoTransform((500000, 30, 0, 4000000, 0, -30))\n"
    "s = osr.SpatialReference(); s.SetUTM(11, 1); s.SetWellKnownGeogCS('WGS84')\n"
    "d.SetProjection(s.ExportToWkt())\n"
    "y, x = numpy.mgrid[0:280, 0:300]\n"
    "for b in range(1, 4): d.GetRasterBand(b).WriteArray(((x * 7 + y * 3 + b * 50) % 251).astype('uint8'))\n"
    "d = None\n";
// The sum of a window of a channel: file, band, x, y, width, height.
const char* const kSum =
    "import sys\nfrom osgeo import gdal\n"
    "a = [int(v) for v in sys.argv[2:]]\n"
    "d = gdal.Open(sys.argv[1])\n"
    "print(int(d.GetRasterBand(a[0]).ReadAsArray(a[1], a[2], a[3], a[4]).astype('int64').sum()))\n";

TEST_F(TyrnData, ScriptReadsAWindowOfAChannelThroughTileIterators) {
  if (!HaveGdal()) GTEST_SKIP() << "numpy and python3-gdal are not installed";
  // The data file without extension beside its header, as the ENVI
  // reader finds them.
  const std::string path = dir.file("three");
  int status = -1;
  CommandOutput("/usr/bin/python3 -c " + ShellWord(kMake) + " " + ShellWord(path), &status);
  ASSERT_EQ(status, 0);
  // A window across tile borders for the layer iterator, one inside the
  // first tile for the tile iterator.
  const std::string oracle = "/usr/bin/python3 -c " + ShellWord(kSum) + " " + ShellWord(path) + " 2 ";
  const std::string across = CommandOutput(oracle + "250 200 40 60", &status);
  std::string inside = CommandOutput(oracle + "5 7 20 10", &status);
  while (!inside.empty() && inside.back() == '\n') inside.pop_back();
  ASSERT_FALSE(across.empty());

  std::string error;
  const std::string printed = Printed(
      "LOCAL f, s\nLOCAL TYRNFile PTR tf\nLOCAL TYRNRasterLayer PTR ch\nLOCAL TYRNTileLayer PTR tl\n"
      "LOCAL TYRNTile PTR t\nLOCAL TYRNTileIter PTR it\nLOCAL TYRNTileLayerIter PTR li\nLOCAL TYRNGeoref PTR g\n"
      "LOCAL GeoInfo geo\n"
      "f = DBOpen(\"" +
          path +
          ".hdr\", \"r\")\ntf = fp2TYRNFile(f)\n"
          "PRINT tf.GetXSize(), \" \", tf.GetYSize(), \" \", tf.GetChanNum()\n"
          "CALL tf.GetGeorefRef(geo)\nPRINT geo.Units, \" \", geo.ULX, \" \", geo.ULY\n"
          "g = tf.GetGeorefRef()\nPRINT g.GetXSize(), \" \", g.GetYSize()\n"
          "ch = tf.GetLayerRef(\"IMG\", 2)\nPRINT ch.GetIndex(), \" \", ch.GetType()\n"
          "tl = ch.GetTileLayerRef()\nPRINT tl.GetDataType()\n"
          "li = CreateTYRNTileLayerIter(tl, 250, 200, 40, 60)\ns = 0\n"
          "WHILE li.HasMoreValues() = 1\ns = s + li.GetValue()\nENDWHILE\nPRINT s\n"
          "t = tl.GetTileRef(0, 0)\nit = CreateTYRNTileIter(t, 5, 7, 20, 10)\ns = 0\n"
          "WHILE it.HasMoreValues() = 1\ns = s + it.GetValue()\nENDWHILE\nPRINT s, \" \", it.GetXSize()\n"
          "PRINT tl.GetValue(3, 4), \" \", t.GetValue(3, 4), \" \", tl.PixelToCol(-1)\n",
      &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(printed,
            "300 280 3\nUTM    11   D000 500000 4000000\n300 280\n2 IMG\n8U\n" + across + inside + " 20\n133 133 0\n")
      << printed;
}

TEST_F(TyrnData, TilesWrittenInAnyTypeReadBack) {
  const std::string p =
      "LOCAL TYRNGeoref PTR g\nLOCAL TYRNTileLayer PTR tl\nLOCAL TYRNTile PTR t\nLOCAL FLOAT PTR r\nLOCAL INT16U PTR "
      "w\n"
      "LOCAL FLOAT v(16)\nLOCAL I\ng = CreateTYRNGeoref(0, \"ZzGeo\")\nCALL g.SetXYSize(8, 8)\n"
      "tl = CreateTYRNTileLayer(0, \"ZzTiles\", g, 4, 4, \"32r\")\nt = tl.GetTileRef(1, 1)\n"
      "FOR I = 1 TO 16\nv(I) = I * 1.5\nENDFOR\n";
  std::vector<std::string> texts;
  texts.reserve(8);
  auto T = [&texts, &p](const char* text) { return texts.emplace_back(p + text).c_str(); };
  const Case cases[] = {
      {T("CALL t.SetData(v, 1)\nr = t.GetData()\nPRINT t.GetDataType(), \" \", r(1), \" \", r(16), \" \", "
         "t.GetValue(3, 3), \" \", tl.GetValue(7, 7), \" \", t.GetXOff(), \" \", t.IsModified()\nCALL EFree(r)"),
       "32R 1.5 24 24 24 4 1\n", ""},
      {T("CALL t.SetData(v, 1)\nPRINT tl.GetNumCols(), \" \", tl.GetTileMemSize(), \" \", tl.Contains(8, 0), "
         "tl.Contains(7, 7)"),
       "2 64 01\n", ""},
      {T("t = tl.GetTileRef(0, 0)\nCALL t.SetData(v, 1)\nw = t.GetData(\"16U\")\nPRINT w(2), \" \", w(16)\nCALL "
         "EFree(w)"),
       "3 24\n", ""},
      {T("r = t.GetData(\"24U\")"), "", "E608:Illegal data type (24U) in TYRNTile.GetData().\n"},
      {T("CALL t.SetData(v, 1, \"nope\")"), "", "E608:Illegal data type (nope) in TYRNTile.SetData().\n"},
      {T("tl = CreateTYRNTileLayer(0, \"ZzBad\", g, 4, 4, \"24U\")"), "",
       "E608:Illegal data type (24U) in CreateTYRNTileLayer().\n"},
      {T("tl = CreateTYRNTileLayer(0, \"ZzBad\", 0, 4, 4, \"8U\")"), "",
       "E608:CreateTYRNTileLayer() invoked on invalid georef pointer.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(TyrnData, GeorefTransformsAndMasksRefuseBadArguments) {
  const Case cases[] = {
      {"LOCAL TYRNAffineTransform PTR a\nLOCAL TYRNGeoref PTR g\nLOCAL DOUBLE c(5)\n"
       "g = CreateTYRNGeoref()\nCALL g.SetXYSize(10, 10)\nCALL g.SetULLRCorners(0, 10, 10, 0)\na = "
       "g.GetGeoTransformRef()\nCALL a.SetTransform(1, 2, 3, 4, 5, 6)\n"
       "CALL a.GetTransform(c)",
       "",
       "E605:Array of double precision transform coefficients to\n TYRNAffineTransform.GetTransform() has less than "
       "6 entries.\n"},
      {"LOCAL TYRNAffineTransform PTR a\nLOCAL TYRNGeoref PTR g\nLOCAL DOUBLE c(6)\n"
       "g = CreateTYRNGeoref()\nCALL g.SetXYSize(10, 10)\nCALL g.SetULLRCorners(0, 10, 10, 0)\na = "
       "g.GetGeoTransformRef()\nCALL a.SetTransform(1, 2, 3, 4, 5, 6)\n"
       "CALL a.GetTransform(c)\nPRINT c(1), c(2), c(3), c(4), c(5), c(6)",
       "123456\n", ""},
      {"LOCAL TYRNGeoref PTR g\nLOCAL DOUBLE x(8), y(3)\ng = CreateTYRNGeoref()\nPRINT g.RasterToGeoref(x, y, 10)", "",
       "E608:TYRNGeoref.RasterToGeoref() ... X argument\n has only 8 entries, while count is 10.\n"},
      {"LOCAL TYRNGeoref PTR g\nLOCAL DOUBLE x(8), y(3)\ng = CreateTYRNGeoref()\nPRINT g.GeorefToRaster(x, y, 5)", "",
       "E608:TYRNGeoref.GeorefToRaster() ... Y argument\n has only 3 entries, while count is 5.\n"},
      {"LOCAL TYRNGeoref PTR g\nLOCAL DOUBLE x(2), y(2)\ng = CreateTYRNGeoref()\nCALL g.SetXYSize(10, 10)\n"
       "CALL g.SetULLRCorners(100, 200, 110, 190)\nx(1) = 5\ny(1) = 5\nPRINT g.RasterToGeoref(x, y, 1), \" \", "
       "x(1), \" \", y(1)",
       "1 105 195\n", ""},
      {"LOCAL TYRNMask PTR m\nm = CreateTYRNMask()\nPRINT m.GetXSize(), m.GetYSize()", "11\n", ""},
      {"LOCAL TYRNMask PTR m\nm = CreateTYRNMask(0)", "",
       "E608:TYRNMask.CreateTYRNMask() invoked on invalid pointer.\n"},
      {"LOCAL TYRNMask PTR m\nLOCAL TYRNObject PTR o\no = CreateTYRNObject(0, \"ZzMaskOwner\")\n"
       "m = CreateTYRNMask(o, \"M\", 9, 3)\nCALL m.Set(8, 2)\nCALL m.Set(9, 2)\nPRINT m.IsSet(8, 2), m.IsSet(7, 2), "
       "m.IsAllSet(), \" \", m.GetXSize()",
       "100 9\n", ""},
      {"LOCAL TYRNGeoref PTR g\nLOCAL TYRNTileIter PTR it\ng = CreateTYRNGeoref()\nit = CreateTYRNTileIter(g)", "",
       "E608:TYRNTileIter.Start() invoked on invalid tile pointer.\n"},
      // A method of another class on a live object.
      {"LOCAL TYRNGeoref PTR g\nLOCAL TYRNTile PTR t\ng = CreateTYRNGeoref()\nt = g\nPRINT t.GetCol()", "",
       "E608:Attempt to invoke TYRNTile.GetCol() method on\na pointer not derived from TYRNTile.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// A view without a map, with the resolution of its kind left fixed, for
// the script.
struct PlainView : TYRNView {
  PlainView() : TYRNView(nullptr, "ZzView", nullptr, nullptr) {}
  void ChangeResolution(double, double, double) override {}
  double GetResolution() override { return 1; }
};
VORNNode* NewView(int, VORNNode**) { return CreateTYRNPtrNode(new PlainView); }

TEST_F(TyrnData, ViewsAnswerForTheirOwnArea) {
  AddIntrinsic("ZzNewView", NewView, "");
  const std::string p =
      "LOCAL TYRNView PTR v\nLOCAL TYRNTile PTR t\nv = ZzNewView()\nCALL v.SetOffset(0, 0)\n"
      "CALL v.Resize(100, 50)\n";
  std::vector<std::string> texts;
  texts.reserve(4);
  auto T = [&texts, &p](const char* text) { return texts.emplace_back(p + text).c_str(); };
  const Case cases[] = {
      {T("PRINT v.Contains(100, 50), v.Contains(100.5, 0), v.Contains(0, 0), \" \", v.GetXSize(), \" \", "
         "v.GetClassName()"),
       "101 100 TYRNView\n", ""},
      {T("t = v\nPRINT t.GetRow()"), "",
       "E608:Attempt to invoke TYRNTile.GetRow() method on\na pointer not derived from TYRNTile.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace

}  // namespace vorntyrndata_test
