// The choice of a class's destructor: "~" + the class name or
// "Destructor", callable without arguments on an object of the class and
// declared by the class itself (an inherited one is run through the
// superclass's record).
#include "declarations/ClassDeclaration.h"
#include "declarations/NameMangler.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ClassCompiler.h"

namespace {

constexpr uint8_t kPlainCall = 1;

MethodListRef DestructorCandidates(ClassDeclaration* classDecl) {
  MethodListRef tilde = classDecl->FindMethods(MangleDestructorName(classDecl->GetName()), kPlainCall);
  MethodListRef named = classDecl->FindMethods(QUORstring("Destructor"), kPlainCall);
  MethodListRef candidates(new MethodList);
  // Either list may be null, which the loop condition passes over, and the "~" matches go in
  // first. One "~" match and two called "Destructor" give three candidates; with no match the
  // merged list is empty, not null.
  for (const MethodListRef& list : {tilde, named}) {
    for (uint32_t i = 0; list && i < list->size(); ++i) candidates->Append((*list)[i]);
  }
  return candidates;
}

// The class is read from the type of the implicit self parameter at index 0. A failed check gives
// false, so the caller takes the method for an inherited one and returns no name.
bool DeclaredBy(MethodDeclaration* method, ClassDeclaration* classDecl) {
  if (!ENGINE_ASSERT(method->ParameterCount() > 0)) return false;
  ParameterDeclaration* selfDecl = method->GetParameter(0);
  if (!ENGINE_ASSERT(selfDecl) || !ENGINE_ASSERT(selfDecl->mRole == ParameterDeclaration::kImplicitSelf)) return false;
  const DataType& type = selfDecl->mType;
  if (!ENGINE_ASSERT(type.GetMainType() == kObjectType && type.Declaration() != nullptr)) return false;
  return type.Declaration() == classDecl;
}

}  // namespace

QUORstring FindClassDestructor(ClassDeclaration* classDecl) {
  if (!ENGINE_ASSERT(classDecl)) return QUORstring();
  MethodListRef candidates = DestructorCandidates(classDecl);
  if (!candidates || candidates->size() == 0) return QUORstring();
  // A zero constant typed as the class stands for the object: resolution gets an operand of the
  // right type without any instance.
  SemRef probe = NewSemValue(gContext->Constant(ConstantValue(0), classDecl->GetDataType()));
  MethodDeclaration* chosen = ResolveOverload(candidates, probe, SemRef(), 1, nullptr);
  if (chosen == nullptr) return QUORstring();
  // A class without a superclass skips the test, as there is no ancestor to inherit from.
  if (classDecl->GetSuperclass() != nullptr && !DeclaredBy(chosen, classDecl)) return QUORstring();
  return chosen->GetLinkID();
}
