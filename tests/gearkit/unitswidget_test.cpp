/*
 * Checks how the units widgets keep a number for a field while showing it as text in the chosen
 * units: first through unit changes and typed edits, then for clamping and map coordinates, and
 * last for the preferred units in the preference store. RecElement objects serve as the fields. A
 * test writes a text into one, with or without notice to the widget, and compares the field's text
 * with the value the widget reports.
 */
#include "gearkit/unitswidget.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <memory>
#include <string>

#include "../wux/recording.h"
#include "gearkit/wpref.h"
#include "testsupport.h"
#include "wux/events.h"

namespace unitswidget_test {

namespace {

// The user's typing: the text changes and the field says so.
void Type(WUXElement* field, const char* text) { field->SetText(text, 1); }

TEST(UnitsWidgetTest, SizesFollowTheUnitsAtFullPrecision) {
  RecElement field(nullptr, "SizeT"), other(nullptr, "OtherT");
  UpdateUnitsWidget widget(0);
  widget.AddField(&field, 0, 1000, 0);
  widget.SetValue(25.4, &field);
  EXPECT_STREQ(field.GetText(), "25.40");
  widget.SetUnits("Inches");
  EXPECT_STREQ(field.GetText(), "1.00");
  EXPECT_STREQ(widget.GetUnitsName(), "Inches");
  EXPECT_DOUBLE_EQ(widget.GetValueAsDouble("Inches", &field), 1.0);
  widget.SetUnits("Millimeters");
  EXPECT_STREQ(field.GetText(), "25.40");
  EXPECT_DOUBLE_EQ(widget.GetStoredValue(&field), 25.4);

  // Typed in inches, asked in millimetres; before and after the widget
  // took the edit in.
  widget.SetUnits("Inches");
  // The 0 leaves the widget untold, so the getter has to go by the field's own text: 3 inches
  // times 25.4 is 76.2.
  field.SetText("3", 0);
  EXPECT_NEAR(widget.GetValueAsDouble("Millimeters", &field), 76.2, 1e-9);
  Type(&field, "3");
  EXPECT_NEAR(widget.GetValueAsDouble("Millimeters", &field), 76.2, 1e-9);
  int count = -1;
  // The array belongs to the caller, who frees it with delete[]; count tells how many values it
  // holds.
  std::unique_ptr<double[]> values(widget.GetValues("Millimeters", &count));
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(values[0], 76.2, 1e-9);

  // Percent and unknown names keep the units; a stranger field reads as
  // the most negative double.
  for (const char* name : {"Percent", "percent", "Furlongs", static_cast<const char*>(nullptr)}) {
    widget.SetUnitIndex(name);
    EXPECT_STREQ(widget.GetUnitsName(), "Inches") << (name ? name : "null");
  }
  EXPECT_EQ(widget.GetValueAsDouble("Inches", &other), -DBL_MAX);
  // For the same stranger field this getter answers 0.0, so its result alone cannot tell an
  // unknown field from a stored zero.
  EXPECT_EQ(widget.GetStoredValue(&other), 0.0);
  UpdateUnitsWidget empty(0);
  EXPECT_EQ(empty.GetValues("Inches", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(UpdateUnitsWidget(22).GetUnitsName(), nullptr);
}

TEST(UnitsWidgetTest, ClampingEmptyTextsAndMapUnits) {
  RecElement field(nullptr, "ClampT");
  BaseUnitsWidget widget;
  widget.AddField(&field, 0, 100, 1);
  Type(&field, "150");
  // A corrected text is written with six decimals, while one within the limits, like 42 below,
  // stays as typed.
  EXPECT_STREQ(field.GetText(), "100.000000");
  EXPECT_EQ(widget.GetStoredValue(&field), 100.0);
  Type(&field, "-5");
  EXPECT_STREQ(field.GetText(), "0.000000");
  Type(&field, "42");
  EXPECT_STREQ(field.GetText(), "42");
  // An empty text brings back the last value, 42, in the six-decimal form.
  Type(&field, "");
  EXPECT_STREQ(field.GetText(), "42.000000");
  widget.SetValue(7, &field);
  EXPECT_STREQ(field.GetText(), "7");

  // Map units: texts are neither read nor converted.
  RecElement map(nullptr, "MapT");
  UpdateUnitsWidget geocoded(0);
  geocoded.AddField(&map, 0, 0, 0);
  // This name switches the widget to map units, and it keeps them: the SetUnits further down has
  // no effect.
  geocoded.SetValue("@@Geocoded", &map, 512345.678);
  EXPECT_STREQ(geocoded.GetUnitsName(), "Geocoded");
  Type(&map, "1");
  EXPECT_EQ(geocoded.GetValueAsDouble("Meter", &map), 512345.678);
  geocoded.SetUnits("Inches");
  EXPECT_STREQ(map.GetText(), "1");
  EXPECT_STREQ(geocoded.GetUnitsName(), "Geocoded");
}

TEST(UnitsWidgetTest, PreferredUnitsDefaultToMillimetres) {
  IN_FRESH_PROCESS([] {
    // The returned string is the caller's to free. After this call the store holds both Units and
    // UnitFactor.
    char* units = GetPreferredUnits();
    EXPECT_STREQ(units, "mm");
    std::free(units);
    EXPECT_STREQ(WPrefFetch("Units"), "mm");
    EXPECT_STREQ(WPrefFetch("UnitFactor"), "1.000000");
    WPrefSet("Units", "Inches");
    units = GetPreferredUnits();
    EXPECT_STREQ(units, "Inches");
    std::free(units);
  });
}

}  // namespace

}  // namespace unitswidget_test
