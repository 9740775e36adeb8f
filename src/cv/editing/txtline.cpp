// Words and lines of the text model.
#include "cv/editing/txtline.h"

#include "cv/editing/txtchar.h"
#include "cv/editing/txtdraw.h"

namespace {
// Keeps a line as a list of words, each a run of characters of one kind (text, blank or break),
// with the caret held as a word plus an index inside it. An edit picks or makes the word that
// suits the typed bytes, changes its characters, then mends the word list so that neighbours of
// one kind become one. Every edit ends in a new layout from left to right: the line places words,
// and each word places its characters. Words and characters come from the allocator and go back to
// it on removal, so a line must be given its context and allocator before typing.
int IsBlankByte(const char* bytes) { return bytes && (bytes[0] == ' ' || bytes[0] == '\t') && !bytes[1]; }
}  // namespace

// ------------------------------------------------------------------ words

void TXTWord::InitEmpty(int wordKind, TextDrawContext* ctx, TXTAllocator* alloc) {
  // Runs before the allocator is replaced, so characters still held go back to the allocator they
  // came from.
  Clear();
  kind = wordKind;
  context = ctx;
  allocator = alloc;
  if (context) {
    GDBVertex at = context->GetSecondPoint();
    left = at.x;
    bottom = at.y;
  }
  // A break word holds "\n" as its one character, so the line's text and byte offsets include it.
  // Inserting moved the caret to 1; it goes back to 0 because the caret may stand only before a
  // break.
  if (kind == Break) {
    InsertText("\n");
    caret = 0;
  }
}

void TXTWord::Clear() {
  while (chars.Count()) {
    TXTChar* c = chars.First();
    chars.RemoveFirst();
    if (allocator) allocator->FreeChar(c);
  }
  caret = 0;
}

int TXTWord::InsertText(const char* bytes) {
  if (!allocator) return TXT_REFUSED;
  // The new character is made at the word's right end, whatever the caret; PlaceAt below then
  // moves it and its neighbours to their true places.
  GDBVertex at{Right(), bottom, 0};
  TXTChar* c = allocator->NewChar(context, bytes, at);
  if (!c) return TXT_REFUSED;
  // With "ac" and the caret at 1, "b" goes before the character at index 1 and the caret becomes
  // 2.
  if (caret >= chars.Count())
    chars.Append(c);
  else
    chars.InsertBefore(c, chars.At(caret));
  ++caret;
  PlaceAt(left, bottom);
  return TXT_DONE;
}

int TXTWord::Backspace() {
  if (caret <= 0) return TXT_NOTHING;
  TXTChar* c = chars.At(caret - 1);
  chars.RemoveItem(c);
  allocator->FreeChar(c);
  --caret;
  PlaceAt(left, bottom);
  return TXT_DELETED;
}

int TXTWord::Delete() {
  if (caret >= chars.Count()) return TXT_NOTHING;
  TXTChar* c = chars.At(caret);
  chars.RemoveItem(c);
  allocator->FreeChar(c);
  // The caret index stays: the character after the deleted one slides into its place.
  PlaceAt(left, bottom);
  return TXT_DELETED;
}

int TXTWord::SetCaret(int index) {
  // An index equal to the count is valid and means behind the last character. A refused index
  // leaves the caret as it was.
  if (index < 0 || index > chars.Count()) return 0;
  caret = index;
  return 1;
}

std::string TXTWord::GetText() const {
  std::string text;
  for (auto* n = chars.FirstNode(); n; n = n->next)
    if (n->item) text += n->item->Bytes();
  return text;
}

double TXTWord::Width() const {
  double w = 0;
  for (auto* n = chars.FirstNode(); n; n = n->next)
    if (n->item) w += n->item->Right() - n->item->Left();
  return w;
}

void TXTWord::PlaceAt(double x, double y) {
  left = x;
  bottom = y;
  for (auto* n = chars.FirstNode(); n; n = n->next) {
    if (!n->item) continue;
    n->item->MoveTo(x, y);
    x = n->item->Right();
  }
}

void TXTWord::MoveCharsFrom(int index, TXTWord* other) {
  // The index stays fixed while the list shrinks, so the characters move in order: from index 2 of
  // "hello" go "l", "l" and "o".
  while (chars.Count() > index) {
    TXTChar* c = chars.At(index);
    chars.RemoveItem(c);
    other->chars.Append(c);
  }
  if (caret > chars.Count()) caret = chars.Count();
  PlaceAt(left, bottom);
  other->PlaceAt(Right(), bottom);
}

void TXTWord::TakeAll(TXTWord* other) {
  // The move also sets this word's left edge to where the other word stood, so a caller has to lay
  // the line out again afterwards, as both users of Merge do.
  other->MoveCharsFrom(0, this);
  // MoveCharsFrom appended to this word's characters; lay them out again.
  PlaceAt(left, bottom);
}

