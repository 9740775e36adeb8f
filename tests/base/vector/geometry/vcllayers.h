// The cleaning library's cases: a memory file for line layers (each line
// named "a", "b", ... in the field NAME), the shape pool powered up for the
// case and down after it, and the lines a layer holds read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../analysis/namedlines.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/vclnodes.h"
#include "base/vector/geometry/vclshapes.h"

namespace vcllayers {

using namedlines::Line;

class VclLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "vcl", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    factory_ = new CVCLShapeFactory();
  }
  void TearDown() override {
    delete factory_;
    CVCLNode::PowerDown();
    GDBClose(fp_);
  }
  GDBLayer_t* Lines(const std::vector<Line>& lines, const char* name = "L") {
    return namedlines::NamedLinesLayer(fp_, name, lines);
  }
  GDBLayer_t* Output(const char* name = "OUT") {
    GDBLayer_t* layer = GDBCreateLayer(fp_, name, "", "");
    GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
    return layer;
  }
  static std::vector<namedlines::NamedShape> Read(GDBLayer_t* layer) { return namedlines::NamedShapes(layer); }
  static CVCLShape* Shape(int id) {
    CVCLShape* s = nullptr;
    CVCLShapeFactory::GetAShape(s, id);
    return s;
  }

  FILE* fp_ = nullptr;
  CVCLShapeFactory* factory_ = nullptr;
};

}  // namespace vcllayers
