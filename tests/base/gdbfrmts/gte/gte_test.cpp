// The text export format: the layout written for layers and records, and
// every field, vertex, projection and metadata line read back.
#include "base/gdbfrmts/gte/gte.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/omxinit.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace gte_test {

namespace {

// imp_errstring can be null, and building a std::string from a null pointer is undefined.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Every test gets its own folder and starts with the format registered, because GDBCreate, GDBOpen
// and GDBGetFormatInfo are called with GTE_FORMAT or need it to recognise a file.
struct GTE : ::testing::Test {
  void SetUp() override {
    OMXInitLayer();
    ARTInitSystem();
    GTERegister();
  }
  TempDir dir;
  IMPFatalScope trappable;
};

// Passes -1 in place of an id and returns the one the library assigned. An empty vector gives a
// shape without vertices, which is still a record of the layer.
int AddShape(GDBLayer_t* layer, std::vector<GDBVertex> v) {
  const int id = GDBCreateShape(layer, -1);
  GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
  return id;
}

// The lines of the file that are layout words, not values.
std::vector<std::string> Marks(const std::string& path) {
  // A word counts when it is the entire line, so a value that merely starts with "Record" is
  // skipped. Marks that begin with G may have text after them, which lets "GTE_VERSION 1.0"
  // through. "EndRecord" is not in the list and so is missing from the expected sequence too.
  std::vector<std::string> marks;
  for (const std::string& l : TextLines(ReadFile(path)))
    for (const char* m : {"GTE_VERSION", "Segment", "Record", "EndSegment", "GTEFileMetaData", "GTEEndFileMetaData",
                          "EndFile", "EndHeader"})
      if (l.rfind(m, 0) == 0 && (l.size() == std::strlen(m) || m[0] == 'G')) marks.push_back(l);
  return marks;
}

}  // namespace

