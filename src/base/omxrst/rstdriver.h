// The data-set driver of style table files (".rst", format 62): a style
// table file opens as a data set with one vector segment whose layer
// carries the style list; setting a list on that layer writes the file.
#pragma once

#include "platform/export/zyqapi.h"

// Registers format 62: 1, or 0 when the number is taken.
ZYQ_API int GDBRSTRegister();
