// The records of the built-in exception classes: found by name, made when
// absent, installed for the raises, handed out by the lookup entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/BuiltinExceptions.h"
#include "runtime/RuntimeFixture.h"

namespace {

// Empties the class list after the base set-up, so each test decides which records exist before
// the entries under test run. ClassList then shows which were found and which were added.
class BuiltinExceptions : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    FreeClassList();  // the run starts with an empty list
  }

  // Follows the next links from the head, so the names come in list order and a duplicate record
  // would show as a repeated name.
  static std::vector<std::string> ClassList() {
    std::vector<std::string> names;
    for (ClassRecord* r = GetClassListHead(); r != nullptr; r = r->next) {
      names.push_back(QUORstringRecord::CString(r->name));
    }
    return names;
  }
};

TEST_F(BuiltinExceptions, InstallMakesTheRaisedClassesUnderRuntimeException) {
  ASSERT_TRUE(InstallBuiltinExceptionClasses());
  EXPECT_EQ(ClassList(), (std::vector<std::string>{"StackOverflowException", "OutOfBoundsException", "IllegalCastException",
                                                   "NilObjectException", "OutOfMemoryException",
                                                   "RuntimeException"}));
  ClassRecord* root = RuntimeExceptionLookup();
  // The list checked above ends with RuntimeException, so stopping at root visits the five classes
  // derived from it.
  for (ClassRecord* r = GetClassListHead(); r != root; r = r->next) {
    EXPECT_EQ(r->superclass, root);
    EXPECT_EQ(r->instanceSize, 24);
    EXPECT_EQ(r->name->encoding, kEncodingASCII);
  }
  RaiseNilObjectException();
  RaiseOutOfMemoryException();
  EXPECT_EQ(Unhandled(), (std::vector<std::string>{"NilObjectException", "OutOfMemoryException"}));
  // Installing again finds the same records.
  ASSERT_TRUE(InstallBuiltinExceptionClasses());
  // Still six: a second set of records would have made twelve.
  EXPECT_EQ(ClassList().size(), 6u);
}

TEST_F(BuiltinExceptions, LookupsFindTheScriptsOwnRecordsByNameOrMakeOne) {
  // The inner call makes the root first, so the list starts with two records. The lower-case name
  // shows that lookups ignore case.
  ClassRecord* own = MakeClass("typemismatchexception", MakeClass("RuntimeException", nullptr), 8);
  EXPECT_EQ(TypeMismatchExceptionLookup(), own);
  ClassRecord* made = StackOverflowExceptionLookup();
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(QUORstringRecord::CString(made->name), "StackOverflowException");
  // The new class hangs under the RuntimeException record already in the list, not under a second
  // root.
  EXPECT_EQ(made->superclass, own->superclass);
  EXPECT_EQ(StackOverflowExceptionLookup(), made);
  EXPECT_EQ(FindRuntimeClass("stackoverflowexception"), made);
  EXPECT_EQ(FindRuntimeClass("Missing"), nullptr);
  EXPECT_NE(OutOfMemoryExceptionLookup(), nullptr);
  EXPECT_NE(NilObjectExceptionLookup(), nullptr);
  EXPECT_NE(IllegalCastExceptionLookup(), nullptr);
  EXPECT_NE(OutOfBoundsExceptionLookup(), nullptr);
  // The two records made by hand plus five made by lookups. Repeated lookups and the failed search
  // for "Missing" added none.
  EXPECT_EQ(ClassList().size(), 7u);
}

}  // namespace
