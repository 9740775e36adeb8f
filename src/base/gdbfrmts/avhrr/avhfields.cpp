// Reading fixed-layout AVHRR records through their field tables.
#include "base/gdbfrmts/avhrr/avhfields.h"

#include <cstring>
#include <string>

#include "base/gdbfrmts/avhrr/avhrecords.h"

namespace {

// Moves fixed-layout records between raw bytes, parsed structs and metadata under the control of
// AVHField tables. AVHFillFields reads big-endian values of one, two or four bytes and stores
// numbers in four-byte slots; AVHAddFieldEntries reads those slots back through the same table. A
// table must therefore match its struct in offsets, slot widths and counts, since data moves
// through byte offsets without type checks.
int FieldSize(int kind) { return (kind == AVH_F_U32 || kind == AVH_F_I32) ? 4 : kind == AVH_F_U8 ? 1 : 2; }

int32_t ReadNumber(const uint8_t* p, int kind) {
  switch (kind) {
    case AVH_F_U16:
      return int32_t(AVHReadIBMUint16(p));
    case AVH_F_I16:
      return AVHReadIBMInt16(p);
    case AVH_F_U32:
      // The cast keeps the 32 bits unchanged; AVHAddFieldEntries casts back for single U32 fields
      // before printing.
      return int32_t(AVHReadIBMUint32(p));
    case AVH_F_U8:
      return p[0];
    default:
      return AVHReadIBMInt32(p);
  }
}

}  // namespace

void AVHFillFields(const uint8_t* raw, void* record, size_t size, const AVHField* fields, int n) {
  uint8_t* base = static_cast<uint8_t*>(record);
  memset(base, 0, size);
  for (int i = 0; i < n; ++i) {
    const AVHField& f = fields[i];
    if (f.kind == AVH_F_TEXT) {
      // The slot needs f.count + 1 characters, as the struct macros provide.
      AVHstrncpy(reinterpret_cast<char*>(base + f.offset), reinterpret_cast<const char*>(raw + f.byte), f.count);
      continue;
    }
    if (f.kind == AVH_F_BYTES) {
      memcpy(base + f.offset, raw + f.byte, size_t(f.count));
      continue;
    }
    for (int k = 0; k < f.count; ++k) {
      // Raw values are packed by their own size while slots are four bytes apart: element 2 of an
      // I16 list at byte 200 comes from raw byte 204 and goes to offset + 8.
      const int32_t v = ReadNumber(raw + f.byte + k * FieldSize(f.kind), f.kind);
      memcpy(base + f.offset + 4 * size_t(k), &v, 4);
    }
  }
}

StringList AVHAddFieldEntries(StringList list, const char* prefix, const void* record, const AVHField* fields, int n) {
  const uint8_t* base = static_cast<const uint8_t*>(record);
  for (int i = 0; i < n; ++i) {
    const AVHField& f = fields[i];
    if (!f.name || f.kind == AVH_F_BYTES) continue;
    if (f.kind == AVH_F_TEXT) {
      list = AVHSetAuxEntry(list, f.name, reinterpret_cast<const char*>(base + f.offset), prefix);
      continue;
    }
    int32_t v;
    if (f.count == 1) {
      memcpy(&v, base + f.offset, 4);
      list = f.kind == AVH_F_U32 ? AVHSetAuxUnsignedEntry(list, f.name, uint32_t(v), prefix)
                                 : AVHSetAuxNumberEntry(list, f.name, v, prefix);
      continue;
    }
    std::string text;
    for (int k = 0; k < f.count; ++k) {
      memcpy(&v, base + f.offset + 4 * size_t(k), 4);
      if (k) text += ' ';
      text += std::to_string(v);
    }
    list = AVHSetAuxEntry(list, f.name, text.c_str(), prefix);
  }
  return list;
}
