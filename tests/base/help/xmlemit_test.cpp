// The XML documentation records: escaping and name mangling, the help-content file with its sections, API,
// task and module records with their parameter and port tables, and every written file read by an XML parser.
#include "base/help/xmlemit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/help/helptree.h"
#include "base/help/mifemit.h"
#include "base/low/directory.h"
#include "helpfixture.h"

namespace xmlemit_test {

namespace {

using helpfixture::Occurrences;
using helpfixture::TopicNode;

// What the XML parser says of the file, "" when it reads it without an error.
std::string XMLLint(const std::string& path) {
  int status = -1;
  const std::string lint = CommandOutput("xmllint --noout " + ShellWord(path) + " 2>&1", &status);
  return status == 0 ? lint : lint + " (status " + std::to_string(status) + ")";
}

// The names of the files in the folder, sorted.
std::vector<std::string> FilesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of the folder passes the XML parser.
void ExpectWellFormed(const TempDir& dir) {
  for (const std::string& name : FilesIn(dir))
    EXPECT_EQ(XMLLint(dir.file(name)), "") << name << "\n" << ReadFile(dir.file(name));
}

dn* TextNode(dn* parent, uint32_t type, const char* text) {
  dn* n = NewDNode(parent, type);
  SetDNodeText(n, text);
  return n;
}

dn* Title(dn* parent, const char* name, const char* description) {
  dn* t = NewDNode(parent, DN_TITLE);
  SetDNTitle(t, name, description);
  return t;
}

// The emission's result and error text ("" when none).
int Emit(dn* tree, std::string* error) {
  int result = -2;
  *error = IMPTrapHere([&] { result = EmitXMLDoc(tree); }) ? "" : (IMPErrString() ? IMPErrString() : "?");
  return result;
}

}  // namespace

TEST(XMLEmit, EscapingLinksEveryAddressAndNamesAreMangled) {
  const struct {
    const char* text;
    const char* xml;
  } cases[] = {
      {"a \"b\" & <c's>", "a &quot;b&quot; &amp; &lt;c's&gt;"},
      {"See http://x.org/a.", "See <a href='http://x.org/a'>http://x.org/a</a>."},
      {"(http://one/) and http://two/\nnext",
       "(<a href='http://one/'>http://one/</a>) and <a href='http://two/'>http://two/</a>\nnext"},
      {"at http://h/it's?a&b", "at <a href='http://h/it&#39;s?a&amp;b'>http://h/it&#39;s?a&amp;b</a>"},
  };
  for (const auto& c : cases) {
    std::string out;
    EscapeXML(c.text, out);
    EXPECT_EQ(out, c.xml) << c.text;
  }
  std::string out;
  EscapeXML(std::string(70000, '&').c_str(), out);
  EXPECT_EQ(out.size(), 70000u * 5);

  out.clear();
  MangleXMLName("A#1:b", out);
  EXPECT_EQ(out, "A_pound_1_colon_b");
  out.clear();
  MangleXMLName(std::string(300, '#').c_str(), out);
  EXPECT_EQ(out.size(), 255u);
}

// Help mode: a root and two level-1 topics give three sections in one help-content file named by the
// document's title, kept in the working folder whatever path the title spells.
TEST(XMLEmit, HelpModeWritesOneSectionPerTopic) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv mode("ZYQEMITXML", nullptr);
    dn* root = TopicNode(nullptr, 0, "Root");
    Title(root, "../up/Guide", "A guide");
    dn* one = TopicNode(root, 1, "One");
    TextNode(one, DN_TEXT, "First paragraph at http://a.org/x's and http://b.org/.\n\n\nSecond one.");
    TextNode(one, DN_VERBATIM, "if (a[b[0]]> 1) x();\n");
    TextNode(TopicNode(root, 1, "Two"), DN_TEXT, "Under two.");
    // The records take the help output only while each is written, then give it back.
    std::string error;
    int result = -2;
    const std::string printed = helpfixture::HelpOutput([&] {
      result = Emit(root, &error);
      EmitMIFDocument(nullptr);
    });
    EXPECT_GE(result, 0) << error;
    EXPECT_EQ(printed.rfind("<MIFFile", 0), 0u) << printed;
    ASSERT_EQ(FilesIn(dir), std::vector<std::string>{"Guide.xml"});
    const std::string xml = ReadFile(dir.file("Guide.xml"));
    EXPECT_EQ(
        xml.rfind("<?xml version=\"1.0\"?>\n<helpcontent>\n<section>\n<heading>Root</heading>\n<level>0</level>\n", 0),
        0u)
        << xml;
    // Words wrap at 70 columns, inside a link's tag too; every address is a link.
    EXPECT_NE(xml.find("<heading>One</heading>\n<level>1</level>\n<content>\n<p>\n First paragraph at <a \n"
                       " href='http://a.org/x&#39;s'>http://a.org/x&#39;s</a> and <a \n"
                       " href='http://b.org/'>http://b.org/</a>.  \n</p>\n\n<p>\n Second one.  \n</p>\n"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<heading>Two</heading>\n<level>1</level>\n<content>\n<p>\n Under two.  \n</p>\n"),
              std::string::npos)
        << xml;
    EXPECT_EQ(Occurrences(xml, "<section>"), 3u);
    EXPECT_EQ(xml.substr(xml.size() - 15), "</helpcontent>\n");
    ExpectWellFormed(dir);
    DeleteDNode(root);
  });
}

