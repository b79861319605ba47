// Lock counting, names, source lines and scope words of every declaration.
#include "declarations/Declaration.h"

#include "engine/EngineAssert.h"

void LockCounted::Unlock() {
    if (!ENGINE_ASSERT(mLockCount)) return;
    if (0 == --mLockCount) delete this;
}

namespace {
// Seam: the scanner's current line, until the scanner is part of the build.
int32_t ScannerLine() { return 0; }
}  // namespace

Declaration::Declaration() : mSourceLine(ScannerLine()) {}

bool Declaration::IsA(uint32_t) const { return false; }

void Declaration::CopyInto(Declaration* target) const {
    target->mDeclarationName = mDeclarationName;
    target->mSourceLine = mSourceLine;
}

QUORstring Declaration::ScopeName(uint8_t scope) const {
    switch (scope) {
    case kPublic: return QUORstring("Public ");
    case kProtected: return QUORstring("Protected ");
    case kPrivate: return QUORstring("Private ");
    }
    ReportAssertion("failed assertion: \runknown scope", "DeclarationTable", __LINE__);
    return QUORstring("Bogus ");
}

void SetFailed(bool* failed, const char*) { *failed = true; }
