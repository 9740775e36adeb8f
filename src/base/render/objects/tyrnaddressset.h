// A set of addresses (never null).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The live objects by address. Every tile a view takes into use registers
// two objects (the tile and its mask), thousands for one window: one probe
// into a flat table (linear probing, removal by shifting the run back)
// takes the place of a bucket walk and an allocation per object.
class TYRNAddressSet {
 public:
  TYRNAddressSet() { Resize(6); }

  // False when the address is already in.
  bool Insert(const void* pointer) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    size_t i = Home(key);
    for (; slots[i]; i = (i + 1) & mask)
      if (slots[i] == key) return false;
    slots[i] = key;
    if (2 * ++count > slots.size()) Resize(bits + 1);
    return true;
  }

  bool Contains(const void* pointer) const {
    const uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    for (size_t i = Home(key); slots[i]; i = (i + 1) & mask)
      if (slots[i] == key) return true;
    return false;
  }

  void Erase(const void* pointer) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    size_t hole = Home(key);
    for (; slots[hole] != key; hole = (hole + 1) & mask)
      if (!slots[hole]) return;
    // Each later key of the run moves into the hole unless its home lies
    // cyclically after the hole, up to its own place.
    for (size_t j = (hole + 1) & mask; slots[j]; j = (j + 1) & mask) {
      const size_t home = Home(slots[j]);
      const bool stays = hole < j ? hole < home && home <= j : hole < home || home <= j;
      if (stays) continue;
      slots[hole] = slots[j];
      hole = j;
    }
    slots[hole] = 0;
    --count;
  }

  size_t Size() const { return count; }

  // A snapshot, in no particular order.
  std::vector<void*> All() const {
    std::vector<void*> all;
    all.reserve(count);
    for (uintptr_t key : slots)
      if (key) all.push_back(reinterpret_cast<void*>(key));
    return all;
  }

 private:
  size_t Home(uintptr_t key) const { return static_cast<size_t>((key * UINT64_C(0x9E3779B97F4A7C15)) >> (64 - bits)); }

  void Resize(int newBits) {
    std::vector<uintptr_t> old(size_t{1} << newBits, 0);
    old.swap(slots);
    bits = newBits;
    mask = slots.size() - 1;
    for (uintptr_t key : old) {
      if (!key) continue;
      size_t i = Home(key);
      while (slots[i]) i = (i + 1) & mask;
      slots[i] = key;
    }
  }

  std::vector<uintptr_t> slots;
  size_t mask = 0;
  size_t count = 0;
  int bits = 0;
};
