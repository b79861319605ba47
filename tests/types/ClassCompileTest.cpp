// The routines that the class compiler makes for classes and interfaces,
// and the errors of class heads, Inherits, Implements and destructors.
#include <gtest/gtest.h>

#include "ClassFixture.h"
#include "declarations/ClassDeclaration.h"

namespace {

using Errors = std::vector<ReportedError>;

const char kShapes[] = R"(Interface Shape
  Function Area() As Integer
  Sub Grow(by As Double)
End Interface
Module Geo
Class Base
  Implements Shape
  Function Area() As Integer
    Return 1
  End Function
  Sub Grow(by As Double)
  End Sub
  Sub Other()
  End Sub
  Sub Destructor()
  End Sub
End Class
Class Derived
  Inherits Base
  Function Area() As Integer
    Return 2
  End Function
End Class
End Module
)";

// Calls reach the routine through the link ID of the private "__Lookup"
// method the declaration pass gave the class.
TEST(ClassCompileTest, LookupRoutineMakesTheRecordOnFirstUse) {
  ParsedSource parsed(kShapes);
  ASSERT_EQ(parsed.Errors(), Errors{});
  auto* geo = static_cast<ModuleDeclaration*>(parsed.Module()->FindModule(QUORstring("Geo")));
  ASSERT_NE(geo, nullptr);
  auto* derived = static_cast<ClassDeclaration*>(geo->FindType(QUORstring("Derived")));
  MethodListRef lookup = derived->FindMethods(QUORstring("__Lookup"), 1);
  ASSERT_TRUE(lookup && lookup->size() == 1);
  EXPECT_EQ(std::string((*lookup)[0]->GetLinkID().CString()), "Geo.Derived.__Lookup%x%");
  EXPECT_EQ(RoutineText(parsed, "Geo.Derived.__Lookup%x%"),
            "FunctionEntry str \"Geo.Derived.__Lookup%x%\", # -> -\n"
            "IfNEI g:Geo.Derived.__ctbl, i32 0 -> L25\n"
            "CallByName str \"Geo.Derived.__ctblinit\", - -> -\n"
            "Label L25, - -> -\n"
            "FunctionBody g:Geo.Derived.__ctbl, - -> -\n");
}

