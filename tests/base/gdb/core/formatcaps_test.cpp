// The capability answers of driver records: the native driver's, the
// shapefile driver's and records of small fake formats made for the case,
// each in a process of its own so that the table holds only them.
#include "base/gdb/core/formatcaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace formatcaps_test {
namespace {

constexpr int kShapefile = SHP_FORMAT;
constexpr int kVectorOnly = 170;
constexpr int kNothing = 171;
constexpr int kTyped = 172;

int ByteIO(FILE*, int, int, int, int, int, uint8_t*, int, int, int, const int*) { return 0; }
int FiveChannels(FILE*) { return 5; }
// Two bytes, a 16-bit unsigned, a real and a type the count leaves out.
int TypeOf(FILE*, int channel) {
  static const int types[] = {1, 4, 3, 1, 9};
  return types[channel - 1];
}

std::vector<std::string> Labels(int format, int* first, std::vector<int>* indices) {
  int places[16];
  for (int& p : places) p = -1;
  HeapList list(ListSupportedLayerKinds(format, first, places));
  std::vector<std::string> labels;
  for (char** l = list.get(); l && *l; ++l) labels.push_back(*l);
  if (indices) indices->assign(places, places + labels.size());
  return labels;
}

TEST(FormatCapsTest, OnlyTheNativeFormatListsItsOwnKindsAndNoneListsTheGeoreferencing) {
  IN_FRESH_PROCESS([] {
    IDBRegister();
    SHPRegister();
    GDBInfo_s* vectorOnly = GDBRegister(kVectorOnly);
    vectorOnly->ByteChanIO = ByteIO;
    vectorOnly->Caps.NoImageChannels = 1;
    vectorOnly->GetLayer = [](FILE*, int) -> GDBLayer_t* { return nullptr; };
    vectorOnly->CreateLayer = [](FILE*, const char*, const char*, const char*) -> GDBLayer_t* { return nullptr; };
    GDBRegister(kNothing);

    int first = 0;
    std::vector<int> indices;
    const std::vector<std::string> native = Labels(GDB_FORMAT_NATIVE, &first, &indices);
    EXPECT_EQ(first, GDB_KIND_ALL);
    const std::vector<std::string> expected = {"@@All",
                                               "@@Imagery",
                                               "@AllSegments:All Segments",
                                               "@BitSeg:BIT Segments",
                                               "@VecSeg:VEC Segments",
                                               "@SigSeg:SIG Segments",
                                               "@TexSeg:TEX Segments",
                                               "@LUTSeg:LUT Segments",
                                               "@PCTSeg:PCT Segments",
                                               "@BinSeg:BIN Segments",
                                               "@GCPSeg:GCP Segments",
                                               "@ORBSeg:ORB Segments"};
    EXPECT_EQ(native, expected);
    // The places name the rows of the full list, the georeferencing's
    // (row 7) skipped.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}));
    EXPECT_EQ(GDBFormatSupports(GDB_FORMAT_NATIVE, GDB_SEG_GEOREF), 0);

    for (int format : {kShapefile, kVectorOnly}) {
      SCOPED_TRACE(format);
      const std::vector<std::string> labels = Labels(format, &first, nullptr);
      EXPECT_EQ(labels, std::vector<std::string>{"@VecSeg:VEC Segments"});
      EXPECT_EQ(first, GDB_SEG_VECTOR);
      for (int kind :
           std::vector<int>{GDB_KIND_ALL, GDB_SEG_SIGNATURE, GDB_SEG_BINARY, GDB_SEG_ORBIT, GDB_KIND_ALL_SEGMENTS})
        EXPECT_EQ(GDBFormatSupports(format, kind), 0) << kind;
    }
    // Channel slots of a format marked vector-only offer no imagery.
    EXPECT_EQ(GDBFormatSupports(kVectorOnly, GDB_LAYERTYPE_IMAGE), 0);
    EXPECT_EQ(GDBFormatSupports(kVectorOnly, GDB_KIND_IMAGERY), 0);

    // A record that offers nothing lists nothing, though "any layer" is
    // always answered yes; a number without a record answers no to all.
    first = 0;
    EXPECT_TRUE(Labels(kNothing, &first, nullptr).empty());
    EXPECT_EQ(first, GDB_KIND_NONE);
    int places[16] = {};
    EXPECT_EQ(ListSupportedLayerKinds(kNothing, &first, places), nullptr);
    EXPECT_EQ(GDBFormatSupports(kNothing, GDB_KIND_ANY), 1);
    EXPECT_EQ(GDBFormatSupports(kNothing + 1, GDB_KIND_ANY), 0);
    EXPECT_EQ(GDBFormatSupports(-1, GDB_KIND_ANY), 0);
    EXPECT_EQ(GDBFormatSupports(GDB_MAX_FORMATS, GDB_KIND_ANY), 0);
  });
}

TEST(FormatCapsTest, ChannelsAreCountedByTheirFourTypes) {
  IN_FRESH_PROCESS([] {
    GDBInfo_s* typed = GDBRegister(kTyped);
    typed->ChanNum = FiveChannels;
    typed->ChanType = TypeOf;
    FILE* fp = static_cast<FILE*>(fpAlloc("typed.dat", kTyped, nullptr));
    int counts[4] = {7, 7, 7, 7};
    CountChannelTypes(fp, counts);
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{2, 0, 1, 1}));
    fpDealloc(fp);
    int none[4] = {7, 7, 7, 7};
    CountChannelTypes(nullptr, none);
    EXPECT_EQ(std::vector<int>(none, none + 4), (std::vector<int>{0, 0, 0, 0}));
  });
}

}  // namespace
}  // namespace formatcaps_test
