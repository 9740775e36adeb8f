// The start-up of the style and output-device layer.
#pragma once

// Gives the object core the release of the allocation counts, which the
// first file object registers for exit. Called once by the library's
// start-up, after the object core; calling it again changes nothing.
void OMXInitLayer();
