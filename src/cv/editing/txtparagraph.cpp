// Paragraphs of the text model.
#include "cv/editing/txtparagraph.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "cv/editing/txtchar.h"
#include "cv/editing/txtdraw.h"
#include "cv/editing/txtline.h"

namespace {
// Holds the text being edited as a stack of lines below an anchor and turns typing, caret keys and
// mouse drags into changes of it. An edit goes to the caret's line first; the paragraph then joins
// or splits lines, breaks them anew in text box mode, recomputes the frame, moves the context's
// caret and writes changed text to the store. Fitted to a curve, the characters instead stand on
// their own by pairs of points, and breaking into lines rests until Straighten. Without an
// allocator the paragraph is a block: it has no lines, refuses edits and reads its text from the
// store.
const double kTolerance = 1e-9;
}

TXTParagraph::TXTParagraph(TextDrawContext* ctx, TXTAllocator* alloc, TXTShapeStore* shapeStore, const GDBVertex& at)
    : store(shapeStore), anchor(at), context(ctx), allocator(alloc) {
  block = alloc ? 0 : 1;
  if (context) angle = context->GetAngle();
  double h = context ? context->GetSize() : 0;
  // A block starts with a frame of no height; an editable paragraph starts one text size high, so
  // that even an empty one has a frame to hit.
  frame.Set(anchor.x, anchor.y, anchor.x, anchor.y + (block ? 0 : h));
  if (block || !context) return;
  TXTLine* first = allocator->NewLine(context);
  if (!first) return;
  lines.Append(first);
  first->PlaceAt(anchor.x, anchor.y);
  caretLine = first;
}

TXTParagraph::~TXTParagraph() {
  // A block never gets a line, so its null allocator is not touched here.
  while (lines.Count()) {
    TXTLine* l = lines.First();
    lines.RemoveFirst();
    allocator->FreeLine(l);
  }
}

void TXTParagraph::SetText(const char* text) {
  if (block || !context || !text) return;
  // WriteBack refuses while the context is not live, so the store is written once at the end
  // instead of after each glyph. The glyphs go in at the caret, and text already there stays.
  context->SetLive(0);
  // Counted in bytes, which is at least the number of characters, as a glyph takes one or two
  // bytes.
  allocator->SetGrowth(static_cast<int32_t>(std::strlen(text)));
  for (const char* p = text; *p;) {
    char glyph[3];
    int n = TXTNextGlyph(p, glyph);
    InsertText(glyph);
    p += n;
  }
  context->SetLive(1);
  WriteBack();
}

std::string TXTParagraph::GetText() const {
  // Lines broken only by the text box carry no "\n", so breaking them anew does not change the
  // text put together here.
  if (!lines.Count()) return store ? store->ShapeText() : std::string();
  std::string text;
  for (auto* n = lines.FirstNode(); n; n = n->next)
    if (n->item) text += n->item->GetText();
  return text;
}

int TXTParagraph::IsEmpty() const {
  for (char c : GetText())
    if (c != ' ' && c != '\t') return 0;
  return 1;
}

int TXTParagraph::WriteBack() {
  if (block || !context || !context->IsLive() || !store) return 0;
  std::string text = GetText();
  // Compared exactly: a change of letter case alone is an edit too.
  if (store->ShapeText() == text) return 0;
  return store->WriteShapeText(text.c_str());
}

int TXTParagraph::InsertText(const char* bytes) {
  if (block || !context || !caretLine || !bytes) return TXT_REFUSED;
  if (!std::strcmp(bytes, "\n")) {
    int result = NewLine();
    WriteBack();
    return result;
  }
  // Refusing "\r" while "\n" starts a line means that "\r\n" in a text gives one line end.
  if (!std::strcmp(bytes, "\r")) return TXT_REFUSED;
  int result = caretLine->InsertText(bytes);
  if (result == TXT_REFUSED) return result;
  // The cast keeps bytes of 128 and above from turning negative where char is signed.
  if (!context->IsMultiCharGlyph(static_cast<unsigned char>(bytes[0]))) ++charCount;
  // The order matters: breaking anew may change the caret's line and the lines' widths, which the
  // frame and the caret position are then read from.
  if (textBox) Reflow();
  RecomputeFrame();
  ShowCaret();
  WriteBack();
  return result;
}

