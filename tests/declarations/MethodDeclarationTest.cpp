// Methods: parameter-list shapes, call kinds, external routines, cloning and
// every printed form.
#include <gtest/gtest.h>

#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "DeclarationFixtures.h"
#include "support/AssertionCapture.h"

namespace {

using P = ParameterDeclaration;

TEST(MethodDeclarationTest, ShapesAndCallKinds) {
    const DataType int32(kSInt32Type);
    // Each row qualifies for kind 0 and for one other kind, chosen by its roles: 1 with neither an
    // extends nor an assigns parameter, 2 with extends, 3 with assigns, 4 with both. Kind 5
    // matches none of them. Self and a parameter array make no difference to the kind.
    const struct {
        std::vector<uint8_t> roles;
        const char* shape;  // Self, eXtension, sEtter, Paramarray
        const char* kinds;  // the call kinds 0 to 5 that qualify
    } rows[] = {
        {{}, "", "01"},
        {{P::kImplicitSelf, P::kNormal}, "S", "01"},
        {{P::kExtends, P::kNormal}, "X", "02"},
        {{P::kNormal, P::kAssigns}, "E", "03"},
        {{P::kExtends, P::kAssigns}, "XE", "04"},
        {{P::kNormal, P::kParamArray}, "P", "01"},
        {{P::kParamArray, P::kAssigns}, "EP", "03"},
        {{P::kParamArray, P::kNormal, P::kNormal}, "", "01"},
    };
    for (const auto& row : rows) {
        Held<MethodDeclaration> m(Method("M", {}));
        for (uint8_t role : row.roles) m->AddParameter(Param("p", int32, role));
        // Letters are appended in the order S X E P, which the expected strings follow. P appears
        // when the parameter array comes last or just before the assigned value; in the last row
        // it is followed by two normal parameters and does not count.
        std::string shape;
        if (m->HasImplicitSelf()) shape += 'S';
        if (m->IsExtension()) shape += 'X';
        if (m->IsSetter()) shape += 'E';
        if (m->HasParamArray()) shape += 'P';
        std::string kinds;
        for (uint8_t kind = 0; kind < 6; ++kind)
            if (m->MatchesCallKind(kind)) kinds += char('0' + kind);
        EXPECT_EQ(shape, row.shape) << row.roles.size() << " parameters";
        EXPECT_EQ(kinds, row.kinds) << row.roles.size() << " parameters";
    }
}

TEST(MethodDeclarationTest, InsertParameterPlacesItAtTheIndex) {
    const DataType int32(kSInt32Type);
    Held<MethodDeclaration> m(Method("M", {Param("a", int32), Param("c", int32)}));
    m->InsertParameter(1, Param("b", int32));
    // An index equal to the count is allowed and appends. The list goes from a c to a b c and then
    // to a b c d.
    m->InsertParameter(3, Param("d", int32));
    std::string names;
    for (uint32_t i = 0; i < m->ParameterCount(); ++i) names += Str(m->GetParameter(i)->GetName());
    EXPECT_EQ(names, "abcd");
    AssertionCapture capture;
    // Held by the test because the refused insertion does not take the parameter over, and nothing
    // else would destroy it.
    Held<ParameterDeclaration> stray(Param("e", int32));
    // 9 lies past the count of 4, so the call reports and leaves the list as it was.
    m->InsertParameter(9, stray.get());
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"index <= ParameterCount()"});
    EXPECT_EQ(m->ParameterCount(), 4u);
}

TEST(MethodDeclarationTest, ALibraryMakesAMethodExternal) {
    Held<MethodDeclaration> m(Method("Beep", {}));
    EXPECT_FALSE(m->External());
    m->SetExternal(true);
    EXPECT_TRUE(m->External());
    // Clearing the flag works at this point because no library is set yet.
    m->SetExternal(false);
    m->SetLibrary(Q("beeper"));
    EXPECT_TRUE(m->External());
    AssertionCapture capture;
    // External is true through either the flag or a library name. With the library still set the
    // request cannot be met, which is reported, and the method stays external.
    m->SetExternal(false);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"state == External()"});
    EXPECT_TRUE(m->External());
}

