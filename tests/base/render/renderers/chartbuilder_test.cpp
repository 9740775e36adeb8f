/*
 * Checks that a chart survives being stored through its builder. The factory makes a chart from a
 * kind number, a builder wraps it, and the builder writes the kind, the configuration and the
 * legend settings to a parse tree or to a .prf file, from which a second builder makes a new
 * chart; series are not carried over. The file tests share a fixture that redirects the user
 * directory and the home directory into a scratch tree before a test body runs. The remaining
 * tests cover refused names, failing writes, descriptor leaks and the search for configuration
 * files.
 */
#include "base/render/renderers/chartbuilder.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chartconverter.h"
#include "base/render/renderers/chartlegend.h"
#include "base/render/renderers/chartpie.h"
#include "base/render/renderers/chartxy.h"
#include "base/xom/parsetree.h"
#include "chart_testutil.h"
#include "testsupport.h"

namespace chartbuilder_test {

namespace {

template <class T>
using Owned = TYRNOwned<T>;

// Head of a file written by a builder that has not read comments from a file. The blank at the end
// of the second line is part of the text, and the same wording is repeated as one string in
// CommentLinesOfTheFileReadAreWrittenBack, so both must change together.
const char* const kBuiltInHeader[] = {
    "#",
    "# This is the format for a Chart config file. Note that this file ",
    "# follows the XOMParseTree and TYRNObject serialization syntax and scheme.",
    "# If you want more information then read the documentation on those classes.",
    "#",
    "#",
};

// Numbers outside the known kinds, here 5 and -1, must give a null chart rather than some default
// kind. A fresh chart already has a configuration but no data source, and its base type starts at
// 0.
TEST(ChartFactoryTest, KindsByNumber) {
  struct Case {
    int type;
    const char* className;
  };
  const Case cases[] = {{CHART_BAR, "TYRNChartBar"},
                        {CHART_LINE, "TYRNChartLine"},
                        {CHART_STACKED, "TYRNChartStacked"},
                        {CHART_SCATTER, "TYRNChartScatter"},
                        {CHART_PIE, "TYRNChartPie"},
                        {5, nullptr},
                        {-1, nullptr}};
  for (const Case& c : cases) {
    Owned<TYRNChart> chart(TYRNChartFactory::CreateChart(c.type));
    // A null class name marks a number for which no chart may be made, so the checks that
    // dereference the chart are skipped.
    if (!c.className) {
      EXPECT_EQ(chart, nullptr) << c.type;
      continue;
    }
    ASSERT_NE(chart, nullptr) << c.type;
    EXPECT_EQ(chart->GetType(), c.type);
    EXPECT_STREQ(chart->GetClassName(), c.className);
    EXPECT_EQ(chart->GetChartVDS(), nullptr);
    EXPECT_EQ(chart->GetChartBaseType(), 0);
    EXPECT_NE(chart->GetConfig(), nullptr);
  }
}

// A chart whose configuration differs from the default where a file would
// show it, with series that a stored chart does not keep.
Owned<TYRNChart> MarkedPie(int kind = CHART_PIE) {
  Owned<TYRNChart> chart(TYRNChartFactory::CreateChart(kind));
  chart->GetConfig()->GetTitleConfig()->SetText("Harvest by region");
  chart->GetConfig()->SetOutlineWidth(2.5);
  chart->GetLegend()->GetConfig()->GetTitleConfig()->SetText("Regions");
  // The data give the later checks for zero series their meaning: without them those checks would
  // also pass on a chart that never had a series.
  charttest::Fill(chart.get(), {{1, 2}, {3, 4}});
  return chart;
}

// Goes through the registry from end to end: the builder is serialized, the registry recreates an
// object from the tree, and the new builder must hold a separate chart with the same kind and
// settings.
TEST(ChartBuilderTest, RecreatedFromItsTreeWithAChartOfTheStoredKind) {
  RegisterChartClasses();
  EXPECT_EQ(GetTYRNRegistry()->GetCreateFunc("TYRNChartBuilder"), &TYRNChartBuilder::Create);
  Owned<TYRNChart> chart = MarkedPie();
  Owned<TYRNChartBuilder> builder(new TYRNChartBuilder(chart.get(), nullptr));
  std::unique_ptr<PTNSubTree> tree(builder->SerializeTree());
  ASSERT_NE(tree, nullptr);
  const auto* info = static_cast<const PTNSubTree*>(tree->GetChild("InstanceInfo", "PTNSubTree"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetChildAsInteger("ChartType"), CHART_PIE);
  ASSERT_NE(info->GetChild("Chart", "PTNSubTree"), nullptr);
  // The converter's subtree is written even though the builder was given a null converter. Reading
  // it back still leaves the converter null, as the last check of this test shows.
  ASSERT_NE(info->GetChild("DataConverter", "PTNSubTree"), nullptr);

  Owned<TYRNObject> made(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), nullptr));
  auto* recreated = dynamic_cast<TYRNChartBuilder*>(made.get());
  ASSERT_NE(recreated, nullptr);
  // The recreated chart gets a holder of its own. It is declared after the builder's holder and is
  // therefore released before it.
  Owned<TYRNChart> read(recreated->GetChart());
  ASSERT_NE(read, nullptr);
  EXPECT_NE(read.get(), chart.get());
  EXPECT_EQ(read->GetType(), CHART_PIE);
  EXPECT_STREQ(read->GetConfig()->GetTitleConfig()->GetText(), "Harvest by region");
  EXPECT_EQ(read->GetConfig()->GetOutlineWidth(), 2.5);
  EXPECT_STREQ(read->GetLegend()->GetConfig()->GetTitleConfig()->GetText(), "Regions");
  EXPECT_EQ(read->GetNumOfSeries(), 0);
  EXPECT_EQ(recreated->GetDataConverter(), nullptr);
}

// Builds the InstanceInfo tree by hand instead of taking it from a builder, which pins down the
// layout Create reads: the integer ChartType next to a Chart subtree filled by the chart itself.
TEST(ChartBuilderTest, ATreeOfKindOneGivesALineChartWithTheTreesSettings) {
  Owned<TYRNChart> source(TYRNChartFactory::CreateChart(CHART_LINE));
  auto* line = static_cast<TYRNConfigChartLine*>(source->GetConfig());
  line->GetTitleConfig()->SetText("Rainfall");
  line->GetYAxisConfig()->GetAxisLabelConfig()->SetText("mm");
  source->GetLegend()->GetConfig()->SetOutlineWidth(3.0);
  charttest::Fill(source.get(), {{1, 2, 3}});
  PTNSubTree info("InstanceInfo");
  info.AddChild(new PTNInteger("ChartType", CHART_LINE));
  auto* chartTree = new PTNSubTree("Chart");
  // The subtree is attached while still empty and filled through the pointer kept here, so the
  // chart writes straight into the tree that Create will read.
  info.AddChild(chartTree);
  ASSERT_EQ(source->Serialize(chartTree), 1);

  Owned<TYRNObject> made(TYRNChartBuilder::Create(nullptr, nullptr, &info));
  auto* builder = dynamic_cast<TYRNChartBuilder*>(made.get());
  ASSERT_NE(builder, nullptr);
  Owned<TYRNChart> read(builder->GetChart());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetType(), CHART_LINE);
  auto* readConfig = dynamic_cast<TYRNConfigChartLine*>(read->GetConfig());
  ASSERT_NE(readConfig, nullptr);
  EXPECT_STREQ(readConfig->GetTitleConfig()->GetText(), "Rainfall");
  EXPECT_STREQ(readConfig->GetYAxisConfig()->GetAxisLabelConfig()->GetText(), "mm");
  EXPECT_EQ(read->GetLegend()->GetConfig()->GetOutlineWidth(), 3.0);
  EXPECT_EQ(read->GetNumOfSeries(), 0);
}

