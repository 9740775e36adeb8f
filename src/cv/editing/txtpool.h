// The two containers of the text model: the doubly linked pointer list in
// which paragraphs keep lines, lines words and words characters, and the
// pools lines, words and characters are taken from, so that typing does not
// cost one heap block per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/export/zyqapi.h"

// A list of item pointers that never owns its items. Removal mode 1 (the
// default) unlinks and frees a node; mode 0 only marks it removed and
// clears its item, so that a walk in progress keeps its place.
template <typename T>
class PtrDList {
 public:
  struct Node {
    virtual ~Node() = default;
    T* item = nullptr;
    Node* next = nullptr;
    Node* prev = nullptr;
    int32_t removed = 0;
  };

  PtrDList() = default;
  PtrDList(const PtrDList&) = delete;
  PtrDList& operator=(const PtrDList&) = delete;
  virtual ~PtrDList() { Clear(); }

  void SetRemovalMode(int32_t mode) { removalMode = mode; }
  int32_t Count() const { return count; }
  int32_t RemovedCount() const { return removedCount; }
  Node* FirstNode() const { return first; }
  Node* LastNode() const { return last; }
  T* First() const { return first ? first->item : nullptr; }
  T* Last() const { return last ? last->item : nullptr; }

  int Append(T* item) { return Link(item, last, nullptr); }
  int Prepend(T* item) { return Link(item, nullptr, first); }
  // Behind the node of after, or at the end when after is null or absent.
  int InsertAfter(T* item, T* after) {
    Node* n = after ? Find(after) : nullptr;
    return n ? Link(item, n, n->next) : Append(item);
  }
  // Ahead of the node of before, or at the front when it is null or absent.
  int InsertBefore(T* item, T* before) {
    Node* n = before ? Find(before) : nullptr;
    return n ? Link(item, n->prev, n) : Prepend(item);
  }

  Node* Find(const T* item) const {
    for (Node* n = first; n; n = n->next)
      if (n->item == item && !n->removed) return n;
    return nullptr;
  }
  int Contains(const T* item) const { return Find(item) != nullptr; }
  int IndexOf(const T* item) const {
    int i = 0;
    for (Node* n = first; n; n = n->next, ++i)
      if (n->item == item) return i;
    return -1;
  }

  void Remove(Node* node) {
    if (!node) return;
    if (removalMode == 0) {
      node->item = nullptr;
      node->removed = 1;
      ++removedCount;
      return;
    }
    // A stray node that is linked to neither end is not ours to unlink.
    if (node != first && node != last && (!node->prev || !node->next)) return;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    if (node == first) first = node->next;
    if (node == last) last = node->prev;
    if (--count == 0) first = last = nullptr;
    delete node;
  }
  void RemoveItem(const T* item) { Remove(Find(item)); }
  void RemoveFirst() { Remove(first); }
  void RemoveLast() { Remove(last); }
  void Clear() {
    Node* n = first;
    while (n) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    first = last = nullptr;
    count = 0;
    removedCount = 0;
  }

  // Walks from the nearer end; null for an index outside 0 to count - 1.
  T* At(int index) const {
    if (index < 0 || index >= count) return nullptr;
    Node* n;
    if (index >= count / 2) {
      n = last;
      for (int i = count - 1; i > index && n; --i) n = n->prev;
    } else {
      n = first;
      for (int i = 0; i < index && n; ++i) n = n->next;
    }
    return n ? n->item : nullptr;
  }

 private:
  int Link(T* item, Node* prev, Node* next) {
    Node* n = new (std::nothrow) Node;
    if (!n) return 0;
    n->item = item;
    n->prev = prev;
    n->next = next;
    if (prev)
      prev->next = n;
    else
      first = n;
    if (next)
      next->prev = n;
    else
      last = n;
    ++count;
    return 1;
  }

  uint32_t iteration[4] = {0, 0, 0, 0};
  int32_t removedCount = 0;
  int32_t count = 0;
  int32_t removalMode = 1;
  Node* first = nullptr;
  Node* last = nullptr;
};

// One block of slots of a pool: the slots are built in place as one array
// and handed out by their state bytes.
template <typename T>
struct TXTPoolBlock {
  std::vector<uint8_t> states;  // 1 in use
  int32_t used = 0;
  int32_t slotCount = 0;
  int32_t freeHint = 0;
  int32_t elementSize = static_cast<int32_t>(sizeof(T));
  T* storage = nullptr;

  ~TXTPoolBlock() { delete[] storage; }
  int Holds(const T* p) const { return storage && p >= storage && p < storage + slotCount; }
};