// The superclass's record first; every slot gets the nearest class's
// method; an inherited destructor is left to the superclass's record; one
// entry per interface, filled by the class's own routine.
TEST(ClassCompileTest, RecordRoutineFillsTheRecordWordsAndTables) {
  ParsedSource parsed(kShapes);
  ASSERT_EQ(parsed.Errors(), Errors{});
  EXPECT_EQ(RoutineText(parsed, "Geo.Derived.__ctblinit"),
            "FunctionEntry str \"Geo.Derived.__ctblinit\", # -> -\n"
            "Clear -, - -> t1\nClear -, - -> t2\nClear -, - -> t3\nClear -, - -> t4\nClear -, - -> t5\n"
            "Clear -, - -> t6\nClear -, - -> t7\nClear -, - -> t8\n"
            ""
            "IfNEI g:Geo.Derived.__ctbl, i32 0 -> L26\n"
            "CallByName str \"Geo.Base.__Lookup%x%\", - -> t1\n"
            "Argument t1, - -> -\n"
            "Argument i32 4, - -> -\nArgument i32 1, - -> -\nArgument i32 0, - -> -\nArgument i32 1, - -> -\n"
            "Argument i32 0, - -> -\n"
            "CallIntrinsic i32 54, - -> g:Geo.Derived.__ctbl\n"
            "IfEQI g:Geo.Derived.__ctbl, i32 0 -> L26\n"
            "Poke str \"Derived\", i32 4 -> g:Geo.Derived.__ctbl\n"
            "Lock str \"Derived\", - -> -\n"
            "Poke bool 0, i32 16 -> g:Geo.Derived.__ctbl\n"
            "Poke i32 24, i32 12 -> g:Geo.Derived.__ctbl\n"
            "Peek g:Geo.Derived.__ctbl, i32 36 -> t2\n"
            "SymbolAddress str \"Geo.Derived.Area%i4%o<Derived>\", - -> t3\n"
            "Poke t3, i32 0 -> t2\n"
            "Poke str \"Area%i4%o<Derived>\", i32 4 -> t2\n"
            "Lock str \"Area%i4%o<Derived>\", - -> -\n"
            "SymbolAddress str \"Geo.Base.Grow%%o<Base>f8\", - -> t4\n"
            "Poke t4, i32 8 -> t2\n"
            "Poke str \"Grow%%o<Base>f8\", i32 12 -> t2\n"
            "Lock str \"Grow%%o<Base>f8\", - -> -\n"
            "SymbolAddress str \"Geo.Base.Other%%o<Base>\", - -> t5\n"
            "Poke t5, i32 16 -> t2\n"
            "Poke str \"Other%%o<Base>\", i32 20 -> t2\n"
            "Lock str \"Other%%o<Base>\", - -> -\n"
            "SymbolAddress str \"Geo.Base.Destructor%%o<Base>\", - -> t6\n"
            "Poke t6, i32 24 -> t2\n"
            "Poke str \"Destructor%%o<Base>\", i32 28 -> t2\n"
            "Lock str \"Destructor%%o<Base>\", - -> -\n"
            "Peek g:Geo.Derived.__ctbl, i32 60 -> t7\n"
            "Add g:Geo.Derived.__ctbl, i32 68 -> t8\n"
            "Argument t8, - -> -\n"
            "CallByName str \"Geo.Derived:Shape.__Lookup\", - -> -\n"
            "Add t8, i32 12 -> t8\n"
            "Label L26, - -> -\n"
            "FunctionBody -, - -> -\n");
  // The class that declares the destructor names it at record word 24.
  std::string base = RoutineText(parsed, "Geo.Base.__ctblinit");
  EXPECT_NE(base.find("SymbolAddress str \"Geo.Base.Destructor%%o<Base>\", - -> t1\n"
                      "Poke t1, i32 24 -> g:Geo.Base.__ctbl\n"),
            std::string::npos)
      << base;
}

// A subclass without Implements gets a table of its own for the
// superclass's interface, pointing at its override and at the inherited
// method.
TEST(ClassCompileTest, InterfaceTableRoutinePointsAtTheImplementations) {
  ParsedSource parsed(kShapes);
  ASSERT_EQ(parsed.Errors(), Errors{});
  EXPECT_EQ(RoutineText(parsed, "Geo.Derived:Shape.__Lookup"),
            "FunctionEntry str \"Geo.Derived:Shape.__Lookup\", # -> -\n"
            "Parameter -, - -> s:Geo.Derived.__Lookup.Geo.Derived:Shape\n"
            ""
            "CallByName str \"Shape.__Lookup%x%\", - -> t1\n"
            "Poke t1, i32 0 -> s:Geo.Derived.__Lookup.Geo.Derived:Shape\n"
            "Poke i32 2, i32 4 -> s:Geo.Derived.__Lookup.Geo.Derived:Shape\n"
            "Argument i32 2, - -> -\n"
            "CallIntrinsic i32 56, - -> t2\n"
            "Poke t2, i32 8 -> s:Geo.Derived.__Lookup.Geo.Derived:Shape\n"
            "SymbolAddress str \"Geo.Derived.Area%i4%o<Derived>\", - -> t3\n"
            "Poke t3, i32 0 -> t2\n"
            "Poke str \"Area%i4%o<Derived>\", i32 4 -> t2\n"
            "Lock str \"Area%i4%o<Derived>\", - -> -\n"
            "SymbolAddress str \"Geo.Base.Grow%%o<Base>f8\", - -> t3\n"
            "Poke t3, i32 8 -> t2\n"
            "Poke str \"Grow%%o<Base>f8\", i32 12 -> t2\n"
            "Lock str \"Grow%%o<Base>f8\", - -> -\n"
            "FunctionBody -, - -> -\n");
  EXPECT_EQ(RoutineText(parsed, "Shape.__ctblinit"),
            "FunctionEntry str \"Shape.__ctblinit\", # -> -\n"
            ""
            "IfNEI g:Shape.__ctbl, i32 0 -> L2\n"
            "Argument i32 0, - -> -\nArgument i32 0, - -> -\nArgument i32 0, - -> -\nArgument i32 0, - -> -\n"
            "Argument i32 0, - -> -\nArgument i32 0, - -> -\n"
            "CallIntrinsic i32 54, - -> g:Shape.__ctbl\n"
            "IfEQI g:Shape.__ctbl, i32 0 -> L2\n"
            "Poke str \"Shape\", i32 4 -> g:Shape.__ctbl\n"
            "Lock str \"Shape\", - -> -\n"
            "Poke bool 1, i32 16 -> g:Shape.__ctbl\n"
            "Label L2, - -> -\n"
            "FunctionBody -, - -> -\n");
}

