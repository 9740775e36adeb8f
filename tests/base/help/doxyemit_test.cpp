// The Doxygen emitter: blocks per document and title with parameters, return text and examples, the
// centred frame, wrapping, and the dump of a node without a comment form.
#include "base/help/doxyemit.h"

#include <gtest/gtest.h>

#include <string>

#include "base/help/helptree.h"
#include "helpfixture.h"

namespace doxyemit_test {

namespace {

using helpfixture::TopicNode;

using helpfixture::Occurrences;

}  // namespace

TEST(DoxygenEmit, ATitleWithACallSequenceAndAnExampleGivesItsBlock) {
  dn* root = TopicNode(nullptr, 0, "imglib");
  SetDNTitle(NewDNode(root, DN_TITLE), "ImgOpen", "open an image");
  SetDNodeText(NewDNode(root, DN_TEXT), "Opens the image file.");
  SetDNodeText(NewDNode(root, DN_TEXT), "Returns a handle or NULL.");
  SetDNodeText(NewDNode(root, DN_TEXT), "It returns nothing else.");
  dn* call = NewDNode(TopicNode(root, 1, "CALL SEQUENCE"), DN_CALL);
  call->level = 1;
  SetDNodeText(call, "int ImgOpen(const char* name, int mode, int* err)");
  const char* args[][2] = {{"const char* name", "the file"}, {"int mode", "how to open"}, {"int* err", "the error"}};
  for (const auto& a : args) {
    dn* arg = NewDNode(call, DN_VERBATIM);
    SetDNodeText(arg, a[0]);
    SetDNodeText(NewDNode(arg, DN_VERBATIM), a[1]);
  }
  SetDNodeText(NewDNode(TopicNode(root, 1, "EXAMPLE"), DN_VERBATIM), "h = ImgOpen(\"a\", 0, &e);\n");
  SetDNodeText(NewDNode(root, DN_TEXT), std::string(80, 'w').c_str());
  const std::string out = helpfixture::HelpOutput([&] { EmitDoxygenDoc(root); });
  const std::string frame = "/" + std::string(72, '*') + "/\n";
  EXPECT_EQ(Occurrences(out, "/**\n"), 2u) << out;
  EXPECT_EQ(
      out.rfind(frame + "/*" + std::string(32, ' ') + "imglib" + std::string(32, ' ') + "*/\n" + frame + "/**\n */\n",
                0),
      0u)
      << out;
  EXPECT_NE(out.find("/*" + std::string(31, ' ') + "ImgOpen" + std::string(32, ' ') + "*/\n"), std::string::npos);
  EXPECT_NE(out.find(" * Opens the image file.\n * It returns nothing else.\n * " + std::string(80, 'w') + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" *\n * @param name the file\n * @param mode how to open\n * @param err the error\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" *\n * @return Returns a handle or NULL.\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" *\n * @code\n * h = ImgOpen(\"a\", 0, &e);\n * @endcode\n */\n"), std::string::npos) << out;
  DeleteDNode(root);
}

TEST(DoxygenEmit, NamesAreCentredAndNodesWithoutACommentFormAreDumped) {
  const struct {
    size_t length;
    size_t before;
    size_t after;
  } cases[] = {{10, 30, 30}, {11, 29, 30}};
  for (const auto& c : cases) {
    DoxygenBlock block;
    const std::string name(c.length, 'n');
    block.SetName(name.c_str());
    EXPECT_NE(block.Build().find("/*" + std::string(c.before, ' ') + name + std::string(c.after, ' ') + "*/\n"),
              std::string::npos);
  }
  DoxygenBlock block;
  block.SetName("x");
  block.AddParam("p", std::string(30, 'a').append(" ").append(std::string(40, 'b')).c_str());
  EXPECT_NE(block.Build().find(" * @param p " + std::string(30, 'a') + "\n * " + std::string(9, ' ') +
                               std::string(40, 'b') + "\n"),
            std::string::npos)
      << block.Build();

  EXPECT_EQ(DoxygenParamName("  const char *name[] ; "), "name");
  EXPECT_EQ(DoxygenParamName("int"), "int");

  dn* root = TopicNode(nullptr, 0, "lib");
  SetDNodeText(NewDNode(root, DN_TEXT), "Before.");
  dn* table = NewDNode(root, DN_PARM_TABLE);
  SetDNodeText(NewDNode(table, DN_TEXT), "FILI");
  const std::string out = helpfixture::HelpOutput([&] { EmitDoxygenDoc(root); });
  EXPECT_EQ(out.rfind("File: lib\nError: DN_PARM_TABLE:\nType: 7\nText: \nType: 1\nText: FILI\n\n", 0), 0u) << out;
  EXPECT_NE(out.find(" * Before.\n"), std::string::npos);
  DeleteDNode(root);
}

}  // namespace doxyemit_test
