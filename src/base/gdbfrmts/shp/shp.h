// Shapefiles (format 65, "SHP"): the .shp geometry, its .shx index and the
// .dbf attribute table shown as one vector layer, with the projection in a
// ".prj" beside them.
//
// The geometry and the index are this driver's; the attributes are kept in
// an xBase table (format 64) opened or created as a second data set. New
// records are only ever appended to the .shp; the index lives in memory and
// reaches the .shx at Sync and Close, and a close after deletions rewrites
// the .shp without the deleted shapes.
#pragma once

#include "platform/export/zyqapi.h"

enum { SHP_FORMAT = 65 };

// Reserves format 65 and fills its record; calling it again changes nothing.
ZYQ_API void SHPRegister();
