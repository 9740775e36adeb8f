// The process functions that resample rasters into another geometry,
// reproject vector layers and burn buffers around vector features into a
// copy of a raster.
#pragma once

class MModule;

// "ReprojectImagePF": the input channels resampled (cubic) into the layers
// "Output" holds at the start; 1, or 0 when the warp fails.
int ReprojectImagePF(MModule* module, void* context);
// "MVBufferPF": "InputRaster" copied into "Result1" and buffers of
// "BufferWidth" around the "VecFeatures" shapes burnt in as "BurnValue";
// 1, or 0 when the copy or the buffering fails.
int MVBufferPF(MModule* module, void* context);
// "VECPROPF": every "Input" layer copied into a new layer of "Output" with
// its vertices moved into the system of "Projection" (the georeferencing
// editor's text, naming the system and the layers' width and height); a
// text without those fields fails the module with a message; 1, or 0.
int VECPROPF(MModule* module, void* context);
