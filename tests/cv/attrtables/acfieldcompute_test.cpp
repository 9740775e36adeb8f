// The field calculator run in the interpreter over a memory layer: new and
// existing output fields, type questions, record errors, if-blocks and the
// one-value result.
#include "cv/attrtables/acfieldcompute.h"

#include "cv/attrtables/acbandcompute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "testsupport.h"

namespace {

// Stands in for the calculator's window in both calculators' tests: a test puts the expression
// into text, the calculator reads it through ExpressionText, and what it would show comes back in
// questions, informed and progress. The setters for status, sensitivity and caret do nothing, so a
// test learns nothing from them. Title and text are joined with a bar, which lets one string
// comparison check both. SetView takes a pointer and Compute still uses it later, so the view has
// to live until Compute has returned.
struct View : ACSelectView {
  std::string text;
  // The reply to every question: 1 goes on with the calculation, 2 declines it.
  int answer = 1;
  // Read through SingleValuePressed, so it has to be set before Compute; the result then arrives
  // in informed as text.
  bool single = false;
  std::vector<std::string> questions;
  std::vector<std::string> informed;
  std::string ExpressionText() override { return text; }
  void SetExpressionText(const std::string& t) override { text = t; }
  bool GetCaret(int*, int*) override { return false; }
  void SetCaret(int, int) override {}
  void SetStatus(const std::string&) override {}
  void SetRunSensitive(bool) override {}
  void SetSaveSensitive(bool) override {}
  void SetStopSensitive(bool) override {}
  void SetSingleValueSensitive(bool) override {}
  bool SingleValuePressed() override { return single; }
  void Warn(const std::string&) override {}
  int Ask(const std::string& title, const std::string& t, const std::string&) override {
    questions.push_back(title + "|" + t);
    return answer;
  }
  void Inform(const std::string& title, const std::string& t) override { informed.push_back(title + "|" + t); }
  void Beep() override {}
  // The progress monitor's states: -1 shown and reset, -2 hidden, else
  // the share shown.
  std::vector<double> progress;
  // Called from inside Compute, after the share has been recorded, which is how a test presses
  // Stop at a chosen block. It may be left empty, hence the check before the call: calling an
  // empty std::function throws.
  std::function<void(double)> onProgress;
  void ShowProgressMonitor(bool on) override { progress.push_back(on ? -1 : -2); }
  void SetProgress(double fraction) override {
    progress.push_back(fraction);
    if (onProgress) onProgress(fraction);
  }
};

// Shapes 1 and 2 lie above 100 and shapes 0 and 3 below it, which the if-blocks in the tests count
// on. Doubled, the values are 100, 300, 501 and 160, all whole, so an integer field can hold them
// without loss. The sum is 530.5 and the mean 132.625.
const double kAreas[] = {50.0, 150.0, 250.5, 80.0};

// A point shapefile of four shapes with an area, a count and a name; the
// calculator opened on its layer with the expression.
struct Calculation {
  // Declared before path because members are initialised in the order of their declaration and
  // path is built from it.
  TempDir dir;
  std::string path = dir.file("calc.shp");
  FILE* fp = nullptr;
  GDBLayer_t* gdb = nullptr;
  ACFieldCompute calc{nullptr};
  View view;
  Calculation() {
    SHPRegister();
    fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT");
    gdb = GDBCreateLayer(fp, "calc", "calc", "");
    // The order of these calls fixes the field indexes: area is 0, count 1 and name 2. The records
    // below are filled by these numbers, and the NoData test names count by its 1.
    GDBAddField(gdb, "area", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(gdb, "count", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(gdb, "name", GDB_FIELD_STRING, nullptr);
    for (int i = 0; i < 4; ++i) {
      const int id = GDBCreateShape(gdb, -1);
      GDBShape* shape = GDBShapeAlloc(gdb);
      shape->nVertices = 1;
      // calloc leaves the members that are not set here at zero.
      shape->pasVertices = static_cast<GDBVertex*>(std::calloc(2, sizeof(GDBVertex)));
      shape->pasVertices[0].x = i;
      shape->pasVertices[0].y = i;
      shape->pasRecord[0].d = kAreas[i];
      // The counts are 10, 20, 30 and 40 for shapes 0 to 3.
      shape->pasRecord[1].i = 10 * (i + 1);
      // The string the new record came with is released before its pointer is overwritten, or it
      // would leak; free accepts a null pointer too.
      std::free(shape->pasRecord[2].s);
      shape->pasRecord[2].s = strdup("n");
      GDBSetShape(gdb, id, shape);
      GDBShapeFree(gdb, shape);
    }
    calc.SetAttributeLayer(gdb);
    calc.SetFieldNames();
    // No expression has been given yet at this point; Run supplies it through the view.
    calc.SetView(&view);
  }
  // Close sets fp to null, so a test that closed the file early does not have it closed a second
  // time here.
  ~Calculation() {
    if (fp) GDBClose(fp);
  }
  // For tests that let another program read the shapefile: the file has to be closed first so that
  // it is complete on disk. gdb belongs to the closed file, so Value and Run must not be called
  // afterwards.
  void Close() {
    GDBClose(fp);
    fp = nullptr;
  }
  // Puts the expression in the view, has the calculator take it over, names the output field and
  // its type, then runs. The result 1 does not mean that a field was written: a declined question
  // and a syntax error return 1 as well, so a test also has to look at the field or the messages.
  int Run(const char* expression, const char* output, int type) {
    view.text = expression;
    calc.SyncFromText();
    calc.SetOutput(output, "", type);
    // The null pointer asks for no program text and the 1 runs the calculation; the raster test
    // below passes a string and 0 to get the text alone.
    const int r = calc.Compute(nullptr, 1);
    return r;
  }
  // Looks the field up by name at each call, because Run can add or take away fields. An unknown
  // name gives a negative index, so a test makes sure of the field before reading it. Integer
  // fields come back as double too.
  double Value(const char* field, int id) { return GDBGetValue(gdb, id, GDBGetFieldIndex(gdb, field)); }
};

TEST(FieldCalculator, ANewDoubleFieldGetsTwiceEveryArea) {
  IN_FRESH_PROCESS([] {
    Calculation c;
    // Switched on beforehand, so that finding it on afterwards shows that the run put it back.
    SetIMPReportErrorGUI(1);
    ASSERT_EQ(c.Run("area * 2", "A2", GDB_FIELD_DOUBLE), 1);
    EXPECT_EQ(GetIMPReportErrorGUI(), 1) << "the calculation gives the user back their warnings";
    const int field = GDBGetFieldIndex(c.gdb, "A2");
    ASSERT_GE(field, 0);
    EXPECT_EQ(GDBGetFieldType(c.gdb, field), GDB_FIELD_DOUBLE);
    EXPECT_STREQ(GDBGetFieldFormat(c.gdb, field), "%12.6lf");
    for (int id = 0; id < 4; ++id) EXPECT_DOUBLE_EQ(c.Value("A2", id), 2 * kAreas[id]) << id;
    EXPECT_TRUE(c.view.questions.empty());
    EXPECT_TRUE(c.calc.ErrorReport().empty());
    // ogrinfo reads the file from disk, so it is closed first; from here on the layer is out of
    // use.
    c.Close();
    // Without ogrinfo the checks above still count and just the outside reading is left out.
    if (CommandOutput("command -v ogrinfo").empty()) return;
    const std::string listed = CommandOutput("ogrinfo -ro -q -al " + ShellWord(c.path) + " 2>&1");
    for (double area : kAreas) {
      char line[64];
      // The line is built with %g, which drops trailing zeros: 250.5 doubled is looked for as "A2
      // (Real) = 501".
      std::snprintf(line, sizeof line, "A2 (Real) = %g", 2 * area);
      EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;
    }
  });
}

// The layer's listeners are not told of each record: the loop runs the
// vector layer in batch mode, and the mode is back afterwards.
int gRecordEvents = 0;

TEST(FieldCalculator, TheRecordsAreWrittenWithoutAnEventEach) {
  IN_FRESH_PROCESS([] {
    // Installed before the shapefile is made, so that its layer is tied to a TYRN layer; the check
    // of poOwner below confirms the tie.
    TYRNInstallVectorLayerHooks();
    Calculation c;
    TYRNLayer* vector = fp2TYRNFile(c.fp)->GetLayerRef(GDB_SEG_VECTOR, GDBLayer2Segment(c.gdb));
    ASSERT_NE(vector, nullptr);
    ASSERT_EQ(c.gdb->poOwner, vector);
    // With batch mode off a plain write sends an event, and 0 is also the value the run has to
    // restore.
    TYRNVectorLayerSetBatchMode(c.gdb, 0);
    vector->AddCallback(
        JVectorChangeEvent::Code, [](XOMEvent*) { ++gRecordEvents; }, EvImmediate, nullptr, nullptr);
    GDBField one{};
    one.i = 1;
    GDBSetFieldValue(c.gdb, 0, GDBGetFieldIndex(c.gdb, "count"), one);
    // Shows that the callback works at all; without this a silent callback would pass the check
    // after the run.
    EXPECT_EQ(gRecordEvents, 1) << "a plain write is announced";
    // Into an existing field, so that only the records are written.
    ASSERT_EQ(c.Run("area * 2", "count", GDB_FIELD_INTEGER), 1);
    // Four records were written and the count still stands at the one event from the plain write.
    EXPECT_EQ(gRecordEvents, 1);
    EXPECT_EQ(TYRNVectorLayerGetBatchMode(c.gdb), 0);
    EXPECT_EQ(c.Value("count", 3), 2 * kAreas[3]);
  });
}

TEST(FieldCalculator, ARealIntoAnIntegerFieldAsksAndNoTakesTheNewFieldAway) {
  IN_FRESH_PROCESS([] {
    Calculation c;
    // Declines the question. 50 / 3 is no whole number, so the expression is Double while the
    // field asked for is Integer.
    c.view.answer = 2;
    EXPECT_EQ(c.Run("area / 3", "Third", GDB_FIELD_INTEGER), 1);
    // One question for the whole run, not one for each of the four records.
    ASSERT_EQ(c.view.questions.size(), 1u);
    EXPECT_EQ(c.view.questions[0],
              "Output Type|Warning: Expression evaluates to Double but output field is Integer.  Do you want to "
              "proceed?");
    // The field is looked for by name, and a negative index means that the layer has no such
    // field.
    EXPECT_LT(GDBGetFieldIndex(c.gdb, "Third"), 0);
  });
}

// The error report also opens the message centre through its action.
int gCentreOpened = 0;

TEST(FieldCalculator, ValuesOutsideTheIntegerRangeAreCountedAndListed) {
  IN_FRESH_PROCESS([] {
    // The action as the actions file declares it: valid without a target.
    PTNSubTree definition("InstanceInfo");
    char empty[] = "";
    char* classes[] = {empty, nullptr};
    // The array ends with a null pointer, which marks its end for the list.
    definition.AddChild(new PTNStringList("Classes", classes));
    auto* open = new TYRNAction(GetActionRegistry(), "OpenMessageCentre", &definition);
    open->SetHandlers(
        [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* {
          // Counts the calls so that the test can tell a run with errors from one without.
          ++gCentreOpened;
          return nullptr;
        },
        nullptr);
    // Confirms that a lookup by name finds this very action; otherwise a count of 0 below would
    // prove nothing.
    ASSERT_EQ(FindAction("OpenMessageCentre"), open);
    Calculation c;
    // The control run: 100, 300, 501 and 160 all fit an integer, so nothing is reported and the
    // centre stays shut.
    ASSERT_EQ(c.Run("area * 2", "Fine", GDB_FIELD_INTEGER), 1);
    EXPECT_EQ(gCentreOpened, 0);
    // Shapes 1 and 2 take the first branch, and 3000000000 is above 2147483647, the largest 32-bit
    // integer. Shapes 0 and 3 take the else branch and get their area, which shows that errors in
    // some records do not keep the others from being written.
    ASSERT_EQ(c.Run("if (area > 100) then\n3000000000.0\nelse\narea\nendif", "Big", GDB_FIELD_INTEGER), 1);
    EXPECT_EQ(c.calc.ErrorReport(), "There were 2 records with computation errors.  Shapes:\n 1 2");
    EXPECT_EQ(gCentreOpened, 1);
    EXPECT_EQ(c.Value("Big", 0), 50);
    EXPECT_EQ(c.Value("Big", 3), 80);
  });
}

TEST(FieldCalculator, AnIfBlockSkipsRecordsOfAnExistingFieldButZeroesANewOne) {
  IN_FRESH_PROCESS([] {
    Calculation c;
    c.view.answer = 1;
    // Without an else the block gives no value for areas of 100 or less. In count, shapes 0 and 3
    // therefore keep their 10 and 40.
    ASSERT_EQ(c.Run("if (area > 100) then\n1\nendif", "count", GDB_FIELD_INTEGER), 1);
    const double expected[] = {10, 1, 1, 40};
    for (int id = 0; id < 4; ++id) EXPECT_EQ(c.Value("count", id), expected[id]) << id;
    // The same expression into a field that does not exist yet: shapes 0 and 3 have no earlier
    // value to keep and read 0.
    ASSERT_EQ(c.Run("if (area > 100) then\n1\nendif", "Flag", GDB_FIELD_INTEGER), 1);
    const double fresh[] = {0, 1, 1, 0};
    for (int id = 0; id < 4; ++id) EXPECT_EQ(c.Value("Flag", id), fresh[id]) << id;
  });
}

TEST(FieldCalculator, SingleValueShowsTheMeanOnce) {
  IN_FRESH_PROCESS([] {
    Calculation c;
    c.view.single = true;
    // The output name is empty because the result goes to the dialog instead of a field. The mean
    // is one value for the whole layer, so a single message is expected, not one for each record.
    ASSERT_EQ(c.Run("FieldValueMean(area)", "", GDB_FIELD_DOUBLE), 1);
    ASSERT_EQ(c.view.informed.size(), 1u);
    const std::string shown = c.view.informed[0];
    const std::string prefix = "Single Value Result|Result: ";
    // Checked before the number is cut out, since substr throws when the text is shorter than the
    // prefix.
    ASSERT_EQ(shown.compare(0, prefix.size(), prefix), 0) << shown;
    const double mean = std::accumulate(std::begin(kAreas), std::end(kAreas), 0.0) / 4;
    EXPECT_NEAR(std::stod(shown.substr(prefix.size())), mean, 1e-6) << shown;
    // numpy's mean of the areas the file holds.
    c.Close();
    // The import prints nothing when it succeeds. A missing interpreter or module writes an error,
    // which 2>&1 brings into the output, so any text at all means that the comparison is left out.
    if (CommandOutput("/usr/bin/python3 -c 'import numpy, osgeo' 2>&1") != "") return;
    WriteFile(c.dir.file("mean.py"), "import numpy\nfrom osgeo import ogr\nd = ogr.Open('" + c.path +
                                         "')\nprint('%.6f' % numpy.mean([f.GetField('area') for f in "
                                         "d.GetLayer(0)]))\n");
    // The script prints six decimals, which matches the tolerance of 1e-6.
    EXPECT_NEAR(std::stod(CommandOutput("/usr/bin/python3 " + ShellWord(c.dir.file("mean.py")))),
                std::stod(shown.substr(prefix.size())), 1e-6);
  });
}

// A record whose field holds its NoData value gets the output's NoData
// and counts as no error; compared with NoData it is not marked at all.
TEST(FieldCalculator, NoDataRecordsAreWrittenAsNoDataAndAComparisonDoesNotMarkThem) {
  IN_FRESH_PROCESS([] {
    Calculation c;
    // Field 1 is count and shape 1 holds 20, so from here on that one record counts as NoData.
    GDBSetFieldNoDataValue(c.gdb, 1, "20");
    ASSERT_EQ(c.Run("count * 2", "Twice", GDB_FIELD_DOUBLE), 1);
    // The test sets no NoData value on Twice; the run has to provide one, and it is read back here
    // because the expected value of shape 1 depends on it.
    const char* outputNoData = GDBGetFieldNoDataValue(c.gdb, GDBGetFieldIndex(c.gdb, "Twice"));
    ASSERT_NE(outputNoData, nullptr);
    // The shapefile keeps the NoData value to its own precision.
    const double twice[] = {20, std::atof(outputNoData), 60, 80};
    // Comparing the ratio with 1 makes the tolerance relative, so one limit serves both the small
    // results and the NoData value, whatever its size.
    for (int id = 0; id < 4; ++id) EXPECT_NEAR(c.Value("Twice", id) / twice[id], 1.0, 1e-6) << id;
    EXPECT_TRUE(c.calc.ErrorReport().empty()) << c.calc.ErrorReport();
    // The comparison itself yields an ordinary answer: shape 1 takes the first branch and is
    // written as 1, not as the NoData of the output.
    ASSERT_EQ(c.Run("if (count = NoData) then\n1\nelse\n0\nendif", "IsNoData", GDB_FIELD_DOUBLE), 1);
    const double marked[] = {0, 1, 0, 0};
    for (int id = 0; id < 4; ++id) EXPECT_EQ(c.Value("IsNoData", id), marked[id]) << id;
  });
}

// An error inside the script leaves the interpreter ready for the next
// calculation and the user's warnings on.
TEST(FieldCalculator, AFailingRecordLeavesTheNextCalculationWhole) {
  IN_FRESH_PROCESS([] {
    Calculation c;
    SetIMPReportErrorGUI(1);
    // The return value is left unchecked; what matters is the state the run leaves behind. Field
    // number 99 is far beyond the fields of the layer.
    c.Run("Field(99, 0) + 1", "Bad", GDB_FIELD_DOUBLE);
    EXPECT_EQ(GetIMPReportErrorGUI(), 1);
    // Uses the same calculator again, and the counts give 11, 21, 31 and 41.
    ASSERT_EQ(c.Run("count + 1", "Next", GDB_FIELD_INTEGER), 1);
    for (int id = 0; id < 4; ++id) EXPECT_EQ(c.Value("Next", id), 10 * (id + 1) + 1) << id;
  });
}

TEST(FieldCalculator, ASyntaxErrorNamesTheExpressionLine) {
  IN_FRESH_PROCESS([] {
    Calculation c;
    EXPECT_EQ(c.Run("local double a\na * * 2", "Bad", GDB_FIELD_DOUBLE), 1);
    // Reported to the trace only while the calculation runs.
    EXPECT_STREQ(IMPErrString(), "Warning: Syntax error in expression on line 2: 'a * * 2'.\n");
    // A program that does not parse must leave no empty output field in the shapefile.
    EXPECT_LT(GDBGetFieldIndex(c.gdb, "Bad"), 0);
  });
}

}  // namespace

namespace {

// The raster calculator's Export hands out the program without the stop
// check; the program the interpreter is given parses in its grammar.
TEST(RasterCalculator, ExportLeavesOutTheStopCheckAndTheProgramParses) {
  IN_FRESH_PROCESS([] {
    ACBandCompute calc(nullptr);
    View view;
    calc.SetView(&view);
    calc.SetSourceFileName("f.zyq");
    // Output goes to channel 3. The last argument names the mask channel, which turns into the
    // condition on %%5 around the assignment in the program.
    calc.SetOutputTarget("", "3", false, "5");
    // A backslash at the end of a line continues the expression. The backslash and the line break
    // each become a space, so with the space already there three stand before %2.
    view.text = "%1 + \\\n%2";
    std::string program;
    // With a string and 0 the program is only handed out, not run.
    ASSERT_EQ(calc.Compute(&program, 0), 1);
    EXPECT_EQ(program, "MODEL ON \"f.zyq\"\nif (%%5(@x, @y) = 1) then\n%3 = %1 +   %2\nendif\nENDMODEL");
    ASSERT_EQ(calc.Compute(nullptr, 1), 1) << (IMPErrString() ? IMPErrString() : "");
    TempDir dir;
    const std::string file = dir.file("sum.vrn");
    ASSERT_TRUE(calc.ExportTo(file));
    // The exported file holds the same text with one line break added, and its name becomes the
    // name of the expression.
    EXPECT_EQ(ReadFile(file), program + "\n");
    EXPECT_EQ(calc.ExpressionName(), file);
  });
}

}  // namespace

namespace {

// A one-value raster expression without channels runs in the interpreter
// and shows its result.
TEST(RasterCalculator, ASingleValueIsPrintedIntoTheResultDialog) {
  IN_FRESH_PROCESS([] {
    ACBandCompute calc(nullptr);
    View view;
    view.single = true;
    calc.SetView(&view);
    // Pow(2, 3) is 8, and with 4.5 added the result is 12.5. No source file or output is set, as
    // the expression reads no channel.
    view.text = "Pow(2, 3) + 4.5";
    ASSERT_EQ(calc.Compute(nullptr, 1), 1);
    ASSERT_EQ(view.informed.size(), 1u);
    EXPECT_EQ(view.informed[0], "Single Value Result|Result: 12.5");
  });
}

}  // namespace

namespace {

// The raster calculator's program run by the interpreter over a real
// file: %1 + %2 into channel 3, and the same under a mask of the pixels
// where channel 1 is odd written into channel 4, agree pixel for pixel
// with numpy on the same arrays.
TEST(RasterCalculator, TheModelWritesTheChannelsNumpyComputes) {
  const int w = 23, h = 17;
  TempDir dir;
  const std::string path = dir.file("scene.zyq");
  std::vector<uint8_t> a(w * h), b(w * h);
  for (int i = 0; i < w * h; ++i) {
    // The limits keep the results within a byte: a is at most 119 and b at most 109, so the sum
    // stays at or below 228 and twice a at or below 238. Larger values would bring overflow into a
    // comparison that is about the expressions.
    a[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) % 120);
    b[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 13) % 110);
  }
  FILE* raw = std::fopen(dir.file("ab.u8").c_str(), "wb");
  ASSERT_NE(raw, nullptr);
  // Both arrays go into one file, a first; the script splits it again at w * h, which is 391.
  std::fwrite(a.data(), 1, a.size(), raw);
  std::fwrite(b.data(), 1, b.size(), raw);
  std::fclose(raw);
  // The values are widened to int before the arithmetic so that numpy does not wrap them at 256.
  // The script prints the 391 sums first and the 391 masked values after them.
  const std::string computed = CommandOutput(
      "/usr/bin/python3 -c 'import numpy as np, sys; v = np.fromfile(sys.argv[1], np.uint8).astype(int); "
      "a, b = v[:" +
      std::to_string(w * h) + "], v[" + std::to_string(w * h) +
      ":]; "
      "print(\" \".join(str(x) for x in np.concatenate([a + b, np.where(a % 2 == 1, a * 2, 0)])))' " +
      ShellWord(dir.file("ab.u8")) + " 2>/dev/null");
  std::vector<int> expected;
  for (const char* s = computed.c_str(); *s;) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // strtol moves no further when only the closing line break is left, and without this the loop
    // would never end.
    if (end == s) break;
    expected.push_back(static_cast<int>(v));
    s = end;
  }
  // Expects 782 numbers. If python or numpy is missing the output is empty and the count falls
  // short, so the test is skipped before any file is made.
  if (expected.size() != static_cast<size_t>(2 * w * h)) GTEST_SKIP() << "numpy is not at hand";
  IN_FRESH_PROCESS([&] {
    ALLRegister();
    // Channels 1 and 2 are the inputs, 3 and 4 take the two results and 5 holds the mask.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), w, h, 5, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, w, h, a.data(), w, h, 1, &channel);
    channel = 2;
    GDBByteChanIO(fp, 1, 0, 0, w, h, b.data(), w, h, 1, &channel);
    // The mask: channel 5 holds 1 where channel 1 is odd.
    std::vector<uint8_t> odd(a.size());
    for (size_t i = 0; i < a.size(); ++i) odd[i] = a[i] % 2;
    channel = 5;
    GDBByteChanIO(fp, 1, 0, 0, w, h, odd.data(), w, h, 1, &channel);
    // Closed so that the calculators, which are given the path alone, find the channels on disk.
    GDBClose(fp);
    View view;
    {
      ACBandCompute calc(nullptr);
      calc.SetView(&view);
      calc.SetSourceFileName(path);
      // No mask is named here, so every pixel gets its sum.
      calc.SetOutputTarget("", "3", false, "");
      view.text = "%1 + %2";
      ASSERT_EQ(calc.Compute(nullptr, 1), 1) << (IMPErrString() ? IMPErrString() : "");
    }
    {
      ACBandCompute calc(nullptr);
      calc.SetView(&view);
      calc.SetSourceFileName(path);
      calc.SetOutputTarget("", "4", false, "");
      // The mask is tested in the expression itself this time. The else branch writes 0, so pixels
      // with an even channel 1 get a value as well.
      view.text = "if (%5 = 1) then\n%1 * 2\nelse\n0\nendif";
      ASSERT_EQ(calc.Compute(nullptr, 1), 1) << (IMPErrString() ? IMPErrString() : "");
    }
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> sum(a.size()), masked(a.size());
    channel = 3;
    GDBByteChanIO(fp, 0, 0, 0, w, h, sum.data(), w, h, 1, &channel);
    channel = 4;
    GDBByteChanIO(fp, 0, 0, 0, w, h, masked.data(), w, h, 1, &channel);
    GDBClose(fp);
    int wrong = 0;
    for (int i = 0; i < w * h; ++i) {
      wrong += sum[static_cast<size_t>(i)] != expected[static_cast<size_t>(i)];
      // The masked values start at w * h in the expected list. Pixel 1 has a = 7 and b = 13, so
      // its sum is 20 and its masked value 14.
      wrong += masked[static_cast<size_t>(i)] != expected[static_cast<size_t>(w * h + i)];
    }
    EXPECT_EQ(wrong, 0) << "first sum " << int(sum[1]) << " want " << expected[1] << ", first masked " << int(masked[1])
                        << " want " << expected[static_cast<size_t>(w * h + 1)];
  });
}

}  // namespace

