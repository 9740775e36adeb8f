// Idrisi vector files through the data access layer: features, polygons
// gathered by identifier, the documentation's keys, and files written new
// and read back.
#include "base/gdbfrmts/idrisi/idrisivec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace idrisivec_test {

namespace {

// Turns a null message into an empty string, so it can be searched and printed even when no error
// has been recorded.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The bounds are fixed and independent of the data a test supplies, which lets a test tell extents
// taken from the documentation from extents worked out from the vertices.
std::string Doc(const char* title, const char* idType, const char* objectType, const char* fileType = "ascii") {
  return std::string("file format : IDRISI Vector A.1\nfile title  : ") + title + "\nid type     : " + idType +
         "\nfile type   : " + fileType + "\nobject type : " + objectType +
         "\nref. system : plane\nref. units  : m\nunit dist.  : 1.0000000\nmin. X      : 0\nmax. X      : 10\n"
         "min. Y      : -1\nmax. Y      : 9\n";
}

// Fixture that writes a documentation and data pair, opens it and keeps the handle in fp. Layers
// returned by Open belong to that handle and must not be used once it is closed.
struct DVC : ::testing::Test {
  void SetUp() override { DVCRegister(); }
  // Runs after a failed assertion too, so a file left open in fp is still closed.
  void TearDown() override {
    if (fp) GDBClose(fp);
  }
  // Both files are written before the open, since the data file cannot be read without its
  // documentation. A failed open gives a null layer, which the tests assert on before using it.
  GDBLayer_t* Open(const std::string& doc, const std::string& data, const char* stem = "t") {
    WriteFile(dir.file(std::string(stem) + ".vdc"), doc);
    WriteFile(dir.file(std::string(stem) + ".vct"), data);
    fp = GDBOpen(dir.file(std::string(stem) + ".vct").c_str(), "r");
    return fp ? GDBGetLayer(fp, 1) : nullptr;
  }
  // Returns the field as stored: l[0] is the number of rings after the first, followed by the
  // vertex index where each of them starts. That is why the loop runs up to and including l[0].
  // Two rings of four vertices give {1, 4}, a single ring {0}.
  std::vector<int> Rings(GDBLayer_t* layer, int id) {
    const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, "RingStart"));
    std::vector<int> out;
    for (int k = 0; v && v->l && k <= v->l[0]; ++k) out.push_back(v->l[k]);
    return out;
  }
  TempDir dir;
  IMPFatalScope trappable;
  FILE* fp = nullptr;
};

}  // namespace

// A header with identifier 12 and count 3, then "5.5 7" (no full stop in
// the count) starting the next feature; "0 0" ends the data.
TEST_F(DVC, FeaturesStartAtHeaderLinesAndEndAtZeroZero) {
  GDBLayer_t* layer =
      Open(Doc("roads.vec", "real", "line"),
           "12 3\n1 1\n2 2\n3 3\nnot a header\n5.5 7\n0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n6 1\n0 0\n8 2\n1 1\n2 2\n");
  ASSERT_TRUE(layer) << ErrText();
  // The layer name comes from the title "roads.vec" without its extension, not from the file stem
  // "t".
  EXPECT_STREQ(layer->pszName, "roads");
  ASSERT_EQ(GDBGetFieldType(layer, 0), GDB_FIELD_DOUBLE);
  EXPECT_STREQ(GDBGetFieldName(layer, 0), "FeatureId");
  EXPECT_EQ(GDBGetFirst(layer), 0);
  EXPECT_EQ(GDBGetNext(layer, 0), 1);
  // The text line between the features is skipped, and the header "8 2" after "0 0" makes no
  // shape, so the second shape is the last.
  EXPECT_EQ(GDBGetNext(layer, 1), -1);
  EXPECT_EQ(GDBGetFieldValue(layer, 0, 0)->d, 12);
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 0)->d, 5.5);
  int count = 0;
  GDBGetVerticesRef(layer, 0, &count);
  EXPECT_EQ(count, 3);
  const GDBVertex* v = GDBGetVerticesRef(layer, 1, &count);
  ASSERT_EQ(count, 7);
  EXPECT_EQ(v[6].x, 6);
  // The lowest vertex has y = 1, so -1 shows that the extent is taken from the documentation.
  EXPECT_DOUBLE_EQ(layer->sExtentMin.y, -1);
  char* meta = nullptr;
  StringList entries = layer->psInfo->MetaDataIO(fp, 0, GDB_SEG_VECTOR, 1, nullptr);
  // meta points into the list, so it must be compared before the list is destroyed.
  for (int i = 0; entries && entries[i]; ++i)
    if (std::strstr(entries[i], "LAYER_TYPE")) meta = entries[i];
  EXPECT_STREQ(meta, "LAYER_TYPE: ARCS");
  DestroyStringList(entries);
}

