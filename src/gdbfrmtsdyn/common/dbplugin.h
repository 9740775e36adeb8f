// Small pieces both database plug-ins use on the data access layer's
// records: heap texts of fields and names, field lookups and the
// normalised georeferencing string of a projection.
#pragma once

#include <string>

struct GDBField;
struct GDBLayer_t;
struct ProjInfo_t;

// A malloc'ed copy, as the data access layer frees its texts.
char* DBHeapCopy(const std::string& text);
void DBSetText(GDBField* field, const std::string& text);
// The layer has a field named a (and b when given), without regard to case.
bool DBHasFields(const GDBLayer_t* layer, const char* a, const char* b);
// Normalises the record's georeferencing string in place; its code.
int DBNormaliseGeosys(ProjInfo_t* projection);
