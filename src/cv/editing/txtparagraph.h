// The live model of one text shape while it is edited: its lines, the
// caret line, the anchor and angle, the frame and the selection, and the
// writing of its text back to the shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/editing/txtconverter.h"
#include "cv/editing/txtpool.h"
#include "cv/mapmodel/boundingbox.h"
#include "platform/export/zyqapi.h"

class TextDrawContext;
class TXTAllocator;
class TXTChar;
class TXTLine;

// Where a paragraph's text lives: the text shape of a layer, reached
// through the layer's shape editing with undo.
class ZYQ_API TXTShapeStore {
 public:
  virtual ~TXTShapeStore() = default;
  virtual std::string ShapeText() = 0;
  // One undo step; 0 when the edit was refused.
  virtual int WriteShapeText(const char* text) = 0;
};

class ZYQ_API TXTParagraph : public TXTFrameSource {
 public:
  // An editable paragraph at the paper point; a block paragraph when the
  // allocator is null (its text is neither loaded nor written).
  TXTParagraph(TextDrawContext* context, TXTAllocator* allocator, TXTShapeStore* store, const GDBVertex& anchor);
  ~TXTParagraph() override;
  TXTParagraph(const TXTParagraph&) = delete;
  TXTParagraph& operator=(const TXTParagraph&) = delete;

  int IsBlock() const { return block; }
  void SetText(const char* text);
  std::string GetText() const;
  int IsEmpty() const;
  // Writes the text to the shape when it differs, letter case included.
  int WriteBack();

  // "\n" starts a new line (2), "\r" is refused (4).
  int InsertText(const char* bytes);
  int Backspace();
  int Delete();
  int NewLine();

  int LineCount() const { return lines.Count(); }
  TXTLine* LineAt(int index) const { return lines.At(index); }
  TXTLine* CaretLine() const { return caretLine; }
  int CaretIndex() const;
  int CharCount() const { return charCount; }
  // The caret goes to the point when it lies in the frame; 1 then.
  int PlaceCaretAt(const GDBVertex& point);
  int CaretLeft();
  int CaretRight();
  int CaretUp();
  int CaretDown();
  void CaretHome();
  void CaretEnd();
  void ShowCaret();

  void SetAngle(double radians);
  double GetAngle() const { return angle; }
  const GDBVertex& Anchor() const { return anchor; }
  void MoveBy(double dx, double dy);
  const BoundingBox& Frame() const { return frame; }
  void RecomputeFrame();
  // Lays a one-line text along the paper path (smoothed first when asked),
  // two points per character, the anchor on the first; a paragraph of
  // several lines, or a layout that does not give two points for each
  // character, is not fitted (0) and nothing changes.
  int FitOnCurve(const GDBVertex* vertices, int count, int smooth, std::vector<GDBVertex>* placed);
  // Back on one horizontal baseline from the anchor; 0 when not fitted.
  int Straighten();
  // A text read from a shape of several vertices: each character from its
  // pair of points, those past the last pair going on in the direction of
  // the one before. Only a one-line text; 1 when laid out.
  int LayOutFitted(const std::vector<GDBVertex>& paper);
  int IsFitted() const { return fitted; }
  // A fitted text's two paper points per character, as its shape keeps
  // them.
  const std::vector<GDBVertex>& FittedPoints() const { return pairs; }

  // Drag grips, at paper points within a paper tolerance in x and y. The
  // rotate handle is the drawn frame's upper right corner.
  int HitAnchor(const GDBVertex& point, double tolerance);
  GDBVertex RotateHandle() const;
  int HitRotateHandle(const GDBVertex& point, double tolerance);
  // A fitted text's character by its origin, or by the upper right corner
  // of its box; 1 when one was grabbed.
  int GrabCharAtOrigin(const GDBVertex& point, double tolerance);
  int GrabCharInDrawingFrame(const GDBVertex& point, double tolerance);
  int Grabbed() const { return grabbed; }
  void Ungrab() { grabbed = -1; }
  // Where a drag starts from: the grabbed character's origin, else that of
  // the character at the point; the anchor of a text not fitted. 0 when
  // there is none.
  int DragOrigin(GDBVertex* point, double tolerance) const;
  // Turns a text not fitted by the angle about the centre.
  void DragRotate(double delta, const GDBVertex& centre);
  // The fitted forms: the grabbed character alone, or every one (turned
  // about the anchor); each character keeps its own direction.
  void MoveGrabbed(double dx, double dy);
  void MoveAll(double dx, double dy);
  void RotateGrabbed(double delta);
  void RotateAll(double delta);
  // Text-box mode: lines wrapped to the box width and justified.
  void SetTextBox(int on);
  // Lines broken by the box width are joined again and, in text-box mode,
  // broken anew before the first word that passes the width; every line
  // but the last and those ended by the user is then justified to the
  // width. The caret keeps its character.
  void Reflow();
  int IsTextBox() const { return textBox; }

  // A selection dragged from where it started to the point: the
  // characters whose middles it passes, in reading order, are
  // highlighted and the caret follows the point. A start outside the
  // frame selects nothing.
  int StartSelection(const GDBVertex& point);
  void ExtendSelection(const GDBVertex& point);
  void ClearHighlights();
  int HasSelection() const;
  // The text without its highlighted characters, and the lower left corner
  // of the first of them.
  std::string TextWithoutSelection(GDBVertex* firstCorner) const;

  // The frame source of the converter.
  GDBVertex FrameAnchor() const override { return anchor; }
  double FrameWidth() const override;
  int IsFittedFrame() const override { return fitted; }
  int IsBlockFrame() const override { return block; }
  int LineSpanAt(double y, double* width, int* trailingBlanks) const override;

 private:
  std::vector<TXTChar*> Chars() const;
  TXTLine* LineAtY(double y) const;
  void Restack();
  void CaretToLine(TXTLine* line);
  int AfterDeletion(int result);
  int CharNear(const GDBVertex& point, double tolerance, int byCorner) const;

  double angle = 0;
  int32_t charCount = 0;
  int32_t fitted = 0;
  int32_t textBox = 0;
  int32_t block = 0;
  TXTShapeStore* store;
  GDBVertex anchor;
  TXTLine* caretLine = nullptr;
  TextDrawContext* context;
  TXTAllocator* allocator;
  BoundingBox frame;
  PtrDList<TXTLine> lines;
  std::vector<GDBVertex> pairs;
  int32_t grabbed = -1;
  int32_t selecting = 0;
  GDBVertex selectionStart{0, 0, 0};
};
