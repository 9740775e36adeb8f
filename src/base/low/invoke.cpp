// The call from a signature of up to four arguments (I, L, P or D each) and a return letter: the arguments are
// gathered with their real types through a template, so that each travels as the callee expects.
#include "base/low/invoke.h"

#include <cstring>

#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

enum { kMaxArguments = 4 };

// Argument and return codes: 1 a 32-bit word, 2 a pointer, 3 a double,
// 0 no return value; -1 for a letter that names none.
int LetterCode(char letter) {
  switch (letter) {
    case 'V':
      return 0;
    case 'I':
    case 'L':
      return 1;
    case 'P':
      return 2;
    case 'D':
      return 3;
    default:
      return -1;
  }
}

int ArgumentCode(char letter) {
  int code = letter == 'V' ? -1 : LetterCode(letter);
  if (code < 0)
    IMPError(11, IMP_FATAL, NLSLookup("@UnknownArgument_EXP_In_FNCT_:Unknown argument type (%c) in %s.\n"), letter,
             "IMPInvokeFunction()");
  return code;
}

int ReturnCode(char letter) {
  int code = LetterCode(letter);
  if (code < 0)
    IMPError(11, IMP_FATAL, NLSLookup("@UnknowReturnType_EXP_In_FNCT_:Unknown return type (%c) in %s.\n"), letter,
             "IMPInvokeFunction()");
  return code;
}

// Typed calls: the arguments are gathered one by one with their real types
// so that the compiler passes each in the register or stack slot the
// callee expects (integers, pointers and doubles travel apart on x86-64).
template <class R>
struct Caller {
  template <class... A>
  static R Run(void* function, const int* codes, int count, void* const* arguments, A... values) {
    constexpr int k = sizeof...(A);
    if constexpr (k < kMaxArguments) {
      if (k < count) {
        switch (codes[k]) {
          case 1:
            return Run(function, codes, count, arguments, values..., *static_cast<const int*>(arguments[k]));
          case 2:
            return Run(function, codes, count, arguments, values..., *static_cast<void* const*>(arguments[k]));
          default:
            return Run(function, codes, count, arguments, values..., *static_cast<const double*>(arguments[k]));
        }
      }
    }
    return reinterpret_cast<R (*)(A...)>(function)(values...);
  }
};

}  // namespace

int IMPInvokeFunction(void* function, const char* signature, void* const* arguments, char returnType, void* result) {
  return IMPTrap([&] {
    const char* letters = signature ? signature : "";
    int count = static_cast<int>(std::strlen(letters));
    int codes[kMaxArguments] = {};
    long number = ReturnCode(returnType);
    long weight = 4;
    for (int i = 0; i < count; ++i) {
      int code = ArgumentCode(letters[i]);
      if (i < kMaxArguments) codes[i] = code;
      number += code * weight;
      if (weight < (1L << 40)) weight *= 4;
    }
    // Every combination of up to four arguments has a number below 1,024.
    if (number > 1023)
      IMPError(11, IMP_FATAL,
               NLSLookup("@SignatureUsupportedIn_FNCT_EXP_pfnFunction_EXP_:Signature unsupported "
                         "in %s\n%c pfnFunction(%s).\n"),
               "IMPInvokeFunction(void)", returnType, letters);
    switch (returnType) {
      case 'V':
        Caller<void>::Run(function, codes, count, arguments);
        break;
      case 'I':
      case 'L': {
        int value = Caller<int>::Run(function, codes, count, arguments);
        if (result) *static_cast<int*>(result) = value;
        break;
      }
      case 'P': {
        void* value = Caller<void*>::Run(function, codes, count, arguments);
        if (result) *static_cast<void**>(result) = value;
        break;
      }
      default: {
        double value = Caller<double>::Run(function, codes, count, arguments);
        if (result) *static_cast<double*>(result) = value;
        break;
      }
    }
  });
}
