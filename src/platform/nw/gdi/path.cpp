// Paths: figures recorded from the line and polygon calls, filled,
// stroked or turned into a region at once.
#include "platform/nw/gdi/gdiint.h"
#include "platform/nw/gdi/printint.h"

namespace nw {

// Moves a DC through three states held in pathOpen and pathReady: idle, recording after
// NWBeginPath, and ready after NWEndPath. The Record functions append to the DC's path without
// testing pathOpen themselves. Filling, stroking and converting to a region need a ready path and
// use it up, so each new drawing starts again from NWBeginPath.
bool Recording(NWHDC dc) { return dc->pathOpen; }

void RecordFigure(NWHDC dc, const NWPoint* pts, int n, bool closed) {
  Figure f;
  f.closed = closed;
  for (int i = 0; i < n; ++i) f.pts.push_back(NWPoint{pts[i].x + dc->viewport.x, pts[i].y + dc->viewport.y});
  // A lone point (a move) only starts the next figure; a later move
  // replaces it.
  if (!dc->path.empty() && dc->path.back().pts.size() == 1 && !dc->path.back().closed) dc->path.pop_back();
  dc->path.push_back(std::move(f));
}

// Extends the last figure, or starts one at from when there is none or the last is closed. With
// viewport (10, 0), a line from (0, 0) to (5, 0) on an empty path stores (10, 0) and (15, 0).
void RecordLineTo(NWHDC dc, NWPoint from, NWPoint to) {
  if (dc->path.empty() || dc->path.back().closed) RecordFigure(dc, &from, 1, false);
  dc->path.back().pts.push_back(NWPoint{to.x + dc->viewport.x, to.y + dc->viewport.y});
}

}  // namespace nw

using namespace nw;

namespace {

// The DC when it holds a finished path; the error code otherwise.
bool ReadyPath(NWHDC hdc) {
  if (!IsLiveDC(hdc)) {
    SetError(NW_ERROR_INVALID_HANDLE);
    return false;
  }
  if (!hdc->pathReady) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

Rings PathRings(NWHDC hdc) {
  Rings rings;
  for (const Figure& f : hdc->path) {
    std::vector<DPoint> r;
    for (const NWPoint& p : f.pts) r.push_back(DPoint{(double)p.x, (double)p.y});
    rings.push_back(std::move(r));
  }
  return rings;
}

void Discard(NWHDC hdc) {
  hdc->path.clear();
  hdc->pathOpen = hdc->pathReady = false;
}

// Without a ready path it fails and leaves a recording in progress untouched. Otherwise the path
// is discarded and 1 returned, even when no surface was found to draw on.
int Finish(NWHDC hdc, bool fill, bool stroke) {
  if (!ReadyPath(hdc)) return 0;
  Surface s;
  if (IsPrinterDC(hdc)) {
    if (fill) PrintFillRings(hdc, PathRings(hdc));
    // The points already include the viewport offset, so the stroke must be one that takes device
    // points. Filling too closes open figures: three points give two sides when only stroked,
    // three when also filled.
    if (stroke)
      for (const Figure& f : hdc->path)
        if (f.pts.size() > 1) PrintStrokeDevice(hdc, f.pts.data(), (int)f.pts.size(), f.closed || fill);
  } else if (GetSurface(hdc, &s)) {
    if (fill && HasBrush(hdc))
      FillRingsDevice(s, PathRings(hdc), hdc->polyFill == NW_WINDING, ColorOf(hdc, hdc->brush->brushColor), hdc->rop2);
    if (stroke)
      for (const Figure& f : hdc->path)
        if (f.pts.size() > 1) StrokeFigure(hdc, s, f.pts.data(), (int)f.pts.size(), f.closed || fill);
  }
  Discard(hdc);
  return 1;
}

}  // namespace

int NWBeginPath(NWHDC hdc) {
  if (!IsLiveDC(hdc)) return 0;
  if (hdc->meta) MetaMark(hdc, NW_EMR_BEGINPATH);
  Discard(hdc);
  hdc->pathOpen = true;
  return 1;
}

int NWEndPath(NWHDC hdc) {
  if (!IsLiveDC(hdc) || !hdc->pathOpen) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (hdc->meta) MetaMark(hdc, NW_EMR_ENDPATH);
  // A trailing move that no line followed is dropped, so a path of one move ends up empty but
  // still ready.
  if (!hdc->path.empty() && hdc->path.back().pts.size() == 1) hdc->path.pop_back();
  hdc->pathOpen = false;
  hdc->pathReady = true;
  return 1;
}

int NWAbortPath(NWHDC hdc) {
  if (!IsLiveDC(hdc)) return 0;
  Discard(hdc);
  return 1;
}

int NWCloseFigure(NWHDC hdc) {
  if (!IsLiveDC(hdc) || !hdc->pathOpen || hdc->path.empty()) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return 0;
  }
  hdc->path.back().closed = true;
  return 1;
}

namespace {

// Records the path's drawing on a metafile DC, then draws it.
int Drawn(NWHDC hdc, uint32_t record, bool fill, bool stroke) {
  // Marked before Finish, which clears pathReady, and only when there is a path to draw.
  if (IsLiveDC(hdc) && hdc->meta && hdc->pathReady) MetaMark(hdc, record);
  return Finish(hdc, fill, stroke);
}

}  // namespace

int NWFillPath(NWHDC hdc) { return Drawn(hdc, NW_EMR_FILLPATH, true, false); }

int NWStrokePath(NWHDC hdc) { return Drawn(hdc, NW_EMR_STROKEPATH, false, true); }

int NWStrokeAndFillPath(NWHDC hdc) { return Drawn(hdc, NW_EMR_STROKEANDFILLPATH, true, true); }

NWHRGN NWPathToRegion(NWHDC hdc) {
  if (!ReadyPath(hdc)) return nullptr;
  bool ok;
  Region g = RingsRegion(PathRings(hdc), hdc->polyFill == NW_WINDING, &ok);
  // The path is used up even when building the region failed.
  Discard(hdc);
  if (!ok) {
    SetError(NW_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  NWHRGN r = NWCreateRectRgn(0, 0, 0, 0);
  r->region = std::move(g);
  return r;
}
