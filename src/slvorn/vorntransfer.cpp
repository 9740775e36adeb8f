// The script class DBTransferInfo: a handle on a layer-transfer request
// of the data access layer, made with EAlloc, filled layer by layer, run,
// and destroyed by its Destroy method or when its owning value goes.
#include <cstdint>
#include <cstdio>
#include <map>

#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntasks.h"

namespace {

// The live requests a script holds, with the polling record of each (null:
// none). A request the script destroyed is no longer here, so that a
// second Destroy, a method called on it afterwards, or the release of its
// owning value never touches freed memory.
std::map<GDBTransferInfo*, VORNPollingRecord*>& Live() {
  // A function-local static is built on the first call, so the map exists whenever it is asked
  // for, whatever the start-up order of other files.
  static std::map<GDBTransferInfo*, VORNPollingRecord*> live;
  return live;
}

// The construction hook of the class. A new request enters Live() with no polling record, and from
// then on RequestOf accepts its address. When the library gives no request, nothing is recorded
// and the null goes back to the allocator.
void* MakeRequest() {
  GDBTransferInfo* request = GDBCreateTransfer();
  if (request) Live()[request] = nullptr;
  return request;
}

// The common end of a request, whether it comes from the script's Destroy, the release of the
// owning value or VORNDestroyTransferRequests. The address is only looked up, not read, until it
// is found in Live(), so an unknown or already destroyed one returns silently. The polling record
// is freed through the iterator before erase makes that iterator invalid.
void DestroyRequest(void* object) {
  auto* request = static_cast<GDBTransferInfo*>(object);
  auto found = Live().find(request);
  if (found == Live().end()) return;
  if (found->second) FreePollingRecord(found->second);
  Live().erase(found);
  GDBDestroyTransfer(request);
}

// The gate every method goes through. The address in the script value is compared with the keys of
// Live() before anything behind it is read, so a stale pointer ends in script error 608 and a null
// result, on which callers must return.
GDBTransferInfo* RequestOf(VORNNode* value, const char* method) {
  auto* request = value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER)
                      ? static_cast<GDBTransferInfo*>(value->value.pointer.address)
                      : nullptr;
  if (request && Live().count(request)) return request;
  ScriptError(608, "DBTransferInfo %s given a transfer that does not exist (any more).\n", method);
  return nullptr;
}

// A missing or non-numeric value counts as 0, and a fraction is cut off (2.9 gives 2). AddLayer
// therefore refuses a missing input channel but takes a missing output as 0.
int Integer(VORNNode* value) { return value && value->kind == VORN_NUMBER ? static_cast<int>(value->value.number) : 0; }

VORNNode* SetDestFile(int, VORNNode** argv) {
  GDBTransferInfo* request = RequestOf(argv[0], "SetDestFile");
  if (!request) return nullptr;
  request->fpDst = EvalFileSpecifier(argv[1], -1);
  return nullptr;
}

VORNNode* SetProgressCounter(int argc, VORNNode** argv) {
  GDBTransferInfo* request = RequestOf(argv[0], "SetProgressCounter");
  if (!request) return nullptr;
  // The new record is made before the old one is touched: when SetupPolling fails, the script gets
  // 0 and the former progress function stays in force.
  VORNPollingRecord* record = SetupPolling(argc > 1 ? argv[1] : nullptr, argc > 2 ? argv[2] : nullptr);
  if (!record) return NewNumberValue(0);
  // A reference into the map, so the assignment below updates the entry itself. Live() owns the
  // record; the request only borrows it through pProgressData, which must be replaced whenever the
  // record is.
  VORNPollingRecord*& kept = Live()[request];
  if (kept) FreePollingRecord(kept);
  kept = record;
  request->pfnProgress = VORNProgressPoller;
  request->pProgressData = record;
  return nullptr;
}

