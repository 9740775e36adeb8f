/*
 * Checks the definitions and properties of layer fields: names, formats, no-data values, units,
 * visibility and system fields. LayerWith opens a fake file with the given fields, and the tests
 * change properties through the layer, then compare the definition with the entries the driver
 * stores. Properties are loaded from those entries once and marked with GDB_LAYER_PROPS_LOADED;
 * clearing that flag makes the next getter read them again. Refused changes must leave both the
 * layer and its field numbers as they were.
 */
#include "base/gdb/vector/fieldprops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "vectorfakes.h"

namespace fieldprops_test {

using namespace vecfakes;

namespace {

class FieldTest : public VectorTest {
 protected:
  GDBLayer_t* LayerWith(std::vector<FieldSpec> fields, const char* mode = "r+") {
    // Set before Open, which takes the fields from it. Each call uses a new file name, and fp_
    // follows the latest file, so Stored reads the entries of the last layer opened.
    gNextFields = fields;
    std::string name = "VEC:fields" + std::to_string(++count_);
    fp_ = Open(name.c_str(), mode);
    return GDBGetLayer(fp_, 1);
  }
  // The entry as the driver holds it, "(none)" when absent.
  std::string Stored(const char* key) {
    for (const std::string& e : gData()[fp_].metadata[{116, 1}])
      if (e.compare(0, std::strlen(key) + 2, std::string(key) + ": ") == 0) return e.substr(std::strlen(key) + 2);
    return "(none)";
  }
  static std::vector<std::string> Names(const GDBLayer_t* layer) {
    std::vector<std::string> names;
    for (int i = 0; i < GDBGetNumFields(layer); ++i) names.push_back(GDBGetFieldName(layer, i));
    return names;
  }
  FILE* fp_ = nullptr;
  int count_ = 0;
};

TEST_F(FieldTest, AddedFieldsGetUniqueNamesAndARefusalChangesNothing) {
  GDBLayer_t* layer = LayerWith({{"Area", GDB_FIELD_DOUBLE}, {"Area_1", GDB_FIELD_DOUBLE}});
  EXPECT_EQ(GDBAddField(layer, "area", GDB_FIELD_DOUBLE, nullptr), 2);
  // Names are compared without regard to case: "area" clashes with "Area" and "area_1" with
  // "Area_1", so the first free name is "area_2".
  EXPECT_STREQ(GDBGetFieldName(layer, 2), "area_2");
  EXPECT_EQ(GDBGetFieldDefault(layer, 2)->d, 0.0);

  gRefuseFieldChanges = true;
  // The driver refuses the field, so -1 comes back and the count stays at 3.
  EXPECT_EQ(GDBAddField(layer, "Other", GDB_FIELD_STRING, nullptr), -1);
  EXPECT_EQ(GDBGetNumFields(layer), 3);

  char* unique = GDBGetUniqueFieldName(layer, "Fresh");
  EXPECT_STREQ(unique, "Fresh");
  std::free(unique);
  EXPECT_EQ(GDBGetUniqueFieldName(nullptr, "x"), nullptr);
  // The star is a wildcard and not a regex repeat, under which "Area_*" would already match "Area"
  // at 0. With a last argument of 1 case counts: "AREA*" finds nothing, and "area*" passes over
  // two fields to reach "area_2". A negative third argument is accepted.
  EXPECT_EQ(GDBGetFieldIndexRegex(layer, "Area_*", 0, 0), 1);
  EXPECT_EQ(GDBGetFieldIndexRegex(layer, "AREA*", 1, 1), -1);
  EXPECT_EQ(GDBGetFieldIndexRegex(layer, "area*", -5, 1), 2);
}

TEST_F(FieldTest, NewFieldsWithoutFormatGetTheDefaultWidths) {
  GDBLayer_t* layer = LayerWith({});
  struct Case {
    int type;
    const char* format;
    const char* expected;
  } cases[] = {
      {GDB_FIELD_FLOAT, nullptr, "%15.4f"},     {GDB_FIELD_DOUBLE, nullptr, "%20.8f"},
      {GDB_FIELD_STRING, nullptr, "%-24s"},     {GDB_FIELD_INTEGER, nullptr, "%8d"},
      {GDB_FIELD_COUNTED_INT, nullptr, "%24d"}, {GDB_FIELD_DOUBLE, "%.2e", "%.2e"},
  };
  for (const Case& c : cases) {
    // The same name is used each time, and six fields still result, as the count below shows.
    GDBDefn* defn = GDBDefineNewField(layer, "F", "about F", c.type, nullptr, c.format);
    ASSERT_NE(defn, nullptr);
    EXPECT_STREQ(defn->pszFormat, c.expected) << c.type;
    EXPECT_STREQ(defn->pszDescription, "about F");
  }
  // Defining touches no driver and the properties are read again.
  EXPECT_EQ(GDBGetNumFields(layer), 6);
  EXPECT_FALSE(layer->nFlags & GDB_LAYER_PROPS_LOADED);
}

TEST_F(FieldTest, DeletingAFieldRenumbersTheSystemFields) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING},
                                 {"Before", GDB_FIELD_INTEGER},
                                 {"Area", GDB_FIELD_DOUBLE},
                                 {"Text", GDB_FIELD_STRING},
                                 {"Angle", GDB_FIELD_DOUBLE}});
  // The text field was recognised without being set, whereas the area field is named explicitly.
  ASSERT_EQ(layer->nTextField, 3);
  GDBSetAreaField(layer, "Area");
  ASSERT_EQ(layer->nAreaField, 2);

  gRefuseFieldChanges = true;
  // A refused deletion must not shift the fields.
  EXPECT_EQ(GDBDeleteField(layer, "Before"), 0);
  EXPECT_EQ(Names(layer), (std::vector<std::string>{"Name", "Before", "Area", "Text", "Angle"}));
  gRefuseFieldChanges = false;

  EXPECT_EQ(GDBDeleteField(layer, "before"), 1);
  EXPECT_EQ(Names(layer), (std::vector<std::string>{"Name", "Area", "Text", "Angle"}));
  // "Before" stood at index 1, so the fields behind it move down by one: the area field from 2 to
  // 1, the text field from 3 to 2.
  EXPECT_EQ(layer->nAreaField, 1);
  EXPECT_EQ(layer->nTextField, 2);
  EXPECT_EQ(GDBDeleteField(layer, "Area"), 1);
  // A deleted area field leaves -1, while deleted text and angle fields leave -2.
  EXPECT_EQ(layer->nAreaField, -1);
  EXPECT_EQ(GDBDeleteField(layer, "Text"), 1);
  EXPECT_EQ(layer->nTextField, -2);
  EXPECT_EQ(GDBDeleteField(layer, "Angle"), 1);
  EXPECT_EQ(layer->nAngleField, -2);
  EXPECT_EQ(GDBDeleteField(layer, "Missing"), 0);
}

