// Binary NTX vector files (format 61, "NTX"): a chain of layers of 32-bit words in 1024-byte records, each
// layer a read-only vector segment of lines, curved lines, texts, names, symbols and spot heights.
#pragma once

#include "platform/export/zyqapi.h"

enum { NTX_FORMAT = 61 };

ZYQ_API void NTXRegister();
