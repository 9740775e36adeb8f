// The raster modelling intrinsics of scripts: flow accumulation and flow
// directions over an elevation channel.
#pragma once

// Registers them, at the interpreter's start.
void VORNRegisterRasterModelIntrinsics();
