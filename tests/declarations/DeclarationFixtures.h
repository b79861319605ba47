// Small builders for declaration tests: parameters and methods made in one
// line, and engine strings read back as std::string.
#pragma once

#include <string>

#include "declarations/MethodDeclaration.h"
#include "declarations/ParameterDeclaration.h"
#include "declarations/datatypes.h"

inline std::string Str(const QUORstring& s) { return std::string(s.CString(), s.Length()); }

inline QUORstring Q(const char* text) { return QUORstring(text); }

inline ParameterDeclaration* Param(const char* name, const DataType& type,
                                   uint8_t role = ParameterDeclaration::kNormal) {
    ParameterDeclaration* p = new ParameterDeclaration;
    p->SetName(Q(name));
    p->mType = type;
    p->mRole = role;
    return p;
}

// A method with the given parameters (taken over) and result type.
inline MethodDeclaration* Method(const char* name, std::initializer_list<ParameterDeclaration*> params,
                                 const DataType& result = DataType()) {
    MethodDeclaration* m = new MethodDeclaration;
    m->SetName(Q(name));
    for (ParameterDeclaration* p : params) m->AddParameter(p);
    m->mReturnType = result;
    return m;
}

inline ConstantValue IntValue(int32_t v) { return ConstantValue(v); }

// Holds one lock on a declaration for the length of a test.
template <class T>
class Held {
public:
    explicit Held(T* declaration) : mDeclaration(declaration) { mDeclaration->Lock(); }
    ~Held() { mDeclaration->Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return mDeclaration; }
    T* get() const { return mDeclaration; }

private:
    T* mDeclaration;
};
