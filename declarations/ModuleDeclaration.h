// A module: variables, constants, methods, types and nested modules, with
// the compiler's name lookups through the enclosing modules. The unnamed
// top-level module holds a script's global declarations.
#pragma once

#include <memory>

#include "declarations/ConstantDeclaration.h"
#include "declarations/Declaration.h"
#include "declarations/MethodContainer.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/TypeDeclaration.h"

class ModuleDeclaration : public Declaration, public MethodContainer {
public:
    ModuleDeclaration();
    ~ModuleDeclaration() override;

    bool IsA(uint32_t kind) const override { return kModule == kind; }
    ModuleDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;

    void AddProperty(PropertyDeclaration* property) { AddMember(mProperties, property); }
    void AddConstant(ConstantDeclaration* constant) { AddMember(mConstants, constant); }
    void AddType(TypeDeclaration* type) { AddMember(mTypes, type); }
    void AddModule(ModuleDeclaration* module) { AddMember(mModules, module); }
    // Set once, by the resolution step; clearing is always allowed.
    void SetParent(ModuleDeclaration* it);
    ModuleDeclaration* GetParent() const { return mParent; }

    // Own index, then the enclosing modules, then the Public members of the
    // modules directly inside the outermost one.
    PropertyDeclaration* FindProperty(const QUORstring& name) const;
    // hash: the name's CaseBlindHash, taken once for a whole resolution.
    PropertyDeclaration* FindProperty(const QUORstring& name, uint32_t hash) const;
    // The own index alone.
    PropertyDeclaration* FindOwnProperty(const QUORstring& name, uint32_t hash) const {
        return mProperties.Find(name, hash);
    }
    ConstantDeclaration* FindConstant(const QUORstring& name) const;
    TypeDeclaration* FindType(const QUORstring& name) const;
    // hash: the name's CaseBlindHash.
    ConstantDeclaration* FindConstant(const QUORstring& name, uint32_t hash) const;
    TypeDeclaration* FindType(const QUORstring& name, uint32_t hash) const;
    ModuleDeclaration* FindModule(const QUORstring& name) const;
    // Own methods, the enclosing modules' outward, then the Public ones of
    // the modules directly inside the outermost one; null when none.
    virtual MethodListRef FindMethodsInScope(const QUORstring& name, uint8_t callKind) const;
    // hash: the name's CaseBlindHash.
    MethodListRef FindMethodsInScope(const QUORstring& name, uint32_t hash, uint8_t callKind) const;

    // The source text of every member, without the Module block around it.
    QUORstring PrintMembers() const;
    // Shares every member of the other module (each gains a lock).
    void AddMembersFrom(const ModuleDeclaration& other);

    const LockedList<PropertyDeclaration>& Properties() const { return mProperties.Items(); }
    const LockedList<ConstantDeclaration>& Constants() const { return mConstants.Items(); }
    const LockedList<TypeDeclaration>& Types() const { return mTypes.Items(); }
    const LockedList<ModuleDeclaration>& Modules() const { return mModules; }

    // Set by the resolution step; the prefix of the members' link names.
    QUORstring mQualifiedName;

protected:
    void OnMethodAdded() override { ++sMembersAdded; }

private:
    struct InnerNames;

    template <class List, class T>
    void AddMember(List& list, T* member) {
        list.Add(member);
        ++sMembersAdded;
    }
    template <class T>
    T* ScopedFind(IndexedList<T> ModuleDeclaration::*list, const QUORstring& name, uint32_t hash) const;
    void RelinkSuperclasses(ModuleDeclaration* copy) const;
    // The places of the modules directly inside this one that hold a member
    // of the name, in order; null when none does.
    const SimpleVector<uint32_t>* InnerHolders(const QUORstring& name, uint32_t hash) const;
    const InnerNames& Inner() const;

    // Members added to any module: a module's index of the names inside it
    // is remade when this has moved on since it was made.
    static uint32_t sMembersAdded;

    IndexedList<PropertyDeclaration> mProperties;
    IndexedList<ConstantDeclaration> mConstants;
    IndexedList<TypeDeclaration> mTypes;
    LockedList<ModuleDeclaration> mModules;
    ModuleDeclaration* mParent;  // not owned
    // The names inside the modules held, made at the first lookup that needs
    // them: an outermost module's lookups would otherwise ask every module.
    mutable std::unique_ptr<InnerNames> mInner;
};
