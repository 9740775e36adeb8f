// The events a vector map layer sends about single shapes. Each carries
// the shape id, a second integer (-1 from the layer's own senders) and the
// shape's representation code as an owned copy, so that a receiver still
// reads the old code after the shape changed.
#pragma once

#include "cv/cvbase/mapevents.h"

class ZYQ_API VLYRShapeEvent : public XOMEvent {
 public:
  VLYRShapeEvent(XOMEvObject* source, int shapeId, int second, const char* code);
  VLYRShapeEvent(const VLYRShapeEvent& other);
  VLYRShapeEvent& operator=(const VLYRShapeEvent&) = delete;
  ~VLYRShapeEvent() override;
  int GetShapeId() const { return shapeId; }
  int GetSecond() const { return second; }
  const char* GetREPCode() const { return code; }

 private:
  int32_t shapeId;
  int32_t second;
  char* code;
};

#define VLYR_SHAPE_EVENT(Name, CodeValue)                                           \
  class ZYQ_API Name : public VLYRShapeEvent {                                      \
   public:                                                                          \
    Name(XOMEvObject* source, int shapeId, int second, const char* code)            \
        : VLYRShapeEvent(source, shapeId, second, code) {}                          \
    enum { Code = CodeValue };                                                      \
    Name(const Name&) = default;                                                    \
    const char* GetClassName() const override { return #Name; }                     \
    XOMEvent* Duplicate() const override { return new (std::nothrow) Name(*this); } \
    int GetCode() const override { return Code; }                                   \
  }

VLYR_SHAPE_EVENT(VLYRShapeCreatedEvent, 1058);
VLYR_SHAPE_EVENT(VLYRShapeDeletedEvent, 1059);
VLYR_SHAPE_EVENT(VLYRShapeModifiedEvent, 1060);
// Sent before the code changes; the payload holds the old code.
VLYR_SHAPE_EVENT(VLYRREPCodeModifiedEvent, 1061);
