#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntyrn.h"
#include "standins.h"
#include "vornrun.h"

namespace vorntyrn_test {

namespace {

using ObjectModel = vorntest::Scripted;

using vorntest::PointerTypeProbe;
// The pointer as CreateTYRNPtrNode types it.
VORNNode* Retyped(int argc, VORNNode** argv) {
  VORNNode* value = CreateTYRNPtrNode(static_cast<TYRNObject*>(argv[0]->value.pointer.address));
  VORNNode* text = PointerTypeProbe(argc, &value);
  FreeValueNode(value);
  return text;
}
VORNNode* Kill(int, VORNNode** argv) {
  static_cast<TYRNObject*>(argv[0]->value.pointer.address)->DestroyNow();
  return nullptr;
}

void AddProbes() {
  AddIntrinsic("ZzTyped", PointerTypeProbe, "R");
  AddIntrinsic("ZzRetyped", Retyped, "R");
  AddIntrinsic("ZzKill", Kill, "R");
}

TEST_F(ObjectModel, TreeLinksAndErrors) {
  AddProbes();
  const char* prefix =
      "LOCAL TYRNObject PTR r, c, n\nr = CreateTYRNObject(0, \"ZzRoot\")\nc = CreateTYRNObject(r, "
      "\"Kid\")\n";
  const std::string p = prefix;
  // The case texts live as long as the table.
  std::vector<std::string> texts;
  texts.reserve(16);
  auto T = [&texts](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
  const Case cases[] = {
      {T(p + "PRINT r.GetChildCount(), \" \", c.GetFullName(), \" \", ZzTyped(c.GetParent())"),
       "1 ZzRoot|Kid TYRNObject/1\n", ""},
      {T(p + "n = r.GetNamedChild(\"Nope\")\nPRINT ZzTyped(n)"), "TYRNObject/0\n", ""},
      {T(p + "n = r.GetDynamicField(\"Nope\")"), "",
       "E601:Attempt to access field `Nope', in object `ZzRoot' of type\nTYRNObject failed.  No child object "
       "matches that name.\n"},
      {T(p + "CALL c.MakeLink(r, \"Owner\", 1)\nn = c.GetLink(\"Owner\")\nPRINT n.GetName(), \" \", "
             "r.IsReferenced(), \" \", ZzTyped(c.GetLinks()), \" \", ZzTyped(r.GetLinks())"),
       "ZzRoot 1 TYRNLinkInfo/1 TYRNLinkInfo/0\n", ""},
      {T(p + "CALL ZzKill(c)\nPRINT c.Verify(), r.Verify(), r.Verify(\"TYRNUndo\"), r.GetChildCount()"), "0100\n", ""},
      {"LOCAL Vertex V\nLOCAL TYRNObject PTR x\nx = CreateTYRNObject(V, \"a\")", "",
       "E608:CreateTYRNObject() passed invalid parent pointer.\n"},
      {T(p + "CALL r.AssertVerify(\"TYRNUndo\")"), "",
       "E608:Object `ZzRoot/TYRNObject' is a valid TYRNObject,\nbut not of the class `TYRNUndo' as required by "
       "AssertVerify().\n"},
      {"PRINT JRChildrenChanged, \" \", JRLinkChanged, \" \", JRViewRefresh, \" \", CLPBDRDataChanged",
       "700 703 730 741\n", ""},
      {"PRINT ZzTyped(GetTYRNUndoManager())", "TYRNUndoManager/0\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// A script class below TYRNVornObject is a rendering-library class as soon
// as it is declared, and its objects are live tree objects of that class.
TEST_F(ObjectModel, ScriptClassesBecomeLibraryClasses) {
  AddProbes();
  const Case cases[] = {
      {"DEFINE Class Marker Inherits TYRNVornObject\nDOUBLE Size\nENDDEFINE\nDEFINE Class Pin Inherits Marker\n"
       "ENDDEFINE\nPRINT TYRNRegistry.GetSuperClass(\"Marker\"), \" \", TYRNRegistry.GetSuperClass(\"Pin\")",
       "TYRNVornObject Marker\n", ""},
      {"LOCAL Pin M\nM.Size = 3\nCALL M.SetName(\"Here\")\nPRINT ZzRetyped(M), \" \", M.Size, \" \", M.GetName(), "
       "\" \", M.Verify(\"Marker\")",
       "Pin/1 3 Here 1\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
  // The native object fills the opaque block on this machine, and the
  // script's own fields start behind it.
  VORNFieldInfo fields[4] = {};
  ASSERT_EQ(VORNClassFields(FindSymbolId("Marker"), fields, 4), 2);
  EXPECT_STREQ(SymbolIdName(fields[0].name), "ObjectData");
  EXPECT_EQ(fields[0].access, 2);
  EXPECT_GE(fields[0].count, static_cast<int64_t>(sizeof(TYRNObject) + sizeof(int32_t)) / 8 * 8);
  EXPECT_EQ(fields[0].count % 8, 0);
  EXPECT_EQ(fields[1].offset, fields[0].count);
}

class UnknownUndo : public TYRNUndo {
 public:
  UnknownUndo() : TYRNUndo(nullptr, "Kept") {}
  const char* GetClassName() const override { return "ZzUnknownUndoKind"; }
};

TEST_F(ObjectModel, PointerValuesTakeTheNearestKnownClass) {
  VORNNode* none = CreateTYRNPtrNode(nullptr);
  EXPECT_STREQ(SymbolIdName(none->code), "TYRNObject");
  EXPECT_EQ(none->value.pointer.count, 0);
  EXPECT_EQ(none->value.pointer.address, nullptr);
  FreeValueNode(none);

  GetTYRNRegistry()->RegisterClass(nullptr, "ZzUnknownUndoKind", "TYRNUndo", nullptr);
  auto* undo = new UnknownUndo;
  VORNNode* typed = CreateTYRNPtrNode(undo);
  EXPECT_STREQ(SymbolIdName(typed->code), "TYRNUndo");
  EXPECT_EQ(typed->value.pointer.count, 1);
  FreeValueNode(typed);
  undo->DestroyNow();

  int notAnObject = 0;
  VORNNode* stray = CreateTYRNPtrNode(reinterpret_cast<TYRNObject*>(&notAnObject));
  EXPECT_EQ(stray->value.pointer.count, 0);
  FreeValueNode(stray);
}

}  // namespace

}  // namespace vorntyrn_test
