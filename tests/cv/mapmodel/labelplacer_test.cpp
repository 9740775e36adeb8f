/*
 * Runs a label placer over an in-memory file with three source points and a label layer, and
 * checks which labels it makes, finds and restyles. Positions come from a stub placer set, and the
 * label layer is found through a callback that answers a shared pointer, so both the pointer and
 * the callback are set before any lookup by file. One label is made by hand first, so that the
 * later refresh meets sources with and without one.
 */
#include "cv/mapmodel/labelplacer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "cv/mapmodel/rst.h"
#include "testsupport.h"

namespace labelplacer_test {

namespace {

// Every placer puts the label on the shape's first vertex at 30 degrees.
struct FirstVertexPlacers : LabelPlacerSet {
  // The vertex counts are dropped by the overrides, so the array must hold at least one vertex.
  int Place(const GDBVertex* vertices, GDBVertex* at, double* angle) {
    *at = vertices[0];
    *angle = 30;
    return 1;
  }
  int PlacePoint(const GDBVertex* v, int, GDBVertex* at, double* angle) override { return Place(v, at, angle); }
  int PlaceLine(const GDBVertex* v, int, GDBVertex* at, double* angle) override { return Place(v, at, angle); }
  int PlaceArea(const GDBVertex* v, int, int, GDBVertex* at, double* angle) override { return Place(v, at, angle); }
};

// The join file of the case answers the label layer as its primary layer.
GDBLayer_t* gLabels = nullptr;
// The file argument is ignored: whoever asks gets gLabels as it stands at that moment, which is
// null until the test has made the layer.
GDBLayer_t* PrimaryOf(FILE*) { return gLabels; }

int CountShapes(GDBLayer_t* layer) {
  int n = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++n;
  return n;
}

TEST(LabelPlacer, LabelsAreMadeOncePerSourceWithTheirOwnStyles) {
  IN_FRESH_PROCESS([] {
    MRYRegister();
    ARTInitSystem();
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "labels", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* source = GDBCreateLayer(fp, "Points", "", "");
    gLabels = GDBCreateLayer(fp, "Label Layer", "", "");
    ASSERT_GE(GDBAddField(gLabels, "SrcShapeId", GDB_FIELD_INTEGER, nullptr), 0);
    int sources[3];
    for (int i = 0; i < 3; ++i) {
      sources[i] = GDBCreateShape(source, -1);
      // The x values are 10, 20 and 30, so a label's x tells which source it was placed on.
      const GDBVertex at{10.0 * (i + 1), 5.0, 0};
      GDBSetVertices(source, sources[i], 1, &at);
    }
    LabelSetPrimaryLayerFunc(PrimaryOf);
    TYRNOwned<RSTIndirect> rst(new RSTIndirect(1, "Labels", 0));
    rst->CreateGroup("Label_Style_Group", 0, 0);
    ARTStyle_t* style = ARTBuildStyle("Label_Style", 0, 0, 0, nullptr);
    FirstVertexPlacers placers;
    LabelPlacer placer(&placers, source);

    // Only the middle source is labelled here; sources 0 and 2 are left for the refresh.
    const int label = placer.CreateLabel(sources[1], gLabels, rst.get(), style);
    ASSERT_GE(label, 0);
    int count = 0;
    GDBVertex* vertices = GDBGetVertices(gLabels, label, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(vertices[0].x, 20.0);
    // The vertex array belongs to the caller and is released with free.
    free(vertices);
    EXPECT_EQ(LabelPlacer::GetIntField(gLabels, label, 0), sources[1]);
    char key[16];
    // The style table is searched by text, and a label's key is its shape id in decimal.
    std::snprintf(key, sizeof key, "%d", label);
    ASSERT_NE(rst->GetStyleByKey(key), nullptr);
    EXPECT_EQ(rst->GetStyleByKey(key)->id, label);
    FILE* joined = fp;
    EXPECT_EQ(placer.FindLabelShape(sources[1], joined), label);
    EXPECT_EQ(placer.FindLabelShape(sources[0], joined), -1);
    EXPECT_EQ(placer.FindLabelShape(sources[1], nullptr), -1);

    // A refresh labels the sources without a label and leaves the others.
    EXPECT_NE(placer.Refresh(joined, rst.get(), style, sources, 3), 0);
    // One label was there and two sources had none, so 1 + 2 = 3; a second label for sources[1]
    // would make 4.
    EXPECT_EQ(CountShapes(gLabels), 3);
    // A label whose style went gets it again, though the table holds others.
    ASSERT_EQ(rst->DeleteStyle(label, -1, 0), 0);
    // The result counts as 0 when no label is made, even though this call puts a missing style
    // back.
    EXPECT_EQ(placer.Refresh(joined, rst.get(), style, sources, 3), 0) << "nothing new to make";
    EXPECT_NE(rst->GetStyleById(label), nullptr);
    EXPECT_EQ(CountShapes(gLabels), 3);
    for (int id = GDBGetFirst(gLabels); id != -1; id = GDBGetNext(gLabels, id))
      EXPECT_NE(rst->GetStyleById(id), nullptr) << id;
    EXPECT_EQ(LabelPlacer::GetIntField(nullptr, label, 0), -1);
    EXPECT_EQ(LabelPlacer::GetIntField(gLabels, label, -1), -1);
    // The callback goes before the file that holds the label layer is closed, so a later lookup
    // cannot reach gLabels through it.
    LabelSetPrimaryLayerFunc(nullptr);
    ARTDestroyStyle(style);
    GDBClose(fp);
  });
}

}  // namespace

}  // namespace labelplacer_test