// ------------------------------------------------------------------ lines

void TXTLine::Init(TextDrawContext* ctx, TXTAllocator* alloc) {
  Reset();
  context = ctx;
  allocator = alloc;
}

void TXTLine::Reset() {
  while (words.Count()) {
    TXTWord* w = words.First();
    words.RemoveFirst();
    if (allocator) allocator->FreeWord(w);
  }
  caretWord = nullptr;
}

TXTWord* TXTLine::NewWord(int kind) {
  if (!allocator) return nullptr;
  if (kind == TXTWord::Blank) return allocator->NewBlankWord(context);
  if (kind == TXTWord::Break) return allocator->NewBreakWord(context);
  return allocator->NewTextWord(context);
}

void TXTLine::RemoveWord(TXTWord* word) {
  // The caret must not go on pointing at a word handed back to the allocator. Callers that need a
  // caret choose a new word after this.
  if (caretWord == word) caretWord = nullptr;
  words.RemoveItem(word);
  allocator->FreeWord(word);
}

void TXTLine::Merge(TXTWord* into, TXTWord* from) {
  int keep = into->Caret();
  into->TakeAll(from);
  into->SetCaret(keep);
  RemoveWord(from);
}

int TXTLine::InsertText(const char* bytes) {
  if (!context || !allocator || !bytes || !*bytes) return TXT_REFUSED;
  int kind = IsBlankByte(bytes) ? TXTWord::Blank : TXTWord::Text;
  TXTWord* w = caretWord;
  TXTWord* target = nullptr;
  if (!w) {
    target = NewWord(kind);
    if (!target || !words.Append(target)) return TXT_REFUSED;
  } else if (w->Kind() == kind) {
    target = w;
  } else {
    // The caret is in a word of another kind. At a word's edge a neighbour of the right kind is
    // used first, so that two words of one kind do not come to lie side by side.
    int index = words.IndexOf(w);
    TXTWord* prev = index > 0 ? words.At(index - 1) : nullptr;
    TXTWord* next = words.At(index + 1);
    if (!w->IsBreak() && w->Caret() >= w->Size() && next && next->Kind() == kind) {
      target = next;
      target->SetCaret(0);
    } else if (w->Caret() == 0 && prev && prev->Kind() == kind) {
      target = prev;
      target->SetCaret(target->Size());
    } else if (w->IsBreak() || w->Caret() == 0) {
      // A break has its caret at 0 and must stay last, so new text always goes in front of it.
      target = NewWord(kind);
      if (!target) return TXT_REFUSED;
      words.InsertBefore(target, w);
    } else if (w->Caret() >= w->Size()) {
      target = NewWord(kind);
      if (!target) return TXT_REFUSED;
      words.InsertAfter(target, w);
    } else {
      // Typed inside a word of the other kind: it splits around the new one.
      TXTWord* rest = NewWord(w->Kind());
      target = NewWord(kind);
      // Both words are obtained before any character moves, so a refusal leaves the line whole.
      if (!rest || !target) {
        if (rest) allocator->FreeWord(rest);
        if (target) allocator->FreeWord(target);
        return TXT_REFUSED;
      }
      w->MoveCharsFrom(w->Caret(), rest);
      words.InsertAfter(rest, w);
      // Put in after the rest but directly behind w, which gives the order w, target, rest: a
      // blank typed in "ab|cd" makes "ab", " ", "cd".
      words.InsertAfter(target, w);
    }
  }
  caretWord = target;
  int result = target->InsertText(bytes);
  Relayout();
  return result;
}

// A word left empty goes; the caret takes the end of the word before it,
// and two words of one kind that met around it become one.
int TXTLine::AfterDeletion(TXTWord* w) {
  if (w->Size() == 0) {
    int index = words.IndexOf(w);
    TXTWord* prev = index > 0 ? words.At(index - 1) : nullptr;
    TXTWord* next = words.At(index + 1);
    // The neighbours were looked up first, since the word's place is lost here. When it was the
    // only word the caret word stays null, and the next typing appends a fresh one.
    RemoveWord(w);
    if (prev) {
      caretWord = prev;
      prev->SetCaret(prev->Size());
      // Deleting the blank of "ab c" leaves "ab" and "c", which become "abc" with the caret at 2.
      if (next && !next->IsBreak() && next->Kind() == prev->Kind()) Merge(prev, next);
    } else if (next) {
      caretWord = next;
      next->SetCaret(0);
    }
  }
  Relayout();
  return TXT_DELETED;
}

