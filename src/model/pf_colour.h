// Colour transforms of three co-registered layers, row by row: RGB to
// intensity, hue and saturation and back (cylinder and hexcone models), and
// intensity with two colour-opponent layers to RGB.
#pragma once

class MModule;

enum { kMCylinderModel = 0, kMHexconeModel = 1 };

// In place over n pixels of three rows; the 8-bit flag scales to and from
// the 0..255 range of 8-bit channels.
void MRGBToIHS(float* row1, float* row2, float* row3, int n, int model, int eightBit);
void MIHSToRGB(float* row1, float* row2, float* row3, int n, int model, int eightBit);
// The flags compress a band by 255/383 instead of capping it at 255.
void MIRGBYToRGB(float* row1, float* row2, float* row3, int n, const int compress[3]);

int IHSPF(MModule* module, void* context);
int RGBPF(MModule* module, void* context);
int MTEPF(MModule* module, void* context);
