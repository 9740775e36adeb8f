// The replaceable text services: the installed hooks, or else the vector fonts' drawer and the Type 1 measurer.

#include "base/omxrst/textseams.h"

#include "base/omxrst/vecfonts.h"

namespace {
OMXTextHooks gTextHooks{};
}

void OMXSetTextHooks(const OMXTextHooks* hooks) { gTextHooks = hooks ? *hooks : OMXTextHooks{}; }

int OMXDrawVecText(VDS_t* vds, const char* text, const GDBVertex* position, int flag) {
  return gTextHooks.DrawVecText ? gTextHooks.DrawVecText(vds, text, position, flag)
                                : _OMXDrawVecText(vds, text, position, flag);
}

int LLRGetTextBox(VDS_t* vds, const char* text, int32_t* width, int32_t* height) {
  if (gTextHooks.GetTextBox) return gTextHooks.GetTextBox(vds, text, width, height);
  return LLRMeasureType1(vds, text, width, height);
}