int TXTParagraph::AfterDeletion(int result) {
  // Joining two lines reports a line edge, not a deletion, so the character count stays. The steps
  // below run all the same, because a join changes layout and text.
  if (result == TXT_DELETED) --charCount;
  if (textBox) Reflow();
  RecomputeFrame();
  ShowCaret();
  WriteBack();
  return result;
}

int TXTParagraph::Backspace() {
  if (block || !caretLine) return TXT_REFUSED;
  int result = caretLine->Backspace();
  if (result == TXT_AT_LINE_START) {
    int index = lines.IndexOf(caretLine);
    if (index > 0) {
      TXTLine* prev = lines.At(index - 1);
      TXTLine* gone = caretLine;
      // The break has to go before the join, or it would end up in the middle of the line. "ab\n"
      // and "cd" become "abcd" with the caret at 2.
      prev->DropBreak();
      prev->Join(gone);
      lines.RemoveItem(gone);
      allocator->FreeLine(gone);
      caretLine = prev;
      // The lines below the removed one move up by one text size.
      Restack();
    }
  }
  return AfterDeletion(result);
}

int TXTParagraph::Delete() {
  if (block || !caretLine) return TXT_REFUSED;
  int result = caretLine->Delete();
  if (result == TXT_AT_LINE_END) {
    TXTLine* next = lines.At(lines.IndexOf(caretLine) + 1);
    if (next) {
      // Joining sets the caret itself, so the column is kept and put back: deleting forward must
      // leave the caret where it stood.
      int column = caretLine->CaretColumn();
      caretLine->DropBreak();
      caretLine->Join(next);
      caretLine->SetCaretColumn(column);
      lines.RemoveItem(next);
      allocator->FreeLine(next);
      Restack();
    }
  }
  return AfterDeletion(result);
}

int TXTParagraph::NewLine() {
  if (block || !caretLine) return TXT_REFUSED;
  TXTLine* line = allocator->NewLine(context);
  // The line is obtained before the split, so a refusal leaves the text as it was.
  if (!line) return TXT_REFUSED;
  caretLine->SplitInto(line);
  // An old break moves down with the rest of the words, so the upper line needs one of its own:
  // "ab|cd\n" becomes "ab\n" and "cd\n".
  caretLine->AppendBreak();
  lines.InsertAfter(line, caretLine);
  caretLine = line;
  line->CaretHome();
  Restack();
  if (textBox) Reflow();
  RecomputeFrame();
  ShowCaret();
  return TXT_NEWLINE;
}

void TXTParagraph::SetTextBox(int on) {
  if (textBox == (on ? 1 : 0)) return;
  textBox = on ? 1 : 0;
  // Runs when the box is turned off as well, which joins the broken lines again and clears their
  // spread.
  if (!fitted) Reflow();
}