TEST_F(FieldTest, RecordsAreReplacedAsCopies) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}});
  Seed(layer, 3, {{1, 2, 0}}, 7);
  GDBField* record = GDBGetRecord(layer, 3);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record[1].i, 7);
  // The record is a copy, so the change reaches the layer only through GDBSetRecord, which copies
  // it again. The caller's record is therefore freed right after.
  record[1].i = 9;
  GDBSetRecord(layer, 3, record);
  GDBRecordFree(layer, record);
  // Writes the cached change out, so the driver's own shape can be looked at.
  GDBFlushCache(layer);
  EXPECT_EQ(SegmentOf(layer).shapes[3]->pasRecord[1].i, 9);
  EXPECT_EQ(GDBGetRecord(layer, 42), nullptr);
}

TEST_F(FieldTest, PropertiesLiveInFieldEntriesOfWritableFiles) {
  GDBLayer_t* layer = LayerWith({{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}});
  GDBSetFieldAlias(layer, 0, "Label");
  GDBSetFieldReadOnly(layer, 1, 1);
  GDBSetFieldUniqueValues(layer, 1, 1);
  EXPECT_EQ(Stored("Field_Name_Alias"), "Label");
  EXPECT_EQ(Stored("Field_Value_Read_Only"), "TRUE");
  EXPECT_STREQ(GDBGetFieldAlias(layer, 0), "Label");
  EXPECT_EQ(GDBIsFieldReadOnly(layer, 1), 1);
  EXPECT_EQ(GDBHasFieldUniqueValues(layer, 1), 1);
  GDBSetFieldReadOnly(layer, 1, 0);
  GDBSetFieldAlias(layer, 0, nullptr);
  // Switching a property off removes its entry instead of storing "FALSE", and a null alias does
  // the same.
  EXPECT_EQ(Stored("Field_Value_Read_Only"), "(none)");
  EXPECT_EQ(Stored("Field_Name_Alias"), "(none)");
  EXPECT_STREQ(GDBGetFieldJustification(layer, 0), "Left");
  // Text is aligned left and numbers right. The odd capitals are part of the returned value.
  EXPECT_STREQ(GDBGetFieldJustification(layer, 1), "RIght");

  // Entries are read once per layer: "Hidden" and "Read_Only" found on load.
  gData()[fp_].metadata[{116, 1}] = {"Field_Name_Hidden: true", "Field_Value_Read_Only: TRUE"};
  layer->nFlags &= ~GDB_LAYER_PROPS_LOADED;
  EXPECT_EQ(GDBIsFieldHidden(layer, 0), 1);
  EXPECT_EQ(GDBIsFieldReadOnly(layer, 1), 1);

  // A read-only file of a format that keeps metadata only on writable
  // files keeps its entries; the definition still follows.
  int& allowed = GDBGetFormatInfo(kVec)->Caps.MetadataWhenReadOnly;
  int before = allowed;
  allowed = 0;
  GDBLayer_t* readOnly = LayerWith({{"Name", GDB_FIELD_STRING}}, "r");
  GDBSetFieldHidden(readOnly, 0, 1);
  EXPECT_EQ(Stored("Field_Name_Hidden"), "(none)");
  // The definition changes even when the entry cannot be stored.
  EXPECT_EQ(GDBIsFieldHidden(readOnly, 0), 1);
  allowed = 1;
  GDBSetFieldHidden(readOnly, 0, 1);
  EXPECT_EQ(Stored("Field_Name_Hidden"), "TRUE");
  allowed = before;
}

