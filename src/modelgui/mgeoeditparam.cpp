// The georeferencing parameter control: its editor and size fields, the
// value text read into them and written back from every edit.
#include "modelgui/mgeoeditparam.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "gearkit/geoedit.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "wux/events.h"
#include "wux/parent.h"

namespace {

// Keeps three forms of one setting in step: the text in value_, the georeferencing object that the
// editor works on, and the image size in width_ and height_. Text goes inwards through Refresh,
// which parses it into the georeferencing, the editor and the size fields; edits come back through
// GeorefChangedCB or SizeTyped, which have FormatValue build the text anew. While refreshing_ is
// set those two handlers return at once, so that filling the controls is not taken for an edit.
// Create must run before any of this has an effect, and Reset undoes it.
ProjInfo_t ToProjInfo(const Georef_t* g) {
  ProjInfo_t info;
  g->GetPlacedProjInfo(&info);
  return info;
}

void FromProjInfo(Georef_t* g, const ProjInfo_t& info) {
  const int code = DecodeGeosys(info.geosys, nullptr);
  // The projection details are passed on only for systems that need them; for others the units
  // string alone decides.
  SetGeorefUnits(g, info.geosys, RequiresProjInfo(code) ? &info : nullptr);
  GeorefSetTransform(g, info.ul_x, info.pixel_x, info.ul_y, info.pixel_y, info.rot_x, info.rot_y, 1);
}

// Each option word may stand anywhere in the value list.
int OptionFlags(const char* list) {
  // The options are bits and the match ignores case, so a list with both words gives 10. In this
  // control bit 8 leaves out the size fields, while bit 2 is only handed to the editor.
  int flags = 0;
  if (list && strcasestr(list, "NOCORNERS")) flags |= 2;
  if (list && strcasestr(list, "NOPIXELSIZE")) flags |= 8;
  return flags;
}

void ShowNumber(WUXElement* field, int value) {
  // The size fields are null when the options leave them out.
  if (!field) return;
  char text[24];
  std::snprintf(text, sizeof text, "%d", value);
  field->SetText(text, 0);
}

MBaseMCPParameter* MakeControl(MParameter* parameter, const char*) { return new MGeoEditMCPParameter(parameter); }

}  // namespace

MGeoEditMCPParameter::MGeoEditMCPParameter(MParameter* parameter) : MBaseMCPParameter(parameter) {
  // A missing parameter or value becomes empty text, which Refresh replaces with a plain pixel
  // georeferencing.
  value_ = parameter && parameter->GetValue() ? parameter->GetValue() : "";
}

// Takes off the parameter's callbacks, which carry a pointer to this control and must not outlive
// it.
MGeoEditMCPParameter::~MGeoEditMCPParameter() { Reset(); }

WUXElement* MGeoEditMCPParameter::GetArea() const { return area_; }

void MGeoEditMCPParameter::Create(WUXParent* parent, int) {
  MParameter* parameter = GetParameter();
  // Read before the editor is made, because the flags shape both the editor and the rows below it.
  flags_ = OptionFlags(parameter ? parameter->GetValidValues() : nullptr);
  area_ = new WUXArea(parent, "GeoEditParamA", wuxEnd);
  geoEditArea_ = new WUXArea(area_, "GeoEditA", wuxEnd);
  georef_ = CreateGeoref();
  editor_ = CreateGeoEdit(width_, height_, georef_, geoEditArea_, flags_);
  if (!(flags_ & 8)) {
    WUXElement* label =
        MakeFactoryElement(0, area_, "DBSizeL", "Database Size (Width/Height)", 0, geoEditArea_, nullptr);
    WUXElement* xLabel = MakeFactoryElement(0, area_, "XL", "Pixels ", 0, label, nullptr);
    xField_ = MakeFactoryElement(1, area_, "XDBSize", nullptr, 13, label, xLabel);
    WUXElement* yLabel = MakeFactoryElement(0, area_, "YL", " Lines ", 0, label, xField_);
    yField_ = MakeFactoryElement(1, area_, "YDBSize", nullptr, 13, label, yLabel);
    for (WUXElement* field : {xField_, yField_}) {
      if (!field) continue;
      XOMEventCallback handler = field == xField_ ? XSizeCB : YSizeCB;
      field->AddCallback(WUXValueChangedEvent::Code, handler, EvImmediate, nullptr, this);
      field->AddCallback(WUXSelectEvent::Code, handler, EvImmediate, nullptr, this);
    }
    ShowNumber(xField_, width_);
    ShowNumber(yField_, height_);
  }
  // The control itself is the user data, which is how Reset finds these callbacks again.
  if (parameter) parameter->AddCallback(MValueChangedEvent::Code, ParameterValueChangedCB, EvImmediate, nullptr, this);
  georef_->AddCallback(WGeorefChangeEvent::Code, GeorefChangedCB, EvImmediate, nullptr, this);
  Refresh();
  // This control listens to the event too; ParameterValueChangedCB returns at once when the text
  // is the same as value_.
  if (parameter) parameter->SendEvent(new MValueChangedEvent(parameter));
}

