// The Arc/Info import/export driver (format 52, "E00"): the records it
// keeps of its open files and of the layers it makes, and the ClearLayer
// slot it installs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

enum { AII_FORMAT = 52 };

// The driver's state of one layer, attached as the layer's driver data to
// every layer the driver makes (read from an E00 file or created in one)
// and freed with the layer.
struct ZYQ_API AIILayerInfo {
  int32_t kind;    // the coverage part the layer stands for
  char* coverage;  // heap, owned: the coverage's name
};

// One open E00 file. The records form a process-wide list searched with
// Promote: `next` and `handle` lead every record.
struct ZYQ_API AIIFileInfo {
  AIIFileInfo* next;
  FILE* handle;
};

// The head of the list of open E00 files.
AIIFileInfo*& AIIOpenFiles();

// The ClearLayer slot: 1 when the layer of an open E00 file carries no
// driver state (it is empty), 0 for a layer carrying the driver's record
// and for a layer of a file the driver does not hold open. Nothing is
// changed but the order of the list of open files.
ZYQ_API int AIIClearLayer(GDBLayer_t* layer);
