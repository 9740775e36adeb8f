/*
 * Checks the fields that play a special role in a layer, such as text, angle, height, group,
 * representation code and area. The roles are worked out from field names and metadata when the
 * layer is handed out, and can be changed later through setters that check the field's type. Where
 * no field has the role, a negative field number takes its place, and readers fall back to the
 * shape id or a fixed value. Writes through a role send events to the layer's owner, which these
 * tests record as text.
 */
#include "base/gdb/vector/specialfields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "vectorfakes.h"

namespace specialfields_test {

using namespace vecfakes;

namespace {

// A vector layer object that honours batch mode, as the rendering library's
// does, and records the events it sends.
struct Owner {
  // While this is nonzero the event hooks below record nothing.
  int batch = 0;
  std::vector<std::string> events;
};
// The hooks are lambdas without captures and reach the current owner through this pointer, so it
// must be set before any of them runs.
Owner* gOwner = nullptr;

GDBField Int(int value) {
  GDBField f;
  // The double is cleared first; in the opposite order it would wipe out the integer wherever the
  // two share storage.
  f.d = 0;
  f.i = value;
  return f;
}
GDBField Dbl(double value) {
  GDBField f;
  f.d = value;
  return f;
}

// Builds the hook table, with hooks not set here left null. Change events are written as kind,
// shape id and old->new, and a plain field write as id/field.
GDBVectorLayerHooks OwnerHooks() {
  GDBVectorLayerHooks h = {};
  h.GetBatchMode = [](GDBLayer_t*) { return gOwner->batch; };
  h.SetBatchMode = [](GDBLayer_t*, int on) { gOwner->batch = on; };
  h.FieldModified = [](GDBLayer_t*, int id, int field) {
    if (!gOwner->batch) gOwner->events.push_back("field " + std::to_string(id) + "/" + std::to_string(field));
  };
  h.RepCodeModified = [](GDBLayer_t*, int id, const char* old, const char* cur) {
    if (!gOwner->batch) gOwner->events.push_back("rep " + std::to_string(id) + " " + old + "->" + cur);
  };
  h.TextModified = [](GDBLayer_t*, int id, const char* old, const char* cur) {
    if (!gOwner->batch) gOwner->events.push_back("text " + std::to_string(id) + " " + old + "->" + cur);
  };
  h.AngleModified = [](GDBLayer_t*, int id, double old, double cur) {
    if (!gOwner->batch)
      gOwner->events.push_back("angle " + std::to_string(id) + " " + std::to_string(old) + "->" + std::to_string(cur));
  };
  return h;
}

class SpecialFieldsTest : public VectorTest {
 protected:
  // A layer with the given fields, metadata entries on its segment, and
  // shape 5 in the driver.
  GDBLayer_t* LayerWith(std::vector<FieldSpec> fields, std::vector<std::string> metadata = {}) {
    gNextFields = fields;
    std::string name = "VEC:special" + std::to_string(++count_);
    fp_ = Open(name.c_str());
    // The entries must be in place before GDBGetLayer, which looks up the special fields.
    gData()[fp_].metadata[{116, 1}] = metadata;
    GDBLayer_t* layer = GDBGetLayer(fp_, 1);
    // The layer is null when its metadata is unusable, a result some tests ask for, so seeding is
    // skipped then.
    if (layer) Seed(layer, 5, {{1, 1, 0}});
    return layer;
  }
  void Own(GDBLayer_t* layer) {
    gOwner = &owner_;
    GDBVectorLayerHooks hooks = OwnerHooks();
    GDBSetVectorLayerHooks(&hooks);
    layer->poOwner = reinterpret_cast<TYRNVectorLayer*>(&owner_);
  }
  void TearDown() override {
    // The owner pointers lead to the test's own struct, not to a real vector layer object, so they
    // are cleared in every data set before the base class takes the layers down.
    for (auto& [fp, ds] : gData())
      for (auto& [n, seg] : ds.segments)
        if (seg.layer) seg.layer->poOwner = nullptr;
    VectorTest::TearDown();
  }
  Owner owner_;
  FILE* fp_ = nullptr;
  int count_ = 0;
};

TEST_F(SpecialFieldsTest, FieldsAreFoundByNameAndByMetadata) {
  // Names match without regard to case, as groupid shows. A metadata entry may give the field by
  // number or by name, so Elev serves as both the area and the x coordinate field.
  GDBLayer_t* layer = LayerWith({{"Rot", GDB_FIELD_DOUBLE},
                                 {"REPCode", GDB_FIELD_INTEGER},
                                 {"groupid", GDB_FIELD_INTEGER},
                                 {"RingStart", GDB_FIELD_COUNTED_INT},
                                 {"Elev", GDB_FIELD_FLOAT},
                                 {"Height", GDB_FIELD_STRING}},
                                {"Angle_FieldId: 0", "Area_FieldId: Elev", "XCoord_FieldId: 4"});
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->nAngleField, 0);
  EXPECT_EQ(layer->nREPCodeField, 1);
  EXPECT_EQ(layer->nGroupIdField, 2);
  EXPECT_EQ(layer->nRingStartField, 3);
  EXPECT_EQ(layer->nAreaField, 4);
  EXPECT_EQ(layer->nXCoordField, 4);
  EXPECT_EQ(layer->nHeightField, -1);  // a text field cannot carry heights
  EXPECT_EQ(layer->nTextField, -1);    // neither Text nor TextString: the shape id
  EXPECT_EQ(layer->nLengthField, -1);  // only from metadata

