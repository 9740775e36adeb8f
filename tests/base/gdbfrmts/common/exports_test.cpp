// Exports through the data access layer's create and write calls, one
// table for every format the library writes: each file holds what its
// format can hold (read back by us and by an outside reader where one is
// installed), says what it cannot, and never leaves a file cut short, an
// emptied earlier export or a temporary file behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/bil/bil.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/dxf/dxf.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/erdas/erdas.h"
#include "base/gdbfrmts/ermapper/ermapper.h"
#include "base/gdbfrmts/gif/gif.h"
#include "base/gdbfrmts/jpeg/jpegdb.h"
#include "base/gdbfrmts/pcx/pcx.h"
#include "base/gdbfrmts/ppm/ppm.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/sun/sun.h"
#include "base/gdbfrmts/tga/tga.h"
#include "base/gdbfrmts/xbm/xbm.h"
#include "base/gdbfrmts/xwd/xwd.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/omxinit.h"
#include "testsupport.h"

namespace exports_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

const char* const kOldBytes = "the bytes of an earlier export\n";

// The names in a folder, dot-files too ("." and ".." left out).
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Installed(const char* program) {
  int status = 0;
  CommandOutput(std::string("command -v ") + program + " >/dev/null 2>&1", &status);
  return status == 0;
}

// What each case sees of the library's error capture and warnings.
struct Messages {
  Warnings warnings;
  std::string Said() const {
    std::string all;
    for (const std::string& w : warnings.seen) all += w;
    return all;
  }
};

// ---- rasters ----

// Values a real-valued image may hold: fractions, negatives, and values
// past the 8- and 16-bit ranges.
const float kValues[] = {154710.95f, -69337.05f, 300.7f, -1.5f, 40000.25f, 12.0f};
constexpr int kWidth = static_cast<int>(std::size(kValues));

struct Range {
  double lowest, highest;
};
Range RangeOf(int type) {
  switch (type) {
    case GDB_CHAN_8U:
      return {0, 255};
    case GDB_CHAN_16S:
      return {-32768, 32767};
    case GDB_CHAN_16U:
      return {0, 65535};
    default:
      return {-1e300, 1e300};
  }
}

// What a channel of the type holds of a value: the library clips to the
// range and cuts the fraction of integer types.
float Held(float v, int type) {
  if (type == GDB_CHAN_32R) return v;
  const Range r = RangeOf(type);
  return static_cast<float>(std::clamp(std::trunc(static_cast<double>(v)), r.lowest, r.highest));
}

struct RasterFormat {
  const char* name;
  int format;
  const char* file;      // the name created (and that of an earlier export)
  int channels;          // 0: a bitmap, whose values are bits
  bool lossy;            // values do not come back as written (JPEG)
  const char* gdalFile;  // the file GDAL reads, null where it reads none
};

const RasterFormat kRasters[] = {
    {"BIL", BIL_FORMAT, "x.bil", 1, false, "x.bil"},           {"ENVI", NVI_FORMAT, "x.hdr", 1, false, "x"},
    {"ER Mapper", ERS_FORMAT, "x.ers", 1, false, "x.ers"},     {"ERDAS", ERD_FORMAT, "x.lan", 1, false, "x.lan"},
    {"GIF", GIF_FORMAT, "x.gif", 1, false, "x.gif"},           {"PNM", PPM_FORMAT, "x.pgm", 1, false, "x.pgm"},
    {"TARGA", TGA_FORMAT, "x.tga", 1, false, "x.tga"},         {"Sun raster", SUN_FORMAT, "x.ras", 1, false, nullptr},
    {"PCX", PCX_FORMAT, "x.pcx", 1, false, nullptr},           {"XWD", XWD_FORMAT, "x.xwd", 1, false, nullptr},
    {"BMP", GDB_FORMAT_BMP, "x.bmp", 1, false, "x.bmp"},       {"JPEG", JDB_FORMAT, "x.jpg", 1, true, nullptr},
    {"native", GDB_FORMAT_NATIVE, "x.zyq", 1, false, nullptr}, {"XBM", XBM_FORMAT, "x.xbm", 0, false, nullptr},
};

