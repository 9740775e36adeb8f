// The key index of look-up tables.
#include "base/gdb/core/lutkeyindex.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Characters count as codes 0 to 255, so that any key has a chain.
int TextChain(const char* key, int chains) {
  // The weight by position keeps rearranged keys apart: "ab" sums to 1*97 + 2*98 = 293 and "ba" to
  // 292, so with 10 chains they land in chains 3 and 2.
  uint64_t sum = 0;
  for (size_t i = 0; key[i]; ++i) sum += (i + 1) * static_cast<unsigned char>(key[i]);
  return static_cast<int>(sum % static_cast<uint64_t>(chains));
}

int NumberChain(double value, int chains) {
  // Infinities and NaN have no usable fraction, so chain 0 takes them.
  if (!std::isfinite(value)) return 0;
  double scaled = std::fabs(value * 0.618034);
  // With 10 chains the value 2 scales to 1.236068, and its fraction 0.236068 gives chain 2. The
  // sign was dropped, so -2 shares that chain.
  int chain = static_cast<int>((scaled - std::floor(scaled)) * chains);
  return chain >= 0 && chain < chains ? chain : 0;
}

bool IsNumber(const TKVLutEntry_t* e) { return (e->flags & TKV_LUT_NUMBER_KEY) != 0; }

int ChainOf(const LUTKeyIndex_t* index, const TKVLutEntry_t* e) {
  return IsNumber(e) ? NumberChain(e->low, index->chains) : TextChain(e->key, index->chains);
}

}  // namespace

LUTKeyIndex_t* LUTKeyIndexNew(int chains) {
  if (chains < 1) return nullptr;
  LUTKeyIndex_t* index = static_cast<LUTKeyIndex_t*>(std::calloc(1, sizeof(LUTKeyIndex_t)));
  index->chains = chains;
  index->heads = static_cast<LUTKeyIndexNode_t**>(std::calloc(static_cast<size_t>(chains), sizeof(LUTKeyIndexNode_t*)));
  return index;
}

int LUTKeyIndexInsert(LUTKeyIndex_t* index, TKVLutEntry_t* entry) {
  if (!index || !entry || (!IsNumber(entry) && !entry->key)) return 0;
  LUTKeyIndexNode_t*& head = index->heads[ChainOf(index, entry)];
  LUTKeyIndexNode_t* node = static_cast<LUTKeyIndexNode_t*>(std::malloc(sizeof(LUTKeyIndexNode_t)));
  // The key text is borrowed from the entry, and the chain was chosen by it or by low. Neither may
  // change while the entry is indexed, or LUTKeyIndexRemove would look in the wrong chain.
  node->key = entry->key;
  node->entry = entry;
  node->previous = nullptr;
  // The newest entry goes in front, so of equal keys the finders meet the latest first.
  node->next = head;
  if (head) head->previous = node;
  head = node;
  ++index->count;
  return 1;
}

int LUTKeyIndexRemove(LUTKeyIndex_t* index, const TKVLutEntry_t* entry) {
  if (!index || !entry || (!IsNumber(entry) && !entry->key)) return 0;
  LUTKeyIndexNode_t*& head = index->heads[ChainOf(index, entry)];
  for (LUTKeyIndexNode_t* node = head; node; node = node->next) {
    // Compared by address, so another entry with an equal key stays.
    if (node->entry != entry) continue;
    if (node->previous)
      node->previous->next = node->next;
    else
      head = node->next;
    if (node->next) node->next->previous = node->previous;
    std::free(node);
    --index->count;
    return 1;
  }
  return 0;
}

TKVLutEntry_t* LUTKeyIndexFindText(const LUTKeyIndex_t* index, const char* key) {
  if (!index || !key) return nullptr;
  for (LUTKeyIndexNode_t* node = index->heads[TextChain(key, index->chains)]; node; node = node->next)
    if (node->key && std::strcmp(node->key, key) == 0) return node->entry;
  return nullptr;
}

TKVLutEntry_t* LUTKeyIndexFindNumber(const LUTKeyIndex_t* index, double value) {
  if (!index) return nullptr;
  for (LUTKeyIndexNode_t* node = index->heads[NumberChain(value, index->chains)]; node; node = node->next) {
    const TKVLutEntry_t* e = node->entry;
    double number = IsNumber(e) ? e->low : e->key ? std::strtod(e->key, nullptr) : 0.0;
    if (std::fabs(number - value) < 1e-9) return node->entry;
  }
  return nullptr;
}

void LUTKeyIndexFree(LUTKeyIndex_t* index) {
  if (!index) return;
  for (int c = 0; c < index->chains; ++c) {
    LUTKeyIndexNode_t* node = index->heads[c];
    while (node) {
      LUTKeyIndexNode_t* next = node->next;
      // Entries still indexed belong to the index at this point and must not be freed elsewhere;
      // one taken out by LUTKeyIndexRemove is left to its caller.
      std::free(node->entry->description);
      std::free(node->entry->key);
      std::free(node->entry);
      std::free(node);
      node = next;
    }
  }
  std::free(index->heads);
  std::free(index);
}
