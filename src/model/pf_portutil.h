// Helpers the process functions make their outputs with: a temporary
// raster shaped like an input port's layers, vector layers copied from an
// input port, history records copied between layers, formatted log lines.
#pragma once

#include <cstdio>

class MModule;
class MPort;

// A new temporary raster with one channel per layer of the input port (of
// the forced type when it is not 0, else of the layer's own), georeferenced
// like the first layer's file, set as the output port's layers and filled
// with the input's pixels and metadata as the flags ask. The number of
// layers set.
int MakeTemporaryRasterTwin(MPort* input, MPort* output, int copyPixels, int copyLayerMetadata, int copyFileMetadata,
                            int forcedType);
// New vector layers on a new file, one per layer of the input port, as the
// output port's layers, with what the flags ask copied into them. The
// number of layers copied; a runtime error for a bitmap input or an output
// that holds layers already.
int CopyPortShapesEtc(MPort* input, MPort* output, int copyShapes, int copyFields, int copyRecords,
                      int copyLayerMetadata, int copyFileMetadata);
// Copies the metadata list of one layer (type 1 number 0: the file) onto
// another.
void MCopyMetadata(FILE* from, int fromType, int fromNumber, FILE* to, int toType, int toNumber);
// Appends the source layer's history records to the target, the highest
// slot first; the number of records copied.
int CopyLayerHistory(int layerType, FILE* source, int sourceLayer, FILE* target, int targetLayer);
// The file of the port's first layer; a runtime error naming the port when
// it holds none.
FILE* MRequireFirstFile(MPort* port);
// Writes the formatted text to the module's log (nothing for no module).
void LogFormatted(MModule* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
