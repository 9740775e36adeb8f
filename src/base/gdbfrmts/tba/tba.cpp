// The list of open ASCII table files, the creation of a file's one layer (after which the header is written anew
// before the first record), and the token routines.
#include "base/gdbfrmts/tba/tba.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/heap.h"
#include "base/low/promote.h"

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

TBAFileInfo*& TBAOpenFiles() {
  static TBAFileInfo* head = nullptr;
  return head;
}

GDBLayer_t* TBACreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  if (!Promote(fp, &TBAOpenFiles())) return nullptr;
  TBAFileInfo* file = TBAOpenFiles();
  if (file->layerCount != 0) return nullptr;

  GDBLayer_t* layer = GDBLayerAlloc(fp);
  layer->pDriverData = file;
  file->layers = GDBAppendLayerArray(layer, file->layers, &file->layerCount);

  std::free(layer->pszDescription);
  layer->pszDescription = _HString(description);
  std::free(file->title);
  file->title = _HString(description);
  std::free(layer->pszName);
  layer->pszName = _HString(name);
  // A new layer means a new header: the record writer writes it before
  // the first record.
  file->headerWritten = 0;
  return layer;
}

char* TBASkipWhiteSpace(char** cursor) {
  if (!cursor || !*cursor) return nullptr;
  char* p = *cursor;
  while (*p && IsSpace(*p)) ++p;
  *cursor = p;
  return p;
}

char* TBASkipToken(char** cursor) {
  if (!cursor || !*cursor) return nullptr;
  char* p = *cursor;
  while (*p && !IsSpace(*p)) ++p;
  *cursor = p;
  return TBASkipWhiteSpace(cursor);
}

char* TBAFirstToken(const char* text) {
  if (!text) return _HString("");
  const char* end = text;
  while (*end && !IsSpace(*end)) ++end;
  // The token is copied whole, however long: a name cut short would name
  // another field.
  return _HString(std::string(text, static_cast<size_t>(end - text)).c_str());
}
