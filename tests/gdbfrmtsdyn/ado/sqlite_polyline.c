/* A SQLite extension for the ADO cases: polyline('x y, x y, ...') makes
 * the OBJ_LOC blob of the points (the count, 16 bytes left zero, then the
 * integer pairs, little-endian), as a spatial data source stores them. */
#include <sqlite3ext.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
SQLITE_EXTENSION_INIT1

static void Put(unsigned char* at, int32_t v) {
  uint32_t u = (uint32_t)v;
  for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(u >> (8 * i));
}

static void Polyline(sqlite3_context* context, int argc, sqlite3_value** argv) {
  (void)argc;
  const char* text = (const char*)sqlite3_value_text(argv[0]);
  if (!text) {
    sqlite3_result_null(context);
    return;
  }
  size_t cap = 16, n = 0;
  int32_t* values = malloc(cap * sizeof *values);
  const char* p = text;
  for (;;) {
    char* end;
    long v = strtol(p, &end, 10);
    if (end == p) break;
    if (n == cap) values = realloc(values, (cap *= 2) * sizeof *values);
    values[n++] = (int32_t)v;
    p = end;
    while (*p == ' ' || *p == ',') ++p;
  }
  size_t size = 20 + 4 * (n & ~(size_t)1);
  unsigned char* blob = calloc(size, 1);
  Put(blob, (int32_t)(n / 2));
  for (size_t i = 0; i + 1 < n; i += 2) {
    Put(blob + 20 + 4 * i, values[i]);
    Put(blob + 24 + 4 * i, values[i + 1]);
  }
  free(values);
  sqlite3_result_blob(context, blob, (int)size, free);
}

#ifdef _WIN32
__declspec(dllexport)
#endif
    int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  (void)error;
  SQLITE_EXTENSION_INIT2(api);
  return sqlite3_create_function(db, "polyline", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, 0, Polyline, 0, 0);
}