TEST_F(DVC, PolygonFeaturesOfOneIdentifierAreTheRingsOfOneShape) {
  // The identifiers are 4, -4 and 9, and the sign is disregarded, so the first two features form
  // one shape. A vertex such as "9 4" looks like a header but is consumed as a vertex because the
  // count of the feature covers it.
  GDBLayer_t* layer = Open(Doc("p", "integer", "polygon"),
                           "4 4\n9 9\n9 4\n4 4\n9 9\n-4 4\n1 1\n1 2\n2 2\n1 1\n9 3\n5 5\n6 6\n5 5\n0 0");
  ASSERT_TRUE(layer) << ErrText();
  EXPECT_EQ(GDBGetFieldType(layer, 0), GDB_FIELD_INTEGER);
  EXPECT_EQ(GDBGetNext(layer, 1), -1);
  EXPECT_EQ(Rings(layer, 0), (std::vector<int>{1, 4}));
  EXPECT_EQ(Rings(layer, 1), (std::vector<int>{0}));
  EXPECT_EQ(GDBGetFieldValue(layer, 0, 0)->i, 4);
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 0)->i, 9);
  int count = 0;
  GDBGetVerticesRef(layer, 0, &count);
  // Both rings lie one after the other in a single vertex list, 4 + 4 = 8, with the second
  // starting at index 4.
  EXPECT_EQ(count, 8);
}

TEST_F(DVC, DocumentationFaultsAndReadOnlyAccessAreRefused) {
  struct Case {
    std::string doc;
    const char* message;
  } cases[] = {
      {"file title  : x\nfile type   : ascii\n", "is not an Idrisi vector file"},
      {Doc("x", "integer", "point", "binary"), "Unsupported file type"},
  };
  // Calls the driver's own Open directly, so the messages checked are the driver's and not those
  // of the general search for a format.
  const GDBInfo_s* info = GDBGetFormatInfo(DVC_FORMAT);
  for (const Case& c : cases) {
    WriteFile(dir.file("bad.vdc"), c.doc);
    // The data is the same for every case, so the documentation alone decides the outcome. The
    // first "0 0" is the single vertex of feature 1, and the second one ends the data.
    WriteFile(dir.file("bad.vct"), "1 1\n0 0\n0 0");
    EXPECT_FALSE(info->Open(dir.file("bad.vct").c_str(), "r"));
    EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
  }
  WriteFile(dir.file("bad.vdc"), Doc("x", "integer", "point"));
  // The documentation is now acceptable, as the open for reading further down shows, so the
  // refusal here is due to the access mode.
  EXPECT_FALSE(info->Open(dir.file("bad.vct").c_str(), "r+"));
  // Opening and closing changes neither file.
  const std::string doc = ReadFile(dir.file("bad.vdc")), data = ReadFile(dir.file("bad.vct"));
  FILE* f = info->Open(dir.file("bad.vct").c_str(), "r");
  ASSERT_TRUE(f) << ErrText();
  info->Close(f);
  EXPECT_EQ(ReadFile(dir.file("bad.vdc")), doc);
  EXPECT_EQ(ReadFile(dir.file("bad.vct")), data);
}

// A new file takes the upper-case pair for "DVC", writes two closed rings
// of one shape as two features of its identifier, and reads back.
TEST_F(DVC, WrittenPolygonsReadBack) {
  const std::string path = dir.file("NEW.DVC");
  FILE* out = GDBCreate(DVC_FORMAT, path.c_str(), 512, 512, 0, 1, "POLYGON");
  ASSERT_TRUE(out) << ErrText();
  GDBLayer_t* layer = GDBCreateLayer(out, "lakes", "the lakes", "");
  ASSERT_TRUE(layer);
  // The field type decides the documented "id type : float". No value is set for the shape, so its
  // features are written with identifier 0.
  GDBAddField(layer, "FeatureId", GDB_FIELD_FLOAT, nullptr);
  // Each ring ends by repeating its first vertex. No ring starts are given, so the writer has to
  // find the division at index 4 from the vertices.
  const std::vector<GDBVertex> v = {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 0},
                                    {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {1, 1, 0}};
  const int id = GDBCreateShape(layer, -1);
  GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
  GDBClose(out);
  // A header with identifier 0 differs from the closing "0 0" by its count, so "0 4" does not end
  // the data when it is read back.
  EXPECT_EQ(ReadFile(dir.file("NEW.VEC")),
            "0 4\n0.000000 0.000000\n0.000000 4.000000\n4.000000 4.000000\n0.000000 0.000000\n"
            "0 4\n1.000000 1.000000\n1.000000 2.000000\n2.000000 2.000000\n1.000000 1.000000\n0 0");
  const std::string doc = ReadFile(dir.file("NEW.DVC"));
  // The title is taken from the layer's description, "the lakes", and not from its name.
  EXPECT_NE(doc.find("file title  : the lakes\nid type     : float\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("object type : polygon\n"), std::string::npos);
  EXPECT_NE(doc.find("max. Y      : 4.000000e+00\n"), std::string::npos);
  // Reopened by the name of the data file, although it was created by the name of the
  // documentation. Keeping the handle in fp leaves the closing to TearDown.
  fp = GDBOpen(dir.file("NEW.VEC").c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  layer = GDBGetLayer(fp, 1);
  EXPECT_EQ(Rings(layer, 0), (std::vector<int>{1, 4}));
  EXPECT_EQ(GDBGetNext(layer, 0), -1);
  // Existing files and names without a vector extension are refused.
  EXPECT_FALSE(GDBCreate(DVC_FORMAT, path.c_str(), 512, 512, 0, 1, ""));
  EXPECT_FALSE(GDBGetFormatInfo(DVC_FORMAT)->Create(dir.file("x.txt").c_str(), 512, 512, 0, 1, ""));
  // The text must match the driver's message letter for letter, its spelling included.
  EXPECT_NE(ErrText().find("must have extention .dvc"), std::string::npos) << ErrText();
}

}  // namespace idrisivec_test