// The size is taken from width_ and height_, not from the editor, so both must be current before
// the call.
void MGeoEditMCPParameter::FormatValue() {
  if (!georef_) return;
  const ProjInfo_t info = ToProjInfo(georef_);
  value_ = FormatGeoEditValue(&info, width_, height_);
}

void MGeoEditMCPParameter::Refresh() {
  if (!editor_ || !georef_) return;
  refreshing_ = 1;
  // Empty text stands for pixel units with origin 0, 0 and pixel size 1. It is turned into text
  // first, so the parse below handles it like a given value.
  if (value_.empty()) {
    SetGeorefUnits(georef_, "PIXEL", nullptr);
    GeorefSetTransform(georef_, 0, 1.0, 0, 1.0, 0, 0, 1);
    FormatValue();
  }
  ProjInfo_t info;
  InitProjInfo(&info, 0);
  int pixels = width_, lines = height_;
  // Text that does not parse leaves georeferencing and size as they were. A size of 0 or less in
  // the text is ignored too: with a width of 512, a parsed 0 keeps 512.
  if (ParseGeoEditValue(value_.c_str(), &info, &pixels, &lines)) {
    FromProjInfo(georef_, info);
    width_ = pixels > 0 ? pixels : width_;
    height_ = lines > 0 ? lines : height_;
  }
  // The editor holds its own copy of the size, which is brought up to date before it is redrawn.
  editor_->width = width_;
  editor_->height = height_;
  UpdateGeoEdit(editor_);
  if (!(flags_ & 8)) {
    ShowNumber(xField_, width_);
    ShowNumber(yField_, height_);
  }
  // This is a flag and not a count: a caller that holds it loses it when Refresh returns.
  refreshing_ = 0;
}

void MGeoEditMCPParameter::SizeTyped(bool x) {
  WUXElement* field = x ? xField_ : yField_;
  if (!field || !editor_ || refreshing_) return;
  const int value = std::atoi(field->GetText() ? field->GetText() : "");
  // An empty field or plain letters read as 0, so a field being retyped keeps the last good size.
  if (value < 1) return;
  // Held while the editor takes the new size, so that a change of the georeferencing does not
  // build the text from the old width_ or height_. The text is built once, after both copies of
  // the size agree.
  refreshing_ = 1;
  if (x)
    SetGeoEditImageSize(editor_, value, editor_->height);
  else
    SetGeoEditImageSize(editor_, editor_->width, value);
  (x ? width_ : height_) = value;
  editor_->width = width_;
  editor_->height = height_;
  FormatValue();
  refreshing_ = 0;
  // Rereads the new text and writes the fields again, so a typed "12a" ends up as 12.
  Refresh();
}

void MGeoEditMCPParameter::XSizeCB(XOMEvent* event) {
  static_cast<MGeoEditMCPParameter*>(event->GetUserData())->SizeTyped(true);
}

void MGeoEditMCPParameter::YSizeCB(XOMEvent* event) {
  static_cast<MGeoEditMCPParameter*>(event->GetUserData())->SizeTyped(false);
}

void MGeoEditMCPParameter::GeorefChangedCB(XOMEvent* event) {
  auto* control = static_cast<MGeoEditMCPParameter*>(event->GetUserData());
  // During a refresh the text is the source and must not be rebuilt from a half-filled
  // georeferencing.
  if (control->refreshing_) return;
  control->FormatValue();
}

void MGeoEditMCPParameter::ParameterValueChangedCB(XOMEvent* event) {
  auto* control = static_cast<MGeoEditMCPParameter*>(event->GetUserData());
  MParameter* parameter = control->GetParameter();
  // Equal text stops here, which spares the editor a needless refresh.
  if (!parameter || !control->editor_ || control->value_ == parameter->GetValue()) return;
  control->value_ = parameter->GetValue();
  control->Refresh();
}

void MGeoEditMCPParameter::Reset() {
  if (MParameter* parameter = GetParameter()) parameter->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  // The editor goes first because it was made on georef_.
  delete editor_;
  editor_ = nullptr;
  if (georef_) {
    georef_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    delete georef_;
    georef_ = nullptr;
  }
  // The elements are only forgotten here, not deleted. value_ is kept, so a later Create shows the
  // same setting.
  area_ = geoEditArea_ = nullptr;
  xField_ = yField_ = nullptr;
  width_ = height_ = 512;
}

void MRegisterGeoEditParameterControl() { MRegisterParameterControlFactory("MGeoEditMCPParameter", MakeControl); }
