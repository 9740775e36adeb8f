// The pools of the text model's lines, words and characters.
#include "cv/editing/txtpool.h"

#include "cv/editing/txtchar.h"
#include "cv/editing/txtline.h"

namespace {
// Below these a block is not worth its header.
const int32_t kMinChars = 20, kMinTextWords = 5, kMinBreakWords = 3, kMinBlankWords = 5, kMinLines = 3;
}  // namespace

// Hands out lines, words and characters from pools of ready-built slots and takes them back for
// reuse. A New call takes a slot and initialises it in place, passing on null when the pool can't
// grow; a Free call empties the element before its slot is marked free. Lines and words are also
// given this allocator when initialised.
TXTAllocator::TXTAllocator()
    : chars(new TXTPool<TXTChar>(kMinChars)),
      textWords(new TXTPool<TXTWord>(kMinTextWords)),
      breakWords(new TXTPool<TXTWord>(kMinBreakWords)),
      blankWords(new TXTPool<TXTWord>(kMinBlankWords)),
      lines(new TXTPool<TXTLine>(kMinLines)) {}

TXTAllocator::~TXTAllocator() {
  // Lines and words give their parts back to the pools below them, so the
  // pools go from the top down.
  delete lines;
  delete textWords;
  delete breakWords;
  delete blankWords;
  delete chars;
}

// Affects only blocks made later, and a pool's minimum wins over a smaller size: 100 gives blocks
// of 100 characters, 12 text and 12 blank words, but 3 break words and 3 lines, since 100 / 40 is
// 2.
void TXTAllocator::SetGrowth(int32_t n) {
  chars->SetConfigured(n);
  textWords->SetConfigured(n / 8);
  breakWords->SetConfigured(n / 40);
  blankWords->SetConfigured(n / 8);
  lines->SetConfigured(n / 40);
}

TXTLine* TXTAllocator::NewLine(TextDrawContext* context) {
  TXTLine* line = lines->Take();
  if (line) line->Init(context, this);
  return line;
}

TXTWord* TXTAllocator::NewWord(TXTPool<TXTWord>& pool, int kind, TextDrawContext* context, const char* text,
                               int32_t count) {
  TXTWord* word = pool.Take();
  if (!word) return nullptr;
  word->InitEmpty(kind, context, this);
  // Text goes in one byte at a time and stops at count, at the terminating zero or at the first
  // byte not accepted, so the word may hold less than was passed.
  if (kind != TXTWord::Break && text)
    for (int32_t i = 0; i < count && text[i]; ++i) {
      const char one[2] = {text[i], 0};
      if (word->InsertText(one) != TXT_DONE) break;
    }
  return word;
}

TXTWord* TXTAllocator::NewTextWord(TextDrawContext* c) { return NewWord(*textWords, TXTWord::Text, c, nullptr, 0); }
TXTWord* TXTAllocator::NewTextWord(TextDrawContext* c, const char* t, int32_t n) {
  return NewWord(*textWords, TXTWord::Text, c, t, n);
}
TXTWord* TXTAllocator::NewBlankWord(TextDrawContext* c) { return NewWord(*blankWords, TXTWord::Blank, c, nullptr, 0); }
TXTWord* TXTAllocator::NewBlankWord(TextDrawContext* c, const char* t, int32_t n) {
  return NewWord(*blankWords, TXTWord::Blank, c, t, n);
}
TXTWord* TXTAllocator::NewBreakWord(TextDrawContext* c) { return NewWord(*breakWords, TXTWord::Break, c, nullptr, 0); }
TXTWord* TXTAllocator::NewBreakWord(TextDrawContext* c, const char*, int32_t) { return NewBreakWord(c); }

TXTChar* TXTAllocator::NewChar(TextDrawContext* context, const char* text, const GDBVertex& origin) {
  TXTChar* c = chars->Take();
  if (c) c->Init(context, text, origin);
  return c;
}

void TXTAllocator::FreeLine(TXTLine* line) {
  if (!line) return;
  // Must come before Give, which makes this slot the pool's next candidate to hand out.
  line->Reset();
  lines->Give(line);
}

void TXTAllocator::FreeWord(TXTWord* word) {
  if (!word) return;
  // The kind must still be the one the word was taken under: Give ignores an address outside its
  // own blocks, so the slot would stay in use.
  TXTPool<TXTWord>* pool = word->IsBreak() ? breakWords : word->IsText() ? textWords : blankWords;
  word->Clear();
  pool->Give(word);
}

void TXTAllocator::FreeChar(TXTChar* character) {
  if (!character) return;
  character->Reset();
  chars->Give(character);
}
