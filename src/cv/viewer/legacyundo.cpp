// Recording, merging and dropping the steps of the vector data's undo
// buffer.
#include "cv/viewer/legacyundo.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "cv/viewer/legacyvecdata.h"

namespace {

// The array starts with room for this many steps and grows by as many each time it is full.
constexpr int kGrowth = 500;
// A line being digitized keeps at most this many steps of its own.
constexpr int kLineSteps = 10;

}  // namespace

UndoBuffer_t* CreateUndoBuffer() {
  auto* buffer = new UndoBuffer_t;
  buffer->steps = static_cast<UndoStep_t*>(std::calloc(kGrowth, sizeof(UndoStep_t)));
  buffer->capacity = kGrowth;
  return buffer;
}

UndoBuffer_t::~UndoBuffer_t() {
  Truncate(1);
  Untie();
  std::free(steps);
}

// The steps go while vectorData is still set, because FreeStep takes the layer for freeing the
// shapes from it.
void DestroyUndoBuffer(UndoBuffer_t* buffer) {
  if (!buffer) return;
  buffer->Truncate(1);
  buffer->Untie();
  buffer->DestroyNow();
}

void UndoBuffer_t::Tie(GDBVecData* data) {
  vectorData = data;
  if (data) data->undoBuffer = this;
}

void UndoBuffer_t::Untie() {
  // The data's pointer is cleared only if it still names this buffer, so a buffer tied to the data
  // since then stays tied.
  if (vectorData && vectorData->undoBuffer == this) vectorData->undoBuffer = nullptr;
  vectorData = nullptr;
}

void UndoBuffer_t::FreeStep(UndoStep_t* step) {
  GDBLayer_t* layer = vectorData ? vectorData->layer : nullptr;
  if (step->oldShape) GDBShapeFree(layer, step->oldShape);
  if (step->newShape) GDBShapeFree(layer, step->newShape);
  std::free(step->text);
  *step = UndoStep_t{};
}

void UndoBuffer_t::Truncate(int all) {
  // currentStep is the last step in effect, so the later ones could be redone. With currentStep 2
  // and stepCount 5, steps 3 and 4 are freed and the count becomes 3.
  const int first = all ? 0 : currentStep + 1;
  for (int i = first < 0 ? 0 : first; i < stepCount; i++) FreeStep(&steps[i]);
  if (all) {
    currentStep = -1;
    groupCounter = 1;
  }
  stepCount = currentStep + 1;
}

void UndoBuffer_t::BumpGroup(int reset) { groupCounter = reset ? 1 : groupCounter + 1; }

int UndoBuffer_t::AddStep(int shapeId, int closesGroup, GDBShape* oldShape, GDBShape* newShape, int a, int b,
                          const char* text) {
  if (stepCount == capacity || !steps) {
    const int grown = capacity + kGrowth;
    auto* bigger = static_cast<UndoStep_t*>(std::realloc(steps, sizeof(UndoStep_t) * static_cast<size_t>(grown)));
    // A failed realloc leaves the old array as it was, and both shapes still belong to the caller.
    if (!bigger) return 0;
    std::memset(static_cast<void*>(bigger + capacity), 0, sizeof(UndoStep_t) * kGrowth);
    steps = bigger;
    capacity = grown;
  }
  // Recording after an undo frees the steps that could be redone before their places are written
  // again.
  Truncate(0);
  currentStep++;
  stepCount = currentStep + 1;
  // A run begins at the very first step or right after a step that closed its group.
  if (currentStep == 0 || steps[currentStep - 1].closesGroup) groupStart = currentStep;
  UndoStep_t& step = steps[currentStep];
  step.group = groupCounter;
  step.oldShape = oldShape;
  step.newShape = newShape;
  step.a = a;
  step.b = b;
  step.shapeId = shapeId;
  step.text = strdup(text ? text : "");
  step.closesGroup = closesGroup;

  UndoStep_t& first = steps[groupStart];
  // With groupStart 0 this first holds when currentStep reaches 11: a creation and eleven edits
  // become a creation and ten.
  if (currentStep - groupStart > kLineSteps && !first.oldShape && first.newShape && groupStart + 1 <= currentStep &&
      steps[groupStart + 1].oldShape && steps[groupStart + 1].newShape) {
    // The second step takes the first place and creates the shape as it
    // was after it.
    GDBLayer_t* layer = vectorData ? vectorData->layer : nullptr;
    GDBShapeFree(layer, first.newShape);
    std::free(first.text);
    std::memmove(static_cast<void*>(&steps[groupStart]), &steps[groupStart + 1],
                 sizeof(UndoStep_t) * static_cast<size_t>(currentStep - groupStart));
    UndoStep_t& merged = steps[groupStart];
    GDBShapeFree(layer, merged.oldShape);
    merged.oldShape = nullptr;
    std::free(merged.text);
    merged.text = strdup("New Line");
    // The move left this place with the same pointers as the one before it, so it is cleared
    // without freeing them.
    steps[currentStep] = UndoStep_t{};
    currentStep--;
    stepCount--;
  }
  // The counter moves after the step got its number, so a closing step still belongs to the group
  // it closes.
  if (closesGroup) groupCounter++;
  return 1;
}