// The first channel of a file as GDAL reads it, one value per pixel; empty
// when GDAL cannot read it.
std::vector<double> GdalValues(const std::string& path) {
  int status = 0;
  const std::string out =
      CommandOutput("gdal_translate -q -of XYZ " + ShellWord(path) + " /vsistdout/ 2>/dev/null", &status);
  std::vector<double> values;
  for (const std::string& line : TextLines(out)) {
    double x, y, z;
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z) == 3) values.push_back(z);
  }
  return status == 0 ? values : std::vector<double>{};
}

struct Fixture : ::testing::Test {
  static void SetUpTestSuite() {
    OMXInitLayer();
    ALLRegister();
  }
  TempDir dir;
  TempDir temp;
  ScopedEnv tempDir{"TEMP", temp.path().c_str()};
  IMPFatalScope trappable;
};

}  // namespace

using Exports = Fixture;

// Every raster writer, every channel type: the file holds the values the
// type it was made with holds; when that is less than the type asked for
// (a real value cut to an integer, a negative into an unsigned type), the
// create or the write said so, or the create refused.
TEST_F(Exports, RasterValuesTheFormatCannotHoldAreSaidOrRefused) {
  const bool gdal = Installed("gdal_translate");
  int made = 0;
  for (const RasterFormat& f : kRasters) {
    if (f.channels == 0) continue;
    for (int asked : {GDB_CHAN_8U, GDB_CHAN_16S, GDB_CHAN_16U, GDB_CHAN_32R}) {
      SCOPED_TRACE(std::string(f.name) + " " + GDBChanDataType2String(asked));
      TempDir here(dir.path().c_str());
      const std::string path = here.file(f.file);
      Messages said;
      IMPSetErrno(0);
      FILE* fp = GDBCreate(f.format, path.c_str(), kWidth, 1, f.channels, asked, "");
      if (!fp) {
        // Refused: with the driver's reason, and nothing left behind.
        EXPECT_NE(IMPErrno(), 0) << "refused without a word";
        EXPECT_EQ(FilesIn(here.path()), std::vector<std::string>{});
        continue;
      }
      made++;
      const int made_as = GDBChanType(fp, 1);
      float buffer[kWidth];
      std::copy(std::begin(kValues), std::end(kValues), buffer);
      const int first = 1;
      GDBRealChanIO(fp, 1, 0, 0, kWidth, 1, buffer, kWidth, 1, 1, &first);
      GDBClose(fp);
      FILE* back = GDBOpen(path.c_str(), "r");
      ASSERT_NE(back, nullptr) << ErrText();
      const int stored = GDBChanType(back, 1);
      float read[kWidth] = {};
      GDBRealChanIO(back, 0, 0, 0, kWidth, 1, read, kWidth, 1, 1, &first);
      GDBClose(back);
      EXPECT_EQ(stored, made_as);
      bool lost = false;
      for (int i = 0; i < kWidth; ++i) {
        lost = lost || read[i] != Held(kValues[i], asked);
        // A BIL file's 32-bit samples are whole numbers from 0 up, whatever
        // type its channels say.
        const float want =
            f.format == BIL_FORMAT && stored == GDB_CHAN_32R
                ? static_cast<float>(std::clamp(std::trunc(static_cast<double>(kValues[i])), 0.0, 4294967295.0))
                : Held(kValues[i], stored);
        if (!f.lossy) EXPECT_EQ(read[i], want) << "value " << kValues[i];
      }
      if (lost && !f.lossy) {
        EXPECT_NE(said.Said(), "") << "values lost without a word";
        if (f.format == BIL_FORMAT) {
          EXPECT_NE(said.Said().find("fractions are cut"), std::string::npos) << said.Said();
          EXPECT_NE(said.Said().find("clipped"), std::string::npos) << said.Said();
          EXPECT_NE(said.Said().find("`" + path + "'"), std::string::npos) << "the file is named: " << said.Said();
        }
      }
      if (gdal && f.gdalFile && !f.lossy) {
        const std::vector<double> outside = GdalValues(here.file(f.gdalFile));
        ASSERT_EQ(outside.size(), static_cast<size_t>(kWidth)) << "GDAL reads " << f.gdalFile;
        for (int i = 0; i < kWidth; ++i) {
          // GDAL takes the 16-bit samples of ERDAS files as signed.
          const double seen = f.format == ERD_FORMAT && outside[i] < 0 ? outside[i] + 65536 : outside[i];
          EXPECT_EQ(seen, read[i]) << "GDAL's value " << i;
        }
      }
      for (const std::string& name : FilesIn(here.path())) EXPECT_NE(name.rfind(".zyqnew", 0), 0u) << name;
    }
  }
  EXPECT_GT(made, 10);
  EXPECT_EQ(FilesIn(temp.path()), std::vector<std::string>{});
}

