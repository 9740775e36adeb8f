/*
 * Runs script text through the interpreter and checks what comes back: field offsets and class
 * relations from the symbol tables, the text a script prints, and the error it ends with. Most
 * tests first run definitions, then hand a table of rows to Check, each row holding a script, its
 * expected output and its expected error. The rows of a table share one session, so a type or
 * global defined by an earlier row is there for later ones and the row order matters. Reset gives
 * a fresh session where leftovers would get in the way.
 */
#include <gtest/gtest.h>

#include <string>

#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "standins.h"
#include "vornrun.h"

namespace vornclasses_test {

namespace {

// Names here are long ones: the identifier table keeps the spelling a name
// was first met in, which other tests print.
using Classes = vorntest::Scripted;

// One expected field: its name as spelled in the definition, and its distance in bytes from the
// start of the object.
struct Layout {
  const char* field;
  int64_t offset;
};

// Offsets of the named fields and the size of the type.
void ExpectLayout(const char* type, std::initializer_list<Layout> expected, int64_t size) {
  // Room for sixteen fields, with the same limit passed to the query. The widest type checked here
  // has six, so a test of a larger type has to raise both numbers.
  VORNFieldInfo fields[16] = {};
  // The type is looked up by name, so the script that defines it has to run first.
  const int count = VORNClassFields(FindSymbolId(type), fields, 16);
  // A wrong count ends the helper here, before the loop reads entries of the array that the query
  // did not fill. Only the helper returns: the calling test goes on to its next type.
  ASSERT_EQ(count, static_cast<int>(expected.size())) << type;
  int i = 0;
  for (const Layout& e : expected) {
    // Field names are kept as symbol ids, so each is turned back into its spelling. The comparison
    // is case-sensitive.
    EXPECT_STREQ(SymbolIdName(fields[i].name), e.field) << type;
    EXPECT_EQ(fields[i].offset, e.offset) << type << "." << e.field;
    ++i;
  }
  // The size needs its own check because padding after the last field shows in no offset. Trio's
  // last byte ends at 17, yet the type takes 24 so that the DOUBLE stays aligned in an array.
  EXPECT_EQ(VORNTypeSize(FindSymbolId(type)), size) << type;
}

TEST_F(Classes, FieldsAreLaidOutForThisMachine) {
  // One script defines all the types, and Parent has to come before Child, which names it as its
  // base. A nonzero result ends the test with the interpreter's own error text, since no layout
  // could be checked after it.
  ASSERT_EQ(RunText("DEFINE STRUCTURE Trio\nBYTE First\nDOUBLE Middle\nBYTE Last\nENDDEFINE\n"
                    "DEFINE Class Parent\nBYTE Flag\nINTEGER Count\nENDDEFINE\n"
                    "DEFINE Class Child Inherits Parent\nBYTE Mark\nDOUBLE Value\nENDDEFINE\n"
                    "DEFINE STRUCTURE Wide\nBYTE Flag\nSTRING Text\nBYTE Mark\nMSTRING Lines\nDOUBLE PTR Where\n"
                    "INT16S Short\nENDDEFINE\n"
                    "DEFINE STRUCTURE Segment\nBYTE Mark\nVertex Head\nVertex Tail\nENDDEFINE\n"),
            0)
      << VORNLastErrorText(VORNCurrentSession());
  // The DOUBLE cannot start at 1, so it moves up to 8 and leaves seven bytes unused after First.
  ExpectLayout("Trio", {{"First", 0}, {"Middle", 8}, {"Last", 16}}, 24);
  // Count is a four-byte INTEGER, so only three bytes are skipped after Flag, and the whole ends
  // at 8 with no padding.
  ExpectLayout("Parent", {{"Flag", 0}, {"Count", 4}}, 8);
  // The base's fields first, where they are in the base.
  ExpectLayout("Child", {{"Flag", 0}, {"Count", 4}, {"Mark", 8}, {"Value", 16}}, 24);
  // Text and list pointers, and pointers, take 8 bytes; an MSTRING 16.
  ExpectLayout("Wide", {{"Flag", 0}, {"Text", 8}, {"Mark", 16}, {"Lines", 24}, {"Where", 40}, {"Short", 48}}, 56);
  // A nested structure is aligned like its widest member. Head starts at 8 and a Vertex takes 24
  // bytes, so Tail starts at 32 and the type ends at 56.
  ExpectLayout("Segment", {{"Mark", 0}, {"Head", 8}, {"Tail", 32}}, 56);
  EXPECT_EQ(VORNClassBase(FindSymbolId("Child")), FindSymbolId("Parent"));
  EXPECT_TRUE(VORNIsDerivedFrom(FindSymbolId("Child"), FindSymbolId("Parent")));
  // Derivation is strict: a class does not count as derived from itself.
  EXPECT_FALSE(VORNIsDerivedFrom(FindSymbolId("Parent"), FindSymbolId("Parent")));
}

TEST_F(Classes, ElementsAndFieldsReadAndWrite) {
  // Subscripts count from 1. Code is 16 bits wide, so 65537 is stored as 65537 - 65536 = 1.
  // Writing character 5 of "abc" fills the gap at 4 with a blank, giving "abc x". An MString grows
  // one entry at a time, so entry 5 is refused while there are only 3. Texts is defined in the
  // third row and used by the two after it.
  const Case cases[] = {
      {"LOCAL Vertex Corner\nCorner.X = 1.5\nCorner.Z = -2\nPRINT Corner.X, \",\", Corner.Y, \",\", Corner.Z",
       "1.5,0,-2\n", ""},
      {"DEFINE STRUCTURE Polyline\nVertex Ends(2)\nINT16U Code\nCHAR Label(4)\nENDDEFINE\nLOCAL Polyline Lines(3)\n"
       "Lines(2).Ends(2).Y = 7\nLines(2).Code = 65537\nLines(2).Label = \"ab\"\n"
       "PRINT Lines(2).Ends(2).Y, \",\", Lines(1).Ends(2).Y, \",\", Lines(2).Code, \",\", Lines(2).Label",
       "7,0,1,ab\n", ""},
      {"DEFINE STRUCTURE Texts\nSTRING Word\nMSTRING Lines\nENDDEFINE\nLOCAL Texts Held\nHeld.Word = \"abc\"\n"
       "PRINT \"[\", Held.Word(5), \"]\"\nHeld.Word(5) = \"x\"\nPRINT \"[\", Held.Word, \"]\"",
       "[ ]\n[abc x]\n", ""},
      {"LOCAL Texts Listed\nListed.Lines(1) = \"one\"\nListed.Lines(2) = \"two\"\nListed.Lines(3) = \"three\"\n"
       "PRINT Listed.Lines\nListed.Lines(5) = \"five\"",
       "one\ntwo\nthree\n", "E605:Attempt to write to entry 5 of an MString\nwith only 3 entries now.\n"},
      {"LOCAL Texts Single\nSingle.Lines = \"one\"\nPRINT Single.Lines(1), \"|\", Single.Lines(2), \"|\"", "one||\n",
       ""},
      {"LOCAL Vertex Pair(2)\nPRINT Pair(3).X", "", "E605:Array subscript (3) larger than array max (2).\n"},
      {"LOCAL Vertex Lone\nPRINT Lone.Height", "", "E601:Height is not a known member of structure/class Vertex.\n"},
      {"LOCAL Vertex Lone\nLone.Height = 1", "",
       "E601:Structure/Class Vertex doesn't have a subfield called Height.\n"},
      {"LOCAL Vertex Lone\nLone = 1", "", "E602:Attempt to assign to complex type `Vertex'.\n"},
      {"LOCAL Vertex PTR Unset\nPRINT Unset.X", "",
       "E608:Attempt to reference field X from structure of type Vertex\nthrough a NULL PTR.\n"},
      {"LOCAL Vertex PTR Through\nLOCAL Vertex Pair(2)\nThrough = Pair\nThrough(2).Y = 4\nPRINT Pair(2).Y", "4\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Classes, SpecialMethodsAndAccessSections) {
  // These definitions serve every row below. Parent and Child both have Initialize and Destroy so
  // that the order of the calls can be seen, while Plain has no methods at all.
  ASSERT_EQ(RunText("DEFINE Class Parent\nDOUBLE Flag\nENDDEFINE\n"
                    "DEFINE Class Child Inherits Parent\nDOUBLE Mark\nENDDEFINE\n"
                    "DEFINE Method Initialize() ON Parent\nPRINT \"init parent\"\nENDDEFINE\n"
                    "DEFINE Method Initialize() ON Child\nPRINT \"init child\"\nENDDEFINE\n"
                    "DEFINE Method Destroy() ON Parent\nPRINT \"destroy parent\"\nENDDEFINE\n"
                    "DEFINE Method Destroy() ON Child\nPRINT \"destroy child\"\nENDDEFINE\n"
                    "DEFINE FUNCTION MAKECHILD()\nLOCAL Child Made\nPRINT \"made\"\nENDDEFINE\n"
                    "DEFINE STRUCTURE Plain\nDOUBLE Flag\nENDDEFINE\n"
                    "DEFINE Class Account\nDOUBLE Opened\nPrivate\nDOUBLE Secret\nEndPrivate\n"
                    "ReadOnly\nDOUBLE Shown\nEndReadOnly\nENDDEFINE\n"
                    "DEFINE Method Peek() ON Account\nthis.Secret = 5\nthis.Shown = 6\n"
                    "RETURN (this.Secret + this.Shown)\nENDDEFINE\n"
                    "DEFINE Class Dynamic\nDOUBLE Flag\nENDDEFINE\n"
                    "DEFINE Method SetDynamicField(fieldname, fieldvalue) ON Dynamic\n"
                    "PRINT \"set \", fieldname, \"=\", fieldvalue\nENDDEFINE\n"
                    "DEFINE Method GetDynamicField(fieldname) ON Dynamic\nRETURN (fieldname + \"!\")\nENDDEFINE\n"),
            0)
      << VORNLastErrorText(VORNCurrentSession());
  // Has to stay ahead of the table: the bit is still clear here, and the row that declares a Plain
  // object comes before the second look at it, after the table.
  EXPECT_EQ(VORNClassFlags(FindSymbolId("Plain")) & 0x20, 0);
  // Construction runs from base to derived and destruction the other way round. Peek may write
  // both guarded fields, giving 5 + 6 = 11, while code outside the class may read Shown but not
  // write it. On Dynamic, a name that is no field goes to SetDynamicField or GetDynamicField, so
  // reading Size gives "Size!". The last rows are definitions that have to be refused.
  const Case cases[] = {
      {"CALL MAKECHILD()", "init parent\ninit child\nmade\ndestroy child\ndestroy parent\n", ""},
      {"LOCAL Plain Simple", "", ""},
      {"LOCAL Account Mine\nPRINT Mine.Peek()\nPRINT Mine.Shown", "11\n6\n", ""},
      {"LOCAL Account Mine\nPRINT Mine.Secret", "",
       "E612:Attempt to read field Secret in an object of type Account,\nbut this field is Private.\n"},
      {"LOCAL Account Mine\nMine.Shown = 1", "",
       "E612:Attempt to update field Shown in an object of type Account,\nbut this field is ReadOnly, or Private.\n"},
      {"LOCAL Account Mine\nMine.Peek = 1", "",
       "E600:Attempt to assign to a field called `Peek', in class `Account'\nbut, Peek is a member function on that "
       "class.\n"},
      {"LOCAL Dynamic Dyn\nDyn.Colour = 3\nPRINT Dyn.Size", "set Colour=3\nSize!\n", ""},
      {"DEFINE STRUCTURE Twice\nDOUBLE Flag\nDOUBLE Flag\nENDDEFINE", "",
       "E607:Field Flag appears more than once in the definitions of\nthe structure or class Twice\n"},
      {"DEFINE Class Nested\nReadOnly\nPrivate\nDOUBLE Flag\nEndPrivate\nEndReadOnly\nENDDEFINE", "",
       "E607:Private nested within ReadOnly in definition of the class Nested.\nData access clauses may not be "
       "nested.\n"},
      {"DEFINE Method Initialize(given) ON Parent\nENDDEFINE", "",
       "E607:Attempt to define `Initialize' method on class `Parent' failed.\nInitialize() and Destroy() methods "
       "cannot have any arguments.\n"},
      {"DEFINE STRUCTURE Wrong\nSTRING Text(2)\nENDDEFINE", "",
       "E605:Field Text attempts to declare array of STRINGs in\nthe structure or class Wrong\n"},
      {"DEFINE Class Orphan Inherits NoSuchBase\nENDDEFINE", "",
       "E601:Class Orphan declared as Inheriting from class NoSuchBase, but\nclass NoSuchBase is not defined.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
  // A class that needs nothing at its start is marked once it is known.
  EXPECT_EQ(VORNClassFlags(FindSymbolId("Plain")) & 0x20, 0x20);
}

TEST_F(Classes, AStructureDeclaredAnewLeavesItsOlderObjectsAlone) {
  // The global holds a number where the new layout has a text: it is
  // neither read nor freed as one.
  const Case cases[] = {
      {"DEFINE STRUCTURE Shifting\nDOUBLE Amount\nENDDEFINE\nGLOBAL Shifting Kept\nKept.Amount = 1.5\n"
       "PRINT Kept.Amount",
       "1.5\n", ""},
      {"DEFINE STRUCTURE Shifting\nSTRING Label\nDOUBLE Amount\nENDDEFINE\nIMPORT Kept\nPRINT Kept.Label", "",
       "E601:Nonexistent structure type.\n"},
      {"IMPORT Kept\nKept.Label = \"x\"", "", "E601:Nonexistent structure type (Shifting).\n"},
      {"LOCAL Shifting Fresh\nFresh.Label = \"new\"\nPRINT Fresh.Label", "new\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
  // Ends the sessions while Kept still has its older layout, so that their teardown is part of
  // this test, and then selects a new one.
  vornstandins::Reset();
}

// Ignores its arguments and returns 1, so a printed 1 shows that the argument check let the call
// through.
VORNNode* Accept(int, VORNNode**) { return NewNumberValue(1); }

TEST_F(Classes, SystemClassesAndTypedPointerArguments) {
  // The name has to be in the symbol table before the next line can look up its id.
  AddSymbolName("SysThing", 0);
  DefineScriptClass(FindSymbolId("SysThing"), 0, 0x10, 6);
  // The pattern names the pointer type the argument must have. A MyGeo passes because it inherits
  // GeoInfo, while a Vertex is turned away before the handler runs.
  AddIntrinsic("GeoTake", Accept, "R(GeoInfo)");
  const Case cases[] = {
      {"DEFINE Class Mine Inherits SysThing\nENDDEFINE", "",
       "E608:Class Mine declared as inheriting from class SysThing, but\nclass SysThing is a special system interface "
       "class, and\ncan't be used as a base class for user defined classes.\n"},
      {"LOCAL SysThing Thing", "",
       "E608:An attempt to allocate object(s) of the class SysThing has\nfailed, because this is a special system "
       "interface\nclass.  Objects of this, and similar classes can only be\ncreated via application provided "
       "intrinsics, if at all.\n"},
      {"DEFINE Class MyGeo Inherits GeoInfo\nDOUBLE Extra\nENDDEFINE\nLOCAL MyGeo Place\nPlace.LandsatPath = 12\n"
       "PRINT GeoTake(Place), \",\", Place.LandsatPath",
       "1,12\n", ""},
      {"LOCAL Vertex Corner\nPRINT GeoTake(Corner)", "",
       "E608:Expecting pointer of type `GeoInfo' as argument 1\n of GeoTake(), but got a pointer of type Vertex.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace

}  // namespace vornclasses_test
