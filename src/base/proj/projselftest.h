// Self tests of the transformation engine, the GCP models and user
// projections, called by a test driver; each logs its checks by name
// through CCLLogSuccess / CCLLogError.
#pragma once

#include "platform/export/zyqapi.h"

// 1 when every check passed, else 0.
ZYQ_API int CCLProjTest();
ZYQ_API int CCLTransformTest();
// 1 when every check passed; 0 when a check failed, when the test
// projection "TESTPROJ1" is not defined, or after a trapped error.
ZYQ_API int CCLUserProjTest();