// API mode: a function topic with a call sequence becomes an API record, a topic without one a section of
// the help-content file; an "Example:" paragraph sends the following verbatim text to the example.
TEST(XMLEmit, APIModeWritesARecordPerFunction) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv mode("ZYQEMITXML", "api");
    dn* root = TopicNode(nullptr, 0, "Library");
    TextNode(root, DN_TEXT, "Intro.");
    dn* foo = TopicNode(root, 1, "Foo()");
    TextNode(foo, DN_TEXT, "Adds one.");
    dn* call = TextNode(foo, DN_CALL, "int Foo(int a);");
    call->level = 1;
    TextNode(TextNode(call, DN_VERBATIM, "int a;"), DN_VERBATIM, "the value -- any <int>");
    TextNode(foo, DN_TEXT, "Returns a + 1.\n\nExample: see below");
    TextNode(foo, DN_VERBATIM, "x = Foo(1); /* ]]> */");
    TextNode(TextNode(foo, DN_SEE_ALSO, nullptr), DN_TEXT, "{DOC|A&B}Other");
    std::string error;
    EXPECT_GE(Emit(root, &error), 0) << error;
    ASSERT_EQ(FilesIn(dir), (std::vector<std::string>{"Foo().xml", "Library.xml"}));
    const std::string api = ReadFile(dir.file("Foo().xml"));
    EXPECT_EQ(api.rfind("<!--\n" + std::string(79, '*') + "\n" + std::string(38, ' ') + "Foo()\n", 0), 0u) << api;
    EXPECT_NE(
        api.find("<apirecord name=\"Foo()\">\n<caption>Foo()</caption>\n<description>\n<p>\n Adds one.  \n</p>\n\n"
                 "</description>\n\n<callsequence>\n  <!--\n      int Foo(int a)\n  -->\n\n  <arglist>\n"
                 "\t<arg name=\"a\"/>\n  </arglist>\n  <parameters>\n\t<arg name=\"a\">\n\t\t<type>int</type>\n"
                 "\t\t<desc>\n\t\t    the value -- any &lt;int&gt; \n\t\t</desc>\n\t</arg>\n  </parameters>\n\n"
                 "  <returnvalue>\n      <type>int </type>\n  </returnvalue>\n</callsequence>\n\n"
                 "<remarks>\n<p>\n Returns a + 1.  \n</p>\n\n</remarks>\n\n<example>\n"
                 "<verbatim xml:space='preserve'>\n<![CDATA[x = Foo(1); /* ]]]]><![CDATA[> */]]>\n</verbatim>\n"
                 "\n</example>\n\n"),
        std::string::npos)
        << api;
    EXPECT_NE(
        api.find("<seealso>\n\t<topic>\n\t\t<value>DOC|A&amp;B</value>\n\t\t<caption>Other</caption>\n\t</topic>\n"
                 "</seealso>\n\n</apirecord>\n"),
        std::string::npos)
        << api;
    const std::string help = ReadFile(dir.file("Library.xml"));
    EXPECT_EQ(Occurrences(help, "<section>"), 1u) << help;
    EXPECT_NE(help.find("<heading>Library</heading>\n<level>0</level>\n<content>\n<p>\n Intro."), std::string::npos);
    ExpectWellFormed(dir);
    DeleteDNode(root);
  });
}

