// The declaration miner: a corpus of sources covering every declaration
// form, mined and compared as whole texts (the table printed back, then
// the full dump), the failure flag, and the single-line entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "DeclarationDump.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"
#include "support/AssertionCapture.h"

namespace {

// Owns the mined table, so it is freed when the result goes out of scope, and keeps the failure
// flag beside it. A failed mining still delivers a table.
struct Mined {
  std::unique_ptr<ModuleDeclaration> module;
  bool failed = false;
};

Mined Mine(const std::string& source) {
  Mined result;
  // The miner hands over a table that the caller must delete, and sets the flag through the
  // pointer.
  result.module.reset(MineDeclarations(source.c_str(), &result.failed));
  return result;
}

std::string PrintedAndDumped(const ModuleDeclaration& module) {
  // The printed text is copied into a std::string while the temporary it comes from is still
  // alive. The line of equals signs parts the two halves in the golden file.
  return std::string(module.PrintMembers().CString()) + "====\n" + DumpDeclarations(module);
}

// Compares with NAME.mined beside the source; QUOR_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& path, const std::string& actual) {
  // The unnamed stream closes at the end of this statement, so the new text is on disk before the
  // next line reads it back. It is enough that the variable exists; its value is not looked at.
  if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << actual;
  EXPECT_EQ(ReadTestFile(path), actual) << path;
}

// The parameter is a bare name in the miner directory: "methods" stands for methods.qvs and its
// golden text methods.mined.
class MinerCorpusTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MinerCorpusTest, MinedTableMatchesItsGoldenText) {
  std::string base = std::string("miner/") + GetParam();
  std::string source = ReadTestFile(base + ".qvs");
  // A file that cannot be read comes back empty, and an empty source mines without failure, so a
  // missing corpus file has to be caught here.
  ASSERT_FALSE(source.empty()) << base;
  Mined mined = Mine(source);
  EXPECT_FALSE(mined.failed);
  ExpectGolden(base + ".mined", PrintedAndDumped(*mined.module));
}

// A new corpus source is run only once its name is added to this list.
INSTANTIATE_TEST_SUITE_P(Corpus, MinerCorpusTest,
                         ::testing::Values("methods", "classes", "interfaces", "modules", "declares"));

// One source and the flag that mining it must leave.
struct FailureCase {
  const char* source;
  bool failed;
};

// Text that cannot be read sets the flag; mining goes on and never asserts.
TEST(MinerFailureTest, UnbalancedBlocksSetTheFlagAndEverythingElseLeavesIt) {
  // The flag follows the blocks of declarations: one still open at the end, or closed by the End
  // of another declaration, sets it. "End Sub" directly in a module does so, while "End Select"
  // there does not, since it closes no declaration. Bad text inside a line, such as "Sub (",
  // leaves it clear.
  const FailureCase cases[] = {
      {"", false},
      {"Sub A\n  If x Then\n  End If\n  Exit Sub\nEnd Sub\n", false},
      {"Sub A\nEnd Function\n", true},
      {"Sub A\n", true},
      {"Function F() As Integer\nEnd Sub\n", true},
      {"Module M\nDim x As Integer\n", true},
      {"Module M\nEnd Sub\nSub After\nEnd Sub\n", true},
      {"Module M\nEnd Select\nEnd Module\n", false},
      {"Module M\nEnum E\nA\n", true},
      {"Module M\nStructure S\nx As Integer\n", true},
      {"Class C\nSub A\nEnd Sub\n", true},
      {"Class C\nEnd Sub\n", true},
      {"Class C\nProperty P As Integer\nEnd Sub\nEnd Class\n", true},
      {"Class C\nProperty P As Integer\nGet\nEnd Sub\nEnd Property\nEnd Class\n", true},
      {"Class C\nProperty P As Integer\n", true},  // the class, not the property, meets the end
      {"Interface I\nSub A()\n", true},
      {"Interface I\nEnd Class\n", true},
      {"Dim a As Integer(5), b As Integer\n", false},
      {"Sub (\nEnd Sub\n", false},
      {"Module\nEnd Module\n", false},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(Mine(c.source).failed, c.failed) << c.source;
  }
}