TEST_F(FieldTest, FormatsParseAndRegenerate) {
  GDBLayer_t* layer = LayerWith({{"D", GDB_FIELD_DOUBLE}, {"I", GDB_FIELD_INTEGER}});
  GDBSetFieldFormat(layer, 0, "%-12.3f");
  int decimals = 0, right = 1;
  // Taken from "%-12.3f": width 12, three decimals, and the minus sign means left aligned, so
  // right becomes 0.
  EXPECT_EQ(GDBGetFieldWidth(layer, 0, &decimals, &right), 12);
  EXPECT_EQ(decimals, 3);
  EXPECT_EQ(right, 0);
  EXPECT_STREQ(GDBGenFieldFormat(GDB_FIELD_DOUBLE, 12, 3, 0), "%-12.3f");
  // A width of -1 drops the decimals along with the width, a width of 0 leaves the bare
  // conversion, and an unknown type gives an empty format.
  EXPECT_STREQ(GDBGenFieldFormat(GDB_FIELD_FLOAT, -1, 3, 1), "%lf");
  EXPECT_STREQ(GDBGenFieldFormat(GDB_FIELD_INTEGER, 0, 0, 1), "%d");
  EXPECT_STREQ(GDBGenFieldFormat(99, 5, 0, 1), "");
  // Index -1 is accepted with a width and format of its own; anything below it has no format.
  EXPECT_EQ(GDBGetFieldWidth(layer, -1, &decimals, &right), 8);
  EXPECT_STREQ(GDBGetFieldFormat(layer, -1), "%d");
  EXPECT_EQ(GDBGetFieldFormat(layer, -2), nullptr);

  // The scientific setting changes only the conversion letter.
  struct Step {
    int field;
    const char* setting;
    const char* format;
    const char* entry;
  } steps[] = {
      {0, "On", "%-12.3e", "On"}, {0, "Auto", "%-12.3g", "Auto"}, {0, "Off", "%-12.3f", "Off"},
      {1, "Auto", "%8g", "Auto"}, {1, "Off", "%8g", "(none)"},
  };
  GDBSetFieldFormat(layer, 1, "%8d");
  for (const Step& s : steps) {
    GDBSetFieldScientificFormat(layer, s.field, s.setting);
    EXPECT_STREQ(GDBGetFieldFormat(layer, s.field), s.format) << s.field << " " << s.setting;
    EXPECT_EQ(Stored(s.field ? "Field_I_Scientific" : "Field_D_Scientific"), s.entry);
  }
  // Resetting the formats brings the integer field back to %8d.
  EXPECT_EQ(GDBInitializeFieldFormats(layer), 2);
  EXPECT_STREQ(layer->pasFieldDefn[1].pszFormat, "%8d");
}

