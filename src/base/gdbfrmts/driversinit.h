// The start-up of the drivers.
#pragma once

// Fills the data access layer's seams that the drivers serve: the native
// driver's registration before an open, its segment check, and the raw
// engine's overview lists. Called once by the library's start-up, after
// the data access layer; calling it again installs the same functions
// again.
void GDBDriversInitLayer();
