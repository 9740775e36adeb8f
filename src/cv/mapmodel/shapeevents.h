// The events a vector map layer sends about single shapes. Each carries
// the shape id, a second integer (-1 from the layer's own senders) and the
// shape's representation code as an owned copy, so that a receiver still
// reads the old code after the shape changed.
#pragma once

#include <string>
#include <vector>

#include "cv/app/mapevents.h"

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

// A shape's style moved to another table (or left one); the code is the
// shape id in decimal, the table the one that now answers for the shape.
class ZYQ_API VLYRShapeRSTModifiedEvent : public VLYRShapeEvent {
 public:
  VLYRShapeRSTModifiedEvent(XOMEvObject* source, int shapeId, int second, const char* code, RST* table_)
      : VLYRShapeEvent(source, shapeId, second, code), table(table_) {}
  enum { Code = 1065 };
  VLYRShapeRSTModifiedEvent(const VLYRShapeRSTModifiedEvent&) = default;
  const char* GetClassName() const override { return "VLYRShapeRSTModifiedEvent"; }
  XOMEvent* Duplicate() const override { return new (std::nothrow) VLYRShapeRSTModifiedEvent(*this); }
  int GetCode() const override { return Code; }
  RST* table;
};

// The styles of several selected shapes of one layer changed at once:
// per shape its table, its id (twice, as receivers read either) and the
// key it had before.
class ZYQ_API VLYRSelectionRSTModifiedEvent : public XOMEvent {
 public:
  explicit VLYRSelectionRSTModifiedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  APP_EVENT_OPERATIONS(VLYRSelectionRSTModifiedEvent, 1079)
  void Add(RST* table, int shapeId, const char* previousKey) {
    tables.push_back(table);
    shapeIds.push_back(shapeId);
    sourceIds.push_back(shapeId);
    previousKeys.emplace_back(previousKey ? previousKey : "");
  }
  int GetCount() const { return static_cast<int>(shapeIds.size()); }
  std::vector<RST*> tables;
  std::vector<int32_t> shapeIds;
  std::vector<int32_t> sourceIds;
  std::vector<std::string> previousKeys;
};
