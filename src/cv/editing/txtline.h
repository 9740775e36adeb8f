// Words and lines of the text model: the caret inside a line, typing and
// deleting characters, splitting and joining words at blanks, splitting
// and joining lines, and placing words one after the other.
#pragma once

#include <cstdint>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/editing/txtpool.h"
#include "platform/export/zyqapi.h"

class TextDrawContext;
class TXTAllocator;
class TXTChar;

// Status codes of the line and paragraph operations.
enum : int {
  TXT_DONE = 0,
  TXT_DELETED = 1,
  TXT_NEWLINE = 2,
  TXT_REFUSED = 4,
  TXT_NOTHING = 5,
  TXT_AT_LINE_START = 7,
  TXT_AT_LINE_END = 8
};

class ZYQ_API TXTWord {
 public:
  enum Kind { Text = 0, Blank = 1, Break = 2 };
  TXTWord() = default;
  ~TXTWord() { Clear(); }
  TXTWord(const TXTWord&) = delete;
  TXTWord& operator=(const TXTWord&) = delete;

  void InitEmpty(int kind, TextDrawContext* context, TXTAllocator* allocator);
  void Clear();
  int IsText() const { return kind == Text; }
  int IsBlank() const { return kind == Blank; }
  int IsBreak() const { return kind == Break; }
  int Kind() const { return kind; }

  // Inserts at the caret and moves it on; 4 when no character slot is
  // left.
  int InsertText(const char* bytes);
  // The character left (right) of the caret; 5 when there is none.
  int Backspace();
  int Delete();
  int SetCaret(int index);
  int Caret() const { return caret; }
  int Size() const { return chars.Count(); }
  TXTChar* CharAt(int index) const { return chars.At(index); }
  std::string GetText() const;
  double Width() const;
  // Lays the characters one after the other from that lower-left point.
  void PlaceAt(double x, double y);
  double Left() const { return left; }
  double Bottom() const { return bottom; }
  double Right() const { return left + Width(); }
  // Moves the characters from index on to the end of other (empty).
  void MoveCharsFrom(int index, TXTWord* other);
  // How many leading characters fit in the text box's width; the caret
  // index when all of them fit.
  int FitCount() const;
  void TakeAll(TXTWord* other);

 private:
  int kind = Text;
  TextDrawContext* context = nullptr;
  TXTAllocator* allocator = nullptr;
  int caret = 0;
  double left = 0;
  double bottom = 0;
  PtrDList<TXTChar> chars;
};

class ZYQ_API TXTLine {
 public:
  TXTLine() = default;
  ~TXTLine() { Reset(); }
  TXTLine(const TXTLine&) = delete;
  TXTLine& operator=(const TXTLine&) = delete;

  void Init(TextDrawContext* context, TXTAllocator* allocator);
  void Reset();

  // Plain typing at the caret: a blank goes into a blank word, splitting a
  // text word when typed inside it; other bytes likewise into text words.
  int InsertText(const char* bytes);
  int Backspace();
  int Delete();
  // Places the words from the line's left edge at that baseline.
  void PlaceAt(double x, double y);
  void Relayout() { PlaceAt(left, bottom); }

  std::string GetText() const;
  int WordCount() const { return words.Count(); }
  TXTWord* WordAt(int index) const { return words.At(index); }
  TXTWord* CaretWord() const { return caretWord; }
  void SetCaretWord(TXTWord* word) { caretWord = word; }
  // Byte offset of the caret in the line.
  int CaretOffset() const;
  int EndsInBreak() const { return words.Last() && words.Last()->IsBreak(); }
  void AppendBreak();
  void DropBreak();
  // Moves the words from the caret on into the next line (empty).
  void SplitInto(TXTLine* next);
  // Takes every word of other at the end of this line.
  void Join(TXTLine* other);
  void CaretHome();
  void CaretEnd();
  // Puts the caret at the point when it lies in the line; 1 then.
  int CaretFromPoint(GDBVertex& point);
  double Left() const { return left; }
  double Bottom() const { return bottom; }
  double Width() const;
  // Where the caret stands on the baseline.
  double CaretX() const;
  // Moves the caret by one character; 0 at the line's ends.
  int CaretLeft();
  int CaretRight();
  int CharCount() const;
  int CaretColumn() const;
  int SetCaretColumn(int column);
  int TrailingBlanks() const;
  // The width of the blank word that ends the line (before its break).
  double TrailingBlankWidth() const;
  // A justified line widens each blank between two text words by the
  // spread; 0 for a line laid out as typed.
  void SetSpread(double extra) { spread = extra; }
  double Spread() const { return spread; }
  int InnerBlanks() const;

 private:
  int IsInnerBlank(const PtrDList<TXTWord>::Node* node) const;
  TXTWord* NewWord(int kind);
  void RemoveWord(TXTWord* word);
  void Merge(TXTWord* into, TXTWord* from);
  int AfterDeletion(TXTWord* word);

  TextDrawContext* context = nullptr;
  TXTAllocator* allocator = nullptr;
  TXTWord* caretWord = nullptr;
  double left = 0;
  double bottom = 0;
  double spread = 0;
  PtrDList<TXTWord> words;
};
