// The description of a vector-quantised cube (code book and index map) that
// a hyperspectral data set keeps beside its bands: the base library's.
#pragma once

#include "base/gdbfrmts/hdf/vqube.h"
