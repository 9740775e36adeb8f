// The model editor's georeferencing parameter control: a georeferencing
// editor with the database size below it, kept as the parameter's value
// text.
#pragma once

#include <string>

#include "modelgui/mparamtabs.h"

class GeoEdit_t;
class Georef_t;
class WUXArea;
class WUXElement;

class MGeoEditMCPParameter : public MBaseMCPParameter {
 public:
  explicit MGeoEditMCPParameter(MParameter* parameter);
  ~MGeoEditMCPParameter() override;
  const char* GetClassName() const override { return "MGeoEditMCPParameter"; }

  void Create(WUXParent* parent, int index) override;
  void Reset() override;
  // Brings the editor and the size fields in line with the value text.
  virtual void Refresh();
  const char* GetText() const override { return value_.c_str(); }
  WUXElement* GetArea() const override;

  GeoEdit_t* GetEditor() const { return editor_; }
  Georef_t* GetGeoref() const { return georef_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetOptionFlags() const { return flags_; }

  static void ParameterValueChangedCB(XOMEvent* event);
  static void XSizeCB(XOMEvent* event);
  static void YSizeCB(XOMEvent* event);
  static void GeorefChangedCB(XOMEvent* event);

 private:
  void SizeTyped(bool x);
  void FormatValue();

  WUXArea* area_ = nullptr;
  WUXArea* geoEditArea_ = nullptr;
  GeoEdit_t* editor_ = nullptr;
  Georef_t* georef_ = nullptr;
  WUXElement* xField_ = nullptr;
  WUXElement* yField_ = nullptr;
  int flags_ = 0;
  int width_ = 512, height_ = 512;
  std::string value_;
  int refreshing_ = 0;
};

// Registers the control for the GeoEdit control type.
void MRegisterGeoEditParameterControl();