TEST(MethodDeclarationTest, EmptyLinkIDIsReportedAndStored) {
    Held<MethodDeclaration> m(Method("M", {}));
    m->SetID(Q("M%%i4"));
    EXPECT_EQ(Str(m->GetLinkID()), "M%%i4");
    AssertionCapture capture;
    // The empty ID is reported but still replaces the earlier one; nothing falls back to the old
    // value.
    m->SetID(QUORstring());
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"itsID.Length()"});
    EXPECT_EQ(m->GetLinkID().Length(), 0u);
}

// A method declared in a container, printed with it.
struct PrintCase {
    const char* title;
    // Not locked until the loop takes it into a Held, which destroys it after its case.
    MethodDeclaration* method;
    // Passed to Print only; the method is never added to it. Its kind decides the printed form.
    const Declaration* container;
    const char* text;
};

TEST(MethodDeclarationTest, PrintedForms) {
    // The three containers give one method list three forms: a method without self is "Shared" in
    // the class but not in the module, and the interface prints the bare signature with neither
    // scope word nor End line.
    ModuleDeclaration module;
    ClassDeclaration shape;
    InterfaceDeclaration drawable;
    const DataType int32(kSInt32Type);

    MethodDeclaration* area = Method("Area", {P::MakeSelf(), Param("scale", DataType(kReal64Type))},
                                     DataType(kReal64Type));
    area->mScope = Declaration::kProtected;
    MethodDeclaration* changed = Method("Changed", {P::MakeSelf(), Param("value", int32)});
    changed->mDispatch = MethodDeclaration::Event;
    // An event is printed without its scope, and being private does not suppress it.
    changed->mScope = Declaration::kPrivate;
    // The leading # marks an event handler. It is dropped from the printed name and "Handles
    // Event" is added after the signature.
    MethodDeclaration* handler = Method("#Changed", {P::MakeSelf(), Param("value", int32)});
    MethodDeclaration* beep = Method("Beep", {});
    // Setting a library is enough to turn the printed form into a Declare, which has no End line.
    beep->SetLibrary(Q("beeper"));
    beep->SetID(Q("Beep"));
    MethodDeclaration* ping = Method("Beep", {Param("times", int32)}, int32);
    ping->SetLibrary(Q("beeper"));
    // The ID differs from the name, so it is printed as the Alias. Where both are "Beep" the Alias
    // is left out.
    ping->SetID(Q("Ping"));
    MethodDeclaration* sameName = Method("Beep", {});
    sameName->SetLibrary(Q("beeper"));
    // Name and ID are compared without regard to case, so "BEEP" for Beep still needs no Alias.
    sameName->SetID(Q("BEEP"));
    MethodDeclaration* flagged = Method("Tick", {});
    // External through the flag alone: it prints as a Declare with an empty library name.
    flagged->SetExternal(true);
    flagged->SetID(Q("Tick"));
    MethodDeclaration* hidden = Method("Helper", {});
    // A private method in a module prints as nothing at all, whereas the protected one in the
    // class is printed with its scope.
    hidden->mScope = Declaration::kPrivate;
    MethodDeclaration* onlySelf = Method("Size", {P::MakeSelf()}, int32);
    MethodDeclaration* aliased = Method("Main", {});
    // Must not show in the output, which is the same as for the plain Main.
    aliased->mOwnLinkText = Q("entry_point");

    const PrintCase cases[] = {
        {"module Sub", Method("Main", {}), &module, "Public Sub Main()\nEnd Sub\n"},
        {"own link text", aliased, &module, "Public Sub Main()\nEnd Sub\n"},
        {"protected Function", area, &shape, "Protected Function Area(scale As Double) As Double\nEnd Function\n"},
        {"shared Sub", Method("Reset", {}), &shape, "Public Shared Sub Reset()\nEnd Sub\n"},
        {"only self", onlySelf, &shape, "Public Function Size() As Int32\nEnd Function\n"},
        {"private event", changed, &shape, "Event Changed(value As Int32)\n"},
        {"handler", handler, &shape, "Public Sub Changed(value As Int32) Handles Event\nEnd Sub\n"},
        {"interface method", Method("Draw", {P::MakeSelf(), Param("x", int32)}), &drawable,
         "Sub Draw(x As Int32)\n"},
        {"Declare", beep, &module, "Public Declare Sub Beep Lib \"beeper\" ()\n"},
        {"Declare with Alias", ping, &module,
         "Public Declare Function Beep Lib \"beeper\" Alias \"Ping\" (times As Int32) As Int32\n"},
        {"Alias differing in case only", sameName, &module, "Public Declare Sub Beep Lib \"beeper\" ()\n"},
        {"external without library", flagged, &module, "Public Declare Sub Tick Lib \"\" ()\n"},
        {"private Sub", hidden, &module, ""},
        {"two parameters", Method("Add", {Param("a", int32), Param("b", int32)}, int32), &module,
         "Public Function Add(a As Int32, b As Int32) As Int32\nEnd Function\n"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.title);
        Held<MethodDeclaration> m(c.method);
        EXPECT_EQ(Str(m->Print(c.container)), c.text);
    }
}