// A class names its own events in its record; a handler bound in a
// subclass replaces only the code word of the inherited event's entry; a
// class with neither reads no event table.
TEST(ClassCompileTest, EventEntriesNameOwnEventsAndHoldBoundHandlers) {
  ParsedSource parsed(R"(Class Button
  Event Pressed(times As Integer)
  Event Released()
End Class
Class Mine
  Inherits Button
  Sub Pressed(times As Integer) Handles Event
  End Sub
End Class
Class Plain
  Inherits Mine
End Class
)");
  ASSERT_EQ(parsed.Errors(), Errors{});
  std::string button = RoutineText(parsed, "Button.__ctblinit");
  EXPECT_NE(button.find("Peek g:Button.__ctbl, i32 44 -> t2\n"
                        "Poke str \"Pressed\", i32 4 -> t2\nLock str \"Pressed\", - -> -\n"
                        "Poke str \"Released\", i32 12 -> t2\nLock str \"Released\", - -> -\n"),
            std::string::npos)
      << button;
  std::string mine = RoutineText(parsed, "Mine.__ctblinit");
  EXPECT_NE(mine.find("Peek g:Mine.__ctbl, i32 44 -> t4\n"
                      "SymbolAddress str \"Mine.#Pressed%%o<Mine>i4\", - -> t5\n"
                      "Poke t5, i32 0 -> t4\n"),
            std::string::npos)
      << mine;
  EXPECT_EQ(mine.find("Poke str \"Pressed\""), std::string::npos) << mine;
  std::string plain = RoutineText(parsed, "Plain.__ctblinit");
  EXPECT_EQ(plain.find("i32 44 ->"), std::string::npos) << plain;
}

// The initialiser gathers the first values of the fields around the
// methods; the finaliser releases the class's own counted fields; the
// record holds the class's own plain fields at their offsets.
TEST(ClassCompileTest, FieldsGiveInitialiserFinaliserAndPropertyEntries) {
  ParsedSource parsed(R"(Class Base
  Dim size As Integer
  Dim label As String = "x"
  Sub M()
  End Sub
  Dim count As Integer = 3
End Class
Class Sub1
  Inherits Base
  Dim extra As Double
End Class
)");
  ASSERT_EQ(parsed.Errors(), Errors{});
  EXPECT_EQ(RoutineText(parsed, "Base.__Init"),
            "FunctionEntry str \"Base.__Init\", # -> -\n"
            "Parameter -, - -> t1\n"
            "SetObjectBase t1, i32 24 -> -\n"
            "SwapLocks str \"x\", o:Base.label -> -\n"
            "Move str \"x\", - -> o:Base.label\n"
            "Move i32 3, - -> o:Base.count\n"
            "FunctionBody -, - -> -\n");
  EXPECT_EQ(RoutineText(parsed, "Base.__Exit"),
            "FunctionEntry str \"Base.__Exit\", # -> -\n"
            "Parameter -, - -> t1\n"
            "SetObjectBase t1, i32 24 -> -\n"
            "Unlock o:Base.label, - -> -\n"
            "FunctionBody -, - -> -\n");
  std::string base = RoutineText(parsed, "Base.__ctblinit");
  EXPECT_NE(base.find("Poke i32 36, i32 12 -> g:Base.__ctbl\n"
                      "SymbolAddress str \"Base.__Init\", - -> t1\nPoke t1, i32 20 -> g:Base.__ctbl\n"
                      "SymbolAddress str \"Base.__Exit\", - -> t2\nPoke t2, i32 28 -> g:Base.__ctbl\n"),
            std::string::npos)
      << base;
  EXPECT_FALSE(HasRoutine(parsed, "Sub1.__Init"));
  EXPECT_FALSE(HasRoutine(parsed, "Sub1.__Exit"));
  std::string sub = RoutineText(parsed, "Sub1.__ctblinit");
  EXPECT_NE(sub.find("Peek g:Sub1.__ctbl, i32 60 -> t4\n"
                     "Poke str \"extra%f8%\", i32 48 -> t4\nPoke i32 40, i32 52 -> t4\n"
                     "Poke i32 1, i32 56 -> t4\nPoke i32 1, i32 60 -> t4\nLabel"),
            std::string::npos)
      << sub;
}

