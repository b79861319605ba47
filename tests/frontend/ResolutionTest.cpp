// Resolution of mined tables: named types, link names and the layout of
// classes, interfaces and structures, compared as whole golden dumps, and
// the override rule on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "DeclarationDump.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"
#include "support/AssertionCapture.h"

namespace {

// The parameter is the base name of a corpus entry, without directory or extension.
class ResolutionCorpusTest : public ::testing::TestWithParam<const char*> {};

// Mines and resolves a whole source, then compares the dump of the resulting table with the stored
// text as one string, so a change to any dumped name or layout shows up.
TEST_P(ResolutionCorpusTest, ResolvedTableMatchesItsGoldenText) {
  std::string base = std::string("miner/") + GetParam();
  std::string source = ReadTestFile(base + ".qvs");
  // Stops on an empty source, before its dump could be compared or written out as the golden text.
  ASSERT_FALSE(source.empty()) << base;
  bool failed = false;
  std::unique_ptr<ModuleDeclaration> module(MineDeclarations(source.c_str(), &failed));
  EXPECT_FALSE(failed);
  ResolveDeclarations(module.get());
  std::string actual = DumpDeclarations(*module);
  std::string path = base + ".resolved";
  // Setting the variable to any value, even an empty one, rewrites the golden text. The stream is
  // a temporary, so the file is closed at the end of this statement, before the next one reads.
  if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << actual;
  EXPECT_EQ(ReadTestFile(path), actual) << path;
}

// A name added here needs both a .qvs source and a .resolved text under miner/.
INSTANTIATE_TEST_SUITE_P(Corpus, ResolutionCorpusTest, ::testing::Values("resolve", "layout"));

// Mines a single declaration line without a surrounding source; the caller owns the result.
std::unique_ptr<MethodDeclaration> Header(const char* line) {
  return std::unique_ptr<MethodDeclaration>(MineMethodDeclaration(QUORstring(line), nullptr));
}

// The first parameter's type is ignored: Integer against Double still matches, while a difference
// in the second parameter does not. The parameter count, ByRef and ParamArray matter; names and
// default values do not. Having a result at all counts, but its type decides only for
// Operator_Convert.
TEST(ParametersMatchTest, SignaturesAfterTheFirstParameterDecide) {
  struct Case {
    const char* a;
    const char* b;
    bool match;
  };
  const Case cases[] = {
      {"Sub F(a As Integer, b As String)", "Sub F(x As Double, y As String)", true},
      {"Sub F(a As Integer, b As String)", "Sub F(a As Integer, b As Integer)", false},
      {"Sub F(a As Integer, ByRef b As String)", "Sub F(a As Integer, b As String)", false},
      {"Sub F(a As Integer, ParamArray b As String)", "Sub F(a As Integer, b() As String)", false},
      {"Function F() As Integer", "Sub F()", false},
      {"Function F() As Integer", "Function F() As String", true},
      {"Function Operator_Convert() As Integer", "Function Operator_Convert() As String", false},
      {"Function Operator_Convert() As Integer", "Function Operator_Convert() As Integer", true},
      {"Sub F(a As Integer)", "Sub F(a As Integer, b As Integer)", false},
      {"Sub F(Optional a As Integer = 1, b As Integer = 2)", "Sub F(c As Integer, d As Integer)", true},
  };
  for (const Case& c : cases) {
    // Both headers are temporaries that live until the end of the full expression, so the raw
    // pointers stay valid during the call.
    EXPECT_EQ(ParametersMatch(Header(c.a).get(), Header(c.b).get()), c.match) << c.a << " / " << c.b;
  }
}

// Nested modules come from the engine's own declarations, not from source.
TEST(ResolutionTest, NestedModulesQualifyTheirMembersAndLookOutwardForTypes) {
  // Each module is mined from its own text and the three are then joined as top, A, B. The joining
  // comes before the single resolve call, because qualified names and type lookup both depend on
  // the chain of parents.
  bool failed = false;
  std::unique_ptr<ModuleDeclaration> top(MineDeclarations("", &failed));
  std::unique_ptr<ModuleDeclaration> holdsA(
      MineDeclarations("Module A\nStructure Point\nx As Integer\nEnd Structure\nEnd Module\n", &failed));
  std::unique_ptr<ModuleDeclaration> holdsB(MineDeclarations(
      "Module B\nClass C\nProperty P As Integer\nGet\nEnd Get\nEnd Property\nEvent E()\nEnd Class\n"
      "Sub F(p As Point)\nEnd Sub\nEnd Module\n",
      &failed));
  // Each text declares exactly one module, so index 0 is that module.
  ModuleDeclaration* a = holdsA->Modules()[0];
  ModuleDeclaration* b = holdsB->Modules()[0];
  a->AddModule(b);
  top->AddModule(a);
  EXPECT_FALSE(failed);
  ResolveDeclarations(top.get());
  EXPECT_EQ(b->GetParent(), a);
  EXPECT_STREQ(b->mQualifiedName.CString(), "A.B");
  const TypeDeclaration* c = b->FindType(QUORstring("C"));
  ASSERT_TRUE(c);
  EXPECT_STREQ(c->mQualifiedName.CString(), "A.B.C");
  const MethodDeclaration* f = b->Methods()[0];
  // Point is declared only in A, so finding it for a parameter in B shows that the lookup goes on
  // to the enclosing module.
  EXPECT_EQ(f->GetParameter(0)->mType.GetMainType(), kStructureType);
  EXPECT_EQ(f->GetParameter(0)->mType.Declaration(), a->FindType(QUORstring("Point")));
  // The method's name is fully qualified in the link name, but the parameter's structure appears
  // by its short name, Point and not A.Point.
  EXPECT_STREQ(f->GetLinkID().CString(), "A.B.F%%t<Point>");
  // The cast holds because C was declared with Class in the source above.
  const ClassDeclaration* owner = static_cast<const ClassDeclaration*>(c);
  // Members take the full path of their class, so both the module nesting and the class name come
  // before P and E.
  EXPECT_STREQ(owner->Properties()[0]->mLinkName.CString(), "A.B.C.P");
  EXPECT_STREQ(owner->Events()[0]->GetLinkID().CString(), "A.B.C.E");
  EXPECT_STREQ(a->FindType(QUORstring("Point"))->mQualifiedName.CString(), "A.Point");
}

}  // namespace