  struct Case {
    const char* entry;
    int angle;
  } cases[] = {
      {"Angle_FieldId: Rot", 0}, {"Angle_FieldId: Elev", 4}, {"Angle_FieldId: -1", -3}, {"Angle_FieldId: Nowhere", -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The three text fields push Elev to index 4, so a number and a name lead to clearly different
    // fields. An entry of -1 or an unknown name both leave the angle without a field, marked by
    // -3.
    GDBLayer_t* l = LayerWith({{"Rot", GDB_FIELD_DOUBLE},
                               {"x", GDB_FIELD_STRING},
                               {"y", GDB_FIELD_STRING},
                               {"z", GDB_FIELD_STRING},
                               {"Elev", GDB_FIELD_FLOAT}},
                              {c.entry});
    EXPECT_EQ(l->nAngleField, c.angle);
    double angle = 0;
    EXPECT_EQ(GDBGetAngle(l, 5, &angle), c.angle >= 0 ? 1 : 0);
  }
}

TEST_F(SpecialFieldsTest, AFieldNumberBeyondTheFieldsFailsTheLayerRequest) {
  // The only field has number 0, so 7 makes the whole request fail instead of just dropping the
  // role.
  EXPECT_EQ(LayerWith({{"Rot", GDB_FIELD_DOUBLE}}, {"Angle_FieldId: 7"}), nullptr);
  EXPECT_FALSE(IMPTrap([&] {
    GDBLayer_t* layer = GDBLayerAlloc(fp_);
    // The guard releases the layer even when the error leaves the block early.
    struct Free {
      GDBLayer_t* l;
      ~Free() { GDBLayerFree(l); }
    } free{layer};
    GDBSetSystemField(layer, "Colour", -1);
  }));
  EXPECT_EQ(imp_errno, 11);
  EXPECT_EQ(imp_errtype, IMP_FATAL);
}

TEST_F(SpecialFieldsTest, TextComesFromTextStringOrTheShapeId) {
  GDBLayer_t* numbered = LayerWith({{"TextString", GDB_FIELD_INTEGER}});
  GDBSetFieldValue(numbered, 5, 0, Int(314));
  // An integer field can supply the text too; its value is formatted as digits.
  EXPECT_STREQ(GDBGetText(numbered, 5), "314");
  GDBLayer_t* bare = LayerWith({{"Name", GDB_FIELD_STRING}});
  EXPECT_STREQ(GDBGetText(bare, 5), "5");
  GDBSetText(bare, 5, "ignored");  // the shape id cannot be written
  EXPECT_EQ(gCount.setShape, 0);
}

TEST_F(SpecialFieldsTest, TextWriteSendsOneEvent) {
  GDBLayer_t* layer = LayerWith({{"Text", GDB_FIELD_STRING}});
  layer->nModifyCacheFlags = 1;
  Own(layer);
  GDBSetText(layer, 5, "Main Street");
  GDBSetText(layer, 5, "Main Street");  // unchanged: nothing
  EXPECT_STREQ(GDBGetText(layer, 5), "Main Street");
  // The old text was empty, so nothing stands before the arrow. The write must not also report a
  // plain field change, and batch mode has to be back at 0 afterwards.
  EXPECT_EQ(owner_.events, std::vector<std::string>{"text 5 ->Main Street"});
  EXPECT_EQ(owner_.batch, 0);
}

TEST_F(SpecialFieldsTest, RepresentationCodes) {
  GDBLayer_t* none = LayerWith({{"Name", GDB_FIELD_STRING}});
  EXPECT_EQ(GDBGetRepCode(none, 5), -1);
  // Without a field for the code this write does nothing, and reading still gives -1.
  GDBSetRepCode(none, 5, 9);
  EXPECT_EQ(gCount.setShape, 0);
  EXPECT_EQ(GDBGetRepCode(none, 5), -1);
  EXPECT_EQ(GDBSetRepCodeField(none, "<Shape Id>"), 1);
  // The name <Shape Id> makes each shape's id its code, so shape 5 reads as 5.
  EXPECT_EQ(GDBGetRepCode(none, 5), 5);

  GDBLayer_t* layer = LayerWith({{"REPCode", GDB_FIELD_INTEGER}, {"Codes", GDB_FIELD_COUNTED_INT}});
  Own(layer);
  EXPECT_EQ(GDBGetRepCode(layer, 5), 0);
  GDBSetRepCode(layer, 5, 12);
  // Writing the same code again sends no second event.
  GDBSetRepCode(layer, 5, 12);
  EXPECT_EQ(GDBGetRepCode(layer, 5), 12);
  EXPECT_EQ(owner_.events, std::vector<std::string>{"rep 5 0->12"});
  // A list cannot hold a code. The call returns 0, and the layer loses its former code field as
  // well: the number becomes -2.
  EXPECT_EQ(GDBSetRepCodeField(layer, "Codes"), 0);
  EXPECT_EQ(layer->nREPCodeField, -2);
}

TEST_F(SpecialFieldsTest, AnglesAreStoredInTheLayersUnit) {
  GDBLayer_t* layer = LayerWith({{"Angle", GDB_FIELD_DOUBLE}, {"Deg", GDB_FIELD_INTEGER}});
  Own(layer);
  GDBSetAngleUnit(layer, GDB_ANGLE_DEGREE);
  // Writes 0.5 straight into the field, which means half a degree, or 0.008727 radians. That is
  // the old angle in the event expected below.
  GDBSetFieldValue(layer, 5, 0, Dbl(0.5));
  // The direct write has sent an event of its own, which must not be mixed up with those of
  // GDBSetAngle.
  owner_.events.clear();
  GDBSetAngle(layer, 5, 0.5);
  // The caller passes radians and the field holds degrees: 0.5 * 180 / pi = 28.6479.
  EXPECT_NEAR(GDBGetFieldValue(layer, 5, 0)->d, 28.64788975654116, 1e-9);
  double angle = 0;
  ASSERT_EQ(GDBGetAngle(layer, 5, &angle), 1);
  EXPECT_NEAR(angle, 0.5, 1e-12);
  EXPECT_EQ(owner_.events, std::vector<std::string>{"angle 5 0.008727->0.500000"});
  // A change of 5e-10 radians counts as no change, so the event list stays at one.
  GDBSetAngle(layer, 5, 0.5 + 5e-10);
  EXPECT_EQ(owner_.events.size(), 1u);

  ASSERT_EQ(GDBSetAngleField(layer, "Deg"), 1);
  // 0.004 radians below a right angle is about 89.77 degrees, which truncation would turn into 89.
  GDBSetAngle(layer, 5, M_PI / 2 - 0.004);
  EXPECT_EQ(GDBGetFieldValue(layer, 5, 1)->i, 90);  // rounded to the nearest degree

  // The unknown unit 4 is handed back, but the layer stays with degrees.
  EXPECT_EQ(GDBSetAngleUnit(layer, 4), 4);
  EXPECT_EQ(GDBGetAngleUnit(layer), GDB_ANGLE_DEGREE);
  GDBSetAngleUnitStr(layer, "@@mil");
  EXPECT_STREQ(GDBGetAngleUnitStr(layer), "@@Mil");
  // An unknown unit name is ignored, while the name above matched in spite of its lower case.
  GDBSetAngleUnitStr(layer, "furlong");
  EXPECT_EQ(GDBGetAngleUnit(layer), GDB_ANGLE_MIL);
  StringList units = GDBGetAngleUnitsList();
  EXPECT_EQ(CountStringList(units), 4);
  EXPECT_STREQ(units[2], "@@Gradient");
  // The list belongs to the caller.
  DestroyStringList(units);
}

TEST_F(SpecialFieldsTest, AngleConversions) {
  struct Case {
    int from, to;
    // A right angle is 90 degrees, 1600 mil or 100 gradient, which gives the expected values.
    // Converting to the same unit leaves the number alone.
    double in, out;
  } cases[] = {{GDB_ANGLE_DEGREE, GDB_ANGLE_MIL, 90, 1600},
               {GDB_ANGLE_GRADIENT, GDB_ANGLE_DEGREE, 100, 90},
               {GDB_ANGLE_RADIAN, GDB_ANGLE_DEGREE, M_PI, 180},
               {GDB_ANGLE_MIL, GDB_ANGLE_MIL, 7, 7}};
  for (const Case& c : cases) {
    double v = c.in;
    GDBConvertAngle(c.from, c.to, &v);
    EXPECT_NEAR(v, c.out, 1e-12 * c.out) << c.from << "->" << c.to;
  }
}

TEST_F(SpecialFieldsTest, HeightsAndGroups) {
  GDBLayer_t* layer =
      LayerWith({{"Height", GDB_FIELD_FLOAT}, {"GroupId", GDB_FIELD_INTEGER}, {"ChildList", GDB_FIELD_COUNTED_INT}});
  layer->nModifyCacheFlags = 1;
  Own(layer);
  GDBSetHeight(layer, 5, 12.25);
  // 12.25 has an exact float form, so the exact comparison holds although the field is a float.
  EXPECT_EQ(GDBGetHeight(layer, 5), 12.25);
  owner_.events.clear();
  GDBSetHeight(layer, 5, 12.25 + 5e-10);
  EXPECT_TRUE(owner_.events.empty());
  EXPECT_EQ(GDBSetGroupId(layer, 5, 3), 3);
  EXPECT_EQ(GDBGetGroupId(layer, 5), 3);
  // The list starts with its own count: two children, 7 and 9.
  int32_t children[] = {2, 7, 9};
  GDBSetChildList(layer, 5, children);
  EXPECT_EQ(GDBGetChildList(layer, 5)[2], 9);
  // A missing shape yields an empty list with count 0, never a null pointer, so callers may read
  // the first element unchecked.
  EXPECT_EQ(GDBGetChildList(layer, 77)[0], 0);

  GDBLayer_t* plain = LayerWith({{"Name", GDB_FIELD_STRING}});
  EXPECT_EQ(GDBGetHeight(plain, 5), -1.0);
  EXPECT_EQ(GDBGetGroupId(plain, 5), -1);
  EXPECT_EQ(GDBGetChildList(plain, 5)[0], 0);
}

TEST_F(SpecialFieldsTest, GeometryFieldsAreRecordedInMetadata) {
  GDBLayer_t* layer = LayerWith({{"Count", GDB_FIELD_INTEGER}, {"Surface", GDB_FIELD_DOUBLE}});
  int writes = gCount.metaWrites;
  // An integer field is refused as area field, and nothing is written to the metadata.
  EXPECT_EQ(GDBSetAreaField(layer, "Count"), 0);
  EXPECT_EQ(GDBGetAreaFieldIndex(layer), -1);
  EXPECT_EQ(gCount.metaWrites, writes);

  EXPECT_EQ(GDBSetAreaField(layer, "Surface"), 1);
  EXPECT_EQ(GDBGetAreaFieldIndex(layer), 1);
  auto entry = [&](const char* key) {
    const char* v = GDBFetchMetaDataEntry(fp_, 116, 1, key);
    return std::string(v ? v : "(none)");
  };
  // The designation is stored by field name, not by number, and the field gets a unit name along
  // with it.
  EXPECT_EQ(entry("Area_FieldId"), "Surface");
  EXPECT_EQ(entry("Field_Surface_ConversionName"), "Square Meters");

  // A layer handed out later finds the designation again.
  GDBReInitSpecialFields(layer);
  EXPECT_EQ(layer->nAreaField, 1);
  GDBUnSetGeometryFields(layer, "Surface");
  EXPECT_EQ(GDBGetAreaFieldIndex(layer), -1);
  // Removing the role takes its entry away too; otherwise the next lookup would bring it back.
  EXPECT_EQ(entry("Area_FieldId"), "(none)");
}

TEST_F(SpecialFieldsTest, SystemFieldsCheckTheirTypes) {
  GDBLayer_t* layer = LayerWith({{"Label", GDB_FIELD_STRING}, {"Size", GDB_FIELD_DOUBLE}});
  // A text field cannot carry heights, so the request is dropped without an error. A number beyond
  // the fields, tried at the end, does raise one.
  GDBSetSystemField(layer, "Height", 0);
  EXPECT_EQ(GDBGetSystemField(layer, "height"), -1);
  GDBSetSystemField(layer, "HEIGHT", 1);
  EXPECT_EQ(GDBGetSystemField(layer, "Height"), 1);
  // A field number of -1 takes the role away again.
  GDBSetSystemField(layer, "Height", -1);
  EXPECT_EQ(layer->nHeightField, -1);
  GDBSetSystemField(layer, "Text", 1);
  EXPECT_EQ(layer->nTextField, -1);
  EXPECT_EQ(GDBGetSystemField(layer, "Colour"), -1);
  EXPECT_FALSE(IMPTrap([&] { GDBSetSystemField(layer, "Text", 2); }));
  EXPECT_NE(std::string(imp_errstring).find("GDBSetSystemField(Text,2)"), std::string::npos);
}

}  // namespace

}  // namespace specialfields_test
