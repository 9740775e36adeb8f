#include "cv/mapmodel/labelstyle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/xom/color.h"
#include "cv/mapmodel/rst.h"
#include "testsupport.h"

namespace labelstyle_test {

namespace {

// The label manager as the descriptions see it: its state, its label table
// and the label layer's metadata numbers.
struct StandInOwner : LabelStyleOwner {
  int state = 2;
  RSTAbstract* rst = nullptr;
  std::map<std::string, double> numbers;
  int GetLabelState() override { return state; }
  RSTAbstract* GetLabelRST() override { return rst; }
  // A missing key answers 0 and leaves the value untouched, so the default must come from the
  // caller.
  int ReadLabelNumber(const char* key, double* value) override {
    auto it = numbers.find(key);
    if (it == numbers.end()) return 0;
    *value = it->second;
    return 1;
  }
};

TEST(LabelStyleDesc, EmptyTablesGiveTheDefaultsAndBuildTheLabelTextStyle) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    TYRNOwned<RSTIndirect> empty(new RSTIndirect(1, "Labels", 0));
    StandInOwner owner;
    owner.rst = empty.get();
    // One number is present and the others are missing, so a single description shows both a value
    // that is read (1.5) and values that fall back (2 and 3).
    owner.numbers = {{"LINE_OFFSET_X", 1.5}};
    LineLabelStyleDesc line(&owner);
    EXPECT_STREQ(line.GetFont(), "Arial\tWestern");
    EXPECT_EQ(line.GetSize(), 4.0);
    EXPECT_EQ(line.GetAnchor(), 0);
    ASSERT_NE(line.GetColor(), nullptr);
    EXPECT_EQ(line.GetColor()->GetRed() + line.GetColor()->GetGreen() + line.GetColor()->GetBlue(), 0);
    EXPECT_EQ(line.GetOffsetX(), 1.5);
    EXPECT_EQ(line.GetLinePosition(), 2) << "missing entries read as their defaults";
    EXPECT_EQ(line.GetLineAlignment(), 3);
    ARTStyle_t* text = line.GetTextStyle();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->name, "Label_Style");
    EXPECT_EQ(text->id, 2);
    ASSERT_EQ(text->partCount, 1);
    EXPECT_EQ(text->parts[0]->priority, 999999);

    // Before the label layer exists the kinds' own values are 0.
    owner.state = 0;
    LineLabelStyleDesc early(&owner);
    EXPECT_EQ(early.GetLinePosition(), 0);
    EXPECT_EQ(early.GetOffsetX(), 0.0);

    // Font names match ignoring case; the kinds compare their own values.
    PointLabelStyleDesc a(&owner), b(&owner);
    // This differs from the default font in case alone, so the two descriptions must still be
    // equal.
    b.SetFont("ARIAL\twestern");
    EXPECT_EQ(a.Equals(b), 1);
    b.SetOffsetX(2);
    EXPECT_EQ(a.Equals(b), 0);
    // The offset of 2 is the one difference at this point, so equality afterwards shows that the
    // assignment carries the kind's own values too.
    a.Assign(b);
    EXPECT_EQ(a.Equals(b), 1);
    PointLabelStyleDesc copy(b);
    EXPECT_EQ(copy.Equals(b), 1);
    // Equal descriptions still have separate text style objects; a copy must not share the one of
    // its source.
    EXPECT_NE(copy.GetTextStyle(), b.GetTextStyle());
  });
}

TEST(LabelStyleDesc, LabelFieldsTakeTheirTypes) {
  IN_FRESH_PROCESS([] {
    MRYRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "labels", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* layer = GDBCreateLayer(fp, "Label Layer", "", "");
    ASSERT_NE(layer, nullptr);
    // The field's name alone settles its type: the angle becomes a double and the source id an
    // integer.
    EXPECT_EQ(AddLabelField(layer, "label_ANGLE"), 1);
    const int angle = GDBGetFieldIndex(layer, "label_ANGLE");
    ASSERT_GE(angle, 0);
    EXPECT_EQ(GDBGetFieldType(layer, angle), GDB_FIELD_DOUBLE);
    // Adding the angle field also has to record its index in the layer itself, besides creating
    // the column.
    EXPECT_EQ(layer->nAngleField, angle);
    EXPECT_EQ(AddLabelField(layer, "SrcShapeId"), 1);
    EXPECT_EQ(GDBGetFieldType(layer, GDBGetFieldIndex(layer, "SrcShapeId")), GDB_FIELD_INTEGER);
    // Without a layer the call answers 0 instead of failing.
    EXPECT_EQ(AddLabelField(nullptr, "SrcShapeId"), 0);
    GDBClose(fp);
  });
}

}  // namespace

}  // namespace labelstyle_test
