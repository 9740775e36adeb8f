// Filling, sorting by code, expanding into parts by priority and emptying
// the style buckets of legacy vector data.
#include "cv/viewer/legacystylebuckets.h"

#include <algorithm>
#include <cstdlib>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"

// Makes one entry per style, in list order, with the style's first part; a null list gives no
// entries. Call SortStyleBuckets before adding shapes, and ExpandStyleBucketParts after the last
// one. The entries point to the styles, which must outlive them.
StyleBuckets_t* CreateStyleBuckets(const ARTStyleList_t* styles) {
  auto* buckets = new StyleBuckets_t;
  for (ARTStyle_t* style = styles ? ARTGetFirstStyle(styles) : nullptr; style; style = ARTGetNextStyle(styles)) {
    StyleBucket_t entry;
    entry.style = style;
    entry.part = ARTGetPart(style, 0);
    buckets->entries.push_back(entry);
  }
  return buckets;
}

void DestroyStyleBuckets(StyleBuckets_t* buckets) {
  if (!buckets) return;
  // Further parts hold the same pointer, so freeing theirs too would free it twice.
  for (StyleBucket_t& entry : buckets->entries)
    if (entry.partIndex == 0) std::free(entry.ids);
  delete buckets;
}

int AddShapeToStyleBucket(StyleBuckets_t* buckets, int code, int shape) {
  auto& entries = buckets->entries;
  // The binary search needs the order by code from SortStyleBuckets, which ExpandStyleBucketParts
  // replaces.
  auto found = std::lower_bound(entries.begin(), entries.end(), code,
                                [](const StyleBucket_t& e, int c) { return e.style->id < c; });
  if (found == entries.end() || found->style->id != code) return 0;
  StyleBucket_t& entry = *found;
  if (entry.count == entry.capacity) {
    // Capacity grows from 0 to 120, then to 264.
    const int grown = static_cast<int>((entry.count + 100) * 1.2);
    auto* ids = static_cast<int*>(std::realloc(entry.ids, sizeof(int) * static_cast<size_t>(grown)));
    // The old array stays valid and owned by the entry when realloc fails.
    if (!ids) return 0;
    entry.ids = ids;
    entry.capacity = grown;
  }
  entry.ids[entry.count++] = shape;
  return 1;
}

// Drops the further parts but keeps the id arrays and their capacity for refilling. The order is
// not restored here.
void ResetStyleBuckets(StyleBuckets_t* buckets) {
  auto& entries = buckets->entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(), [](const StyleBucket_t& e) { return e.partIndex > 0; }),
                entries.end());
  for (StyleBucket_t& entry : entries) entry.count = 0;
}

void SortStyleBuckets(StyleBuckets_t* buckets) {
  ResetStyleBuckets(buckets);
  std::stable_sort(buckets->entries.begin(), buckets->entries.end(),
                   [](const StyleBucket_t& a, const StyleBucket_t& b) { return a.style->id < b.style->id; });
}

void ExpandStyleBucketParts(StyleBuckets_t* buckets) {
  auto& entries = buckets->entries;
  const size_t own = entries.size();
  for (size_t i = 0; i < own; i++) {
    // A copy, because push_back may move the entries and leave a reference dangling.
    const StyleBucket_t style = entries[i];
    if (style.partIndex != 0) continue;
    const int parts = ARTGetNumOfParts(style.style);
    for (int j = 1; j < parts; j++) {
      // Copies the count and pointer as they are now, so shapes added later would not reach this
      // part.
      StyleBucket_t further = style;
      further.part = ARTGetPart(style.style, j);
      further.partIndex = j;
      entries.push_back(further);
    }
  }
  auto priority = [](const StyleBucket_t& e) { return e.part ? e.part->priority : 0; };
  // Priorities 1 and 5 in one style and 3 in another draw as 1, 3, 5. Equal priorities keep their
  // order.
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const StyleBucket_t& a, const StyleBucket_t& b) { return priority(a) < priority(b); });
}
