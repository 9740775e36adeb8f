// The Arc/Info coverage driver through the arc program (format 103,
// "AIC"): the coverage's arcs exported to a shapefile, served from it, and
// imported back when they were changed.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"

struct GDBTestInfo;

enum { AIC_FORMAT = 103 };

// Reserves format 103 and fills its record: 1 registered, 0 when the
// number is taken or NO_AIC is set.
ZYQ_API int AICRegister();
ZYQ_API int AICTestOpen(const GDBTestInfo* probe);
// The arc program: "$ARCHOME/programs/arc", else "arc" in a directory of
// PATH; "" when there is none.
ZYQ_API std::string AICFindArc();
// Runs the arc program on the coverage ("export" to the shapefile,
// "import" from it, or "kill") in the coverage's parent folder, each
// argument passed as it is; error 11 when it cannot be run or fails.
ZYQ_API void AICRunArc(const char* coverage, const char* shapefile, const char* operation);
// Deletes the shapefile's files (the name with ".shp", ".shx", ".dbf",
// ".prj" and ".cpg"): the count deleted.
ZYQ_API int AICDeleteFiles(const char* shapefile);