// Follows one builder through two reads. Kind 9 matches no chart, yet Deserialize still answers 1
// and leaves the builder without a chart.
TEST(ChartBuilderTest, AStoredKindReplacesTheChartDroppingOnlyOneTheBuilderMade) {
  Owned<TYRNChart> given(TYRNChartFactory::CreateChart(CHART_PIE));
  Owned<TYRNChartBuilder> builder(new TYRNChartBuilder(given.get(), nullptr));
  PTNSubTree pie("InstanceInfo");
  pie.AddChild(new PTNInteger("ChartType", CHART_PIE));
  PTNSubTree unknown("InstanceInfo");
  unknown.AddChild(new PTNInteger("ChartType", 9));

  ASSERT_EQ(builder->Deserialize(&pie), 1);
  // Kept as a bare pointer on purpose: the second Deserialize destroys this chart, and afterwards
  // the address serves only as a key for asking the registry whether the object is still alive.
  TYRNChart* first = builder->GetChart();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, given.get());
  // The chart passed in by the caller must outlive its replacement, because it still belongs to
  // the test's holder.
  EXPECT_TRUE(GetTYRNRegistry()->Verify(given.get(), "TYRNChartPie"));
  ASSERT_EQ(builder->Deserialize(&unknown), 1);
  EXPECT_EQ(builder->GetChart(), nullptr);
  EXPECT_FALSE(GetTYRNRegistry()->Verify(first, nullptr));

  // Without a chart only the converter's subtree is written.
  PTNSubTree written("InstanceInfo");
  ASSERT_EQ(builder->Serialize(&written), 1);
  // A count of one proves that neither ChartType nor Chart was written.
  ASSERT_EQ(written.GetChildren().GetCount(), 1);
  EXPECT_NE(written.GetChild("DataConverter", "PTNSubTree"), nullptr);
  EXPECT_EQ(builder->Serialize(nullptr), 0);
  EXPECT_EQ(builder->Deserialize(nullptr), 0);
  EXPECT_EQ(TYRNChartBuilder::Create(nullptr, nullptr, nullptr), nullptr);
}

