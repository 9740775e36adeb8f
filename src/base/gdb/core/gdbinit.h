// The start-up of the data access layer.
#pragma once

// Fills the runtime's seams that this layer serves (the data-source test of
// the path functions) and its own vector upgrades at open. Called once by
// the library's start-up, after the layers below; calling it again
// installs the same functions again.
void GDBInitLayer();
