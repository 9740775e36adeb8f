// Nested progress stages of long loads: a stage is opened with a label,
// advanced by fractions and closed, each step reported to the progress
// function of the application's progress gate.
#pragma once

#include "platform/export/zyqapi.h"

// Opens a stage one level deeper with a copy of the label and reports
// 0.0. At most 10 stages are open at once: an 11th is refused and traced,
// and its pop does nothing.
ZYQ_API void PushProgressStage(const char* label);
// Advances the current stage (0.0 to 1.0) and reports 0.0.
ZYQ_API void SetProgressStage(double fraction);
// Completes the current stage (reports 0.0, then 1.0; -1.0 besides when
// it is the outermost one) and returns to the enclosing level.
ZYQ_API void PopProgressStage();
// The number of open stages.
ZYQ_API int GetProgressStageDepth();