// The pool of one element kind: blocks are never given back before the
// pool goes, freed slots are taken again.
template <typename T>
class TXTPool {
 public:
  explicit TXTPool(int32_t minimum) : minimum(minimum) {}
  TXTPool(const TXTPool&) = delete;
  TXTPool& operator=(const TXTPool&) = delete;
  ~TXTPool() {
    for (TXTPoolBlock<T>* b : blocks) delete b;
  }

  void SetConfigured(int32_t n) { configured = n; }
  int32_t BlockCount() const { return static_cast<int32_t>(blocks.size()); }
  const TXTPoolBlock<T>* Block(int i) const { return blocks[i]; }

  T* Take() {
    if (!current || current->used >= current->slotCount) {
      current = nullptr;
      for (TXTPoolBlock<T>* b : blocks)
        if (b->used < b->slotCount) {
          current = b;
          break;
        }
    }
    if (!current && !NewBlock()) return nullptr;
    TXTPoolBlock<T>* b = current;
    int32_t hint = b->freeHint;
    if (hint < 0 || hint >= b->slotCount || b->states[hint] == 1) {
      hint = -1;
      int32_t from = b->freeHint < 0 || b->freeHint >= b->slotCount ? 0 : b->freeHint;
      for (int32_t i = from; i < b->slotCount && hint < 0; ++i)
        if (b->states[i] != 1) hint = i;
      for (int32_t i = from - 1; i >= 0 && hint < 0; --i)
        if (b->states[i] != 1) hint = i;
      b->freeHint = hint;
      if (hint < 0) return nullptr;
    }
    b->states[hint] = 1;
    ++b->used;
    return b->storage + hint;
  }

  // An address outside every block is ignored.
  void Give(T* p) {
    for (TXTPoolBlock<T>* b : blocks)
      if (b->Holds(p)) {
        current = b;
        int32_t index = static_cast<int32_t>(p - b->storage);
        if (b->states[index] == 1) {
          b->states[index] = 0;
          --b->used;
        }
        b->freeHint = index;
        return;
      }
  }

 private:
  int NewBlock() {
    auto* b = new (std::nothrow) TXTPoolBlock<T>;
    if (!b) return 0;
    b->slotCount = configured > minimum ? configured : minimum;
    b->storage = new (std::nothrow) T[static_cast<size_t>(b->slotCount)];
    if (!b->storage) {
      delete b;
      return 0;
    }
    b->states.assign(static_cast<size_t>(b->slotCount), 0);
    blocks.push_back(b);
    current = b;
    return 1;
  }

  int32_t configured = 0;
  int32_t minimum;
  TXTPoolBlock<T>* current = nullptr;
  std::vector<TXTPoolBlock<T>*> blocks;
};

class TextDrawContext;
class TXTChar;
class TXTWord;
class TXTLine;
struct GDBVertex;

// The five pools of one text editor: characters, text words, break words,
// blank words and lines.
class ZYQ_API TXTAllocator {
 public:
  TXTAllocator();
  ~TXTAllocator();
  TXTAllocator(const TXTAllocator&) = delete;
  TXTAllocator& operator=(const TXTAllocator&) = delete;

  // Block sizes for a text of about that many characters.
  void SetGrowth(int32_t expected);

  TXTLine* NewLine(TextDrawContext* context);
  TXTWord* NewTextWord(TextDrawContext* context);
  TXTWord* NewTextWord(TextDrawContext* context, const char* text, int32_t count);
  TXTWord* NewBlankWord(TextDrawContext* context);
  TXTWord* NewBlankWord(TextDrawContext* context, const char* text, int32_t count);
  TXTWord* NewBreakWord(TextDrawContext* context);
  TXTWord* NewBreakWord(TextDrawContext* context, const char* text, int32_t count);
  TXTChar* NewChar(TextDrawContext* context, const char* text, const GDBVertex& origin);
  void FreeLine(TXTLine* line);
  void FreeWord(TXTWord* word);
  void FreeChar(TXTChar* character);

  TXTPool<TXTChar>& Chars() { return *chars; }
  TXTPool<TXTWord>& TextWords() { return *textWords; }
  TXTPool<TXTWord>& BreakWords() { return *breakWords; }
  TXTPool<TXTWord>& BlankWords() { return *blankWords; }
  TXTPool<TXTLine>& Lines() { return *lines; }

 private:
  TXTWord* NewWord(TXTPool<TXTWord>& pool, int kind, TextDrawContext* context, const char* text, int32_t count);

  TXTPool<TXTChar>* chars;
  TXTPool<TXTWord>* textWords;
  TXTPool<TXTWord>* breakWords;
  TXTPool<TXTWord>* blankWords;
  TXTPool<TXTLine>* lines;
};