// Sources that once reached internal checks, or could: each is mined,
// printed back and resolved without an assertion report.
TEST(MinerFailureTest, MalformedSourcesAreMinedPrintedAndResolvedWithoutAssertions) {
  std::string overlong = "Sub " + std::string(3000, 'x') + "()\nEnd Sub\nDim " + std::string(3000, 'y') + " As Integer\n";
  // The length is given because the bytes include a zero, at which a plain literal would be cut
  // off: nine bytes up to and including the zero, then the five of "Sub A".
  std::string binary("\x7f\x45\x4c\x46\x01\x01\xff\xfe\x00Sub A", 14);
  // Commas part the dimensions, so 255 of them make 256 dimensions, one more than a byte can
  // count, and 300 make 301.
  std::string manyDimensions = "Dim a(" + std::string(255, ',') + ") As Integer\nFunction F() As Integer(" +
                               std::string(300, ',') + ")\nEnd Function\n";
  const std::string sources[] = {
      overlong,
      binary,
      manyDimensions,
      "Sub\nEnd Sub\nSub End()\nEnd Sub\n",
      "Class\nEvent\nSub Handles Event\nEnd Sub\nEnd Class\nClass\nEnd Class\n",
      "Module M\nStructure S\nb(5000000000) As Byte\ns As String * 99999999999\nEnd Structure\nEnd Module\n",
      "Module M\nEnum E As\nA = \nB = -\nEnd Enum\nEnd Module\n",
      "Class C\nDim x As New\nProperty P\nGet\nEnd Get\nGet\nEnd Get\nEnd Property\nEnd Class\n",
      "Class A\nInherits B\nEnd Class\nClass B\nInherits A\nEnd Class\nClass C\nInherits C\nEnd Class\n",
      "Module M\nDeclare Function\nDeclare Sub X Lib Selector \"#\" ()\nEnd Module\n",
      "Sub F(=, ByRef ByRef x() As, Optional Optional = -, ParamArray)\nEnd Sub\n",
  };
  for (const std::string& source : sources) {
    Mined mined = Mine(source);
    // The printed text is dropped; the call only has to get through a malformed table. Resolving
    // comes after it and must also cope with the classes above that inherit from each other or
    // from themselves.
    mined.module->PrintMembers();
    ResolveDeclarations(mined.module.get());
  }
}

TEST(MinerFailureTest, ModuleEndedEarlyMinesTheRestAtTheTopLevel) {
  // The first "End Sub" closes A. The second meets the open module, sets the flag and ends it, so
  // B is mined at the top level and M keeps one method.
  Mined mined = Mine("Module M\nSub A\nEnd Sub\nEnd Sub\nSub B\nEnd Sub\n");
  EXPECT_TRUE(mined.failed);
  ASSERT_EQ(mined.module->Modules().size(), 1u);
  EXPECT_EQ(mined.module->Modules()[0]->Methods().size(), 1u);
  ASSERT_EQ(mined.module->Methods().size(), 1u);
  EXPECT_STREQ(mined.module->Methods()[0]->GetName().CString(), "B");
}

TEST(MinerFailureTest, EveryBranchOfADirectiveIsMined) {
  // The condition is not evaluated: both branches are mined, and the two methods of the same name
  // and parameters are both kept.
  Mined mined = Mine("#if TargetBigEndian\nSub A()\nEnd Sub\n#else\nSub A()\nEnd Sub\n#endif\n");
  EXPECT_FALSE(mined.failed);
  EXPECT_EQ(mined.module->Methods().size(), 2u);
}

// An initial value declares nothing, whatever words it holds, and a ","
// after it starts the next variables of the line; an As clause types every
// name since the last.
TEST(MinerVariablesTest, InitialValuesArePassedOver) {
  // A source and the exact text that its table prints back as.
  struct Case {
    const char* source;
    const char* printed;
  };
  // In the first case "Class B" is a value; if it opened a class, the one "End Class" would leave
  // a block open and set the flag. In the long list, a to k all wait for "As Integer", m takes
  // String and n takes Double. Bounds print as their number of dimensions only, so i(1, 2) becomes
  // i(,) and j(3) becomes j().
  const Case cases[] = {
      {"Dim k As Class = Class B\nClass C\nEnd Class\n", "Public Dim k As Class\nClass C\nEnd Class\n"},
      {"Dim n As Integer = Max(1, 2), m As Integer = 4\n", "Public Dim n As Int32\nPublic Dim m As Int32\n"},
      {"Dim o As Object = New Thing(\"Class\"), s As String\nSub Thing()\nEnd Sub\n",
       "Public Dim o As Object\nPublic Dim s As String\nPublic Sub Thing()\nEnd Sub\n"},
      {"Module M\nDim k As Class = Class B\nSub S()\nEnd Sub\nEnd Module\n",
       "Module M\nPublic Dim k As Class\nPublic Sub S()\nEnd Sub\nEnd Module\n"},
      // Past the names a list keeps in place, each name keeps its own bounds.
      {"Dim a, b(2), c, d, e, f, g, h, i(1, 2), j(3), k As Integer, m As String, n(1) As Double\n",
       "Public Dim a As Int32\nPublic Dim b() As Int32\nPublic Dim c As Int32\nPublic Dim d As Int32\n"
       "Public Dim e As Int32\nPublic Dim f As Int32\nPublic Dim g As Int32\nPublic Dim h As Int32\n"
       "Public Dim i(,) As Int32\nPublic Dim j() As Int32\nPublic Dim k As Int32\nPublic Dim m As String\n"
       "Public Dim n() As Double\n"},
      {"Class C\nDim a, b, c, d, e, f, g, h, i(1), j As Integer = 3, k As String\nEnd Class\n",
       "Class C\nPublic Dim a As Int32\nPublic Dim b As Int32\nPublic Dim c As Int32\nPublic Dim d As Int32\n"
       "Public Dim e As Int32\nPublic Dim f As Int32\nPublic Dim g As Int32\nPublic Dim h As Int32\n"
       "Public Dim i() As Int32\nPublic Dim j As Int32\nPublic Dim k As String\nEnd Class\n"},
  };
  for (const Case& c : cases) {
    Mined mined = Mine(c.source);
    EXPECT_FALSE(mined.failed) << c.source;
    EXPECT_STREQ(mined.module->PrintMembers().CString(), c.printed) << c.source;
  }
}

