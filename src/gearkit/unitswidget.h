// The numbers behind groups of text fields shown in the user's units: each
// field's value at full precision, clamping of typed values, conversion of
// all fields when the units change, and the values in any units asked.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXElement;

class ZYQ_API BaseUnitsWidget : public XOMEvObject {
 public:
  BaseUnitsWidget();
  ~BaseUnitsWidget() override;
  BaseUnitsWidget(const BaseUnitsWidget&) = delete;
  BaseUnitsWidget& operator=(const BaseUnitsWidget&) = delete;
  const char* GetClassName() const override { return "BaseUnitsWidget"; }

  // The field must outlive the widget's use of it; its ValueChanged runs
  // FieldChanged.
  void AddField(WUXElement* field, double minimum, double maximum, int clamp);
  int FindField(const WUXElement* field) const;
  void SetValue(double value, WUXElement* field);
  void SetValue(int value, WUXElement* field);
  // 0 for a field never added.
  double GetStoredValue(const WUXElement* field) const;
  virtual void FieldChanged(WUXElement* field);

 protected:
  struct Entry {
    WUXElement* field;
    double value;  // in the current units, full precision
    double shown;  // the number last written into the text
    double minimum;
    double maximum;
    int clamp;
  };
  // The value with any edit of the text not yet taken in.
  static double CurrentValue(const Entry& entry);
  static void WriteShown(Entry& entry, const char* format, double value);

  int count = 0;
  Entry* entries = nullptr;
};

class ZYQ_API UpdateUnitsWidget : public BaseUnitsWidget {
 public:
  explicit UpdateUnitsWidget(int unitIndex);
  const char* GetClassName() const override { return "UpdateUnitsWidget"; }

  void FieldChanged(WUXElement* field) override;
  void SetUnits(const char* name);
  // A new array (delete[]) of the values in the named units; null and a
  // count of 0 without fields.
  double* GetValues(const char* name, int* count) const;
  // The most negative double for a field never added.
  double GetValueAsDouble(const char* name, const WUXElement* field) const;
  using BaseUnitsWidget::SetValue;
  void SetValue(const char* name, WUXElement* field, double value);
  // Names outside the table, "Percent" and null keep the units.
  void SetUnitIndex(const char* name);
  // The current units' text, or null.
  const char* GetUnitsName() const;

 private:
  bool IsGeocoded() const;
  double Convert(double value, const char* name) const;

  int units;
};

class ZYQ_API UpdateGeoPixWidget : public BaseUnitsWidget {
 public:
  const char* GetClassName() const override { return "UpdateGeoPixWidget"; }
};

// The "Units" preference as a new heap text (free()); without one it
// becomes "mm" with the factor "1.000000".
ZYQ_API char* GetPreferredUnits();
