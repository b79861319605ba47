// A variable of a class or module: an instance or shared property, a module
// variable, or a computed property with Get and Set accessor methods.
#pragma once

#include "declarations/Declaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/datatypes.h"

class TacVariable;

class PropertyDeclaration : public Declaration {
public:
    PropertyDeclaration();
    ~PropertyDeclaration() override;

    bool IsA(uint32_t kind) const override { return kProperty == kind; }
    PropertyDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;

    // Each holds a lock on its method; null clears the accessor.
    void SetGetter(MethodDeclaration* method);
    void SetSetter(MethodDeclaration* method);
    MethodDeclaration* Getter() const { return mGetter; }
    MethodDeclaration* Setter() const { return mSetter; }
    uint8_t GetScope() const { return mScope; }

    // Set by the miner and the resolution step.
    bool mCustomAccessors;
    int32_t mFieldOffset;
    int32_t mPropertyIndex;
    QUORstring mLinkName;
    bool mShared;
    DataType mType;
    uint8_t mScope;
    // Set when the compile meets the member's declaration in its body, so a
    // second declaration of the name is told apart; clones start unset.
    bool mDeclaredInBody = false;
    // A module variable's global operand in the compile numbered
    // mOperandCompile: every use of the variable asks the compile for it.
    // Clones start without one.
    uint32_t mOperandCompile = 0;
    TacVariable* mOperand = nullptr;  // owned by that compile

private:
    static void Replace(MethodDeclaration** held, MethodDeclaration* method);

    MethodDeclaration* mGetter;
    MethodDeclaration* mSetter;
};
