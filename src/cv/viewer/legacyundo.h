// The undo buffer of the legacy vector data: the shape edits made on the
// active vector data of a context, kept in numbered groups.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

struct GDBShape;
class GDBVecData;

// One recorded edit: the shape before and after it (null for a created or
// a deleted shape) and the two values the vector data keeps with it.
struct ZYQ_API UndoStep_t {
  int group = 0;
  GDBShape* oldShape = nullptr;
  GDBShape* newShape = nullptr;
  int a = -1, b = -1;
  int shapeId = -1;
  char* text = nullptr;
  int closesGroup = 0;
};

class ZYQ_API UndoBuffer_t : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "UndoBuffer_t"; }
  ~UndoBuffer_t() override;

  void Tie(GDBVecData* data);
  void Untie();
  // Takes over both shapes and copies the text; 0, recording nothing, when
  // the steps cannot be held.
  int AddStep(int shapeId, int closesGroup, GDBShape* oldShape, GDBShape* newShape, int a, int b, const char* text);
  // All: every step and the group count go; else only the steps that could
  // be redone.
  void Truncate(int all);
  void BumpGroup(int reset);

  UndoStep_t* steps = nullptr;
  int currentStep = -1;
  int stepCount = 0;
  int capacity = 0;
  GDBVecData* vectorData = nullptr;
  int groupCounter = 1;
  int groupStart = 0;

 private:
  void FreeStep(UndoStep_t* step);
};

ZYQ_API UndoBuffer_t* CreateUndoBuffer();
ZYQ_API void DestroyUndoBuffer(UndoBuffer_t* buffer);
