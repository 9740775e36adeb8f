// The stack of open progress stages and its reports.
#include "cv/app/progressstages.h"

#include <string>

#include "base/low/debug.h"
#include "cv/app/tkvapp.h"

namespace {

constexpr int kMaxStages = 10;

int gDepth = 0;
// Pushes refused beyond the bound, whose pops must do nothing.
int gRefused = 0;
std::string gLabels[kMaxStages];

void Report(double value) {
  if (TKVApp* app = GetTKVApp(); app && app->GetProgressHook()) app->GetProgressHook()(value);
}

}  // namespace

void PushProgressStage(const char* label) {
  if (gDepth >= kMaxStages) {
    ++gRefused;
    Debug("PushProgressStage: more than %d stages open, \"%s\" is not shown\n", kMaxStages, label ? label : "");
    return;
  }
  gLabels[gDepth++] = label ? label : "";
  Report(0.0);
}

void SetProgressStage(double) {
  if (gDepth > 0) Report(0.0);
}

void PopProgressStage() {
  if (gRefused > 0) {
    --gRefused;
    return;
  }
  if (gDepth == 0) return;
  SetProgressStage(1.0);
  Report(1.0);
  if (gDepth == 1) Report(-1.0);
  gLabels[--gDepth].clear();
}

int GetProgressStageDepth() { return gDepth; }
