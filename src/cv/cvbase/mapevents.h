// The project's announcements of a map opened or closed; they carry the
// map's serial number.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

// Each use defines a whole event class around one code. MapId and both ids start at -1 and are for
// the sender to fill in; Duplicate goes through the copy constructor, so a copy carries them
// along. The body ends without a semicolon, which the use has to supply.
#define MAP_SERIAL_EVENT(Name, CodeValue)                                    \
  class ZYQ_API Name : public XOMEvent {                                     \
   public:                                                                   \
    enum { Code = CodeValue };                                               \
    explicit Name(XOMEvObject* source = nullptr) : XOMEvent(source) {}       \
    Name(const Name&) = default;                                             \
    Name& operator=(const Name&) = default;                                  \
    const char* GetClassName() const override { return #Name; }              \
    XOMEvent* Duplicate() const override { return new Name(*this); }         \
    int GetCode() const override { return Code; }                            \
    int32_t MapId = -1;                                                      \
    int32_t ids[2] = {-1, -1};                                               \
  }

// GetCode and the Code constant give the same number, so a callback can be registered with
// MAPOpenedEvent::Code.
MAP_SERIAL_EVENT(MAPOpenedEvent, 1026);
MAP_SERIAL_EVENT(MAPClosedEvent, 1028);

#undef MAP_SERIAL_EVENT
