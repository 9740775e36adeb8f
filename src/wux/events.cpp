// The one event whose copy needs code of its own: the text element's key
// press, which owns a copy of its text.
#include "wux/events.h"

#include <cstdlib>
#include <cstring>

namespace {
char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }
}  // namespace

WUXTextElementKeyPressEvent::WUXTextElementKeyPressEvent(const char* text, XOMEvObject* source)
    : XOMEvent(source), text(CopyText(text)) {}

WUXTextElementKeyPressEvent::WUXTextElementKeyPressEvent(const WUXTextElementKeyPressEvent& other)
    : XOMEvent(other), text(CopyText(other.text)) {}

WUXTextElementKeyPressEvent& WUXTextElementKeyPressEvent::operator=(const WUXTextElementKeyPressEvent& other) {
  if (this == &other) return *this;
  XOMEvent::operator=(other);
  char* copy = CopyText(other.text);
  std::free(text);
  text = copy;
  return *this;
}

WUXTextElementKeyPressEvent::~WUXTextElementKeyPressEvent() { std::free(text); }