// Task mode: the parameter table's rows become parameters, "in" until a note on output parameters and
// "in_out" for a repeated name; headings under PARAMETERS pick the parameter their text goes to, and a
// verbatim block moves the rest into its settings.
TEST(XMLEmit, TaskModeWritesARecordWithTheParameterTable) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv mode("ZYQEMITXML", "TOLV");
    ScopedEnv name("EMITXML_NAME", nullptr);
    dn* root = TopicNode(nullptr, 0, "SMOOTHER");
    Title(root, "Smoother10", "Smooths <images>");
    dn* table = NewDNode(root, DN_PARM_TABLE);
    table->level = 3;
    for (const char* cell : {"FILI", "Input file", "1", "Str", "the following parameters are output", "FILO",
                             "Output file", "1", "Str", "FILI", "Again", "1", "Str"})
      TextNode(table, DN_TEXT, cell);
    dn* parameters = TopicNode(root, 1, "PARAMETERS");
    TextNode(parameters, DN_TEXT, "Dropped introduction.");
    dn* fili = TopicNode(parameters, 2, "FILI");
    TextNode(fili, DN_TEXT, "The file to read.");
    TextNode(fili, DN_VERBATIM, "FILI = \"a.pix\"");
    TextNode(fili, DN_TEXT, "More on it.");
    std::string error;
    EXPECT_GE(Emit(root, &error), 0) << error;
    ASSERT_EQ(FilesIn(dir), std::vector<std::string>{"Smoother10.xml"});
    const std::string xml = ReadFile(dir.file("Smoother10.xml"));
    EXPECT_EQ(xml.rfind("<!--\n" + std::string(79, '*') + "\n" + std::string(35, ' ') + "SMOOTHER10\n", 0), 0u) << xml;
    EXPECT_NE(
        xml.find("<tolvrecord name=\"SMOOTHER10\" cshstring=\"SMOOTHER10\" mode=\"P\" kinds=\"none\" group=\"none\" "
                 "lic=\"none\">\n<caption>SMOOTHER10</caption>\n<shortdesc>Smooths &lt;images&gt;</shortdesc>\n"),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<prm_list>\n<arg name=\"FILI\"/>\n<arg name=\"FILO\"/>\n</prm_list>\n"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<arg name=\"FILI\" type=\"Str\" dir=\"in_out\">\n<caption>FILI</caption>\n"
                       "<prompt>Input file</prompt>\n<count>1</count>\n<desc>\n<p>\n The file to read.  \n</p>\n\n"
                       "</desc>\n<settings>\n<verbatim class=\"nowrapwsmonoindent\">\n<![CDATA[FILI = \"a.pix\"]]>\n"
                       "</verbatim>\n\n<p class=\"pdesc\">\n More on it.  \n</p>\n\n</settings>\n</arg>\n"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<arg name=\"FILO\" type=\"Str\" dir=\"out\">"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Dropped"), std::string::npos);
    ExpectWellFormed(dir);

    // A heading naming no parameter is an error, and the call writes nothing.
    std::filesystem::remove(dir.file("Smoother10.xml"));
    TopicNode(parameters, 2, "Name");
    EXPECT_EQ(Emit(root, &error), -2);
    EXPECT_NE(error.find("Could not find Name parameter"), std::string::npos) << error;
    EXPECT_TRUE(FilesIn(dir).empty());
    DeleteDNode(root);
  });
}

TEST(XMLEmit, TaskRecordWithoutParametersHasAnEmptyBlock) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv mode("ZYQEMITXML", "tolv");
    dn* root = TopicNode(nullptr, 0, "T");
    Title(root, "R&d", "");
    std::string error;
    EXPECT_GE(Emit(root, &error), 0) << error;
    const std::string xml = ReadFile(dir.file("R&amp;d.xml"));
    EXPECT_NE(xml.find("<tolvrecord name=\"R&amp;D\" cshstring=\"R&amp;D\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<shortdesc>R&amp;d</shortdesc>\n<description/>\n\n<prm_block/>\n<details/>\n\n"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("prm_list"), std::string::npos);
    ExpectWellFormed(dir);
    DeleteDNode(root);
  });
}

