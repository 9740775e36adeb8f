// The converter between the editing frame of a text (lines from the
// anchor x, left to right, not turned) and the drawing frame the user sees
// (justified, mirrored for placement fonts, turned by the text angle).
#pragma once

#include "platform/export/zyqapi.h"

struct GDBVertex;
class TextDrawContext;

// What the converter needs of the current paragraph.
class ZYQ_API TXTFrameSource {
 public:
  virtual ~TXTFrameSource() = default;
  virtual GDBVertex FrameAnchor() const = 0;
  virtual double FrameWidth() const = 0;
  virtual int IsFittedFrame() const = 0;
  virtual int IsBlockFrame() const = 0;
  // The width and trailing-blank count of the line at y; 0 when none.
  virtual int LineSpanAt(double y, double* width, int* trailingBlanks) const = 0;
};

class ZYQ_API TXTConverter {
 public:
  TXTConverter() = default;
  // Sets or clears both ends.
  void Create(TextDrawContext* context, TXTFrameSource* paragraph) {
    this->context = context;
    this->paragraph = paragraph;
  }
  void Reset() { Create(nullptr, nullptr); }
  void SetParagraph(TXTFrameSource* current) { paragraph = current; }
  TXTFrameSource* CurrentParagraph() const { return paragraph; }
  TextDrawContext* Context() const { return context; }

  // A null centre means the paragraph's anchor.
  void RotateToEditing(GDBVertex& point, const GDBVertex* centre = nullptr) const;
  void RotateToDrawing(GDBVertex& point, const GDBVertex* centre = nullptr) const;
  void RotateBoxToDrawing(GDBVertex corners[4], const GDBVertex* centre = nullptr) const;
  void DrawingToEditing(GDBVertex& point, const GDBVertex* centre = nullptr) const;
  void EditingToDrawing(GDBVertex& point, const GDBVertex* centre = nullptr) const;
  void EditingToDrawingSized(GDBVertex& point, double w, double h, const GDBVertex* centre = nullptr) const;
  void EditingToDrawingBox(GDBVertex corners[4], const GDBVertex* centre = nullptr) const;
  void EditingToDrawingLineBox(GDBVertex corners[4], const GDBVertex* centre = nullptr) const;

 private:
  void Rotate(GDBVertex& point, const GDBVertex* centre, double sign) const;
  void Justify(GDBVertex& point, int toDrawing) const;

  TextDrawContext* context = nullptr;
  TXTFrameSource* paragraph = nullptr;
};