TEST(MinerEntryTest, MethodLinesTakeScopeThenSharedThenTheHeader) {
  // The entry returns a method that the caller owns, or null when the line does not read as one,
  // so each result that is kept goes straight into a unique_ptr.
  std::unique_ptr<MethodDeclaration> method(
      MineMethodDeclaration(QUORstring("Protected Shared Function Abs(val As Double) As Double"), nullptr));
  ASSERT_TRUE(method);
  EXPECT_EQ(method->mScope, Declaration::kProtected);
  EXPECT_EQ(method->ParameterCount(), 1u);
  EXPECT_EQ(method->mReturnType.GetMainType(), kReal64Type);
  // The same words in the other order are refused: Shared may not come before the scope.
  EXPECT_FALSE(MineMethodDeclaration(QUORstring("Shared Protected Sub A()"), nullptr));
  EXPECT_FALSE(MineMethodDeclaration(QUORstring("Dim x As Integer"), nullptr));

  std::unique_ptr<MethodDeclaration> sub(MineMethodDeclaration(QUORstring("Sub Beep() As Integer"), nullptr));
  ASSERT_TRUE(sub);
  // An As clause after a Sub is kept as its return type and does not make the line fail.
  EXPECT_EQ(sub->mReturnType.GetMainType(), kSInt32Type);
}

TEST(MinerEntryTest, BareEqualsBeforeTheParenthesisIsAnEmptyStringDefault) {
  // Here "=" is followed at once by the closing parenthesis, so no value is written. The parameter
  // still counts as having a default, an empty string, and prints back with a pair of quotes.
  std::unique_ptr<MethodDeclaration> split(MineMethodDeclaration(
      QUORstring("Function Split(source As String, delimiter As String=) As String()"), nullptr));
  ASSERT_TRUE(split);
  ASSERT_EQ(split->ParameterCount(), 2u);
  const ParameterDeclaration* delimiter = split->GetParameter(1);
  // The state is checked as well as the length below, since a length of zero alone would not tell
  // an empty default from none.
  EXPECT_EQ(delimiter->mDefaultState, ParameterDeclaration::kHasDefault);
  EXPECT_EQ(delimiter->mDefaultValue.type.GetMainType(), kStringType);
  EXPECT_EQ(delimiter->mDefaultValue.value.uString.Length(), 0u);
  // The "()" after the return type makes it an array, so the main type is no longer String.
  EXPECT_EQ(split->mReturnType.GetMainType(), kArrayType);
  EXPECT_STREQ(split->Print(split.get()).CString(),
               "Public Function Split(source As String, delimiter As String = \"\") As String()\n"
               "End Function\n");
}

TEST(MinerEntryTest, VariableLinesGiveTheirFirstVariable) {
  // The line declares two variables and the entry gives only the first. Its type comes from the As
  // clause after b, so the line has to be read past the first name.
  std::unique_ptr<PropertyDeclaration> first(MineVariableDeclaration(QUORstring("Public Dim a, b As Integer")));
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->GetName().CString(), "a");
  std::unique_ptr<PropertyDeclaration> shared(MineVariableDeclaration(QUORstring("Private Shared Dim s As String")));
  ASSERT_TRUE(shared);
  EXPECT_TRUE(shared->mShared);
  EXPECT_EQ(shared->mScope, Declaration::kPrivate);
  // Both lines give null: one declares a constant, and the other has no As clause to give x a
  // type.
  EXPECT_FALSE(MineVariableDeclaration(QUORstring("Const k = 1")));
  EXPECT_FALSE(MineVariableDeclaration(QUORstring("Dim x")));
}

}  // namespace