// All arguments are checked before the request is touched, so a call that raises a script error
// adds no layer.
VORNNode* AddLayer(int, VORNNode** argv) {
  GDBTransferInfo* request = RequestOf(argv[0], "AddLayer");
  if (!request) return nullptr;
  FILE* source = EvalFileSpecifier(argv[1], -1);
  const char* keyword = argv[2] && argv[2]->kind == VORN_STRING ? argv[2]->value.text : "";
  const int type = GDBShortNameToLayerType(keyword);
  if (type == -1) {
    ScriptError(608, "DBTransferInfo AddLayer given unknown layer type %s.\n", keyword);
    return nullptr;
  }
  const int input = Integer(argv[3]);
  if (input <= 0) {
    ScriptError(608, "DBTransferInfo AddLayer given unknown input channel/segment %d.\n", input);
    return nullptr;
  }
  const int output = Integer(argv[5]);
  if (output < 0) {
    ScriptError(608, "DBTransferInfo AddLayer given unknown output channel/segment %d.\n", output);
    return nullptr;
  }
  VORNNode* window = argv[4];
  const intptr_t count = window ? window->value.pointer.count : 0;
  // The code must be VT_INTEGER with no bit set outside the type mask, because the elements are
  // read below as plain 32-bit integers.
  const bool integers = window && (window->code & VORN_TYPE_MASK) == VT_INTEGER && !(window->code & ~VORN_TYPE_MASK);
  // A count of 0 means no window and passes. Otherwise at least four integers are needed: 3 are
  // refused, and of 6 only the first four are used.
  if (count != 0 && !(integers && count >= 4 && window->value.pointer.address)) {
    ScriptError(608, "DBTransferInfo AddLayer given illegal DBIW.");
    return nullptr;
  }
  int area[4] = {};
  if (count) {
    const auto* given = static_cast<const int32_t*>(window->value.pointer.address);
    for (int i = 0; i < 4; ++i) area[i] = given[i];
  }
  GDBAddTransferLayer(request, source, type, input, count ? area : nullptr, output);
  return nullptr;
}

VORNNode* GetNewLayerNumber(int, VORNNode** argv) {
  GDBTransferInfo* request = RequestOf(argv[0], "GetNewLayerNumber");
  if (!request) return NewNumberValue(0);
  const int index = Integer(argv[1]);
  // Scripts count layers from 1, the array from 0. With three layers, index 3 reads papsLayers[2],
  // while 0 and 4 raise the error and answer 0.
  if (index < 1 || index > request->nLayerCount) {
    ScriptError(608, "DBTransferInfo GetNewLayer given illegal layer index %d.\n", index);
    return NewNumberValue(0);
  }
  return NewNumberValue(request->papsLayers[index - 1]->nDstLayer);
}

VORNNode* Transfer(int, VORNNode** argv) {
  GDBTransferInfo* request = RequestOf(argv[0], "Transfer");
  if (!request) return nullptr;
  GDBTransferLayers(request);
  return NewNumberValue(1);
}

VORNNode* Destroy(int, VORNNode** argv) {
  // A second Destroy raises the error in RequestOf, unlike the release of the owning value, which
  // calls DestroyRequest directly and passes without a message.
  if (GDBTransferInfo* request = RequestOf(argv[0], "Destroy")) DestroyRequest(request);
  return nullptr;
}

}  // namespace

// DestroyRequest erases the entry it is given, so the loop takes the first one afresh each time
// instead of stepping an iterator, and ends when the map is empty.
void VORNDestroyTransferRequests() {
  while (!Live().empty()) DestroyRequest(Live().begin()->first);
}

void VORNRegisterTransferInfoClass() {
  AddSymbolName("DBTransferInfo", 0);
  const int id = FindSymbolId("DBTransferInfo");
  VORNDefineNativeClass(id, MakeRequest, DestroyRequest);
  // A system interface class: scripts get objects only from EAlloc, one at
  // a time, and cannot derive from it.
  VORNSetClassAllocation(id, 16 | 128, nullptr, nullptr);
  // The letters of a signature line up with argv, the object itself being argv[0]: the six of
  // AddLayer stand for argv[0] to argv[5]. The handlers index argv without looking at argc where
  // no argument is optional, so a signature and its handler must change together.
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kMethods[] = {{"SetDestFile", SetDestFile, "RF"}, {"SetProgressCounter", SetProgressCounter, "R !*"},
                  {"AddLayer", AddLayer, "RFSNRN"},   {"GetNewLayerNumber", GetNewLayerNumber, "RN"},
                  {"Transfer", Transfer, "R"},        {"Destroy", Destroy, "R"}};
  for (const auto& m : kMethods) AddIntrinsicMethod(id, m.name, m.handler, m.signature);
}