int TXTLine::Backspace() {
  TXTWord* w = caretWord;
  if (!w) return TXT_AT_LINE_START;
  if (w->Caret() == 0) {
    int index = words.IndexOf(w);
    TXTWord* prev = index > 0 ? words.At(index - 1) : nullptr;
    // Nothing is deleted at the line's start; the code tells the paragraph to join this line to
    // the one above.
    if (!prev) return TXT_AT_LINE_START;
    w = caretWord = prev;
    w->SetCaret(w->Size());
  }
  w->Backspace();
  return AfterDeletion(w);
}

int TXTLine::Delete() {
  TXTWord* w = caretWord;
  // A break is not deleted here: standing on it or before it reports the line's end, and the
  // paragraph then joins the lines.
  if (!w || w->IsBreak()) return TXT_AT_LINE_END;
  if (w->Caret() >= w->Size()) {
    TXTWord* next = words.At(words.IndexOf(w) + 1);
    if (!next || next->IsBreak()) return TXT_AT_LINE_END;
    w = caretWord = next;
    w->SetCaret(0);
  }
  w->Delete();
  return AfterDeletion(w);
}

int TXTWord::FitCount() const {
  const double box = context ? context->GetBoxWidth() : 0;
  double sum = 0;
  for (int i = 0; i < Size(); ++i) {
    sum += CharAt(i)->Advance();
    // The small allowance lets a character that ends exactly on the box edge fit. With a box of 10
    // and advances of 4 the sums are 4, 8 and 12, so the answer is 2.
    if (sum > box + 1e-9) return i;
  }
  return caret;
}

void TXTLine::PlaceAt(double x, double y) {
  left = x;
  bottom = y;
  for (auto* n = words.FirstNode(); n; n = n->next) {
    if (!n->item) continue;
    n->item->PlaceAt(x, y);
    x = n->item->Right();
    // The spread is a gap after the blank, not part of its width, so the word's own measures stay
    // as typed.
    if (spread != 0 && IsInnerBlank(n)) x += spread;
  }
}

int TXTLine::IsInnerBlank(const PtrDList<TXTWord>::Node* node) const {
  // Blanks that open or end the line are not widened: in " a b " only the one between the two
  // letters counts.
  if (!node->item || !node->item->IsBlank() || node == words.FirstNode()) return 0;
  for (auto* n = node->next; n; n = n->next)
    if (n->item && n->item->IsText()) return 1;
  return 0;
}

int TXTLine::InnerBlanks() const {
  int count = 0;
  for (auto* n = words.FirstNode(); n; n = n->next) count += IsInnerBlank(n);
  return count;
}

double TXTLine::TrailingBlankWidth() const {
  TXTWord* last = words.Last();
  // The blanks before a break still count as trailing; a line of a break alone has none.
  if (last && last->IsBreak()) last = words.Count() > 1 ? words.At(words.Count() - 2) : nullptr;
  return last && last->IsBlank() ? last->Width() : 0;
}

std::string TXTLine::GetText() const {
  std::string text;
  for (auto* n = words.FirstNode(); n; n = n->next)
    if (n->item) text += n->item->GetText();
  return text;
}

// Counts bytes, not columns: behind a two-byte character and an "a" the offset is 3. Without a
// caret word it is the line's whole length.
int TXTLine::CaretOffset() const {
  int offset = 0;
  for (auto* n = words.FirstNode(); n; n = n->next) {
    if (!n->item) continue;
    if (n->item == caretWord) {
      for (int i = 0; i < caretWord->Caret(); ++i) offset += caretWord->CharAt(i)->ByteCount();
      return offset;
    }
    offset += static_cast<int>(n->item->GetText().size());
  }
  return offset;
}

void TXTLine::AppendBreak() {
  if (EndsInBreak()) return;
  TXTWord* b = NewWord(TXTWord::Break);
  if (b) words.Append(b);
  Relayout();
}

void TXTLine::DropBreak() {
  if (!EndsInBreak()) return;
  RemoveWord(words.Last());
  // Removing the break clears the caret if it stood there, so it is placed anew among the
  // remaining words.
  if (!caretWord) CaretEnd();
}

void TXTLine::SplitInto(TXTLine* next) {
  TXTWord* w = caretWord;
  if (!w) return;
  int index = words.IndexOf(w);
  // Three cases set the first word to move. Inside a word, the word is split and its rest goes; at
  // a word's end, the following words go; at a word's start or on a break, that word goes too. "ab
  // c|d" leaves "ab c" and gives "d".
  if (w->Caret() > 0 && w->Caret() < w->Size()) {
    TXTWord* rest = NewWord(w->Kind());
    if (!rest) return;
    w->MoveCharsFrom(w->Caret(), rest);
    words.InsertAfter(rest, w);
    ++index;
  } else if (w->Caret() >= w->Size() && !w->IsBreak()) {
    ++index;
  }
  while (words.Count() > index) {
    TXTWord* moved = words.At(index);
    words.RemoveItem(moved);
    next->words.Append(moved);
  }
  caretWord = nullptr;
  CaretEnd();
  next->caretWord = next->words.First();
  if (next->caretWord) next->caretWord->SetCaret(0);
  Relayout();
  next->Relayout();
}

