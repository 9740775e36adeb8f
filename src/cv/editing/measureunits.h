// The units the measuring tools report in: one distance, one area and one
// angle unit chosen once for all of them, seeded from the preferences, and
// the vocabulary of unit names, message keys, short labels and area
// factors the measuring mode prints with.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

// "|"-separated lists of the unit names, and the message keys that stand
// beside them at the same index.
inline constexpr const char* kMeasureDistanceUnits =
    "Meter|Km|Centimeter|Mile|Yards|Feet|Points|Inches|Pica|Millimeters";
inline constexpr const char* kMeasureDistanceKeys =
    "@@Meter|@@Km|@@Centimeter|@@Mile|@@Yards|@@Feet|@@Points|@@Inches|@@Pica|@@Millimeters";
inline constexpr const char* kMeasureAreaUnits =
    "Square Meters|Square Kilometers|Hectares|Acres|Square Miles|Square Feet|Square Millimeters|Square Inches";
inline constexpr const char* kMeasureAngleUnits = "Degrees|Deg.Min.Sec.|Radian";
inline constexpr const char* kMeasureAngleKeys = "@@Degrees|@DegMinSec:Deg.Min.Sec.|@@Radian";

class ZYQ_API MeasureUnits : public TYRNObject {
 public:
  MeasureUnits();
  ~MeasureUnits() override;
  const char* GetClassName() const override { return "MeasureUnits"; }

  const char* GetDistanceUnit() const { return distanceUnit; }
  const char* GetAreaUnit() const { return areaUnit; }
  const char* GetAngleUnit() const { return angleUnit; }
  int IsChanged() const { return changed; }

  // Each stores a copy, raises the changed flag and answers the copy; the
  // preferences are left to the caller.
  const char* SetDistanceUnit(const char* name);
  const char* SetAreaUnit(const char* name);
  const char* SetAngleUnit(const char* name);
  void ClearChanged() { changed = 0; }

 private:
  char* distanceUnit = nullptr;
  char* areaUnit = nullptr;
  char* angleUnit = nullptr;
  int changed = 0;
};

// The one instance, made on first use (and again after it was destroyed).
ZYQ_API MeasureUnits* GetMeasureUnits();

// Zero-based index of the name in the list ignoring case; -1 when absent.
ZYQ_API int FindUnitInList(const char* list, const char* name);
// A heap copy (free()) of the item at the index; null past either end.
ZYQ_API char* GetUnitFromList(const char* list, int index);
// Heap copies (free()) of the message key of an angle or distance unit.
ZYQ_API char* AngleUnitKey(const char* name);
ZYQ_API char* LinearUnitKey(const char* name);
// The looked-up short label printed behind a value; null for no unit.
ZYQ_API const char* UnitShortLabel(const char* name);
// Area in square metres (ground) or square millimetres (paper) times this
// gives the area in the unit; 0.0 for no unit.
ZYQ_API double AreaUnitFactor(const char* name);
// 1 for the units measured on the map sheet rather than on the ground.
ZYQ_API int IsPaperMeasureUnit(const char* name);