void TXTParagraph::Reflow() {
  if (block || fitted || !context || !allocator || !caretLine) return;
  // The caret as a count of places from the start of the text: each
  // character and each line end the user typed.
  int caret = 0;
  // A line end made by the box counts nothing, so the number holds however the lines fall later.
  // For "ab\n" and "cd" with the caret behind "c" it is 2 + 1 + 1 = 4.
  for (auto* n = lines.FirstNode(); n && n->item != caretLine; n = n->next)
    if (n->item) caret += n->item->CharCount() + n->item->EndsInBreak();
  caret += caretLine->CaretColumn();

  // Back to the lines the user ended.
  for (int i = 0; i + 1 < lines.Count();) {
    TXTLine* line = lines.At(i);
    if (line->EndsInBreak()) {
      ++i;
      continue;
    }
    TXTLine* next = lines.At(i + 1);
    line->Join(next);
    lines.RemoveItem(next);
    // The index stays, so the joined line is tested again and takes in further pieces until it
    // ends in a break or is the last.
    allocator->FreeLine(next);
  }
  for (auto* n = lines.FirstNode(); n; n = n->next)
    if (n->item) n->item->SetSpread(0);

  const double box = context->GetBoxWidth();
  if (textBox && box > kTolerance) {
    for (int i = 0; i < lines.Count(); ++i) {
      TXTLine* line = lines.At(i);
      // The first text word, after another word, whose right edge passes
      // the box starts the next line; a word alone wider than the box stays.
      TXTWord* cut = nullptr;
      double x = 0;
      for (int w = 0; w < line->WordCount() && !cut; ++w) {
        TXTWord* word = line->WordAt(w);
        x += word->IsBreak() ? 0 : word->Width();
        // Only a text word is cut off, so blanks may hang over the edge. With a box of 10 and
        // widths 4, 1 and 6 the sums are 4, 5 and 11, and the third word starts the next line.
        if (w > 0 && word->IsText() && x > box + kTolerance) cut = word;
      }
      // A first word wider than the box alone is split where it stops
      // fitting.
      int at = 0;
      TXTWord* first = line->WordCount() ? line->WordAt(0) : nullptr;
      if (!cut && first && first->IsText() && first->Width() > box + kTolerance) {
        at = first->FitCount();
        // At least one character stays on the line even when none fits; otherwise the whole word
        // would move on each time and the loop would not end.
        if (at < 1) at = 1;
        if (at < first->Size()) cut = first;
      }
      if (!cut) continue;
      TXTLine* next = allocator->NewLine(context);
      if (!next) break;
      // SplitInto cuts at the caret, so the caret serves as the cutting mark here. The user's
      // caret is already saved as a count.
      cut->SetCaret(at);
      line->SetCaretWord(cut);
      line->SplitInto(next);
      // The loop comes to the new line next, so a remainder that is still too long is broken
      // again.
      lines.InsertAfter(next, line);
    }
    // The last line and lines the user ended stay as typed; only lines broken by the box are
    // stretched.
    for (int i = 0; i + 1 < lines.Count(); ++i) {
      TXTLine* line = lines.At(i);
      const int inner = line->InnerBlanks();
      // Trailing blanks are left out so that the last text word reaches the edge. With a box of
      // 10, a width of 9, a trailing blank of 1 and two inner blanks, the room is 2 and each gap
      // grows by 1.
      const double room = box - (line->Width() - line->TrailingBlankWidth());
      if (!line->EndsInBreak() && inner > 0 && room > 0) line->SetSpread(room / inner);
    }
  }
  for (auto* n = lines.FirstNode(); n; n = n->next)
    if (n->item) n->item->Relayout();
  Restack();

  // The caret back on its character; at the edge of a broken line it goes
  // to the start of the next one.
  caretLine = lines.Last();
  for (int i = 0; i < lines.Count(); ++i) {
    TXTLine* line = lines.At(i);
    const int count = line->CharCount();
    const int last = i + 1 == lines.Count();
    if (caret < count || (caret == count && (last || line->EndsInBreak()))) {
      caretLine = line;
      break;
    }
    caret -= count + line->EndsInBreak();
  }
  // A line without words takes no column, not even 0; CaretEnd then settles its caret.
  if (caretLine && !caretLine->SetCaretColumn(caret)) caretLine->CaretEnd();
  RecomputeFrame();
}

void TXTParagraph::Restack() {
  double h = context ? context->GetSize() : 0;
  double y = anchor.y;
  for (auto* n = lines.FirstNode(); n; n = n->next) {
    if (!n->item) continue;
    // Lines already in place are skipped. With the anchor at y 10 and a size of 2, the baselines
    // are 10, 8 and 6.
    if (std::fabs(n->item->Bottom() - y) >= kTolerance || std::fabs(n->item->Left() - anchor.x) >= kTolerance)
      n->item->PlaceAt(anchor.x, y);
    y -= h;
  }
}

void TXTParagraph::RecomputeFrame() {
  double h = context ? context->GetSize() : 0;
  frame.Reset();
  for (auto* n = lines.FirstNode(); n; n = n->next)
    if (n->item)
      frame.Merge(n->item->Left(), n->item->Bottom(), n->item->Left() + n->item->Width(), n->item->Bottom() + h);
  // Text without extent still gets a frame: no width, one size high, at the anchor.
  if (frame.IsEmpty()) frame.Set(anchor.x, anchor.y, anchor.x, anchor.y + h);
}