// An earlier export under the name: a writer that refuses leaves it byte
// for byte; one that writes over it leaves it whole until the new file is,
// and then the new file whole.
TEST_F(Exports, AnEarlierRasterExportStaysWholeUntilTheNewOneIs) {
  for (const RasterFormat& f : kRasters) {
    SCOPED_TRACE(f.name);
    TempDir here(dir.path().c_str());
    const std::string path = here.file(f.file), target = path;
    WriteFile(target, kOldBytes);
    Messages said;
    IMPSetErrno(0);
    FILE* fp = GDBCreate(f.format, path.c_str(), 4, 2, f.channels, GDB_CHAN_8U, "");
    EXPECT_EQ(ReadFile(target), kOldBytes) << "replaced as the export began";
    if (!fp) {
      EXPECT_NE(IMPErrno(), 0) << "refused without a word";
      EXPECT_EQ(FilesIn(here.path()), std::vector<std::string>{f.file});
      continue;
    }
    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int first = 1;
    if (f.channels == 0)
      GDBBitmapIO(fp, 1, 1, 0, 0, 4, 2, pixels, 4, 2);
    else
      GDBByteChanIO(fp, 1, 0, 0, 4, 2, pixels, 4, 2, 1, &first);
    EXPECT_EQ(ReadFile(target), kOldBytes) << "replaced before the export was whole";
    GDBClose(fp);
    EXPECT_NE(ReadFile(target), kOldBytes);
    FILE* back = GDBOpen(path.c_str(), "r");
    ASSERT_NE(back, nullptr) << ErrText();
    GDBClose(back);
    for (const std::string& name : FilesIn(here.path())) EXPECT_NE(name.rfind(".zyqnew", 0), 0u) << name;
  }
  EXPECT_EQ(FilesIn(temp.path()), std::vector<std::string>{});
}

// ---- vectors ----

GDBVertex V(double x, double y) { return {x, y, 0}; }

// One shape of the vertices and a text through the data access layer.
void AddShape(GDBLayer_t* layer, const std::vector<GDBVertex>& vertices, const std::string& text) {
  const int id = GDBCreateShape(layer, -1);
  ASSERT_GE(id, 0) << ErrText();
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = static_cast<int32_t>(vertices.size());
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * (vertices.size() + 1)));
  std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
  const int field = GDBGetFieldIndex(layer, "NAME");
  if (field >= 0) {
    std::free(shape->pasRecord[field].s);
    shape->pasRecord[field].s = strdup(text.c_str());
  }
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
}

struct VectorFormat {
  const char* name;
  int format;
  const char* file;
  const char* option;
  const char* ogrLayer;  // the layer ogrinfo lists
};

const VectorFormat kVectors[] = {
    {"DXF", DXF_FORMAT, "x.dxf", "", "entities"},
    {"shapefile", SHP_FORMAT, "x.shp", "ARC", "x"},
};

// The box in a shapefile's header: Xmin, Ymin, Xmax, Ymax, Zmin, Zmax.
std::vector<double> ShapefileBox(const std::string& bytes) {
  std::vector<double> box;
  for (size_t at = 36; at + 8 <= 84 && at + 8 <= bytes.size(); at += 8) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<uint8_t>(bytes[at + i]);
    double d;
    std::memcpy(&d, &bits, 8);
    box.push_back(d);
  }
  return box;
}