TEST_F(FieldTest, NoDataValuesAgreeWithTheValuesStoredAsNoData) {
  GDBLayer_t* layer =
      LayerWith({{"F", GDB_FIELD_FLOAT}, {"D", GDB_FIELD_DOUBLE}, {"S", GDB_FIELD_STRING}, {"I", GDB_FIELD_INTEGER}});
  GDBField* record = GDBRecordAlloc(layer);
  // A new Float field's default lies below the float range: narrowed, both
  // sides give minus infinity.
  for (int i : {0, 1, 2, 3}) {
    // A fresh record does not count as no data until it is set so.
    EXPECT_FALSE(GDBIsNoData(layer, &record[i], i)) << i;
    GDBSetFieldAsNoData(layer, record, i);
    EXPECT_TRUE(GDBIsNoData(layer, &record[i], i)) << i;
  }
  EXPECT_TRUE(std::isinf(record[0].f));

  GDBSetFieldNoDataValue(layer, 0, "-9999");
  EXPECT_EQ(Stored("Field_F_NoData_Value"), "-9999");
  GDBSetFieldNoDataValue(layer, 0, nullptr);
  EXPECT_EQ(Stored("Field_F_NoData_Value"), "(none)");
  // Clearing the value gives a default that fits a float, so the stored value is finite this time,
  // unlike the infinity above.
  EXPECT_EQ(GDBGetQuickFieldNoDataDouble(layer, 0), -3.402823466e+38);
  GDBSetFieldAsNoData(layer, record, 0);
  EXPECT_TRUE(GDBIsNoData(layer, &record[0], 0));
  EXPECT_FALSE(std::isinf(record[0].f));

  GDBSetFieldNoDataValue(layer, 2, "N/A");
  std::free(record[2].s);
  record[2].s = strdup("n/a");
  // Text is compared without regard to case, while the raw value keeps the case it was given.
  EXPECT_TRUE(GDBIsNoData(layer, &record[2], 2));
  EXPECT_STREQ(GDBGetFieldNoDataValueRaw(layer, 2), "N/A");

  GDBSetFieldNoDataValue(layer, 3, "-2147483648");
  // This is INT32_MIN, the same value the quick getter gives for a missing field below, and
  // setting it leaves no entry.
  EXPECT_EQ(Stored("Field_I_NoData_Value"), "(none)");
  GDBSetFieldNoDataValue(layer, 3, "-1");
  EXPECT_STREQ(GDBGetFieldNoDataValue(layer, 3), "-1");
  EXPECT_EQ(GDBGetQuickFieldNoDataInteger(layer, 3), -1);
  // The layer has four fields, so index 9 does not exist and the fallback for the type is
  // returned.
  EXPECT_EQ(GDBGetQuickFieldNoDataInteger(layer, 9), INT32_MIN);
  EXPECT_STREQ(GDBGetQuickFieldNoDataString(layer, 9), "NoData");
  GDBRecordFree(layer, record);
}

