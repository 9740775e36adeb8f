/*
 * Checks that objects can be copied, cut and pasted through a single clipboard, and that whatever
 * it holds is released exactly once. An object's Serialize writes its fields to a tree, a filler
 * carries that tree and its text form as separate flavours, and pasting hands the tree to the
 * class's registered Create function. The flavour registry ties each flavour name to an id and a
 * destroy function, which fillers use to free their data. Both singletons hang from the
 * application object that the fixture makes and destroys around each test, so no contents pass
 * from one test to the next.
 */
#include "base/render/objects/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "render_testutil.h"

namespace clipboard_test {

using rendertest::EventLog;

namespace {

// A participant that serializes one field and can be recreated.
class Shape : public CLPBDExternalizable {
 public:
  Shape(TYRNObject* parent, const char* name) : CLPBDExternalizable(parent, name) {
    // Pasting finds Create through this registration, so it must have run before a Shape can be
    // rebuilt. Sitting in the constructor, it is repeated for each Shape.
    mcRegisterTYRNClass("Shape", "CLPBDExternalizable", Create);
  }
  const char* GetClassName() const override { return "Shape"; }
  int Serialize(PTNSubTree* info) const override {
    // Returning 0 leaves the tree out, which makes a copy of this object an empty filler.
    if (!serializable) return 0;
    info->AddChild(new PTNInteger("Vertices", vertices));
    return 1;
  }
  int IsCutable() const override { return cutable; }
  // The name "Vertices" must match the one Serialize writes. The two flags are not carried over,
  // so a pasted Shape has both at their default of 1.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
    Shape* s = new Shape(parent, name);
    s->vertices = info->GetChildAsInteger("Vertices");
    return s;
  }
  int vertices = 0;
  int serializable = 1;
  int cutable = 1;
};

// A participant into which shapes can be pasted.
class Sheet : public CLPBDExternalizable {
 public:
  Sheet(TYRNObject* parent, const char* name) : CLPBDExternalizable(parent, name) {
    // No Create function is given, since a Sheet serves here as a place to paste into and is not
    // itself pasted.
    mcRegisterTYRNClass("Sheet", "CLPBDExternalizable", nullptr);
  }
  const char* GetClassName() const override { return "Sheet"; }
  const char* const* GetPastableClassList() const override {
    // The list ends with a null pointer. Its entry is in capitals while the class calls itself
    // "Shape", so pasting works only if the names are compared without regard to case.
    static const char* const kClasses[] = {"SHAPE", nullptr};
    return kClasses;
  }
};

int gReleased = 0;
// Data registered with this function must come from malloc, because it is freed here.
void CountRelease(void* data) {
  ++gReleased;
  std::free(data);
}
// The void pointer must have been made from a TYRNObject pointer, as the cast back does not adjust
// for a derived class.
void DestroySelection(void* data) { static_cast<TYRNObject*>(data)->DestroyNow(); }

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new TYRNObject(nullptr, "App");
    // The clipboard and the registry are made under the application object and go when it is
    // destroyed. A later InitializeClass does not replace a living clipboard.
    CLPBDClipboard::InitializeClass(app, "Clipboard");
    CLPBDFlavourRegistry::InitializeClass(app);
    CLPBDNativeFlavour::InitializeClass();
    clipboard = CLPBDClipboard::Instance();
    flavours = CLPBDFlavourRegistry::Instance();
    gReleased = 0;
  }
  void TearDown() override {
    app->DestroyNow();
    // Both instance pointers must be cleared here, or the next SetUp would find stale singletons.
    // Deferred deletions run last so that no pending object reaches the next test.
    EXPECT_EQ(CLPBDClipboard::Instance(), nullptr);
    EXPECT_EQ(CLPBDFlavourRegistry::Instance(), nullptr);
    rendertest::RunDeferredDeletions();
  }
  TYRNObject* app = nullptr;
  CLPBDClipboard* clipboard = nullptr;
  CLPBDFlavourRegistry* flavours = nullptr;
};

