// The start-up of the vector geometry layer.
#pragma once

// Gives the data access layer the ring orientation it applies whenever it
// measures a polygon and the polygon union it joins shapes with, and
// installs the clipping by areas, also for the clipped transfer. Called
// once by the library's start-up.
void VCTGeometryInitLayer();
