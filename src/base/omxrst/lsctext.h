// Small text functions: fixed-width layer and image descriptions for
// lists, thousands separators, accented characters, a random fraction and
// the colour ramp of the HLS model on 0..255.
#pragma once

#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

// "name [nn] description" (or "name >nn< description" with the flag), the
// name cut to 21 characters as "abcdef...last twelve"; a static buffer.
ZYQ_API const char* LSCBuildLayerDesc(const char* name, int index, const char* description, int flag);
// The same with the whole name; a static buffer; null for a null name.
ZYQ_API const char* LSCBuildLayerDesc2(const char* name, int index, const char* description, int flag);
// "name [type] description" with the shortened name; a static buffer.
ZYQ_API const char* LSCBuildImageDesc(const char* name, const char* type, const char* description, int flag);
// A copy without a leading "xxxxxxx:" (eight characters ending in a colon)
// and without trailing white space.
ZYQ_API char* LSCStripIDBDesc(const char* description);
// "1,234,567"; empty for 0 and below; a static buffer.
ZYQ_API const char* ConvertIntegerToThousandNotation(int n);
// The Latin-1 code of an accented letter (0 to 41) or the degree sign (42);
// 0 outside the table.
ZYQ_API int GetExtendedChar(int index);
ZYQ_API double LSCRandUpTo(double x);
// LSCHLStoRGB256 is declared with the colour records (base/xom/omxcolor.h),
// where the format drivers below this layer reach it too.
