// Everything that can be called: a Sub or Function, an event, a Declare
// routine, a property accessor, a host function or a built-in. Holds the
// parameters, result type, dispatch kind and the link ID of its code.
#pragma once

#include "declarations/Declaration.h"
#include "declarations/ParameterDeclaration.h"
#include "declarations/datatypes.h"

class MethodDeclaration : public Declaration {
public:
    enum Dispatch : uint8_t {
        Normal = 0,
        Virtual = 1,
        Event = 2,
        FunctionPointer = 3,
        ExternalLibrary = 4,
        ObjCMessage = 5
    };

    MethodDeclaration();

    bool IsA(uint32_t kind) const override { return kMethod == kind; }
    MethodDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;

    void AddParameter(ParameterDeclaration* parameter);
    void InsertParameter(uint32_t index, ParameterDeclaration* parameter);
    // The hidden selector parameter of a message routine: after the
    // receiver, one place further when the selector begins with "#", at
    // the end when there are fewer parameters.
    void AddSelectorParameter(const QUORstring& selector);
    ParameterDeclaration* GetParameter(uint32_t index) const { return mParameters[index]; }
    uint32_t ParameterCount() const { return mParameters.size(); }

    bool HasImplicitSelf() const;
    bool IsExtension() const;
    bool IsSetter() const;
    bool HasParamArray() const;
    // The filter of method searches: 0 any, 1 plain, 2 extension,
    // 3 setter form, 4 setter-form extension.
    bool MatchesCallKind(uint8_t callKind) const;

    bool External() const;
    void SetExternal(bool state);
    void SetLibrary(const QUORstring& library) { mLibrary = library; }
    const QUORstring& GetLibrary() const { return mLibrary; }
    void SetID(const QUORstring& itsID);
    QUORstring GetLinkID() const { return mLinkID; }
    // Counts SetID calls on any method, so an index of link IDs knows when
    // it is out of date.
    static uint32_t LinkIDChanges();

    uint8_t GetDispatchMethod() const { return mDispatch; }
    uint8_t GetScope() const { return mScope; }

    // Set directly by the miner, the symbol tables and the class layout.
    QUORstring mOwnLinkText;
    DataType mReturnType;
    uint8_t mDispatch;
    uint32_t mSlot;
    uint8_t mScope;

private:
    bool RoleAt(uint32_t index, uint8_t role) const;

    LockedList<ParameterDeclaration> mParameters;
    QUORstring mLibrary;
    bool mExternal;
    QUORstring mLinkID;
};
