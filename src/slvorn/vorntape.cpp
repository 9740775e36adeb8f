// The tape intrinsics: a tape opened like a script file, then read,
// written, positioned and asked for its status block by block.
#include <strings.h>

#include <cstdio>
#include <string>

#include "base/low/fptable.h"
#include "base/low/tape/tape.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"

namespace {

const char* Text(const VORNNode* v) { return v && v->value.text ? v->value.text : ""; }
double Num(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }

// The open tape the specifier names, else null (the caller reports).
FILE* OpenTape(VORNNode* specifier) {
  FILE* file = EvalFileSpecifier(specifier, -1);
  return file && fpTestFlag(file, FPF_TAPE) ? file : nullptr;
}

VORNNode* Open(int, VORNNode** argv) {
  if (VORNGetErrorState()) return NewNumberValue(0);
  const char* mode = Text(argv[1]);
  std::string lower;
  for (const char* a : {"r", "w", "r+"})
    if (strcasecmp(mode, a) == 0) lower = a;
  if (lower.empty()) {
    ScriptError(600, "Second argument to TapeOpen() must be [r|w|r+]");
    return NewNumberValue(0);
  }
  const std::string device = Text(argv[0]);
  void* tape = nullptr;
  VORNQuietly([&] { tape = TapeOpen(device.c_str(), lower.c_str()); });
  return NewNumberValue(tape ? RegisterScriptFile(static_cast<FILE*>(tape)) : 0);
}

VORNNode* Close(int, VORNNode** argv) {
  FILE* tape = OpenTape(argv[0]);
  if (!tape) {
    ScriptError(608, "Identified file not already open in TapeClose()");
    return NewNumberValue(0);
  }
  const int number = ScriptFileNumber(tape);
  if (number && number == VORNDefaultDatabase()) VORNSetDefaultDatabase(-1);
  UnregisterScriptFile(tape);
  VORNQuietly([&] { TapeClose(tape); });
  return NewNumberValue(0);
}

VORNNode* Transfer(VORNNode** argv, bool read) {
  FILE* tape = OpenTape(argv[0]);
  if (!tape) {
    ScriptError(608, "Identified file not already open in %s", read ? "TapeRead()" : "TapeWrite()");
    return NewNumberValue(-1);
  }
  const double wanted = Num(argv[2]);
  const int64_t room = VORNPointerBytes(argv[1]);
  // The block must lie within the script's buffer both ways.
  if (wanted < 0 || wanted > static_cast<double>(room)) {
    ScriptError(605, "%s of %g bytes overflows the buffer of %ld bytes.", read ? "TapeRead()" : "TapeWrite()", wanted,
                static_cast<long>(room));
    return NewNumberValue(-1);
  }
  if (VORNGetErrorState()) return NewNumberValue(-1);
  const int count = static_cast<int>(wanted);
  void* memory = argv[1]->value.pointer.address;
  int result = -1;
  if (read)
    VORNQuietly([&] { result = TapeRead(tape, memory, count, nullptr); });
  else
    VORNQuietly([&] { result = TapeWrite(tape, memory, count); });
  return NewNumberValue(result);
}
VORNNode* Read(int, VORNNode** argv) { return Transfer(argv, true); }
VORNNode* Write(int, VORNNode** argv) { return Transfer(argv, false); }

VORNNode* Control(int, VORNNode** argv) {
  FILE* tape = OpenTape(argv[0]);
  if (!tape) {
    ScriptError(608, "Identified file not already open in TapeControl()");
    return NewNumberValue(-1);
  }
  static const struct {
    const char* word;
    int code;
  } kOperations[] = {{"FSF", TAPE_FSF}, {"BSF", TAPE_BSF}, {"FSR", TAPE_FSR},
                     {"BSR", TAPE_BSR}, {"REW", TAPE_REW}, {"EOF", TAPE_EOF}};
  int code = -1;
  for (const auto& o : kOperations)
    if (strcasecmp(Text(argv[1]), o.word) == 0) code = o.code;
  if (code < 0) {
    ScriptError(608, "Illegal operation code in TapeControl()");
    return NewNumberValue(-1);
  }
  if (VORNGetErrorState()) return NewNumberValue(-1);
  TapeStatusBlock status{};
  status.lastCount = -1;
  const int count = static_cast<int>(Num(argv[2]));
  VORNQuietly([&] { TapeControl(&status, tape, code, count); });
  return NewNumberValue(status.lastCount);
}

VORNNode* Status(int, VORNNode** argv) {
  FILE* tape = OpenTape(argv[0]);
  if (!tape) ScriptError(608, "Identified file not already open in TapeStatus()");
  char text[32];
  if (!tape || VORNGetErrorState()) {
    std::snprintf(text, sizeof text, "%3s:%c:%5d", "", ' ', -1);
    return NewStringValue(text);
  }
  TapeStatusBlock status{};
  status.position = TAPE_ELSEWHERE;
  status.lastCount = -1;
  VORNQuietly([&] { TapeControl(&status, tape, TAPE_NOP, 1); });
  const char* position = status.position == TAPE_AT_FILEMARK ? "EOF"
                         : status.position == TAPE_AT_EOT    ? "EOT"
                         : status.position == TAPE_AT_BOT    ? "BOT"
                                                             : "";
  std::snprintf(text, sizeof text, "%3s:%c:%5d", position, status.error == 1 ? 'E' : ' ', status.lastCount);
  return NewStringValue(text);
}

}  // namespace

void VORNRegisterTapeIntrinsics() {
  AddIntrinsic("TapeOpen", Open, "SS");
  AddIntrinsic("TapeClose", Close, "F");
  AddIntrinsic("TapeRead", Read, "FRN");
  AddIntrinsic("TapeWrite", Write, "FRN");
  AddIntrinsic("TapeControl", Control, "FSN");
  AddIntrinsic("TapeStatus", Status, "F");
}