int TXTParagraph::CaretIndex() const {
  int index = 0;
  for (auto* n = lines.FirstNode(); n; n = n->next) {
    if (!n->item) continue;
    // A byte offset into GetText, with the "\n" of earlier lines counted.
    if (n->item == caretLine) return index + caretLine->CaretOffset();
    index += static_cast<int>(n->item->GetText().size());
  }
  return index;
}

TXTLine* TXTParagraph::LineAtY(double y) const {
  double h = context ? context->GetSize() : 0;
  for (auto* n = lines.FirstNode(); n; n = n->next)
    if (n->item && n->item->Bottom() <= y + kTolerance && y < n->item->Bottom() + h) return n->item;
  return nullptr;
}

int TXTParagraph::PlaceCaretAt(const GDBVertex& point) {
  if (!frame.ContainsPoint(point.x, point.y, 1)) return 0;
  TXTLine* line = LineAtY(point.y);
  if (!line) return 0;
  GDBVertex p = point;
  if (!line->CaretFromPoint(p)) {
    // Beyond the last character of the line: its end.
    if (point.x <= line->Left())
      line->CaretHome();
    else
      line->CaretEnd();
  }
  caretLine = line;
  ShowCaret();
  return 1;
}

void TXTParagraph::CaretToLine(TXTLine* line) {
  if (!line) return;
  caretLine = line;
  ShowCaret();
}

int TXTParagraph::CaretLeft() {
  if (!caretLine) return 0;
  // A refusal means the caret is at the line's start, so it goes to the end of the line above; on
  // the first line nothing moves and the answer is 0.
  if (!caretLine->CaretLeft()) {
    int index = lines.IndexOf(caretLine);
    if (index <= 0) return 0;
    caretLine = lines.At(index - 1);
    caretLine->CaretEnd();
  }
  ShowCaret();
  return 1;
}

int TXTParagraph::CaretRight() {
  if (!caretLine) return 0;
  if (!caretLine->CaretRight()) {
    TXTLine* next = lines.At(lines.IndexOf(caretLine) + 1);
    if (!next) return 0;
    caretLine = next;
    caretLine->CaretHome();
  }
  ShowCaret();
  return 1;
}

int TXTParagraph::CaretUp() {
  int index = lines.IndexOf(caretLine);
  if (index <= 0) return 0;
  int column = caretLine->CaretColumn();
  TXTLine* line = lines.At(index - 1);
  // The column is kept where the line is long enough; from column 7 into a line of 4 characters
  // the caret goes to its end.
  if (!line->SetCaretColumn(column)) line->CaretEnd();
  CaretToLine(line);
  return 1;
}

int TXTParagraph::CaretDown() {
  TXTLine* line = caretLine ? lines.At(lines.IndexOf(caretLine) + 1) : nullptr;
  if (!line) return 0;
  int column = caretLine->CaretColumn();
  if (!line->SetCaretColumn(column)) line->CaretEnd();
  CaretToLine(line);
  return 1;
}

void TXTParagraph::CaretHome() {
  if (caretLine) caretLine->CaretHome();
  ShowCaret();
}

void TXTParagraph::CaretEnd() {
  if (caretLine) caretLine->CaretEnd();
  ShowCaret();
}

void TXTParagraph::ShowCaret() {
  if (!context) return;
  int shown = context->IsCaretShown();
  // The caret is drawn inverted, so it has to be taken off at its old place before the point
  // changes. A caret that was hidden stays hidden and only its position is updated.
  if (shown) context->HideCaret();
  if (caretLine)
    context->SetSecondPoint(caretLine->CaretX(), caretLine->Bottom());
  else
    context->SetSecondPoint(frame.GetCorner(0).x, frame.GetCorner(0).y);
  context->ResetAnchor();
  if (shown) context->ShowCaret();
}

void TXTParagraph::SetAngle(double radians) {
  angle = radians;
  if (context) context->SetAngle(radians);
}

