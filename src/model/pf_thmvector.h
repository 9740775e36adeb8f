// The process functions that turn the regions of a thematic raster or
// bitmap into vectors: polygons, or the lines of their boundaries.
#pragma once

class MModule;

// "THMR2ArePF": the regions of "Input" as polygons on "Output", as
// topological polygons with their nodes and lines when "LayerType" is
// "Topological Polygons", else as whole polygons with an "Area" field.
// The conversion's result; 0 with the reason in the module's log.
int THMR2ArePF(MModule* module, void* context);
// "THMR2ArcPF": the boundaries of the regions of "Input" as an "Arcs"
// layer on "Output", without the raster's outer border when "RemoveEdge"
// begins with '1', with nodes when "LayerType" is "Topological Lines".
// 1, or 0.
int THMR2ArcPF(MModule* module, void* context);
