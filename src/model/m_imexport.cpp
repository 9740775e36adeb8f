#include "model/m_imexport.h"

#include <cstdlib>

#include "model/pfuncman.h"

namespace {

long long ValueOf(void* text) { return text ? std::atoll(static_cast<const char*>(text)) : 0; }

}  // namespace

int OddNumberPF(MModule*, void* text) { return ValueOf(text) % 2 != 0; }

int EvenNumberPF(MModule*, void* text) { return ValueOf(text) % 2 == 0; }

// Decided on the integer itself: a floating-point logarithm would let large
// values near a power of two through.
int Power2NumberPF(MModule*, void* text) {
  long long value = ValueOf(text);
  return value > 0 && (value & (value - 1)) == 0;
}

void RegisterImExportProcessFunctions() {
  // The import, export, marshalling, merge and split functions take their
  // places ahead of and between these as they are written.
  RegisterProcessFunction("OddNumberPF", "", OddNumberPF);
  RegisterProcessFunction("EvenNumberPF", "", EvenNumberPF);
  RegisterProcessFunction("Power2NumberPF", "", Power2NumberPF);
}