// The features ogrinfo counts in a file's layer; -1 when it cannot read it.
int OgrCount(const std::string& path, const char* layer) {
  int status = 0;
  const std::string out = CommandOutput("ogrinfo -ro -so " + ShellWord(path) + " " + layer + " 2>&1", &status);
  const size_t at = out.find("Feature Count: ");
  return status == 0 && at != std::string::npos ? std::atoi(out.c_str() + at + 15) : -1;
}

// The texts of the shapes we read back, of every layer: the "NAME" field
// of a table, a drawing's texts.
std::vector<std::string> TextsReadBack(const std::string& path) {
  std::vector<std::string> texts;
  FILE* fp = GDBOpen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr) << ErrText();
  if (!fp) return texts;
  for (int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0); segment > 0;
       segment = GDBSegNext(fp, GDB_SEG_VECTOR, segment)) {
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    if (!layer) continue;
    int field = GDBGetFieldIndex(layer, "NAME");
    if (field < 0) field = GDBGetFieldIndex(layer, "TextString");
    for (int id = GDBGetNext(layer, -1); id != -1; id = GDBGetNext(layer, id)) {
      const GDBShape* s = GDBGetShapeRef(layer, id);
      texts.push_back(s && field >= 0 && s->pasRecord[field].s ? s->pasRecord[field].s : "");
    }
  }
  GDBClose(fp);
  return texts;
}

// A layer of the file with a text field "NAME", which a drawing writes
// as the text of its entities.
GDBLayer_t* TextLayer(FILE* fp) {
  GDBLayer_t* layer = GDBCreateLayer(fp, "x", "x", "");
  EXPECT_NE(layer, nullptr) << ErrText();
  if (!layer) return nullptr;
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  GDBSetTextField(layer, "NAME");
  return layer;
}

}  // namespace exports_test