// Configuration files in scratch user and installation trees.
class ChartFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: mkdir creates one level at a time, so home must exist before home/etc.
    for (const char* t : {"user", "home", "home/etc"}) ASSERT_EQ(mkdir(trees.file(t).c_str(), 0700), 0);
    // The home directory is a setting of the whole process, set through a call and not through a
    // scoped variable. Its expanded value is kept so that TearDown can put it back for the tests
    // that follow.
    savedHome = IMPMunge("$ZYQHOME");
    IMPSetZYQHome(trees.file("home").c_str());
  }
  void TearDown() override { IMPSetZYQHome(savedHome.c_str()); }
  std::string User(const std::string& name) const { return trees.file("user/" + name); }
  // Lists the user directory without names that start with a dot. The order is whatever readdir
  // gives, and a directory that cannot be opened also yields an empty list.
  std::vector<std::string> UserFiles() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(trees.file("user").c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  // Must stay the first member: the initializers below ask it for paths, and as the first one
  // built it is the last one destroyed. The nogroup and nomaster directories are not created by
  // the fixture, so a search at those levels has nothing to find.
  TempDir trees;
  ScopedEnv user{"ZYQUSER", trees.file("user").c_str()};
  ScopedEnv group{"ZYQGROUP", trees.file("nogroup").c_str()};
  ScopedEnv master{"ZYQMASTER", trees.file("nomaster").c_str()};
  std::string savedHome;
};

// The count includes the two dot entries and the descriptor opendir itself uses, so a single
// result is too high and only a comparison of two calls is meaningful. Where /proc is not
// available it is 0.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

