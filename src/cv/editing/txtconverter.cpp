// Justification, mirroring and turning of text points and boxes between
// the editing and the drawing frame.
#include "cv/editing/txtconverter.h"

#include <cmath>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/mat3d.h"
#include "cv/editing/txtdraw.h"

namespace {

// Carries points and boxes between the editing and the drawing frame in two steps, a horizontal
// one for justification or mirroring and a turn about a centre. Towards drawing the turn comes
// last, towards editing it comes first, because lines are looked up by their unturned y. The
// paragraph supplies anchor, widths and lines, the context the mode, angle and font. If either is
// null, Rotate and Justify leave points as they are.
const double kTolerance = 1e-9;

// In the calls below m is the anchor x, alone or plus half a width.
void MirrorAbout(GDBVertex& p, double m) {
  GDBVertex a{m, 0, 0};
  Mat3D mirror;
  mirror.SetMirror(a, a);
  p = p * mirror;
}

}  // namespace

void TXTConverter::Rotate(GDBVertex& point, const GDBVertex* centre, double sign) const {
  if (!context || !paragraph) return;
  double angle = context->GetAngle();
  if (std::fabs(angle) < kTolerance) return;
  GDBVertex c = centre ? *centre : paragraph->FrameAnchor();
  Mat3D rotation;
  rotation.SetRotation(sign * angle, c, 0, 0, 1);
  // The turn concerns x and y alone; z is put back as it was.
  double z = point.z;
  point = point * rotation;
  point.z = z;
}

void TXTConverter::RotateToEditing(GDBVertex& point, const GDBVertex* centre) const { Rotate(point, centre, -1); }
void TXTConverter::RotateToDrawing(GDBVertex& point, const GDBVertex* centre) const { Rotate(point, centre, 1); }
void TXTConverter::RotateBoxToDrawing(GDBVertex corners[4], const GDBVertex* centre) const {
  for (int i = 0; i < 4; ++i) Rotate(corners[i], centre, 1);
}

void TXTConverter::Justify(GDBVertex& point, int toDrawing) const {
  if (!context || !paragraph) return;
  double width = 0;
  int blanks = 0;
  if (!paragraph->LineSpanAt(point.y, &width, &blanks)) return;
  double a = paragraph->FrameAnchor().x;
  int mode = context->GetMode();
  if (!context->IsPlacementFont()) {
    if (mode == 1) point.x += toDrawing ? -width / 2 : width / 2;
    if (mode == 2) point.x += toDrawing ? -width : width;
    return;
  }
  if (mode == 0 || mode == 3) {
    // Trailing blanks do not count in mode 3: a width of 50 with two blanks of 5 mirrors at a +
    // 20.
    double s = mode == 3 ? context->GetStringWidth(" ") * blanks : 0;
    MirrorAbout(point, a + (width - s) / 2);
  } else if (mode == 1) {
    // The two branches undo each other only because their steps run in opposite order.
    if (toDrawing) {
      MirrorAbout(point, a);
      point.x += width / 2;
    } else {
      point.x -= width / 2;
      MirrorAbout(point, a);
    }
  } else if (mode == 2) {
    MirrorAbout(point, a);
  }
}

void TXTConverter::DrawingToEditing(GDBVertex& point, const GDBVertex* centre) const {
  RotateToEditing(point, centre);
  Justify(point, 0);
}

void TXTConverter::EditingToDrawing(GDBVertex& point, const GDBVertex* centre) const {
  Justify(point, 1);
  RotateToDrawing(point, centre);
}

void TXTConverter::EditingToDrawingSized(GDBVertex& point, double w, double h, const GDBVertex* centre) const {
  if (context && paragraph) {
    int mode = context->GetMode();
    // The shift comes from the caller's size, not from a line. A fitted frame moves in y as well:
    // in mode 1, w = 40 and h = 10 shift the point by -20 and -5.
    double fit = paragraph->IsFittedFrame() ? 1 : 0;
    if (mode == 1) {
      point.x -= w / 2;
      point.y -= fit * h / 2;
    } else if (mode == 2) {
      point.x -= w;
      point.y -= fit * h;
    } else if (mode == 3 && context->IsPlacementFont()) {
      double f = paragraph->FrameWidth();
      double c = context->GetBoxWidth();
      if (f > c) {
        MirrorAbout(point, paragraph->FrameAnchor().x + c / 2);
        point.x += f;
      }
    }
  }
  RotateToDrawing(point, centre);
}

void TXTConverter::EditingToDrawingBox(GDBVertex corners[4], const GDBVertex* centre) const {
  if (context && paragraph) {
    int mode = context->GetMode();
    // One frame width serves all four corners, whatever lines they lie on, so the box keeps its
    // size.
    double f = paragraph->FrameWidth();
    for (int i = 0; i < 4; ++i) {
      if (mode == 1)
        corners[i].x -= f / 2;
      else if (mode == 2)
        corners[i].x -= f;
      else if (mode == 3 && context->IsPlacementFont() && f > context->GetBoxWidth())
        MirrorAbout(corners[i], paragraph->FrameAnchor().x + context->GetBoxWidth() / 2);
    }
  }
  RotateBoxToDrawing(corners, centre);
}

void TXTConverter::EditingToDrawingLineBox(GDBVertex corners[4], const GDBVertex* centre) const {
  if (context) {
    int mode = context->GetMode();
    int mirrored = context->IsPlacementFont();
    int plain = !paragraph || paragraph->IsBlockFrame() || paragraph->IsFittedFrame();
    double b = corners[1].x - corners[0].x;
    double l = 0;
    int blanks = 0;
    // Looked up once, before the loop moves corner 0, so that all corners shift by the same line.
    int haveLine = paragraph && paragraph->LineSpanAt(corners[0].y, &l, &blanks);
    double a = paragraph ? paragraph->FrameAnchor().x : 0;
    double rise = corners[1].y - corners[0].y;
    double drop = 0;
    for (int i = 0; i < 4; ++i) {
      GDBVertex& p = corners[i];
      if (plain) {
        if (mode == 2)
          p.x -= b;
        else if (mode == 1 || (mirrored && (mode == 0 || mode == 3)))
          p.x -= b / 2;
      } else if (!mirrored) {
        if (mode == 1)
          p.x -= l / 2;
        else if (mode == 2)
          p.x -= l;
      } else if (mode == 0 || mode == 3) {
        MirrorAbout(p, a + (haveLine ? l : b) / 2);
      } else if (mode == 1) {
        // Shifting left before mirroring gives the same x as mirroring and then shifting right in
        // Justify.
        p.x -= l / 2;
        MirrorAbout(p, a);
      } else if (mode == 2) {
        MirrorAbout(p, a);
      }
    }
    if (paragraph && paragraph->IsFittedFrame()) {
      if (mode == 2)
        drop = rise;
      else if (mode == 1 || (mirrored && (mode == 0 || mode == 3)))
        drop = rise / 2;
      for (int i = 0; i < 4; ++i) corners[i].y -= drop;
    }
  }
  RotateBoxToDrawing(corners, centre);
}
