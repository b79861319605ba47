// The run-time state a test starts from: an empty class list, the
// exception classes the run time raises (made as the engine makes them at
// the start of a run), a hook that records unhandled exceptions, and at
// the end a check that every object made was freed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/QUORstring.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"
#include "support/AssertionCapture.h"

class RuntimeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClassListHead(nullptr);
    mLiveAtStart = LiveObjectCount();
    sUnhandled.clear();
    SetUnhandledExceptionHook(&RecordUnhandled);
    mRuntimeException = MakeClass("RuntimeException", nullptr);
    mNilObject = MakeClass("NilObjectException", mRuntimeException);
    mIllegalCast = MakeClass("IllegalCastException", mRuntimeException);
    mOutOfBounds = MakeClass("OutOfBoundsException", mRuntimeException);
    mOutOfMemory = MakeClass("OutOfMemoryException", mRuntimeException);
    SetNilObjectExceptionClass(mNilObject);
    SetIllegalCastExceptionClass(mIllegalCast);
    SetOutOfBoundsExceptionClass(mOutOfBounds);
    SetOutOfMemoryExceptionClass(mOutOfMemory);
  }

  void TearDown() override {
    EXPECT_EQ(LiveObjectCount(), mLiveAtStart) << "objects leaked or freed twice";
    FreeClassList();
  }

  // As the engine ends a run: made records are freed, static ones unlinked.
  static void FreeClassList() {
    for (ClassRecord* record = GetClassListHead(); record != nullptr;) {
      ClassRecord* next = record->next;
      if (IsRuntimeNewClass(record)) FreeRuntimeClass(record);
      record = next;
    }
    SetClassListHead(nullptr);
  }

  // A class of the object header and fieldBytes more, named, linked.
  static ClassRecord* MakeClass(const char* name, ClassRecord* superclass, int32_t fieldBytes = 0,
                                int32_t interfaceCount = 0) {
    int32_t methods = superclass != nullptr ? superclass->methodCount : 0;
    int32_t interfaces = interfaceCount + (superclass != nullptr ? superclass->interfaceCount : 0);
    ClassRecord* record = RuntimeNewClass(superclass, methods, interfaces, 0, 0, 0);
    record->name = QUORstring(name).RetainRecord();
    record->instanceSize = int32_t(kObjectHeaderSize) + fieldBytes;
    return record;
  }

  static ClassRecord* MakeInterface(const char* name) {
    ClassRecord* record = RuntimeNewClass(nullptr, 1, 0, 0, 0, 0);
    record->name = QUORstring(name).RetainRecord();
    record->isAnInterface = 1;
    return record;
  }

  static std::string ClassName(const ObjectHeader* object) {
    return object != nullptr ? QUORstringRecord::CString(object->classRecord->name) : "(nil)";
  }

  // The class names of the unhandled exceptions reported so far.
  static std::vector<std::string> Unhandled() { return sUnhandled; }

  ClassRecord* mRuntimeException = nullptr;
  ClassRecord* mNilObject = nullptr;
  ClassRecord* mIllegalCast = nullptr;
  ClassRecord* mOutOfBounds = nullptr;
  ClassRecord* mOutOfMemory = nullptr;

 private:
  static void RecordUnhandled(ObjectHeader* exception) { sUnhandled.push_back(ClassName(exception)); }

  static inline std::vector<std::string> sUnhandled;
  int32_t mLiveAtStart = 0;
};