// Module mode: "Smooth" gives "M_Smooth.xml" with the record "M_SMOOTH", its ports and parameters; a
// parameter without a default writes an empty default. A record name of 100 characters is cut to 80 in
// the comment, with no blanks before it.
TEST(XMLEmit, ModuleModeWritesARecordWithPortsAndParameters) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv mode("ZYQEMITXML", "Modeler");
    ScopedEnv name("EMITXML_NAME", nullptr);
    ScopedEnv group("EMITXML_GROUP", "Filters & <more>");
    dn* root = TopicNode(nullptr, 0, "Root");
    Title(root, "Smooth", "Smooths an image");
    TextNode(root, DN_TEXT, "Runs a filter.");
    TopicNode(root, 1, "INPUT PORTS");
    dn* port = TextNode(root, DN_PORT, "  Input image  ");
    for (const char* line : {"Name: In#1", "Type: raster", "Connection: 1", "Min: 1", "Max: 3"})
      TextNode(port, DN_VERBATIM, line);
    TextNode(root, DN_TEXT, "The image to smooth.");
    dn* parameter = TextNode(root, DN_PARAMETER, "Filter size");
    for (const char* line : {"Name: Size:X", "Type: int", "Values: 3-33", "Required: yes"})
      TextNode(parameter, DN_VERBATIM, line);
    TextNode(root, DN_TEXT, "The window size.");
    std::string error;
    EXPECT_GE(Emit(root, &error), 0) << error;
    ASSERT_EQ(FilesIn(dir), std::vector<std::string>{"M_Smooth.xml"});
    const std::string xml = ReadFile(dir.file("M_Smooth.xml"));
    EXPECT_NE(xml.find("\n" + std::string(36, ' ') + "M_SMOOTH\n"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<tolvrecord name=\"M_SMOOTH\" cshstring=\"M_SMOOTH\" mode=\"M\" kinds=\"none\" "
                       "group=\"Filters &amp; &lt;more&gt;\" lic=\"none\">\n<caption>SMOOTH</caption>\n"
                       "<shortdesc>Smooths an image</shortdesc>\n<description>\n<p>\n Runs a filter.  \n</p>\n\n"
                       "</description>\n\n<prm_block>\n<port_list>\n<arg name=\"In_pound_1\"/>\n</port_list>\n<ports>\n"
                       "<arg name=\"In_pound_1\" type=\"raster\" dir=\"in\">\n<caption>Input image</caption>\n"
                       "<conn>1</conn>\n<min_layers>1</min_layers>\n<max_layers>3</max_layers>\n<desc>\n<p>\n The "
                       "image to smooth.  \n</p>\n\n</desc>\n<settings/>\n</arg>\n</ports>\n"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<arg name=\"Size_colon_X\" type=\"int\" dir=\"in\">\n<caption>Filter size</caption>\n"
                       "<values>3-33</values>\n<default></default>\n<requirement>yes</requirement>\n"),
              std::string::npos)
        << xml;
    ExpectWellFormed(dir);

    std::filesystem::remove(dir.file("M_Smooth.xml"));
    const std::string longName(100, 'n');
    ScopedEnv named("EMITXML_NAME", longName.c_str());
    EXPECT_GE(Emit(root, &error), 0) << error;
    const std::string record = ReadFile(dir.file(longName + ".xml"));
    EXPECT_NE(record.find("\n" + std::string(80, 'N') + "\n"), std::string::npos) << record;
    DeleteDNode(root);
  });
}

TEST(XMLEmit, ADocumentWithoutEntriesWritesNothing) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv mode("ZYQEMITXML", nullptr);
    dn* text = TextNode(nullptr, DN_TEXT, "Loose text.");
    std::string error;
    EXPECT_EQ(Emit(text, &error), -1) << error;
    EXPECT_TRUE(FilesIn(dir).empty());
    DeleteDNode(text);
  });
}

}  // namespace xmlemit_test
