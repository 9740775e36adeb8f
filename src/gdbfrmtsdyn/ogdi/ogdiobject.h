// How the objects an OGDI server sends become shapes and shape ids, and
// a raster's categories class metadata entries.
#pragma once

#include <ecs.h>

struct GDBLayer_t;
struct GDBShape;
typedef char** StringList;

// The object's id text read as a number; the sequence number when it has
// none. Characters after the number are warned about.
int OGDIShapeId(const ecs_Object& object, int sequence);
// A new shape of the layer: the vertices of the family's geometry, the
// attribute text's elements in the server's fields, and the field the
// plug-in added last (ring starts of an Area, the text of a Text).
GDBShape* OGDIObjectToShape(GDBLayer_t* layer, int family, int addedFields, const ecs_Object& object);
// "Class_<n>_Name", "_Desc" and "_Color" entries of each category; none
// for a grey ramp.
StringList OGDIClassEntries(const ecs_RasterInfo& info);
