// Declarations made by hand for the semantics tests: methods with their
// parameter roles and default states, classes with superclasses, modules.
// The builder keeps one lock on everything it makes.
#pragma once

#include <initializer_list>

#include "declarations/ClassDeclaration.h"
#include "declarations/ConstantDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/ParameterDeclaration.h"
#include "declarations/PropertyDeclaration.h"

// Methods, classes, interfaces and modules go through Keep and stay locked by the builder.
// Parameters, properties and constants are returned without that lock, so the caller has to hand
// them to an owner, as Method does with its parameters, or pass them to Keep.
class DeclarationBuilder {
 public:
  template <class T>
  T* Keep(T* declaration) {
    // The same pointer comes back with its own type, so a new declaration can be kept and used in
    // one expression.
    mKept.Add(declaration);
    return declaration;
  }

  ParameterDeclaration* Param(const char* name, const DataType& type, uint8_t role = ParameterDeclaration::kNormal) {
    ParameterDeclaration* p = new ParameterDeclaration;
    p->SetName(QUORstring(name));
    p->mType = type;
    p->mRole = role;
    return p;
  }
  ParameterDeclaration* Optional(const char* name, const DataType& type, int32_t value) {
    ParameterDeclaration* p = Param(name, type);
    // The default is stored as an Int32 constant whatever the type of the parameter is.
    p->SetDefaultValue(ConstantValue(value), DataType(kSInt32Type));
    return p;
  }
  ParameterDeclaration* Fixed(const char* name, const DataType& type, int32_t value) {
    ParameterDeclaration* p = Optional(name, type, value);
    // Set after Optional has stored the default value, so that the hidden state is the one that
    // remains.
    p->mDefaultState = ParameterDeclaration::kHiddenArgument;
    return p;
  }
  ParameterDeclaration* ParamArray(const char* name, const DataType& element) {
    // Callers give the element type; the array type is made here.
    return Param(name, element.MakeArray(1), ParameterDeclaration::kParamArray);
  }
  ParameterDeclaration* Self(const DataType& type) {
    // Role and name come from MakeSelf, so only the type is filled in.
    ParameterDeclaration* p = ParameterDeclaration::MakeSelf();
    p->mType = type;
    return p;
  }

  MethodDeclaration* Method(const char* name, const DataType& returnType,
                            std::initializer_list<ParameterDeclaration*> parameters,
                            uint8_t dispatch = MethodDeclaration::Normal) {
    MethodDeclaration* m = Keep(new MethodDeclaration);
    m->SetName(QUORstring(name));
    // Name and ID are the same text. Overloads made with one name therefore share an ID unless the
    // test sets another.
    m->SetID(QUORstring(name));
    m->mReturnType = returnType;
    m->mDispatch = dispatch;
    // The order of the list is the order of the parameters.
    for (ParameterDeclaration* p : parameters) m->AddParameter(p);
    return m;
  }

  // With the private "__Lookup" that yields its record, as the miner gives
  // every class.
  ClassDeclaration* Class(const char* name, ClassDeclaration* superclass = nullptr) {
    ClassDeclaration* c = Keep(new ClassDeclaration);
    c->SetName(QUORstring(name));
    auto* lookup = new MethodDeclaration;
    lookup->SetName(QUORstring("__Lookup"));
    // The ID carries the class name, as in "C.__Lookup%x%", so calls to the lookups of two classes
    // can be told apart in the generated lines.
    lookup->SetID(QUORstring(name) + QUORstring(".__Lookup%x%"));
    lookup->mReturnType = DataType(kClassType);
    lookup->mScope = Declaration::kPrivate;
    // The lookup is not kept by the builder; it is handed to its class.
    c->AddMethod(lookup);
    // Name and pointer are set together so that they agree, whichever of the two is read.
    if (superclass != nullptr) {
      c->SetSuperclassName(superclass->GetName());
      c->SetSuperclass(superclass);
    }
    return c;
  }
  InterfaceDeclaration* Interface(const char* name) {
    InterfaceDeclaration* i = Keep(new InterfaceDeclaration);
    i->SetName(QUORstring(name));
    return i;
  }
  ModuleDeclaration* Module(const char* name) {
    ModuleDeclaration* m = Keep(new ModuleDeclaration);
    m->SetName(QUORstring(name));
    return m;
  }
  PropertyDeclaration* Property(const char* name, const DataType& type) {
    PropertyDeclaration* p = new PropertyDeclaration;
    p->SetName(QUORstring(name));
    p->mType = type;
    // The link name equals the plain name, so it shows unchanged wherever it is used.
    p->mLinkName = QUORstring(name);
    return p;
  }
  ConstantDeclaration* Constant(const char* name, const DataType& type, const ConstantValue& value) {
    ConstantDeclaration* c = new ConstantDeclaration;
    c->SetName(QUORstring(name));
    c->mType = type;
    c->SetValue(value);
    return c;
  }

  // A candidate list as the method lookups give it.
  static MethodListRef Candidates(std::initializer_list<MethodDeclaration*> methods) {
    MethodListRef list(new MethodList);
    // Candidates stay in the order given, and duplicates are not removed.
    for (MethodDeclaration* m : methods) list->Append(m);
    return list;
  }

 private:
  // Holds the builder's locks, so the builder should outlive the operands and types that refer to
  // its declarations.
  LockedList<Declaration> mKept;
};
