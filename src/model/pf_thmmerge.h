// The process function that merges the polygons of a thematic raster whose
// records agree in chosen attribute fields into a new thematic raster.
#pragma once

class LayerDef;
class MModule;

// "THMRMerPF": the pixel polygons of "ThematicRaster" whose records share
// the values of "FieldName1" .. "FieldName10" merged, where they touch
// ("method" beginning "Adjacent") or everywhere, into one channel on
// "Output" with its attribute layer "Attributes"; "JoinAtDiagonal"
// beginning "YES" joins pixels that touch at a corner. 1, or 0.
int THMRMerPF(MModule* module, void* context);
// Appends a key definition for each field named by the module's
// "FieldName1" .. "FieldName10" (empty ones skipped) to the layer
// definition; 0 when none is named or a name is no field of the channel's
// attribute layer.
int ReadMergeAttributeFields(MModule* module, LayerDef& layer);