TEST_F(ClipboardTest, FlavoursAndTheirIds) {
  ASSERT_NE(clipboard, nullptr);
  ASSERT_NE(flavours, nullptr);
  EXPECT_STREQ(flavours->GetNameRef(), "Clipboard Flavour Registry");
  EXPECT_STREQ(flavours->GetFlavourName(1), "Text");
  EXPECT_STREQ(flavours->GetFlavourName(2), "BMP");
  EXPECT_STREQ(flavours->GetFlavourName(3), "PTNTree");
  EXPECT_EQ(flavours->GetDestroyContentsFunction("ptntree"), DestroyPTNTreeContents);
  EXPECT_EQ(flavours->GetDestroyContentsFunction("Text"), nullptr);
  // Ids 1 to 3 belong to the built-in flavours, so the first new one gets 4.
  EXPECT_EQ(flavours->RegisterNewFlavour("FLVRShapeSelection", DestroySelection), 4);
  // Registering a known name again, in whatever case, returns its id and keeps the first destroy
  // function. Otherwise data already held could be freed by the wrong one.
  EXPECT_EQ(flavours->RegisterNewFlavour("flvrshapeselection", CountRelease), 4);
  EXPECT_EQ(flavours->GetDestroyContentsFunction("FLVRShapeSelection"), DestroySelection);
  EXPECT_EQ(flavours->FindUnusedFlavourId(), 5);
  EXPECT_EQ(flavours->GetFlavourName(9), nullptr);
  CLPBDClipboard::InitializeClass(app, "Second");
  EXPECT_EQ(CLPBDClipboard::Instance(), clipboard) << "one clipboard";
}

TEST_F(ClipboardTest, FillersHoldOneDatumPerRegisteredFlavour) {
  flavours->RegisterNewFlavour("Counted", CountRelease);
  CLPBDFiller* filler = new CLPBDFiller;
  EXPECT_EQ(filler->IsEmpty(), 1);
  void* stray = std::malloc(8);
  // A refused datum stays with the caller, which is why stray is still valid to pass again and is
  // freed by the test.
  EXPECT_EQ(filler->SetDataFlavour("Unregistered", stray, 8), 0);
  EXPECT_EQ(filler->SetDataFlavour("Counted", nullptr, 8), 0);
  EXPECT_EQ(filler->SetDataFlavour("Counted", stray, 0), 0);
  EXPECT_EQ(filler->IsEmpty(), 1);
  std::free(stray);

  EXPECT_EQ(filler->SetDataFlavour("Counted", std::malloc(4), 4), 1);
  void* second = std::malloc(6);
  // One flavour holds one datum, so the second block replaces the first and releases it at once.
  // From here on the filler owns the second block.
  EXPECT_EQ(filler->SetDataFlavour("counted", second, 6), 1);
  EXPECT_EQ(gReleased, 1) << "the earlier datum of the flavour went";
  int size = 0;
  EXPECT_EQ(filler->GetDataRef("Counted", &size), second);
  EXPECT_EQ(size, 6);

  filler->SetTextDataFlavour("");
  filler->SetTextDataFlavour(nullptr);
  EXPECT_EQ(filler->IsDataFlavourAvailable("Text"), 0);
  // Null and empty text add nothing, but blanks count as text. The size of 3 leaves out the
  // terminating zero.
  filler->SetTextDataFlavour("   ");
  EXPECT_STREQ(filler->GetTextDataRef(), "   ");
  filler->GetDataRef("Text", &size);
  EXPECT_EQ(size, 3);

  // A datum whose flavour is not registered does not join the filler.
  auto* loose = new CLPBDDataFlavour(filler, "Unknown", std::malloc(2), 2);
  // Although the filler was passed as parent, the object was not attached, so the test has to
  // destroy it.
  EXPECT_EQ(loose->GetParent(), nullptr);
  loose->DestroyNow();
  filler->SetDataFlavour(new CLPBDDataFlavour(nullptr, "Unknown", std::malloc(2), 2));
  // The two children are the Counted and the Text datum. Destroying the filler releases the
  // remaining counted block, which takes the count from 1 to 2.
  EXPECT_EQ(filler->GetChildCount(), 2);
  filler->DestroyNow();
  EXPECT_EQ(gReleased, 2);
}