TEST_F(ChartFilesTest, WrittenFileStartsWithTheHeaderAndReadsBackToTheSameText) {
  for (int kind : {CHART_BAR, CHART_LINE, CHART_STACKED, CHART_SCATTER, CHART_PIE}) {
    SCOPED_TRACE(kind);
    Owned<TYRNChart> chart = MarkedPie(kind);
    Owned<TYRNChartBuilder> builder(new TYRNChartBuilder(chart.get(), nullptr));
    ASSERT_EQ(builder->WriteConfigFile("TYRNChartBuilder"), 1);
    const std::string text = ReadFile(User("TYRNChartBuilder.prf"));
    const std::vector<std::string> lines = TextLines(text);
    // Six header lines take indexes 0 to 5 and index 6 opens the object, so there must be more
    // than seven lines for the object to have content.
    ASSERT_GT(lines.size(), 7u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i], kBuiltInHeader[i]);
    EXPECT_EQ(lines[6], "(TYRNChartBuilder SubTree");

    // A builder file is read back by the builder's class name.
    Owned<TYRNObject> read(TYRNChartBuilder::ReadConfigFile("TYRNChartBuilder"));
    auto* again = dynamic_cast<TYRNChartBuilder*>(read.get());
    ASSERT_NE(again, nullptr);
    Owned<TYRNChart> readChart(again->GetChart());
    ASSERT_NE(readChart, nullptr);
    EXPECT_EQ(readChart->GetType(), kind);
    EXPECT_STREQ(readChart->GetConfig()->GetTitleConfig()->GetText(), "Harvest by region");
    // The builder just read met the header as ordinary comments. Equal text shows that it writes
    // those back in place of the built-in header and not in addition to it.
    ASSERT_EQ(again->WriteConfigFile("copy"), 1);
    EXPECT_EQ(ReadFile(User("copy.prf")), text);
  }
}

TEST_F(ChartFilesTest, CommentLinesOfTheFileReadAreWrittenBack) {
  Owned<TYRNChart> chart = MarkedPie();
  Owned<TYRNChartBuilder> builder(new TYRNChartBuilder(chart.get(), nullptr));
  ASSERT_EQ(builder->WriteConfigFile("TYRNChartBuilder"), 1);
  // Cuts off the header by its length, so that the body begins at the line opening the
  // TYRNChartBuilder subtree.
  const std::string body =
      ReadFile(User("TYRNChartBuilder.prf"))
          .substr(std::string("#\n# This is the format for a Chart config file. Note that this file \n"
                              "# follows the XOMParseTree and TYRNObject serialization syntax and scheme.\n"
                              "# If you want more information then read the documentation on those classes.\n#\n#\n")
                      .size());
  // The blank line is lost on writing, and the note after the body moves up to join the other
  // comments, since comments are written together ahead of the tree. The built-in header does not
  // come back.
  WriteFile(User("TYRNChartBuilder.prf"), "# Harvest charts\n\n#   kept as written\n" + body + "# trailing note\n");

  Owned<TYRNObject> read(TYRNChartBuilder::ReadConfigFile("TYRNChartBuilder"));
  auto* again = dynamic_cast<TYRNChartBuilder*>(read.get());
  ASSERT_NE(again, nullptr);
  Owned<TYRNChart> readChart(again->GetChart());
  ASSERT_EQ(again->WriteConfigFile("copy"), 1);
  EXPECT_EQ(ReadFile(User("copy.prf")), "# Harvest charts\n#   kept as written\n# trailing note\n" + body);
}

