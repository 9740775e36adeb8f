// The two element-set propagators of the AVHRR orbital model, SGP and SGP4:
// position in earth radii and velocity in earth radii per minute, `minutes`
// after the epoch of the elements.
#pragma once

#include "base/geomodel/avhorbit.h"

void AVHPropagateSGP(const AVHOrbitalElements& elements, double minutes, AVHPoint3* position, AVHPoint3* velocity);
void AVHPropagateSGP4(const AVHOrbitalElements& elements, double minutes, AVHPoint3* position, AVHPoint3* velocity);
