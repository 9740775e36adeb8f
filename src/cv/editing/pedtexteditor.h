// The text editor of a map: the paragraphs of the text shapes it opened,
// the current one, and every change written to the shapes through the
// layer's shape editing with undo.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cv/editing/txtconverter.h"
#include "cv/editing/txtdraw.h"
#include "cv/editing/txtparagraph.h"
#include "cv/editing/txtpool.h"
#include "platform/export/zyqapi.h"

struct ARTStyle_t;
class TYRNMap;
class TYRNMapVectorLayer;
class XOMEvent;

// Texts up to this many bytes are edited character by character; longer
// ones, up to the import limit, only as a block.
constexpr size_t kTXTEditableLimit = 2000;
constexpr size_t kTXTBlockLimit = 32000;

// The text, anchor and angle of one text shape of a layer. Each kind of
// change is one undo step: the first write of a kind starts it, the
// writes that follow while the text stays open join it.
class ZYQ_API TXTLayerShape : public TXTShapeStore {
 public:
  TXTLayerShape(TYRNMapVectorLayer* layer, int shapeId) : layer(layer), shapeId(shapeId) {}
  std::string ShapeText() override;
  int WriteShapeText(const char* text) override;
  // Radians; no undo step where the layer keeps no angle.
  int WriteAngle(double angle);
  int WriteAnchor(const GDBVertex& paper);
  // A dragged text's single vertex and angle, in one undo step of its own.
  int WriteMoved(const GDBVertex& paper, double angle, const char* label);
  // The shape's vertices become the paper points, its angle 0: a fit or
  // straightening in an undo step of its own, a move (fitted texts move
  // all their points) joining the moves before it.
  int WriteVertices(const std::vector<GDBVertex>& paper, const char* label, int move = 0);
  // The shape's vertices on paper.
  std::vector<GDBVertex> PaperVertices() const;
  TYRNMapVectorLayer* Layer() const { return layer; }
  int ShapeId() const { return shapeId; }
  void Close() { lastStep = 0; }

 private:
  void Step(int kind, const char* label);

  TYRNMapVectorLayer* layer;
  int shapeId;
  int lastStep = 0;
};

// Whether the layer's data layer keeps texts, representation codes and
// angles.
ZYQ_API int TXTLayerHasTextField(TYRNMapVectorLayer* layer);
ZYQ_API int TXTLayerHasRepCodeField(TYRNMapVectorLayer* layer);
ZYQ_API int TXTLayerHasAngleField(TYRNMapVectorLayer* layer);

class ZYQ_API PEDTextEditor {
 public:
  explicit PEDTextEditor(TYRNMap* map = nullptr);
  ~PEDTextEditor();
  PEDTextEditor(const PEDTextEditor&) = delete;
  PEDTextEditor& operator=(const PEDTextEditor&) = delete;

  void SetMap(TYRNMap* map);
  TextDrawContext& Context() { return context; }

  // A new text shape of the layer at the paper point, made the current
  // paragraph; a current text left empty is deleted first. Answers the
  // shape id, -1 when the layer took no shape.
  int CreateAt(TYRNMapVectorLayer* layer, double paperX, double paperY, const char* repCode);
  // 1 editable, 2 block, 0 not opened (too long, or no such shape).
  int OpenShape(TYRNMapVectorLayer* layer, int shapeId);
  // Ends editing the current text; an empty one is deleted.
  void CloseParagraph();
  void CloseAll();

  TXTParagraph* Current() const { return current ? current->paragraph.get() : nullptr; }
  TXTLayerShape* CurrentShape() const { return current ? current->shape.get() : nullptr; }

  // Typing replaces the selection, Backspace and Delete take it away.
  int InsertText(const char* bytes);
  int Backspace();
  int Delete();
  // A selection dragged over the current text, at paper points.
  int StartSelection(const GDBVertex& paper);
  void ExtendSelection(const GDBVertex& paper);
  // Takes the selected characters out as one edit, the caret where they
  // began; 0 without a selection. A text left empty goes with its shape
  // when it is closed.
  int DeleteSelection();
  // Replaces the current text; the same text writes nothing unless forced.
  int SetText(const char* text, int force);
  // Appends the bytes at the caret; a text that grows past the editable
  // limit is reopened as a block. 0 when the result would pass the block
  // limit.
  int Import(const char* bytes);
  int Rotate(double angle);
  int MoveBy(double dx, double dy);

