// The label's and text field's construction from their resources and
// class defaults, the numeric field's bounds and its spin step that wraps
// at them, and editability.
#include "wux/label.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/widget.h"

namespace {

const WUXResList* gLabelDefaults = nullptr;
const WUXResList* gTextFieldDefaults = nullptr;

const char* TextOf(const WUXResList& resources) {
  return static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>("")));
}

}  // namespace

int WUXTextField::bUseTextToDetermineSize = 0;

// --- label ------------------------------------------------------------------

void WUXLabel::CleanupDefaults() {
  delete gLabelDefaults;
  gLabelDefaults = nullptr;
}

WUXLabel::WUXLabel(WUXParent* parent, const char* name, const WUXResList& resources) : WUXElement(parent, name) {
  if (!gLabelDefaults)
    gLabelDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxJustify, 1, wuxResizable, WUXOBoth, wuxMaxChars, 0);
  resources.SetupCallbacks(this);
  ownResources.AttachResList(gLabelDefaults);
  WUXTakeHint(this, resources);
  _SetText(TextOf(resources), 0);
  resources.SetupColors(this);
  for (int key : {wuxJustify, wuxMaxChars, wuxResizable, wuxFont}) ownResources.CopyInt(resources, key);
  NTVInitSize();
  WUXPlaceWidget(this, resources, WUXTakeXSize | WUXTakeYSize, &x, &y, &width, &height);
}

WUXLabel::~WUXLabel() {
  DebugOver(3, "<Destroy %s>\n", name);
  if (IsRealized()) NTVDestroy();
}

int WUXLabel::GetMaxChars() {
  int w = 0, h = 0;
  WUXStringSize(this, "1234567890", &w, &h, GetFont());
  const int digit = w / 10;
  return digit > 0 ? width / digit : 0;
}

// --- text field -------------------------------------------------------------

void WUXTextField::CleanupDefaults() {
  delete gTextFieldDefaults;
  gTextFieldDefaults = nullptr;
}

WUXTextField::WUXTextField(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXElement(parent, name) {
  if (!gTextFieldDefaults)
    gTextFieldDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxResizable, 0, wuxMaxChars, 8, wuxFieldType, 0);
  const char* given = TextOf(resources);
  bUseTextToDetermineSize = given && *given && !resources.Exist(wuxXSize) && !resources.Exist(wuxMaxChars) &&
                            !resources.Exist(wuxRightStretch);
  resources.SetupCallbacks(this);
  ownResources.AttachResList(gTextFieldDefaults);
  WUXTakeHint(this, resources);
  _SetText(given, 0);
  resources.SetupColors(this);
  for (int key : {wuxFieldType, wuxMaxChars, wuxResizable}) ownResources.CopyInt(resources, key);
  editable = 1;
  if (ownResources.GetInt(wuxFieldType, 0) == 1) {
    hasMinimum = resources.Exist(wuxMin);
    minimum = resources.GetDouble(wuxMin, 0);
    hasMaximum = resources.Exist(wuxMax);
    maximum = resources.GetDouble(wuxMax, 0);
    clickInc = resources.GetDouble(wuxClickInc, 1.0);
  }
  NTVInitSize();
  bUseTextToDetermineSize = 0;
  if (resources.Exist(OptionsKey)) options = resources.GetInt(OptionsKey, 0);
  // The height always follows the font.
  WUXPlaceWidget(this, resources, WUXTakeXSize, &x, &y, &width, &height);
}

WUXTextField::~WUXTextField() {
  DebugOver(3, "<Destroy %s>\n", name);
  if (IsRealized()) NTVDestroy();
}

int WUXTextField::GetMaxMin(double* pmin, double* pmax) const {
  if (pmin && pmax && hasMinimum && hasMaximum) {
    *pmin = minimum;
    *pmax = maximum;
  }
  return 0;
}

void WUXTextField::SetMax(double value) {
  maximum = value;
  hasMaximum = 1;
  if (hasMinimum && !(value >= minimum)) minimum = value;
}

void WUXTextField::SetMin(double value) {
  minimum = value;
  hasMinimum = 1;
  if (hasMaximum && !(maximum >= value)) maximum = value;
}

// One spin step: numeric fields wrap at their bounds, other kinds only
// report the click.
void WUXTextField::Step(bool up) {
  if (ownResources.GetInt(wuxFieldType, 0) != 1) {
    if (up)
      SendEvent(new WUXClickUpEvent);
    else
      SendEvent(new WUXClickDownEvent);
    return;
  }
  double v = std::atof(text) + (up ? clickInc : -clickInc);
  if ((hasMinimum && v < minimum) || (hasMaximum && v > maximum)) {
    const double low = hasMinimum ? minimum : maximum;
    const double high = hasMaximum ? maximum : minimum;
    v = up == (clickInc > 0) ? low : high;
  }
  char shown[64];
  std::snprintf(shown, sizeof shown, "%g", v);
  SetText(shown, 0);
  SendEvent(new WUXValueChangedEvent);
}

void WUXTextField::UpCB() { Step(true); }

void WUXTextField::DownCB() { Step(false); }

void WUXTextField::SetEditable(int flag) {
  if (flag == editable) return;
  editable = flag;
  if (IsRealized()) NTVSetEditable();
}

int WUXTextField::IsNTVTextEmpty() const {
  char* current = GetNTVText();
  const int empty = *current == '\0';
  std::free(current);
  return empty;
}