TEST(MethodDeclarationTest, EventOutsideAClassIsReported) {
    ModuleDeclaration module;
    Held<MethodDeclaration> m(Method("Changed", {}));
    m->mDispatch = MethodDeclaration::Event;
    AssertionCapture capture;
    // The wrong container is reported, and the event line is printed all the same.
    EXPECT_EQ(Str(m->Print(&module)), "Event Changed()\n");
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"container->IsA( Declaration::kClass )"});
}

TEST(MethodDeclarationTest, CopyIntoAppendsClonedParametersAfterTheTargetsOwn) {
    const DataType int32(kSInt32Type);
    Held<MethodDeclaration> source(Method("Sum", {Param("a", int32), Param("b", int32)}, int32));
    source->SetID(Q("Sum%i4%i4i4"));
    source->mOwnLinkText = Q("own");
    source->mDispatch = MethodDeclaration::Virtual;
    source->mSlot = 7;
    source->mScope = Declaration::kProtected;
    source->SetLibrary(Q("lib"));
    // Starts with a name and a parameter of its own, to show which of the two CopyInto replaces.
    Held<MethodDeclaration> target(Method("Old", {Param("first", int32)}));
    source->CopyInto(target.get());
    // The target's one parameter plus the two copied ones make 3: first, a, b. CopyInto does not
    // clear the list, so a caller wanting an exact copy must start from a method without
    // parameters.
    ASSERT_EQ(target->ParameterCount(), 3u);
    EXPECT_EQ(Str(target->GetParameter(0)->GetName()), "first");
    EXPECT_EQ(Str(target->GetParameter(2)->GetName()), "b");
    // The parameters are cloned, so neither method's list depends on the other's.
    EXPECT_NE(target->GetParameter(1), source->GetParameter(0));
    // Unlike the parameters, single values such as name, link ID, slot, scope and library are
    // overwritten.
    EXPECT_EQ(Str(target->GetName()), "Sum");
    EXPECT_EQ(Str(target->GetLinkID()), "Sum%i4%i4i4");
    EXPECT_EQ(Str(target->mOwnLinkText), "own");
    EXPECT_EQ(target->GetDispatchMethod(), MethodDeclaration::Virtual);
    EXPECT_EQ(target->mSlot, 7u);
    EXPECT_EQ(target->GetScope(), Declaration::kProtected);
    EXPECT_EQ(Str(target->GetLibrary()), "lib");
    EXPECT_EQ(target->mReturnType, int32);
}

}  // namespace
