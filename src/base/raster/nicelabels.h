// Tick labels for graph axes: round values 1, 2 or 5 times a power of ten
// apart that cover a range, written with just the decimals the step needs.
#pragma once

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

// A number near x of the form 1, 2, 5 or 10 times a power of ten: the
// nearest such when rounding, else the smallest not below x. Non-positive
// and non-finite x give x back.
ZYQ_API double NiceNumber(double x, int rounding);

// The labels from min to max for about `wanted` ticks (at least 2), a new
// list the caller destroys; count receives the number of labels. A range
// whose maximum is not above its minimum gives the one label min.
ZYQ_API StringList GetNiceGraphLabels(double min, double max, int wanted, int* count);
