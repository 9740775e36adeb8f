// The registration of each composite-widget key with its value type, done
// once.
#include "wux/yxt/yxtresources.h"

#include <initializer_list>

#include "wux/resources.h"

namespace {

bool gRegistered = false;

void RegisterRange(int first, int last, WUXResType type) {
  for (int key = first; key <= last; ++key) WUXResList::RegisterResource(key, type);
}

}  // namespace

void YXTRegisterResources() {
  if (gRegistered) return;
  // Set first, so that nothing the registration calls can start it twice.
  gRegistered = true;
  const WUXResType I = WUXResInt;
  const WUXResType P = WUXResPointer;
  for (int key : {1000, 1001, 1003, 1002, 1004, 1005, 1006, 1009, 1011, 1010, 1012})
    WUXResList::RegisterResource(key, I);
  RegisterRange(1016, 1017, P);
  RegisterRange(1018, 1021, I);
  for (int key : {1022, 1023, 1013, 1014, 1015, 1024, 1025, 1026}) WUXResList::RegisterResource(key, P);
  WUXResList::RegisterResource(1027, I);
  RegisterRange(1028, 1032, P);
  WUXResList::RegisterResource(1033, I);
  WUXResList::RegisterResource(YXTResOptions, I);
  RegisterRange(1034, 1039, P);
  RegisterRange(1040, 1045, I);
  RegisterRange(1046, 1051, WUXResDouble);
  for (int key : {1052, 1053, 1055, 1054}) WUXResList::RegisterResource(key, I);
  RegisterRange(1056, 1057, P);
  for (int key : {1058, 1060, 1059}) WUXResList::RegisterResource(key, I);
}
