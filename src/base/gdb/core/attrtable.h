// Attribute tables: small text tables that give rows of attribute values
// and a description to ranges of a numeric value.
//
// One row per line: "range; values ...; description", "!" starts a
// comment. The range is "low", "low:high", "low<:high" (low excluded) or
// "low:<high" (high excluded); a missing bound is open. Values are
// separated by blanks and may be quoted to hold blanks. The first row
// fixes the number of fields and which of them are numeric.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

enum { ATTR_FIELD_TEXT = 1, ATTR_FIELD_NUMERIC = 2 };

struct ZYQ_API AttributeTable {
  int32_t recordCount;
  double* lowerBounds;  // one per record
  double* upperBounds;  // one per record
  char** descriptions;  // one per record; null where a record has none
  int32_t fieldCount;
  // recordCount x fieldCount, record by record: a double of the numeric
  // pool for a numeric field, a text of the text pool for a text field.
  void** values;
  int32_t* fieldKinds;  // ATTR_FIELD_NUMERIC or ATTR_FIELD_TEXT per field
  double* numericPool;
  char* textPool;  // the text values one after the other, each terminated
};

// Reads the table from a text stream opened through the data access layer,
// up to its end (which closes the stream). Malformed rows are reported as
// warnings and skipped. Null for a null stream or after a trapped error.
ZYQ_API AttributeTable* IngestAttributes(FILE* stream);
// The index of the first record whose range holds the value; -1 when none.
ZYQ_API int FindAttributeEntry(const AttributeTable* table, double value);
ZYQ_API void DestroyAttributes(AttributeTable* table);