TEST_F(ChartFilesTest, RefusedNamesAndFailedWritesGiveZero) {
  Owned<TYRNChart> chart = MarkedPie();
  Owned<TYRNChartBuilder> builder(new TYRNChartBuilder(chart.get(), nullptr));
  // Covers no name at all, names with either kind of slash, the parent directory and a name
  // holding a variable.
  const char* const refused[] = {nullptr, "", "../escaped", "sub/chart", "sub\\chart", "..", "$ZYQHOME"};
  for (const char* name : refused) EXPECT_EQ(builder->WriteConfigFile(name), 0) << (name ? name : "(null)");
  EXPECT_EQ(UserFiles(), std::vector<std::string>{});
  struct stat st;
  // The name "../escaped" would land one level above the user directory, where the listing just
  // checked could not show it.
  EXPECT_NE(stat(trees.file("escaped.prf").c_str(), &st), 0);

  // A write that fails (the disk is full) is a failure, not a file.
  ASSERT_EQ(symlink("/dev/full", User("full.prf").c_str()), 0);
  // Opening /dev/full succeeds and the error appears only once data is flushed, so success must
  // not be reported on the strength of the open alone.
  EXPECT_EQ(builder->WriteConfigFile("full"), 0);
  // An open that fails is trapped even where errors end the task, and that
  // setting is back afterwards.
  ASSERT_EQ(mkdir(User("folder.prf").c_str(), 0700), 0);
  const int former = IMPFatal(1);
  EXPECT_EQ(builder->WriteConfigFile("folder"), 0);
  // IMPFatal returns the value it replaces. This call therefore restores the test's former setting
  // and at the same time shows that 1 was still in force after the failed write.
  EXPECT_EQ(IMPFatal(former), 1);
}

TEST_F(ChartFilesTest, ReadingAnotherTreeOrNoFileGivesNothingAndClosesTheFile) {
  // Two different mismatches: here neither the file name nor the tree is the builder's, while the
  // next file has the builder's name but holds another tree.
  WriteFile(User("other.prf"), "# comment\n(Other SubTree\n  (Name String \"x\")\n)\n");
  WriteFile(User("TYRNChartBuilder.prf"), "(Other SubTree\n)\n");
  // Taken before the first read, so a file left open on one of the refusing paths raises the later
  // count.
  const int before = OpenDescriptors();
  for (const char* name : {"other", "TYRNChartBuilder", "absent", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(TYRNChartBuilder::ReadConfigFile(name), nullptr) << (name ? name : "(null)");
  EXPECT_EQ(OpenDescriptors(), before);
  // The plain converter cannot be recreated: its file reads as nothing.
  WriteFile(User("TYRNChartDataConverter.prf"), "(TYRNChartDataConverter SubTree\n  (Name String \"\")\n)\n");
  EXPECT_EQ(TYRNChartDataConverter::ReadConfigFile("TYRNChartDataConverter"), nullptr);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ChartFilesTest, ConfigurationSearchTracesWhatItDoesNotFind) {
  WriteFile(trees.file("home/etc/found.cfg"), "x");
  EXPECT_EQ(TakeText(TYRNChartBuilder::GetConfigFileName()), "Test");
  // With 0 the answer is the .prf path in the user directory although no such file exists; with 1
  // it is the .cfg path below the home directory.
  EXPECT_EQ(TakeText(TYRNChartBuilder::GetFullConfigFilePath("found", 0)), User("found.prf"));
  EXPECT_EQ(TakeText(TYRNChartBuilder::GetFullConfigFilePath("found", 1)), trees.file("home/etc/found.cfg"));
  // Both captures must be in place before the searches run. A name that is not found may leave a
  // line in the trace but must not reach the user as a warning.
  Warnings shown;
  TraceCapture traces(1);
  EXPECT_EQ(TYRNChartBuilder::IsConfigFile("found"), 1);
  EXPECT_EQ(TYRNChartBuilder::IsConfigFile("missing"), 0);
  EXPECT_EQ(TYRNChartDataConverter::IsConfigFile("missing"), 0);
  EXPECT_EQ(shown.seen, std::vector<std::string>{});
  // The prefix tells which class ran the search, so the builder and the converter each have to
  // trace under their own name.
  EXPECT_NE(traces.text().find("TYRNChartBuilder::DiscardWarnings:: "), std::string::npos) << traces.text();
  EXPECT_NE(traces.text().find("TYRNChartDataConverter::DiscardWarnings:: "), std::string::npos);
  EXPECT_NE(traces.text().find("missing"), std::string::npos);
}

}  // namespace

}  // namespace chartbuilder_test