namespace exports_test {

// Every vector writer: shapes with vertices that are not finite numbers
// (the last of the export among them), an empty layer and texts longer
// than a field: the file is written and closed with what the format
// holds, a shape it cannot hold is refused as it is set with the file
// named, a text cut to its field is said once for the field with the
// shape and the file, an earlier export under the name is left byte for
// byte, and no temporary file remains.
TEST_F(Exports, VectorsWithBadVerticesEmptyLayersAndLongTexts) {
  const bool ogr = Installed("ogrinfo");
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null", &status);
  const bool ezdxf = status == 0;
  const double nan = std::nan(""), inf = HUGE_VAL;
  const std::string longText(100000, 't');
  for (const VectorFormat& f : kVectors) {
    SCOPED_TRACE(f.name);
    TempDir here(dir.path().c_str());
    const std::string path = here.file(f.file);

    // Bad vertices, the last shape's among them.
    {
      Messages said;
      FILE* fp = GDBCreate(f.format, path.c_str(), 512, 512, 0, 1, f.option);
      ASSERT_NE(fp, nullptr) << ErrText();
      GDBLayer_t* layer = TextLayer(fp);
      ASSERT_NE(layer, nullptr);
      AddShape(layer, {V(0, 0), V(1, 1)}, "good");
      IMPSetErrno(0);
      AddShape(layer, {V(0, 0), V(nan, 1)}, "nan");
      const std::string nanError = IMPErrno() ? ErrText() : "";
      AddShape(layer, {V(2, 2), V(3, 3)}, "good too");
      IMPSetErrno(0);
      AddShape(layer, {V(0, inf), V(1, 1)}, "infinite, last");
      const std::string infError = IMPErrno() ? ErrText() : "";
      GDBClose(fp);
      for (const std::string& e : {nanError, infError}) {
        EXPECT_NE(e.find("not a finite number"), std::string::npos) << e;
        EXPECT_NE(e.find(path), std::string::npos) << "the file is named: " << e;
      }
      const std::vector<std::string> want{"good", "good too"};
      EXPECT_EQ(TextsReadBack(path), want);
      if (ogr) EXPECT_EQ(OgrCount(path, f.ogrLayer), static_cast<int>(want.size()));
      const std::string bytes = ReadFile(path);
      EXPECT_NE(bytes, "");
      if (f.format == SHP_FORMAT)
        EXPECT_EQ(ShapefileBox(bytes), (std::vector<double>{0, 0, 3, 3, 0, 0})) << "the box of the shapes written";
      else
        EXPECT_EQ(bytes.find("nan"), std::string::npos);
    }

    // An earlier export under the name: refused, byte for byte.
    {
      const std::string before = ReadFile(path);
      IMPSetErrno(0);
      EXPECT_EQ(GDBCreate(f.format, path.c_str(), 512, 512, 0, 1, f.option), nullptr);
      EXPECT_NE(IMPErrno(), 0) << "refused without a word";
      EXPECT_EQ(ReadFile(path), before);
    }

    // An empty layer.
    const std::string empty = here.file(std::string("empty") + std::strchr(f.file, '.'));
    {
      FILE* fp = GDBCreate(f.format, empty.c_str(), 512, 512, 0, 1, f.option);
      ASSERT_NE(fp, nullptr) << ErrText();
      GDBLayer_t* layer = TextLayer(fp);
      ASSERT_NE(layer, nullptr);
      GDBClose(fp);
      EXPECT_EQ(TextsReadBack(empty), std::vector<std::string>{});
      if (ogr) EXPECT_EQ(OgrCount(empty, f.format == DXF_FORMAT ? "entities" : "empty"), 0);
    }

    // Texts longer than a field can hold: what the format keeps of them,
    // and one word of what it cut.
    const std::string texts = here.file(std::string("texts") + std::strchr(f.file, '.'));
    {
      Messages said;
      FILE* fp = GDBCreate(f.format, texts.c_str(), 512, 512, 0, 1, f.option);
      ASSERT_NE(fp, nullptr) << ErrText();
      GDBLayer_t* layer = TextLayer(fp);
      ASSERT_NE(layer, nullptr);
      AddShape(layer, {V(0, 0), V(1, 1)}, longText);
      AddShape(layer, {V(1, 1), V(2, 2)}, longText);
      GDBClose(fp);
      const std::vector<std::string> back = TextsReadBack(texts);
      ASSERT_EQ(back.size(), 2u);
      std::vector<std::string> cutTold;
      for (const std::string& w : said.warnings.seen)
        if (w.find("NAME") != std::string::npos) cutTold.push_back(w);
      if (f.format == SHP_FORMAT) {
        // An xBase field holds at most 254 characters: the start of the text.
        for (const std::string& text : back) {
          EXPECT_EQ(text, longText.substr(0, text.size()));
          EXPECT_LE(text.size(), 254u);
        }
        ASSERT_EQ(cutTold.size(), 1u) << "once for the field: " << said.Said();
        EXPECT_NE(cutTold[0].find("shape 0"), std::string::npos) << cutTold[0];
        EXPECT_NE(cutTold[0].find(here.file("texts.dbf")), std::string::npos) << "the file is named: " << cutTold[0];
      } else {
        EXPECT_EQ(back, std::vector<std::string>(2, longText));
        EXPECT_EQ(cutTold, std::vector<std::string>{}) << "nothing was cut";
        if (ezdxf) {
          WriteFile(here.file("read.py"),
                    "import ezdxf, sys\n"
                    "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
                    "    print(e.dxftype(), len(e.text))\n");
          const std::string line = "MTEXT " + std::to_string(longText.size()) + "\n";
          EXPECT_EQ(
              CommandOutput("/usr/bin/python3 " + ShellWord(here.file("read.py")) + " " + ShellWord(texts) + " 2>&1"),
              line + line);
          std::remove(here.file("read.py").c_str());
        }
      }
      if (ogr) EXPECT_EQ(OgrCount(texts, f.format == DXF_FORMAT ? "entities" : "texts"), 2);
    }
    for (const std::string& name : FilesIn(here.path())) EXPECT_NE(name.rfind(".zyqnew", 0), 0u) << name;
  }
  EXPECT_EQ(FilesIn(temp.path()), std::vector<std::string>{});
}

}  // namespace exports_test
