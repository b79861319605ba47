// Lock counting, names, source lines and scope words of every declaration.
#include "declarations/Declaration.h"

#include "engine/EngineAssert.h"
#include "frontend/Scanner.h"

// Implements the base that all declarations share: objects start with no locks, the first holder's
// Lock makes them owned, and the last Unlock deletes them, while an Unlock at zero fails the
// assertion and changes nothing.
void LockCounted::Unlock() {
    if (!ENGINE_ASSERT(mLockCount)) return;
    if (0 == --mLockCount) delete this;
}

// A new declaration takes the scanner's current line; for a clone, CopyInto then replaces it with
// the original's.
Declaration::Declaration() : mSourceLine(CurrentLine()) {}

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

QUORstring NameAsType(const QUORstring& name, const DataType& type) {
    QUORstring text = name;
    DataType shown = type;
    if (shown.IsArray()) {
        // The dimensions must be read before shown is replaced by its element type.
        text += DimensionBrackets(shown.GetDimensions());
        shown = shown.GetElementDataType();
    }
    text += " As ";
    text += TypeToName(shown);
    return text;
}

// The flag is only ever set here, so a later success cannot hide an earlier failure.
void SetFailed(bool* failed, const char*) { *failed = true; }
