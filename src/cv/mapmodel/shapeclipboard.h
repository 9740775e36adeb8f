// The shapes that the selection tools put on the clipboard under the
// flavour "FLVRShapeSelection": each with the style it was drawn in. A
// layer asks whether it can take them (the same kind of shapes) before it
// pastes them; the script side makes and fills the content.
#pragma once

struct ARTStyle_t;
struct GDBFatShape;
struct GDBLayer_t;

class ShapeSelectionClipboard {
 public:
  ShapeSelectionClipboard() = default;
  ShapeSelectionClipboard(const ShapeSelectionClipboard&) = delete;
  ShapeSelectionClipboard& operator=(const ShapeSelectionClipboard&) = delete;
  virtual ~ShapeSelectionClipboard() = default;

  // 1 when the layer holds shapes of the kind the clipboard holds.
  virtual int AcceptsLayer(GDBLayer_t* layer) const = 0;
  virtual int GetCount() const = 0;
  // The entry's shape and its style, held by the clipboard; null outside
  // the list (a style may be missing).
  virtual const GDBFatShape* GetShape(int index) const = 0;
  virtual const ARTStyle_t* GetStyle(int index) const = 0;
  // Frees the list once it was pasted.
  virtual void FreeList() = 0;
};
