// The style buckets of legacy vector data: per style part the shapes to
// draw with it, filled by representation code and drawn in the order of the
// parts' priorities across all styles.
#pragma once

#include <vector>

#include "platform/export/zyqapi.h"

struct ARTPart_t;
struct ARTStyle_t;
struct ARTStyleList_t;

struct ZYQ_API StyleBucket_t {
  ARTStyle_t* style = nullptr;
  ARTPart_t* part = nullptr;
  // 0 for the style's own entry, which owns the ids; further parts share
  // them.
  int partIndex = 0;
  int count = 0;
  int* ids = nullptr;
  int capacity = 0;
};

struct ZYQ_API StyleBuckets_t {
  std::vector<StyleBucket_t> entries;
};

ZYQ_API StyleBuckets_t* CreateStyleBuckets(const ARTStyleList_t* styles);
ZYQ_API void DestroyStyleBuckets(StyleBuckets_t* buckets);
// 1 when a style has the code (the entries sorted by code).
ZYQ_API int AddShapeToStyleBucket(StyleBuckets_t* buckets, int code, int shape);
ZYQ_API void ResetStyleBuckets(StyleBuckets_t* buckets);
ZYQ_API void SortStyleBuckets(StyleBuckets_t* buckets);
ZYQ_API void ExpandStyleBucketParts(StyleBuckets_t* buckets);
