// Reference polygons on overlay polygons: which reference polygons each
// overlay polygon meets, by how many pixels, and the sums of chosen
// reference attributes, with the field choices of the module's panel.
#pragma once

#include <string>

class MModule;

// The query on the reference polygons: "QUERY" when "QUERYEXPR" is "YES",
// else the one made from "QUERYRANGE" (a field and a value, or a field and
// two bounds). 0, with the reason logged, for a range of any other shape.
int PolyRefQueryText(MModule* module, std::string* query);
// Whether a corner of extent A lies in extent B, whatever the direction of
// B's axes.
bool ExtentsOverlap(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1);

// "PolyRefPF": a copy of the overlay polygons of "InputD" on "OutputA"
// with the count of reference polygons met and the sums of their
// attributes, and the report; 1, or 0.
int PolyRefPF(MModule* module, void* context);
// "PolyRefConfigPF": the field names of "InputB" and "InputD" offered as
// the choices of the name parameters; 1.
int PolyRefConfigPF(MModule* module, void* context);
