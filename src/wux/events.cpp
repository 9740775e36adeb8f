// The one event whose copy needs code of its own: the text element's key
// press, which owns a copy of its text; and the reason names of the codes.
#include "wux/events.h"

#include <cstdlib>
#include <cstring>

namespace {
char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }

// The position is the code minus WUXRButtonMotion, so the order must follow WUXReason without
// gaps: code 208 reads entry 8, "WUXRKeyPress". With sixteen names, 216 is past the end and gives
// null.
const char* const kReasonNames[] = {"WUXRButtonMotion", "WUXRButtonPress", "WUXRButtonRelease", "WUXRClickDown",
                                    "WUXRClickUp",      "WUXREnter",       "WUXRExpose",        "WUXRHelp",
                                    "WUXRKeyPress",     "WUXRLeave",       "WUXRPopdown",       "WUXRPopup",
                                    "WUXRGeometry",     "WUXRSelect",      "WUXRValueChanged",  "WUXRCloseRequest"};
constexpr int kReasonCount = sizeof kReasonNames / sizeof kReasonNames[0];
}  // namespace

const char* WUXReasonName(int code) {
  return code >= WUXRButtonMotion && code < WUXRButtonMotion + kReasonCount ? kReasonNames[code - WUXRButtonMotion]
                                                                            : nullptr;
}

// A null name skips the loop and gives 0, as an unknown name does. Case matters in the comparison.
int WUXReasonCode(const char* name) {
  for (int i = 0; name && i < kReasonCount; ++i)
    if (std::strcmp(name, kReasonNames[i]) == 0) return WUXRButtonMotion + i;
  return 0;
}

WUXTextElementKeyPressEvent::WUXTextElementKeyPressEvent(const char* text, XOMEvObject* source)
    : XOMEvent(source), text(CopyText(text)) {}

// Duplicate comes through here. The text must be copied, since each event frees its own in the
// destructor and a shared pointer would be freed twice.
WUXTextElementKeyPressEvent::WUXTextElementKeyPressEvent(const WUXTextElementKeyPressEvent& other)
    : XOMEvent(other), text(CopyText(other.text)) {}

WUXTextElementKeyPressEvent& WUXTextElementKeyPressEvent::operator=(const WUXTextElementKeyPressEvent& other) {
  // Self-assignment stops here, so the text freed below is not the one copied from.
  if (this == &other) return *this;
  XOMEvent::operator=(other);
  char* copy = CopyText(other.text);
  std::free(text);
  text = copy;
  return *this;
}

WUXTextElementKeyPressEvent::~WUXTextElementKeyPressEvent() { std::free(text); }