TEST(ClassCompileTest, HeadInheritsImplementsAndDestructorErrors) {
  struct Case {
    const char* source;
    Errors errors;
  } cases[] = {
      // A second head of a known name.
      {"Class A\nEnd Class\nClass A\nEnd Class\n", {{22, 3}}},
      // A head whose name reaches an interface opens no class.
      {"Interface A\nEnd Interface\nClass A\nEnd Class\n", {{22, 3}}},
      // An End Interface whose name reaches a class.
      {"Class A\nEnd Class\nInterface A\nEnd Interface\n", {{22, 3}}},
      // Inherits: another name (case alone does not count), a name of no
      // class, of nothing at all.
      {"Class A\nEnd Class\nClass B\nInherits a\nEnd Class\n", {}},
      {"Class A\nEnd Class\nClass C\nEnd Class\nClass B\nInherits A\nEnd Class\nClass D\nInherits A\n"
       "Inherits C\nEnd Class\n",
       {{25, 10}}},
      {"Interface I\nEnd Interface\nClass B\nInherits I\nEnd Class\n", {{28, 4}}},
      {"Class B\nInherits Nowhere\nEnd Class\n", {{63, 2}, {11, 2}}},
      // Implements: a class, nothing, and one report per missing method.
      {"Class A\nEnd Class\nClass B\nImplements A\nEnd Class\n", {{27, 4}}},
      {"Class B\nImplements Nowhere\nEnd Class\n", {{63, 2}, {11, 2}}},
      {"Interface I\nSub S()\nFunction F() As Integer\nSub T(x As Integer)\nEnd Interface\n"
       "Class B\nImplements I\nFunction S() As Integer\nEnd Function\nSub T(x As Double)\nEnd Sub\nEnd Class\n",
       {{29, 7}, {29, 7}, {29, 7}}},
      // An interface the superclass implements needs nothing of the subclass.
      {"Interface I\nSub S()\nEnd Interface\nClass A\nImplements I\nSub S()\nEnd Sub\nEnd Class\n"
       "Class B\nInherits A\nImplements I\nEnd Class\n",
       {}},
      // Two destructors that both fit; one that needs an argument is none.
      {"Class A\nSub Destructor()\nEnd Sub\nSub ~A()\nEnd Sub\nEnd Class\n", {{24, 6}}},
      {"Class A\nSub Destructor(x As Integer)\nEnd Sub\nEnd Class\n", {}},
      // An initialiser of the class's own must be the only one and private;
      // a finaliser the only one.
      {"Class A\nSub __Init()\nEnd Sub\nEnd Class\n", {{22, 2}}},
      {"Class A\nPrivate Sub __Exit()\nEnd Sub\nPrivate Sub __Exit(x As Integer)\nEnd Sub\nEnd Class\n", {{22, 4}}},
  };
  for (const Case& c : cases) {
    ParsedSource parsed(c.source);
    EXPECT_EQ(parsed.result, 0) << c.source;
    EXPECT_EQ(parsed.Errors(), c.errors) << c.source;
    EXPECT_EQ(parsed.Context().mSymbols, (*parsed.Context().mAllScopes)[0]) << c.source;
  }
}

}  // namespace