namespace {

// A file of 70 pixels by 1000 lines runs in blocks of 100 lines: the
// monitor shows the share done before each block, 0.0 to 0.9; Stop
// pressed during the fourth block ends the run after it, so the lines of
// the first four blocks are written and the rest keep their zeros.
TEST(RasterCalculator, ProgressGoesByBlocksAndStopEndsAfterTheBlock) {
  const int w = 70, h = 1000;
  TempDir dir;
  const std::string path = dir.file("tall.zyq");
  IN_FRESH_PROCESS([&] {
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), w, h, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> a(static_cast<size_t>(w * h));
    // The values run from 0 to 199, so the result of %1 + 1 runs from 1 to 200: it fits a byte and
    // is never 0, which lets a zero in the output stand for a line that was not written.
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i % 200);
    int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, w, h, a.data(), w, h, 1, &channel);
    GDBClose(fp);
    // Runs the same expression into the given channel and returns what the monitor showed. The
    // view is declared before the calculator and so outlives it. The callback holds references to
    // locals of this lambda, which is enough because it is called during Compute.
    auto run = [&](int target, const std::function<void(ACBandCompute*, double)>& onProgress) {
      View view;
      ACBandCompute calc(nullptr);
      calc.SetView(&view);
      calc.SetSourceFileName(path);
      calc.SetOutputTarget("", std::to_string(target), false, "");
      if (onProgress) view.onProgress = [&](double f) { onProgress(&calc, f); };
      view.text = "%1 + 1";
      // A run ended by Stop returns 1 too, so the caller has to tell it from a full one by the
      // progress or the pixels.
      EXPECT_EQ(calc.Compute(nullptr, 1), 1) << (IMPErrString() ? IMPErrString() : "");
      return view.progress;
    };
    const std::vector<double> whole = run(2, nullptr);
    // Shown, ten shares and hidden make 12 entries.
    ASSERT_EQ(whole.size(), 12u);
    EXPECT_EQ(whole.front(), -1);
    EXPECT_EQ(whole.back(), -2);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(whole[static_cast<size_t>(i + 1)], i / 10.0, 1e-9) << i;
    const std::vector<double> stopped = run(3, [](ACBandCompute* calc, double f) {
      // The shares go up by 0.1, so 0.3 is the first above 0.25, and it is shown before the fourth
      // block.
      if (f > 0.25) calc->Stop();
    });
    // Shown, the shares 0.0, 0.1, 0.2 and 0.3, and hidden: the monitor is taken down after a stop
    // as well.
    EXPECT_EQ(stopped.size(), 6u);
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> all(a.size()), part(a.size());
    channel = 2;
    GDBByteChanIO(fp, 0, 0, 0, w, h, all.data(), w, h, 1, &channel);
    channel = 3;
    GDBByteChanIO(fp, 0, 0, 0, w, h, part.data(), w, h, 1, &channel);
    GDBClose(fp);
    int wrongAll = 0, wrongPart = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      wrongAll += all[i] != a[i] + 1;
      // Four blocks of 100 lines are the first 400 * 70 = 28000 pixels; from there on the channel
      // has to be 0.
      wrongPart += part[i] != (i < static_cast<size_t>(400 * w) ? a[i] + 1 : 0);
    }
    EXPECT_EQ(wrongAll, 0);
    EXPECT_EQ(wrongPart, 0);
  });
}

}  // namespace