void TXTParagraph::MoveBy(double dx, double dy) {
  if (std::fabs(dx) < kTolerance && std::fabs(dy) < kTolerance) return;
  anchor.x += dx;
  anchor.y += dy;
  if (fitted) {
    // Characters on a curve move each on their own; a new placement of
    // the line would put them back on a baseline.
    for (TXTChar* c : Chars()) c->MoveBy(dx, dy);
    // The pairs move along with the characters, since hit tests and later drags start from them.
    for (GDBVertex& v : pairs) v.x += dx, v.y += dy;
  } else {
    for (auto* n = lines.FirstNode(); n; n = n->next)
      if (n->item) n->item->PlaceAt(n->item->Left() + dx, n->item->Bottom() + dy);
  }
  RecomputeFrame();
}

// Gives the characters in reading order, break characters included. The pointers still belong to
// the words and do not outlast a deletion.
std::vector<TXTChar*> TXTParagraph::Chars() const {
  std::vector<TXTChar*> chars;
  for (auto* n = lines.FirstNode(); n; n = n->next)
    for (int w = 0; n->item && w < n->item->WordCount(); ++w)
      for (int c = 0; c < n->item->WordAt(w)->Size(); ++c) chars.push_back(n->item->WordAt(w)->CharAt(c));
  return chars;
}

int TXTParagraph::LayOutFitted(const std::vector<GDBVertex>& paper) {
  if (block || !context || lines.Count() != 1 || paper.size() < 2) return 0;
  std::vector<TXTChar*> chars = Chars();
  GDBVertex at = paper[0], toward = paper[1];
  for (size_t i = 0; i < chars.size(); ++i) {
    // Each character takes two points, its origin and one that gives its direction. With four
    // points for three characters, the third falls to the branch below.
    if (2 * i + 1 < paper.size()) {
      at = paper[2 * i];
      toward = paper[2 * i + 1];
    } else if (i > 0) {
      // On from where the character before ends, the same way.
      const double dx = toward.x - at.x, dy = toward.y - at.y, l = std::hypot(dx, dy);
      const double advance = chars[i - 1]->Advance();
      // Two points that coincide give no direction; the character then runs along the x axis.
      const double ux = l > kTolerance ? dx / l : 1, uy = l > kTolerance ? dy / l : 0;
      at = {at.x + ux * advance, at.y + uy * advance, 0};
      toward = {at.x + dx, at.y + dy, 0};
    }
    chars[i]->InitAlong(at, toward);
  }
  anchor = paper[0];
  pairs = paper;
  fitted = 1;
  // The direction of each character is now in its pair, so the paragraph's own angle goes to 0.
  // The grabbed character is left as it is, so a drag that calls this repeatedly keeps its hold.
  SetAngle(0);
  return 1;
}

int TXTParagraph::FitOnCurve(const GDBVertex* vertices, int count, int smooth, std::vector<GDBVertex>* placed) {
  if (block || !context || lines.Count() != 1 || count < 2) return 0;
  std::vector<TXTChar*> chars = Chars();
  int n = 0;
  // The second point of each character lies this far on along the path.
  const double step = 0.1;
  std::vector<GDBVertex> points =
      context->LayoutTextAlongLine(vertices, count, GetText().c_str(), &n, step, nullptr, smooth);
  // Without exactly one pair for each character the fit is refused before anything has been
  // changed.
  if (chars.empty() || points.size() != 2 * chars.size()) return 0;
  anchor = points[0];
  for (size_t i = 0; i < chars.size(); ++i) chars[i]->InitAlong(points[2 * i], points[2 * i + 1]);
  pairs = points;
  grabbed = -1;
  fitted = 1;
  SetAngle(0);
  if (placed) *placed = points;
  return 1;
}

int TXTParagraph::Straighten() {
  if (!fitted) return 0;
  fitted = 0;
  pairs.clear();
  grabbed = -1;
  // Placed outright, because Restack skips a line whose own corner is already right, and the
  // characters would then stay on the curve.
  for (auto* n = lines.FirstNode(); n; n = n->next)
    if (n->item) n->item->PlaceAt(anchor.x, anchor.y);
  Restack();
  RecomputeFrame();
  return 1;
}

