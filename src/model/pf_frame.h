// What the process functions share: their ports and parameters fetched by
// name, with a runtime error naming what the module's definition lacks, the
// history lines they leave on their output layers, and the field names of
// connected layers offered as parameter choices.
#pragma once

#include <cstdio>
#include <string>

struct GDBLayer_t;
struct ProjInfo_t;

class MModule;
class MPipe;
class MParameter;
class MPort;
class MSRChunk;

// The port or parameter of that name; a runtime error ("Cannot get port
// %s." or "Cannot get parameter %s.") when the module has none, which the
// process-function trap turns into a failed module.
MPort* MRequirePort(MModule* module, const char* name);
MParameter* MRequireParameter(MModule* module, const char* name);
// The chunk the streaming run hangs on the named port; an error when it
// hangs none.
MSRChunk* MRequireChunk(MModule* module, const char* name);
// The parameter's text; empty when the module has no such parameter or
// it holds no value.
std::string MParameterText(MModule* module, const char* name);
// The parameter's value as a float, 0 when it has none.
float MParameterFloatOrZero(const MParameter* parameter);
// The first layer of the port's current list, null when it holds none.
GDBLayer_t* MPortFirstLayer(MPort* port);
// A new vector layer in the file of the port's first layer, beside it,
// with the georeferencing; a runtime error when it cannot be made.
GDBLayer_t* MAddLayerBeside(MPort* port, const char* name, const char* description, const ProjInfo_t& georef);
// The file-name part of the path of an open file.
std::string MLayerFileName(FILE* fp);
// Gives the target the source file's georeferencing when it has one.
void MCopyGeoref(FILE* source, FILE* target);
// Appends the history line to a layer unless its history holds that line
// already: streaming functions run once per line and would otherwise leave
// one copy for each.
void MWriteHistoryOnce(FILE* fp, int layerType, int number, const char* text);
// The layer's field names joined with "|" in field order, each traced.
std::string MFieldNameList(const GDBLayer_t* layer);
// The layer of the pipe at that position (from 0) when it has fields.
GDBLayer_t* MPipeLayerWithFields(const MPipe* pipe, int i);
// The parameter's defined choices again, told to whoever shows them.
void MRestoreChoices(MParameter* parameter);
