#include "model/m_imexport.h"

#include <gtest/gtest.h>

#include "model/pfuncman.h"
#include "testsupport.h"

namespace m_imexport_test {

TEST(ParameterChecks, OddEvenAndPowersOfTwo) {
  struct Case {
    ProcessFunction check;
    const char* text;
    int accepted;
  } cases[] = {
      {OddNumberPF, "-3", 1},
      {OddNumberPF, "4", 0},
      {OddNumberPF, "7", 1},
      {OddNumberPF, "0", 0},
      {EvenNumberPF, "0", 1},
      {EvenNumberPF, "-2", 1},
      {EvenNumberPF, "5", 0},
      {EvenNumberPF, "x", 1},
      {Power2NumberPF, "1", 1},
      {Power2NumberPF, "8", 1},
      {Power2NumberPF, "6", 0},
      {Power2NumberPF, "0", 0},
      {Power2NumberPF, "-4", 0},
      {Power2NumberPF, "4294967296", 1},
      {Power2NumberPF, "4294967297", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(nullptr, const_cast<char*>(c.text)), c.accepted) << c.text;
}

TEST(ParameterChecks, TheLibraryFindsThemByName) {
  IN_FRESH_PROCESS([] {
    RegisterImExportProcessFunctions();
    EXPECT_EQ(FindProcessFunction("oddnumberpf", ""), OddNumberPF);
    EXPECT_EQ(FindProcessFunction("EvenNumberPF", ""), EvenNumberPF);
    EXPECT_EQ(FindProcessFunction("Power2NumberPF", ""), Power2NumberPF);
  });
}

}  // namespace m_imexport_test