double TXTParagraph::FrameWidth() const { return frame.GetCorner(1).x - frame.GetCorner(0).x; }

int TXTParagraph::LineSpanAt(double y, double* width, int* trailingBlanks) const {
  TXTLine* line = LineAtY(y);
  // Without a line at that height, both outputs are left untouched.
  if (!line) return 0;
  *width = line->Width();
  *trailingBlanks = line->TrailingBlanks();
  return 1;
}

// ------------------------------------------------------------ drag grips

namespace {

int Near(const GDBVertex& a, const GDBVertex& b, double tolerance) {
  // The reach is a square, not a circle: each axis is tested alone.
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

void TurnAbout(GDBVertex& p, const GDBVertex& centre, double delta) {
  const double c = std::cos(delta), s = std::sin(delta);
  // Both offsets are taken before p is written, since the new y needs the old x. A quarter turn
  // takes (1, 0) about (0, 0) to (0, 1).
  const double x = p.x - centre.x, y = p.y - centre.y;
  p.x = centre.x + x * c - y * s;
  p.y = centre.y + x * s + y * c;
}

}  // namespace

int TXTParagraph::HitAnchor(const GDBVertex& point, double tolerance) {
  // Taking the anchor lets go of a character grabbed earlier, so it is not moved by the next drag.
  grabbed = -1;
  return Near(point, anchor, tolerance);
}

GDBVertex TXTParagraph::RotateHandle() const {
  GDBVertex corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = {frame.GetCorner(i).x, frame.GetCorner(i).y, 0};
  if (TXTConverter* converter = context ? context->GetConverter() : nullptr) {
    // The converter's result counts only while it works on this paragraph; otherwise the plain
    // turn below is used.
    if (converter->CurrentParagraph() == this) {
      converter->EditingToDrawingBox(corners);
      return corners[2];
    }
  }
  // Without the editor's converter: turned about the anchor, unjustified.
  TurnAbout(corners[2], anchor, angle);
  return corners[2];
}

int TXTParagraph::HitRotateHandle(const GDBVertex& point, double tolerance) {
  if (block || fitted) return 0;
  grabbed = -1;
  return Near(point, RotateHandle(), tolerance);
}

int TXTParagraph::CharNear(const GDBVertex& point, double tolerance, int byCorner) const {
  if (!fitted || block) return -1;
  // Characters lie closer together than the grip reaches: the nearest one
  // is taken, the first of equals.
  std::vector<TXTChar*> chars = Chars();
  int best = -1;
  double bestDistance = 0;
  // Bounded by the pairs as well, since a layout may have had fewer pairs than there are
  // characters.
  for (size_t i = 0; i < chars.size() && 2 * i + 1 < pairs.size(); ++i) {
    const GDBVertex& grip = byCorner ? chars[i]->Corner() : pairs[2 * i];
    // The larger of the two axis distances gives the same square reach as Near.
    const double d = std::fmax(std::fabs(point.x - grip.x), std::fabs(point.y - grip.y));
    if (d <= tolerance && (best < 0 || d < bestDistance)) best = static_cast<int>(i), bestDistance = d;
  }
  return best;
}

int TXTParagraph::GrabCharAtOrigin(const GDBVertex& point, double tolerance) {
  grabbed = CharNear(point, tolerance, 0);
  return grabbed >= 0;
}

int TXTParagraph::GrabCharInDrawingFrame(const GDBVertex& point, double tolerance) {
  grabbed = CharNear(point, tolerance, 1);
  return grabbed >= 0;
}

int TXTParagraph::DragOrigin(GDBVertex* point, double tolerance) const {
  if (!point) return 0;
  if (!fitted) {
    *point = anchor;
    return 1;
  }
  // A grabbed character goes before the nearest one. The point is read as the place to search from
  // and then overwritten with the origin found.
  const int index = grabbed >= 0 ? grabbed : CharNear(*point, tolerance, 0);
  if (index < 0) return 0;
  *point = pairs[2 * static_cast<size_t>(index)];
  return 1;
}

void TXTParagraph::DragRotate(double delta, const GDBVertex& centre) {
  if (fitted || std::fabs(delta) < kTolerance) return;
  GDBVertex turned = anchor;
  TurnAbout(turned, centre, delta);
  // The text is not turned itself: its anchor travels around the centre and the angle takes up the
  // turn. An anchor at (2, 0) turned a quarter about (0, 0) moves by (-2, 2).
  MoveBy(turned.x - anchor.x, turned.y - anchor.y);
  SetAngle(angle + delta);
}

void TXTParagraph::MoveGrabbed(double dx, double dy) {
  if (!fitted || grabbed < 0) return;
  const size_t g = static_cast<size_t>(grabbed);
  std::vector<GDBVertex> moved = pairs;
  // Both points of the pair move, so the character keeps its direction.
  for (size_t i = 2 * g; i < 2 * g + 2; ++i) moved[i].x += dx, moved[i].y += dy;
  LayOutFitted(moved);
}

void TXTParagraph::MoveAll(double dx, double dy) {
  if (fitted) MoveBy(dx, dy);
}

void TXTParagraph::RotateGrabbed(double delta) {
  if (!fitted || grabbed < 0) return;
  const size_t g = static_cast<size_t>(grabbed);
  std::vector<GDBVertex> turned = pairs;
  // Only the direction point turns, about the character's own origin, so the character stays in
  // its place.
  TurnAbout(turned[2 * g + 1], turned[2 * g], delta);
  LayOutFitted(turned);
}

void TXTParagraph::RotateAll(double delta) {
  if (!fitted) return;
  std::vector<GDBVertex> turned = pairs;
  // The anchor is the first character's origin, so that character only turns while the others
  // travel around it.
  for (GDBVertex& v : turned) TurnAbout(v, anchor, delta);
  LayOutFitted(turned);
}

// ------------------------------------------------------------- selection

int TXTParagraph::StartSelection(const GDBVertex& point) {
  ClearHighlights();
  // A selection starts only where the caret can be placed, and not in a block or a fitted text;
  // otherwise ExtendSelection does nothing.
  selecting = !block && !fitted && PlaceCaretAt(point);
  if (selecting) selectionStart = point;
  return selecting;
}

void TXTParagraph::ExtendSelection(const GDBVertex& point) {
  if (!selecting) return;
  GDBVertex from = selectionStart, to = point;
  TXTLine* fromLine = LineAtY(from.y);
  TXTLine* toLine = LineAtY(to.y);
  const int oneLine = fromLine && fromLine == toLine;
  // Reading order: the upper line first.
  if (!oneLine && to.y > from.y) std::swap(from, to);
  for (TXTChar* c : Chars()) c->HighlightRange(from.x, from.y, to.x, to.y, oneLine);
  // The caret follows the moving end of the drag, so the point itself is used and not the swapped
  // pair.
  PlaceCaretAt(point);
}

void TXTParagraph::ClearHighlights() {
  for (TXTChar* c : Chars()) c->Unhighlight();
}

int TXTParagraph::HasSelection() const {
  for (TXTChar* c : Chars())
    if (c->IsHighlighted()) return 1;
  return 0;
}

std::string TXTParagraph::TextWithoutSelection(GDBVertex* firstCorner) const {
  std::string text;
  int found = 0;
  for (auto* n = lines.FirstNode(); n; n = n->next)
    for (int w = 0; n->item && w < n->item->WordCount(); ++w) {
      TXTWord* word = n->item->WordAt(w);
      // Line ends are kept even when the selection runs across them. With "b" marked in "abc" the
      // result is "ac"; the paragraph itself is not changed.
      if (word->IsBreak()) {
        text += word->GetText();
        continue;
      }
      for (int i = 0; i < word->Size(); ++i) {
        TXTChar* c = word->CharAt(i);
        if (!c->IsHighlighted()) {
          text += c->Bytes();
        } else if (!found && firstCorner) {
          *firstCorner = {c->Left(), c->Bottom(), 0};
          found = 1;
        }
      }
    }
  return text;
}
