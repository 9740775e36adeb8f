// Red, green, blue triples to intensity, hue, saturation under the
// cylinder model (a rotation of the colour axes) or the hexcone model
// (maximum-based hue, saturation and value).
#pragma once

#include "platform/export/zyqapi.h"

// n triples from `input` into `output` (the same array converts in place).
// The model is "CYLINDER" (also for null) or "HEXCONE", in any case;
// another name is fatal error 43 and converts nothing. With scale set the
// results are brought to 8-bit ranges; hues are in degrees otherwise.
ZYQ_API void RGBToIHSTransform(float* output, const float* input, int n, int scale, const char* model);

// The reverse: n intensity, hue, saturation triples into red, green, blue
// under the same model names and the same meaning of scale (input in 8-bit
// ranges when set), also in place. Results are not clamped. Hexcone hues outside 0 to 360
// degrees are taken round the circle into that range.
ZYQ_API void IHSToRGBTransform(const float* input, float* output, int n, int scale, const char* model);

// One 8-bit colour each way; hue in 1/255 of a turn. IHStoRGB gives each
// component in 1 to 255.
ZYQ_API void RGBtoIHS(int red, int green, int blue, int* intensity, int* hue, int* saturation);
ZYQ_API void IHStoRGB(int intensity, int hue, int saturation, int* red, int* green, int* blue);
