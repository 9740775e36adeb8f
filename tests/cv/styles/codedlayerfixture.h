// A started program's vector layer of two squares whose shapes keep their
// representation codes in a field, shown under a new style table of line
// codes, active and with one shape selected: what the style-attribute
// chooser's cases stand on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"

namespace codedlayerfixture {

struct CodedLayer {
  TYRNMapVectorLayer* layer = nullptr;
  RST* table = nullptr;
  std::vector<int> ids;

  // Codes of group 1 "Roads", each with its description; the shape at
  // selected is the one selected.
  void Make(const TempDir& dir, TYRNMap* map, const std::vector<std::pair<std::string, std::string>>& codes,
            int selected) {
    auto* project = dynamic_cast<TYRNProject*>(map->FindAncestorMatchingClassName("TYRNProject"));
    ASSERT_NE(project, nullptr);
    std::vector<int> segments;
    const std::string path = shapefilefixture::WriteShapeFile(
        dir, "squares.zyq", {{shapefilefixture::Square(0), shapefilefixture::Square(6)}}, &segments);
    layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segments[0]);
    ASSERT_NE(layer, nullptr);
    ASSERT_GE(GDBAddField(layer->GetGDBLayer(), "REPCode", 3, nullptr), 0);
    LUTSetRepCodeField(layer->GetGDBLayer(), "REPCode");
    table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
    ASSERT_NE(table, nullptr);
    table->CreateGroup("Roads", 1, 0);
    for (const auto& code : codes) {
      ASSERT_NE(table->CreateDefaultREPStyle(code.first.c_str(), 1, -1, 0), nullptr);
      table->AddPart(table->GetREPCodeByKey(code.first.c_str()), REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0), 0);
      table->ChangeREPCodeDesc(table->GetREPCodeByKey(code.first.c_str()), code.second.c_str());
    }
    layer->SetRST(table);
    project->SetActiveObject(layer);
    programstart::Settle();
    ids = shapefilefixture::ShapeIds(layer->GetGDBLayer());
    ASSERT_EQ(ids.size(), 2u);
    layer->GetSelection()->SetShapes(&ids[static_cast<size_t>(selected)], 1);
  }
  // The shape's code, "" without one.
  std::string CodeOf(int index) const {
    const char* code = LUTGetRepCode2(layer->GetGDBLayer(), ids[static_cast<size_t>(index)]);
    return code ? code : "";
  }
};

}  // namespace codedlayerfixture