  // Fits the current text along a line shape of a layer, or along a path
  // of paper points, smoothed first when asked; one undo step. 1 when
  // fitted (a text of several lines is not).
  int FitParagraphOnCurved(TYRNMapVectorLayer* lineLayer, int lineId, int smooth);
  int FitParagraphOnCurved(const GDBVertex* paper, int count, int smooth);
  // Puts a fitted text back on one baseline from its first point; one
  // undo step.
  int UnFitParagraphFomCurved();
  // The font and size of the style's text part; the first font when the
  // part names none the list has.
  void UseStyle(const ARTStyle_t* style);
  // The current text takes the code of the layer's table: new shapes of
  // the layer are drawn with it, the shape keeps it, and the text is laid
  // out again in its style. 0 without a current text or a text style of
  // that code.
  int SetRepCode(const char* name);
  const std::string& GetRepCode() const { return repCode; }
  // After the layer or its area's scale factor changed: the current text
  // of the layer takes its shape's style again and is laid out anew.
  void Restyle(TYRNMapVectorLayer* layer);
  // Mode 0 left, 1 centre, 2 right, 3 text box of the width.
  void SetJustification(int mode, double width);

  // Drags of the current text, at paper points; the tolerance is how far
  // on paper a grip reaches. A text not fitted is grabbed by its anchor
  // (moved) or its rotate handle (turned, only where the layer keeps
  // angles); a fitted one by a character's origin (moved) or the upper
  // right corner of its box (turned).
  int HitAnchor(const GDBVertex& paper, double tolerance);
  int HitRotateHandle(const GDBVertex& paper, double tolerance);
  int GrabCharAtOrigin(const GDBVertex& paper, double tolerance);
  int GrabCharInDrawingFrame(const GDBVertex& paper, double tolerance);
  // In: the pointer; out: the point the drag carries (anchor or
  // character origin). 0 when there is none.
  int GetDragOrigin(GDBVertex* paper, double tolerance);
  void DragMove(double dx, double dy);
  void MoveGrabbed(double dx, double dy);
  void MoveAll(double dx, double dy);
  // Turns by the angle the pointer swept from before to now: a text not
  // fitted and every fitted character about the anchor, the grabbed one
  // about its own origin.
  void DragRotate(const GDBVertex& now, const GDBVertex& before);
  void RotateGrabbed(const GDBVertex& now, const GDBVertex& before);
  void RotateAll(const GDBVertex& now, const GDBVertex& before);
  // Writes what the drag did as one undo step; a text dragged out of its
  // map area goes back to its stored place (0 then).
  int CommitMove(const char* label);

 private:
  struct Open {
    std::unique_ptr<TXTLayerShape> shape;
    std::unique_ptr<TXTParagraph> paragraph;
  };
  Open* Build(TYRNMapVectorLayer* layer, int shapeId, const GDBVertex& anchor, const std::string& text);
  void Drop(Open* open);
  // The layers of open texts are watched: an undo or redo on one reads
  // the current text again from its shape (so that typing on goes from
  // what the shape now holds), and a layer that goes takes its texts.
  static void LayerCB(XOMEvent* event);
  void Watch(TYRNMapVectorLayer* layer);
  void UnwatchAll();
  void ReopenCurrent(TYRNMapVectorLayer* layer);
  void ForgetLayer(TYRNMapVectorLayer* layer);

  TYRNMap* map;
  TXTConverter converter;
  TextDrawContext context;
  std::unique_ptr<TXTAllocator> allocator;
  std::vector<std::unique_ptr<Open>> open;
  Open* current = nullptr;
  std::vector<TYRNMapVectorLayer*> watched;
  std::string repCode;
};