void TXTLine::Join(TXTLine* other) {
  // The caret goes to the end first, so that keep and keepCaret mark the seam where the other
  // line's words are added.
  CaretEnd();
  TXTWord* keep = caretWord;
  int keepCaret = keep ? keep->Caret() : 0;
  while (other->words.Count()) {
    TXTWord* moved = other->words.First();
    other->words.RemoveFirst();
    words.Append(moved);
  }
  other->caretWord = nullptr;
  // A word typed across the two lines' edge is one word again.
  if (keep) {
    TXTWord* after = words.At(words.IndexOf(keep) + 1);
    if (after && !after->IsBreak() && !keep->IsBreak() && after->Kind() == keep->Kind()) Merge(keep, after);
    caretWord = keep;
    keep->SetCaret(keepCaret);
  } else {
    caretWord = words.First();
    if (caretWord) caretWord->SetCaret(0);
  }
  Relayout();
}

void TXTLine::CaretHome() {
  caretWord = words.First();
  if (caretWord) caretWord->SetCaret(0);
}

void TXTLine::CaretEnd() {
  caretWord = nullptr;
  // Skips the break, so the end of a line is before it. A line of only a break gets the caret at
  // 0, an empty line gets no caret word.
  for (int i = words.Count() - 1; i >= 0 && !caretWord; --i)
    if (!words.At(i)->IsBreak()) caretWord = words.At(i);
  if (caretWord)
    caretWord->SetCaret(caretWord->Size());
  else if ((caretWord = words.Last()))
    caretWord->SetCaret(0);
}

int TXTLine::CaretFromPoint(GDBVertex& point) {
  for (auto* n = words.FirstNode(); n; n = n->next) {
    TXTWord* w = n->item;
    if (!w) continue;
    for (int i = 0; i < w->Size(); ++i) {
      int column = i;
      // The first character in reading order that takes the point decides the column; when none
      // does, the caret stays where it was.
      if (w->CharAt(i)->CaretFromPoint(point, &column)) {
        caretWord = w;
        w->SetCaret(column);
        return 1;
      }
    }
  }
  return 0;
}

double TXTLine::Width() const {
  double w = 0;
  for (auto* n = words.FirstNode(); n; n = n->next)
    if (n->item && !n->item->IsBreak()) w += n->item->Width();
  // Trailing blanks are included and the break is not. A spread of 0.5 with three inner blanks
  // adds 1.5, matching the gaps that PlaceAt leaves.
  return w + spread * InnerBlanks();
}

int TXTLine::TrailingBlanks() const {
  TXTWord* last = words.Last();
  if (last && last->IsBreak()) last = words.Count() > 1 ? words.At(words.Count() - 2) : nullptr;
  return last && last->IsBlank() ? last->Size() : 0;
}

double TXTLine::CaretX() const {
  if (!caretWord) return left;
  double x = caretWord->Left();
  // The spread comes after a blank word, so a caret at the end of an inner blank stands before the
  // added gap.
  for (int i = 0; i < caretWord->Caret(); ++i) x += caretWord->CharAt(i)->Right() - caretWord->CharAt(i)->Left();
  return x;
}

int TXTLine::CaretColumn() const {
  int column = 0;
  for (auto* n = words.FirstNode(); n; n = n->next) {
    if (!n->item) continue;
    if (n->item == caretWord) return column + (caretWord->IsBreak() ? 0 : caretWord->Caret());
    if (!n->item->IsBreak()) column += n->item->Size();
  }
  return column;
}

int TXTLine::SetCaretColumn(int column) {
  // A column out of range leaves the caret alone. CaretLeft and CaretRight rely on this 0 to
  // report the line's ends.
  if (column < 0 || column > CharCount()) return 0;
  int before = 0;
  for (auto* n = words.FirstNode(); n; n = n->next) {
    TXTWord* w = n->item;
    if (!w) continue;
    // A column between two words is the end of the first of them.
    if (w->IsBreak() || column <= before + w->Size()) {
      caretWord = w;
      w->SetCaret(w->IsBreak() ? 0 : column - before);
      return 1;
    }
    before += w->Size();
  }
  return 0;
}

int TXTLine::CaretLeft() { return SetCaretColumn(CaretColumn() - 1); }
int TXTLine::CaretRight() { return SetCaretColumn(CaretColumn() + 1); }

int TXTLine::CharCount() const {
  int n = 0;
  for (auto* w = words.FirstNode(); w; w = w->next)
    if (w->item && !w->item->IsBreak()) n += w->item->Size();
  return n;
}
