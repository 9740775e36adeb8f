// Raster modelling: the MODEL statement that steps a file tile by tile,
// the model values that carry a tile's pixels, their operators, channel
// and bitmap reads and writes, the special @ names and IF inside a model.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cv/mapmodel/scriptvalues.h"

// 1 while a MODEL block runs.
int VORNModelActive();
// The file the running model steps through (null without one) and the
// lines of the tile it is processing.
FILE* VORNCurrentModelFile();
int VORNModelTileLines();
// The running model ends after the tile it is processing; its statements
// still run over that tile. Harmless without a model.
void VORNStopModelAfterTile();
// Ends the current model: its files opened by name are closed, its masks
// freed. Harmless without a model.
void VORNEndModel();
// The interpreter-wide no-data switch (off by default); gives the former.
int VORNSetModelNoData(int on);

// A model value of the current tile (element type VT_FLOAT or VT_BYTE),
// contents undefined.
VORNNode* VORNNewModelValue(int type);
// A number becomes a model value with every pixel equal to it; a model
// value is given back; anything else is error 600. Consumes the value.
VORNNode* VORNToModelValue(VORNNode* value, int type);
// Per pixel, the element of a typed array (count elements of the type at
// storage) that the pixel's value selects, counted from 1 (smaller values
// select the first): a new FLOAT model value. Consumes the index.
VORNNode* VORNLoadModelElement(int typeCode, const void* storage, int64_t count, VORNNode* index);
// A FLOAT model value of one pixel becomes a number.
VORNNode* VORNCollapseModelValue(VORNNode* value);
int VORNIsModelValue(const VORNNode* value);
// The operators on model values; both consume their operands.
VORNNode* EvalModelOperation(int op, VORNNode* left, VORNNode* right);
VORNNode* EvalModelLogOperation(int op, VORNNode* left, VORNNode* right);

// The value of an @ name node.
VORNNode* VORNModelVariable(VORNNode* node);
// A channel (%n) or bitmap segment (%%n) expression: in a model the
// tile's pixels, outside one the pixel its subscript names.
VORNNode* VORNReadChannel(VORNNode* node);
// Assignment to a channel or bitmap expression.
void VORNWriteChannel(VORNNode* target, VORNNode* value);
// Bitmap segment transfer through floats (mode 0 read, 1 write).
void VORNBitmapIO(FILE* file, int mode, int x, int y, int width, int height, float* data, int bufferWidth,
                  int bufferHeight, int segment);
// "Model - " and the running procedure's file name as the channel's (or,
// with a negative number, the bitmap segment's) history, once.
void VORNStampHistory(FILE* file, int channel);
// The pixels of the current tile (0 outside a model).
int64_t VORNModelTilePixels();
// Assignment to a model variable's pixels: a number or a model value of
// the same size, only where the active mask selects.
void VORNAssignModelVariable(float* pixels, int64_t count, VORNNode* value);
// IF inside a model: both branches run under complementary masks.
void VORNModelIf(VORNNode* statement);

// MODEL and ENDMODEL.
void VORNRegisterModelHandlers();