TEST_F(GTE, TwoLayersOfThreeAndNoRecordsWriteTheWholeLayout) {
  const std::string path = dir.file("two.gte");
  FILE* fp = GDBCreate(GTE_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* a = GDBCreateLayer(fp, "TwelveLetter", "first", "");
  ASSERT_TRUE(a);
  GDBAddField(a, "list", GDB_FIELD_COUNTED_INT, nullptr);
  // A counted list carries its length in front: 3, then the three values 4, 5 and 6. The file
  // holds the same four numbers joined by commas.
  int32_t list[] = {3, 4, 5, 6};
  GDBField value;
  value.l = list;
  for (int k = 0; k < 3; ++k) GDBSetFieldValue(a, AddShape(a, {{double(k), 1, 0}}), 0, value);
  // An empty name, an empty description and no records: the layer must still produce its Segment,
  // EndHeader and EndSegment lines.
  ASSERT_TRUE(GDBCreateLayer(fp, "b", "", ""));
  GDBClose(fp);
  const std::vector<std::string> want = {"GTE_VERSION 1.0", "Segment",    "EndHeader",       "Record",
                                         "Record",          "Record",     "EndSegment",      "Segment",
                                         "EndHeader",       "EndSegment", "GTEFileMetaData", "GTEEndFileMetaData",
                                         "EndFile"};
  EXPECT_EQ(Marks(path), want);
  const std::string text = ReadFile(path);
  // The layer name is cut to eight characters, "TwelveLetter" to "TwelveLe".
  EXPECT_NE(text.find("Name=TwelveLe\n"), std::string::npos);
  EXPECT_NE(text.find("\n3,4,5,6\n"), std::string::npos) << text;
  // The file's metadata block is written even when it is empty, after the last segment and before
  // EndFile.
  EXPECT_NE(text.find("EndSegment\n\nGTEFileMetaData\nGTEEndFileMetaData\n\nEndFile\n"), std::string::npos);
  // Reading: the second layer's empty description is named after its place.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  char description[GDB_DESCRIPTION_SIZE] = "";
  // The 0 after fp asks for a read; the description starts out empty, so the text checked next
  // comes from the call.
  GDBGetFormatInfo(GTE_FORMAT)->SegDescIO(fp, 0, GDB_SEG_VECTOR, 2, description);
  EXPECT_STREQ(description, "GTE Vector 2");
  GDBLayer_t* b = GDBGetLayer(fp, 2);
  ASSERT_TRUE(b);
  // -1 is the end mark of the shape walk, so a layer without records ends at once.
  EXPECT_EQ(GDBGetFirst(b), -1);
  GDBClose(fp);
}

// Every field type, vertices with digits "%f" would lose, the projection
// and both kinds of metadata come back as written.
TEST_F(GTE, WhatIsWrittenReadsBack) {
  const std::string path = dir.file("all.gte");
  FILE* fp = GDBCreate(GTE_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "the roads", "");
  GDBAddField(layer, "f", GDB_FIELD_FLOAT, nullptr);
  GDBAddField(layer, "d", GDB_FIELD_DOUBLE, nullptr);
  // The print format is an attribute of the field; it is checked after reading, apart from the
  // values.
  GDBAddField(layer, "s", GDB_FIELD_STRING, nullptr, "%-20s");
  GDBAddField(layer, "i", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(layer, "l", GDB_FIELD_COUNTED_INT, nullptr);
  ProjInfo_t p;
  InitProjInfo(&p, 3);
  std::strcpy(p.geosys, "UTM    11 D000");
  p.parms[8] = 0.9996;
  layer->psInfo->SetProjectionInfo(layer, &p);
  StringList meta = AddStringToList(nullptr, "LAYER_TYPE: ARCS");
  // The 1 after fp writes the list and a 0 there reads it. This call addresses the layer by
  // segment type and number; the one with 1, 0 further down stores the metadata of the file
  // itself. The two lists differ so that a mix-up would show.
  layer->psInfo->MetaDataIO(fp, 1, GDB_SEG_VECTOR, 1, meta);
  DestroyStringList(meta);
  ARTStyleList_t* styles = ARTAllocStyleList();
  ARTSetARTUnit(styles, REPUnits_t{ART_UNITS_GROUND, ART_UNIT_METER});
  const uint32_t red = 0xFF0000;
  // The argument holds a pointer to the colour, so red must stay alive through the insert call.
  const ARTParamArg_t color{"Color", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&red)};
  ARTFindOrInsertStyle(styles, "Line - Solid", 1, &color);
  GDBSetRepTable(layer, styles);
  ARTDestroyStyleList(styles);
  meta = AddStringToList(nullptr, "Made: by hand");
  layer->psInfo->MetaDataIO(fp, 1, 1, 0, meta);
  DestroyStringList(meta);
  // "%f" prints six decimals: it would turn -0.000000123 into -0.000000 and 1e-12 into 0.000000,
  // and round the first x to 123456.123457.
  const int a = AddShape(layer, {{123456.123456789, -0.000000123, 1e-12}, {2, 3, 4}});
  GDBField v;
  v.f = 2.5f;
  GDBSetFieldValue(layer, a, 0, v);
  v.d = 0.1;
  GDBSetFieldValue(layer, a, 1, v);
  // Quotes inside a string field must not end the quoted text early when it is read back.
  v.s = const_cast<char*>("say \"x\"");
  GDBSetFieldValue(layer, a, 2, v);
  v.i = -42;
  GDBSetFieldValue(layer, a, 3, v);
  int32_t list[] = {2, 7, 9};
  v.l = list;
  GDBSetFieldValue(layer, a, 4, v);
  // A shape with no vertices and no values set must still be written, or the walk below would not
  // find id 1.
  AddShape(layer, {});
  // Closing completes the file before it is opened again, so the checks below see what was stored
  // and not the layer in memory.
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  EXPECT_STREQ(layer->pszName, "roads");
  EXPECT_STREQ(layer->pszDescription, "the roads");
  ASSERT_EQ(GDBGetNumFields(layer), 5);
  EXPECT_STREQ(layer->pasFieldDefn[2].pszFormat, "%-20s");
  ProjInfo_t q;
  GDBGetProjectionInfo(layer, &q);
  // Just the first nine characters are compared, the projection and its zone; the rest of the text
  // is not checked.
  EXPECT_EQ(std::string(q.geosys).substr(0, 9), "UTM    11");
  EXPECT_DOUBLE_EQ(q.parms[8], 0.9996);
  EXPECT_EQ(TakeList(layer->psInfo->MetaDataIO(fp, 0, 1, 0, nullptr)), std::vector<std::string>{"Made: by hand"});
  EXPECT_EQ(TakeList(layer->psInfo->MetaDataIO(fp, 0, GDB_SEG_VECTOR, 1, nullptr)),
            std::vector<std::string>{"LAYER_TYPE: ARCS"});
  const ARTStyleList_t* read = GDBGetRepTable(layer);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->styleCount, 1);
  EXPECT_EQ(ARTGetStyleType(ARTGetFirstStyle(read), 0), 2);
  ASSERT_EQ(GDBGetFirst(layer), 0);
  EXPECT_FLOAT_EQ(GDBGetFieldValue(layer, 0, 0)->f, 2.5f);
  // Compared exactly, as are the vertices below: the text must carry enough digits to give the
  // same double again.
  EXPECT_EQ(GDBGetFieldValue(layer, 0, 1)->d, 0.1);
  EXPECT_STREQ(GDBGetFieldValue(layer, 0, 2)->s, "say \"x\"");
  EXPECT_EQ(GDBGetFieldValue(layer, 0, 3)->i, -42);
  // Element 0 is the length, so two values follow it.
  const int32_t* l = GDBGetFieldValue(layer, 0, 4)->l;
  EXPECT_TRUE(l[0] == 2 && l[1] == 7 && l[2] == 9);
  int count = 0;
  const GDBVertex* vx = GDBGetVerticesRef(layer, 0, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(vx[0].x, 123456.123456789);
  EXPECT_EQ(vx[0].y, -0.000000123);
  EXPECT_EQ(vx[0].z, 1e-12);
  EXPECT_EQ(GDBGetNext(layer, 0), 1);
  // Count still holds 2 from the first shape, so the 0 checked next shows that the call set it.
  GDBGetVerticesRef(layer, 1, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(GDBGetNext(layer, 1), -1);
  GDBClose(fp);
}

// A file written by hand: the probe's word in any case, a long Units text,
// records read in order and again from the top, and damaged records.
TEST_F(GTE, ReadsAHandWrittenFileAndStopsAtDamage) {
  const GDBInfo_s* info = GDBGetFormatInfo(GTE_FORMAT);
  std::string bytes = "gte_version 1.0\n";
  // The probe gets a zero-filled buffer longer than its text, while the length passed on is 16,
  // exactly the first line with its line end.
  bytes.resize(GDB_PROBE_HEADER_SIZE + 1, '\0');
  GDBTestInfo probe{GDB_PROBE_FILE, "x.gte", &bytes[0], 16, nullptr, 0};
  EXPECT_EQ(info->Test(&probe), 1);
  const std::string path = dir.file("hand.gte");
  // The records carry the values 1 to 5 to tell them apart. Record 2 announces two vertices but
  // its second line has two numbers, record 4 has no Vertices line, and record 5 is sound but
  // comes after that damage.
  WriteFile(path,
            "gte_version 1.0\nSegment\nName=h\nDescription=\n\nProjInfo\nUnits ABCDEFGHIJKLMNOPQRSTUVWXY\n"
            "RefLong 15\n\nFields\nField 0 \"n\" Integer \"\"\nField 1 \"q\" Blob \"\"\n\nTextField -1\n"
            "EndHeader\n\nRecord\n1\nVertices 1\n1 2 3\nEndRecord\nRecord\n2\nVertices 2\n4 5 6\n7 8\nEndRecord\n"
            "Record\n3\nVertices 1\n1 1 1\nEndRecord\nRecord\n4\nEndRecord\nRecord\n5\nVertices 1\n0 0 0\n"
            "EndRecord\nEndSegment\nEndFile\n");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  // Dropping the field leaves one integer per record, which is why each record in the file has a
  // single value line.
  ASSERT_EQ(GDBGetNumFields(layer), 1);  // "Blob" is no type
  ProjInfo_t p;
  info->GetProjectionInfo(layer, &p);
  // Projection parameters are found by their keyword; RefLong goes to index 2.
  EXPECT_EQ(p.parms[2], 15);
  // The Units text keeps its first 19 characters.
  char want[40];
  // The expected text runs through DecodeGeosys as well, so the comparison covers the cut alone
  // and not the way that function lays out its result.
  DecodeGeosys("ABCDEFGHIJKLMNOPQRS", want);
  EXPECT_STREQ(p.geosys, want);
  GDBClose(fp);
  // From here the driver's own functions are called instead of the GDB ones, so the order of
  // record requests below reaches the reader as written.
  fp = info->Open(path.c_str(), "r");
  layer = info->GetLayer(fp, 1);
  EXPECT_EQ(layer->psInfo->GetNextShapeId(layer, -1), 0);
  EXPECT_EQ(layer->psInfo->GetNextShapeId(layer, 0), 1);
  // Ids count from 0 while the values count from 1, so id 1 is the record with value 2.
  GDBShape* s = layer->psInfo->GetShape(layer, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nVertices, 1);  // "7 8" has no z
  EXPECT_EQ(s->pasRecord[0].i, 2);
  EXPECT_EQ(layer->psInfo->GetNextShapeId(layer, 1), 2);
  // Going back to id 0 after the walk has reached id 2 makes the reader find an earlier record
  // again.
  s = layer->psInfo->GetShape(layer, 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pasRecord[0].i, 1);
  // The record without vertices ends the segment's reading.
  EXPECT_EQ(layer->psInfo->GetNextShapeId(layer, 2), -1);
  info->Close(fp);
  // A mode the format does not take yields null and an error text that names the mode.
  EXPECT_FALSE(info->Open(path.c_str(), "r+"));
  EXPECT_NE(ErrText().find("Access string `r+' illegal"), std::string::npos) << ErrText();
}

}  // namespace gte_test

namespace gte_test {

// Every cut of a written file at a line end opens or fails, and what opens
// reads to its end.
TEST_F(GTE, CutFilesFailOrReadNeverCrash) {
  const std::string path = dir.file("whole.gte");
  FILE* fp = GDBCreate(GTE_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "a", "a", "");
  GDBAddField(layer, "s", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "l", GDB_FIELD_COUNTED_INT, nullptr);
  AddShape(layer, {{1, 2, 3}, {4, 5, 6}});
  AddShape(layer, {{7, 8, 9}});
  // The second, empty layer adds cuts that fall in a later segment's header or between segments.
  GDBCreateLayer(fp, "b", "b", "");
  GDBClose(fp);
  const std::vector<std::string> lines = TextLines(ReadFile(path));
  const GDBInfo_s* info = GDBGetFormatInfo(GTE_FORMAT);
  // n is the number of lines kept, from the first line alone up to everything but the last line;
  // the complete file is not among the cuts.
  for (size_t n = 1; n < lines.size(); ++n) {
    std::string cut;
    for (size_t i = 0; i < n; ++i) cut += lines[i] + "\n";
    WriteFile(dir.file("cut.gte"), cut);
    FILE* f = info->Open(dir.file("cut.gte").c_str(), "r");
    // Refusing a cut file is a valid outcome; the test only demands that an open file can be
    // walked.
    if (!f) continue;
    for (int s = info->SegNext(f, GDB_SEG_VECTOR, 0); s > 0; s = info->SegNext(f, GDB_SEG_VECTOR, s)) {
      GDBLayer_t* l = info->GetLayer(f, s);
      // At most two shapes were written, so the limit of ten never cuts a proper walk short, but
      // it ends one whose ids would repeat forever.
      for (int id = info->GetNextShapeId(l, -1), k = 0; id >= 0 && k < 10; id = info->GetNextShapeId(l, id), ++k)
        info->GetShape(l, id);
    }
    info->Close(f);
  }
}

}  // namespace gte_test
