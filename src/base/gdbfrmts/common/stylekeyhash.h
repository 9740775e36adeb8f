// The bucket of a style code in a style list's keyed table.
#pragma once

#include "platform/export/zyqapi.h"

// The unsigned 32-bit key at `key` modulo the bucket count (at least 1),
// in unsigned arithmetic.
ZYQ_API int ARTHashStyleKey(const void* key, int buckets);
