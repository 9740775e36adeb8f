// The start-up of the vector analysis layer.
#pragma once

// Gives the data access layer the intersection of layers and the removal
// of exact duplicates that its vector overlay runs. Called once by the library's start-up.
void VCTAnalysisInitLayer();