TEST_F(ClipboardTest, CopyAndPasteAsOftenAsWanted) {
  Sheet* sheet = new Sheet(app, "Sheet");
  Shape* shape = new Shape(sheet, "Road");
  shape->vertices = 17;
  EventLog log;
  log.Watch(clipboard);
  EXPECT_EQ(clipboard->Copy(shape), 1);
  EXPECT_EQ(log.Count("Clipboard:741"), 1);
  const CLPBDFiller* contents = clipboard->GetContentsRef();
  ASSERT_NE(contents, nullptr);
  ASSERT_NE(contents->GetPTNSubTreeDataRef(), nullptr);
  // The text flavour is the printed form of the same tree, so the two must match.
  EXPECT_EQ(rendertest::TreeText(contents->GetPTNSubTreeDataRef()), contents->GetTextDataRef());
  EXPECT_EQ(shape->IsDataFlavourAvailable("Text"), 1);
  EXPECT_EQ(shape->IsDataFlavourAvailable("BMP"), 0);

  // Pasting leaves the contents in place. "Road" is taken by the original, so the copies get the
  // suffixes _1 and _2, and the value 17 reaches them through the "Vertices" node.
  EXPECT_EQ(clipboard->Paste(sheet), 1);
  EXPECT_EQ(clipboard->Paste(sheet), 1);
  ASSERT_EQ(sheet->GetChildCount(), 3);
  EXPECT_STREQ(sheet->GetChild(1)->GetNameRef(), "Road_1");
  EXPECT_STREQ(sheet->GetChild(2)->GetNameRef(), "Road_2");
  EXPECT_EQ(static_cast<Shape*>(sheet->GetChild(2))->vertices, 17);

  // A target that takes no shapes refuses, and nothing is made.
  Shape* notASheet = new Shape(app, "Other");
  EXPECT_EQ(clipboard->Paste(notASheet), 0);
  EXPECT_EQ(clipboard->Paste(nullptr), 0);
  EXPECT_EQ(notASheet->GetChildCount(), 0);
}

TEST_F(ClipboardTest, NewContentsFreeTheOldOnes) {
  Sheet* sheet = new Sheet(app, "Sheet");
  Shape* shape = new Shape(sheet, "Road");
  clipboard->Copy(shape);
  const CLPBDFiller* first = clipboard->GetContentsRef();
  shape->serializable = 0;
  // Copy reports success even when the object serializes nothing. The earlier contents are still
  // replaced, so a later paste makes nothing instead of bringing back old data.
  EXPECT_EQ(clipboard->Copy(shape), 1);
  const CLPBDFiller* empty = clipboard->GetContentsRef();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->IsEmpty(), 1);
  EXPECT_EQ(GetTYRNRegistry()->Verify(first, nullptr), 0) << "even an empty filler replaces the old one";
  EXPECT_EQ(clipboard->Paste(sheet), 0);
  EXPECT_EQ(sheet->GetChildCount(), 1);

  EventLog log;
  log.Watch(clipboard);
  // Setting the filler that is already held must not free it first, since the clipboard would then
  // keep a dead pointer. The log is attached after both copies, so their events are not in it.
  clipboard->SetContents(const_cast<CLPBDFiller*>(empty));
  clipboard->SetContents(nullptr);
  clipboard->Empty();
  EXPECT_TRUE(log.entries.empty()) << "held filler, null filler and emptying send nothing";
  EXPECT_EQ(clipboard->GetContentsRef(), nullptr);
  EXPECT_EQ(GetTYRNRegistry()->Verify(empty, nullptr), 0);
}

