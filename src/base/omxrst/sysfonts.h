// The system's fonts in the font list of the output devices, one entry
// per face and script, the list of script names met, and the name mapping
// of "fontmapper.aux".
#pragma once

#include "platform/export/zyqapi.h"
#include "platform/fontmatch/fontmatch.h"

#include <cstdint>
#include <vector>

// What a system font record keeps to make its font again (the record's
// data, one block freed with the record).
struct OMXSystemFontDescriptor_t {
  char family[128];
  char style[64];
  int32_t weight;  // 100-900
  int32_t italic;
};

// The script names met while the system fonts were registered, "Western"
// first, null-terminated; null before. The list stays the font layer's.
ZYQ_API char** REPGetListOfScript();

// Lists the installed fonts: 0 when no font service answers. The default
// is fontconfig's; tests put their own in (null puts the default back).
typedef int (*OMXFontService)(const std::vector<std::string>& languages, std::vector<PLTFontFace>* faces);
void OMXSetFontService(OMXFontService service);
// Adds a script name unless it is null or listed already.
void OMXAddScript(const char* name);
