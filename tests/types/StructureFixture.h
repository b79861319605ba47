// Structures built by hand as the miner and the layout leave them: fields
// with their types, offsets and qualified names, on top of the semantics
// fixture, and routines printed with temporaries and labels renumbered.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "declarations/StructureDeclaration.h"
#include "semantics/SemanticsFixture.h"
#include "types/StructureCompiler.h"

class StructureTest : public SemanticsTest {
 protected:
  ~StructureTest() override {
    for (StructureDeclaration* s : mStructures) s->Unlock();
  }

  // A structure qualified in a module Net, laid out without padding.
  StructureDeclaration* Structure(const char* name) {
    StructureDeclaration* s = new StructureDeclaration;
    s->Lock();
    s->SetName(QUORstring(name));
    s->mQualifiedName = QUORstring("Net.") + QUORstring(name);
    mStructures.push_back(s);
    return s;
  }
  StructureFieldDeclaration* Field(StructureDeclaration* owner, const char* name, const DataType& type,
                                   uint32_t bytes, int32_t upperBound = -1, int32_t stringSize = 0) {
    StructureFieldDeclaration* f = new StructureFieldDeclaration;
    f->SetName(QUORstring(name));
    f->mType = type;
    f->mOffset = static_cast<int32_t>(owner->mSize);
    f->mUpperBound = upperBound;
    f->mStringSize = stringSize;
    f->mQualifiedName = owner->mQualifiedName + QUORstring(".") + QUORstring(name);
    owner->AddField(f);
    owner->mSize += bytes;
    return f;
  }
  static DataType TypeOf(StructureDeclaration* s) { return s->GetDataType(); }

  // A routine's lines with the variables of its scope named, in the order
  // they were made, scope numbers as "scope" and labels renumbered, so the text pins
  // the order of the temporaries without depending on what was made before.
  static std::string Routine(const SemRef& value, std::initializer_list<const char*> temporaries) {
    if (!value || value->Code() == nullptr) return "<none>";
    std::string text = PrintCodeList(*value->Code());
    const TacLine* entry = value->Code()->Head();
    if (entry == nullptr || entry->op != FunctionEntry) return "<no routine>";
    const SymbolTable* scope = (*gContext->mAllScopes)[static_cast<uint32_t>(entry->opB->GetValue().uSInt32)];
    EXPECT_EQ(scope->SymbolCount(), temporaries.size());
    uint32_t i = 0;
    for (const char* name : temporaries) {
      if (i == scope->SymbolCount()) break;
      std::string printed = PrintOperand(&scope->SymbolAt(i++)->mVariable);
      for (size_t at = text.find(printed); at != std::string::npos; at = text.find(printed, at)) {
        text.replace(at, printed.size(), name);
      }
    }
    text = std::regex_replace(text, std::regex("(FunctionEntry str \"[^\"]*\"), i32 [0-9]+"), "$1, scope");
    return RenumberByAppearance(text, std::regex("\\bL[0-9]+\\b"), "L");
  }
  // The routines of a chain, one text each.
  static std::vector<SemRef> Chain(const SemRef& values) {
    std::vector<SemRef> out;
    ForEachElement(values, [&out](const SemRef& v) { out.push_back(v); });
    return out;
  }

  std::vector<StructureDeclaration*> mStructures;
};