TEST_F(ClipboardTest, CutMovesTheObjectOut) {
  Sheet* sheet = new Sheet(app, "Sheet");
  Shape* keep = new Shape(sheet, "Keep");
  keep->cutable = 0;
  clipboard->Copy(sheet);
  const CLPBDFiller* before = clipboard->GetContentsRef();
  // Refusal has to come before any change: the clipboard keeps its earlier filler and the object
  // keeps its parent.
  EXPECT_EQ(clipboard->Cut(keep), 0);
  EXPECT_EQ(clipboard->GetContentsRef(), before);
  EXPECT_EQ(keep->GetParent(), sheet);

  Shape* cut = new Shape(sheet, "Cut");
  cut->vertices = 5;
  EXPECT_EQ(clipboard->Cut(cut), 1);
  // The object leaves its parent at once but is deleted only when the deferred deletions run. With
  // the original gone its name is free, so the pasted object is called "Cut" with no suffix.
  EXPECT_EQ(sheet->GetChildCount(), 1);
  rendertest::RunDeferredDeletions();
  EXPECT_EQ(GetTYRNRegistry()->Verify(cut, nullptr), 0);
  EXPECT_EQ(clipboard->Paste(sheet), 1);
  ASSERT_EQ(sheet->GetChildCount(), 2);
  EXPECT_STREQ(sheet->GetChild(1)->GetNameRef(), "Cut");
  EXPECT_EQ(static_cast<Shape*>(sheet->GetChild(1))->vertices, 5);
}

TEST_F(ClipboardTest, ObjectDataAndOwnersGoingFirst) {
  flavours->RegisterNewFlavour("FLVRShapeSelection", DestroySelection);
  TYRNObject* selection = new TYRNObject(nullptr, "Selection");
  auto* filler = new CLPBDFiller;
  // The filler takes over the parentless selection, and emptying the clipboard destroys it through
  // DestroySelection. The size is only that of a pointer, but it must not be zero or the datum
  // would be refused.
  EXPECT_EQ(filler->SetDataFlavour("FLVRShapeSelection", selection, sizeof(void*)), 1);
  clipboard->SetContents(filler);
  EXPECT_EQ(clipboard->IsDataFlavourAvailable("flvrshapeselection"), 1);
  clipboard->Empty();
  EXPECT_EQ(GetTYRNRegistry()->Verify(selection, nullptr), 0);

  // Held objects destroyed elsewhere first (as at exit, where roots go in
  // no fixed order) are forgotten, not destroyed twice.
  filler = new CLPBDFiller;
  filler->SetTextDataFlavour("text");
  clipboard->SetContents(filler);
  filler->DestroyNow();
  EXPECT_EQ(clipboard->GetContentsRef(), nullptr);
  TYRNObject* nativeFlavour = GetTYRNRegistry()->GetMatchingObject("BMP", "CLPBDNativeFlavour");
  ASSERT_NE(nativeFlavour, nullptr);
  nativeFlavour->DestroyNow();
  // With its object destroyed, the flavour still counts as existing, but looking up id 2 gives a
  // null name, which callers must allow for.
  EXPECT_EQ(flavours->FlavourExists("BMP"), 1);
  EXPECT_EQ(flavours->GetFlavourName(2), nullptr);
}

// A node that counts its deletions.
int gNodesDeleted = 0;
class CountedNode : public PTNInteger {
 public:
  explicit CountedNode(const char* name) : PTNInteger(name, 1) {}
  // The count rises only if nodes are deleted through a virtual destructor.
  ~CountedNode() override { ++gNodesDeleted; }
};

TEST(DestroyPTNTreeContents, DeletesNestedSubtreesWhole) {
  // A null tree is accepted and ignored.
  DestroyPTNTreeContents(nullptr);
  gNodesDeleted = 0;
  auto* root = new PTNSubTree("Root");
  auto* middle = new PTNSubTree("Middle");
  auto* inner = new PTNSubTree("Inner");
  inner->AddChild(new CountedNode("A"));
  inner->AddChild(new CountedNode("B"));
  middle->AddChild(inner);
  middle->AddChild(new CountedNode("C"));
  root->AddChild(middle);
  root->AddChild(new PTNString("Name", "roads"));
  // Every node goes (the sanitizer finds any that stays).
  DestroyPTNTreeContents(root);
  // A and B lie under Inner and C under Middle, so a deletion that reached only the root's direct
  // children would count none of them.
  EXPECT_EQ(gNodesDeleted, 3);
}

}  // namespace

}  // namespace clipboard_test