TEST_F(FieldTest, MeasureUnitsConvertFromTheLayersProjection) {
  GDBLayer_t* layer = LayerWith({{"Length", GDB_FIELD_DOUBLE}, {"Other", GDB_FIELD_DOUBLE}});
  SegmentOf(layer).geosys = "METRE";
  // Only a field known as a measure is converted. Metres to kilometres gives 0.001 here, while the
  // second field keeps the name but a factor of 1.
  ASSERT_EQ(GDBSetLengthField(layer, "Length"), 1);
  GDBSetFieldConversionName(layer, 0, "Kilometers");
  EXPECT_DOUBLE_EQ(layer->pasFieldDefn[0].dfConversionFactor, 0.001);
  GDBSetFieldConversionName(layer, 1, "Kilometers");
  EXPECT_DOUBLE_EQ(layer->pasFieldDefn[1].dfConversionFactor, 1.0);
  EXPECT_STREQ(GDBGetFieldConversionName(layer, 1), "Kilometers");

  // Loaded again from the entries; an explicit factor wins over the name.
  layer->pasFieldDefn[0].dfConversionFactor = 1.0;
  layer->nFlags &= ~GDB_LAYER_PROPS_LOADED;
  EXPECT_DOUBLE_EQ(GDBGetFieldConversionValue(layer, 0), 0.001);
  GDBSetFieldConversionValue(layer, 0, "2.5");
  layer->nFlags &= ~GDB_LAYER_PROPS_LOADED;
  EXPECT_DOUBLE_EQ(GDBGetFieldConversionValue(layer, 0), 2.5);
  // Clearing the name also drops the explicit 2.5 and returns the factor to 1.
  GDBSetFieldConversionName(layer, 0, nullptr);
  EXPECT_DOUBLE_EQ(layer->pasFieldDefn[0].dfConversionFactor, 1.0);
}

TEST_F(FieldTest, SystemFieldsAndPointLayers) {
  GDBLayer_t* layer = LayerWith({{"PixelValue", GDB_FIELD_INTEGER},
                                 {"GroupId", GDB_FIELD_INTEGER},
                                 {"RingStart", GDB_FIELD_COUNTED_INT},
                                 {"x", GDB_FIELD_DOUBLE},
                                 {"y", GDB_FIELD_DOUBLE},
                                 {"Z", GDB_FIELD_DOUBLE}});
  EXPECT_EQ(GDBIsSysField(nullptr, layer, -1), 1);
  EXPECT_EQ(GDBIsSysField(nullptr, layer, 0), 1);
  EXPECT_EQ(GDBIsSysField("ringstart", layer, 0), 1);
  EXPECT_EQ(GDBIsSysField(nullptr, layer, 3), 0);
  // An index past the last field, or a missing layer, is answered with 0 and not treated as an
  // error.
  EXPECT_EQ(GDBIsSysField(nullptr, layer, 17), 0);
  EXPECT_EQ(GDBIsSysField(nullptr, nullptr, 3), 0);
  EXPECT_EQ(GDBIsHiddenSysField(layer, 1), 1);
  EXPECT_EQ(GDBIsHiddenSysField(layer, 2), 1);
  // A system field is not necessarily hidden: "PixelValue" stays visible, while "GroupId" and
  // "RingStart" do not.
  EXPECT_EQ(GDBIsHiddenSysField(layer, 0), 0);
  EXPECT_EQ(GDBIsFieldHidden(layer, 2), 1);

  StringList entries = nullptr;
  EXPECT_EQ(GDBAddPointLayerMetadata(layer, &entries), 1);
  EXPECT_STREQ(FetchAuxEntry(entries, "XCoord_FieldID"), "x");
  EXPECT_STREQ(FetchAuxEntry(entries, "YCoord_FieldID"), "y");
  // The field is called "Z" but the entry says "z".
  EXPECT_STREQ(FetchAuxEntry(entries, "Height"), "z");
  EXPECT_STREQ(FetchAuxEntry(entries, "LAYER_TYPE"), "POINTS");
  DestroyStringList(entries);

  entries = nullptr;
  GDBLayer_t* plain = LayerWith({{"Name", GDB_FIELD_STRING}, {"x", GDB_FIELD_DOUBLE}});
  // An x field without a y field does not make a point layer, and the list is left untouched.
  EXPECT_EQ(GDBAddPointLayerMetadata(plain, &entries), 0);
  EXPECT_EQ(entries, nullptr);
}

}  // namespace

}  // namespace fieldprops_test
