// Static class records (code type 0 without TargetMachO): the record and
// table blocks with their words and link items, the registration routines
// among the start-up initialisers, and the lookup routine without a test.
#include <gtest/gtest.h>

#include <sstream>

#include "ClassFixture.h"
#include "engine/codestorage.h"

namespace {

using Errors = std::vector<ReportedError>;

// Compiles a small source with settings that make class records plain data, then checks the data
// blocks, the order of registration and two generated routines. StaticRecords is handed to the
// parse as a callback that sets up the context. BlocksText then prints the context's data blocks
// in stored order, and RoutineText picks single routines out of the program's code. Since whole
// texts are compared, a change in a block's size, order or links shows up.
void StaticRecords(SrcContext& context) {
  context.mTargetBigEndian = 1;
  context.mTargetNotMachO = 1;
}

// name (length): each non-zero word as offset=value, then each link item
// as kind@offset name.
std::string BlockText(const DataBlock& block) {
  std::ostringstream out;
  out << block.mName.CString() << " (" << block.Length() << "):";
  // Zero words are left out to keep the text short, so an offset that is missing from the expected
  // text holds zero unless a link item names it. The bound keeps a read from running past the end,
  // and an empty block prints only its heading.
  for (uint32_t at = 0; at + 4 <= block.Length(); at += 4) {
    if (block.Read32(at) != 0) out << " " << at << "=" << block.Read32(at);
  }
  for (uint32_t i = 0; i < block.mImports.size(); ++i) {
    const LinkItem& item = block.mImports[i];
    out << " " << int(item.kind) << "@" << item.offset << " " << item.mName.CString();
  }
  return out.str();
}

std::string BlocksText(SrcContext& context) {
  std::string text;
  for (uint32_t i = 0; i < context.mDataBlocks.size(); ++i) text += BlockText(*context.mDataBlocks[i]) + "\n";
  return text;
}

TEST(StaticClassRecordTest, RecordsAndTablesAreDataWithLinkItems) {
  // The source is chosen for its mix: Named has no methods and so gives an empty table, and
  // Derived overrides Area but inherits Grow, the destructor and the Shape interface.
  ParsedSource parsed(R"(Interface Shape
  Function Area() As Integer
  Sub Grow(by As Double)
End Interface
Interface Named
End Interface
Class Base
  Implements Shape
  Dim size As Integer
  Dim label As String
  Function Area() As Integer
    Return 1
  End Function
  Sub Grow(by As Double)
  End Sub
  Sub Destructor()
  End Sub
End Class
Class Derived
  Inherits Base
  Implements Named
  Dim extra As Double
  Function Area() As Integer
    Return 2
  End Function
End Class
)",
                      true, StaticRecords);
  // Stops here on a parse error, since the blocks and routines below would then mean little.
  ASSERT_EQ(parsed.Errors(), Errors{});
  // Records are 68 bytes plus 12 for each interface: 80 for Base with one, 92 for Derived with
  // two. The word at 12 is the instance size: size at 24 and label at 28 end at 32, and Derived's
  // Double at 32 brings it to 40. Method tables take 8 bytes an entry and property tables 16.
  // Derived's Area replaces Base's in the same slot at offset 0, while the entry at 8 still links
  // to Base.Grow.
  EXPECT_EQ(BlocksText(parsed.Context()),
            "Shape.__ctbl (68): 16=1 11@4 Shape\n"
            "Named.__ctbl (68): 16=1 11@4 Named\n"
            "Base:Shape.__vtable (16): 7@0 Base.Area%i4%o<Base> 11@4 Area%i4%o<Base> "
            "7@8 Base.Grow%%o<Base>f8 11@12 Grow%%o<Base>f8\n"
            "Base.__ctbl (80): 12=32 32=3 48=1 56=2 64=1 72=2 11@4 Base 7@28 Base.__Exit "
            "7@24 Base.Destructor%%o<Base> 3@36 Base.__vmethods 3@44 Base.__events 3@52 Base.__smethods "
            "3@60 Base.__properties 3@68 Shape.__ctbl 3@76 Base:Shape.__vtable\n"
            "Base.__vmethods (24): 7@0 Base.Area%i4%o<Base> 11@4 Area%i4%o<Base> 7@8 Base.Grow%%o<Base>f8 "
            "11@12 Grow%%o<Base>f8 7@16 Base.Destructor%%o<Base> 11@20 Destructor%%o<Base>\n"
            "Base.__events (0):\n"
            "Base.__smethods (8):\n"
            "Base.__properties (32): 4=24 8=1 12=1 20=28 24=1 28=1 11@0 size%i4% 11@16 label%s%\n"
            "Base.__interfaces (12): 4=2 3@0 Shape.__ctbl 3@8 Base:Shape.__vtable\n"
            "Derived:Named.__vtable (0):\n"
            "Derived:Shape.__vtable (16): 7@0 Derived.Area%i4%o<Derived> 11@4 Area%i4%o<Derived> "
            "7@8 Base.Grow%%o<Base>f8 11@12 Grow%%o<Base>f8\n"
            "Derived.__ctbl (92): 12=40 32=3 48=1 56=3 64=2 72=2 11@4 Derived 3@0 Base.__ctbl "
            "3@36 Derived.__vmethods 3@44 Derived.__events 3@52 Derived.__smethods 3@60 Derived.__properties "
            "3@68 Shape.__ctbl 3@76 Derived:Shape.__vtable 3@80 Named.__ctbl 3@88 Derived:Named.__vtable\n"
            "Derived.__vmethods (24): 7@0 Derived.Area%i4%o<Derived> 11@4 Area%i4%o<Derived> "
            "7@8 Base.Grow%%o<Base>f8 11@12 Grow%%o<Base>f8 7@16 Base.Destructor%%o<Base> 11@20 Destructor%%o<Base>\n"
            "Derived.__events (0):\n"
            "Derived.__smethods (8):\n"
            "Derived.__properties (48): 4=24 8=1 12=1 20=28 24=1 28=1 36=32 40=1 44=1 11@32 extra%f8% "
            "11@0 size%i4% 11@16 label%s%\n"
            "Derived.__interfaces (24): 4=2 3@0 Shape.__ctbl 3@8 Derived:Shape.__vtable 3@12 Named.__ctbl "
            "3@20 Derived:Named.__vtable\n");
  // Registered at start-up in the order the blocks were compiled; the
  // lookup only answers the record.
  std::string order;
  // The map is walked in its own order and joined into one string, so a record registered too
  // early or too late fails the comparison.
  for (NameMapIterator<QUORstring> it(&parsed.Context().mInitializerMap); it.Next();) {
    order += std::string(it.Key().CString()) + "=" + it.Value().CString() + " ";
  }
  // Base comes before Derived, whose record links to it at offset 0.
  EXPECT_EQ(order,
            "Shape.__ctbl=Shape.__ctblinit Named.__ctbl=Named.__ctblinit Base.__ctbl=Base.__ctblinit "
            "Derived.__ctbl=Derived.__ctblinit ");
  // The routine only passes the record's address to intrinsic 55; the record's contents are
  // already in the data block.
  EXPECT_EQ(RoutineText(parsed, "Derived.__ctblinit"),
            "FunctionEntry str \"Derived.__ctblinit\", # -> -\n"
            "Argument g:Derived.__ctbl, - -> -\n"
            "CallIntrinsic i32 55, - -> -\n"
            "FunctionBody -, - -> -\n");
  // The operand of FunctionBody is the routine's result. There is no branch or label before it,
  // because the record exists as data from the start and need not be built on first use.
  EXPECT_EQ(RoutineText(parsed, "Derived.__Lookup%x%"),
            "FunctionEntry str \"Derived.__Lookup%x%\", # -> -\n"
            "FunctionBody g:Derived.__ctbl, - -> -\n");
}

}  // namespace
