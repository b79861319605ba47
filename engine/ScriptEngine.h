// The engine object behind a script: what one script needs between host
// calls (its source text, the host functions and context members it may
// call, the context object, the linked program, whether it runs), the
// compile errors it hears as a listener, and the callbacks of its running
// program. The reactions to errors, output and input are the subclass's.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/ScriptRunCallbacks.h"
#include "engine/SimpleVector.h"
#include "frontend/CompileErrorReport.h"

class MiniLinker;
class ModuleDeclaration;

// A function the script may call at a host address.
struct HostDeclarationItem {
  const void* entry = nullptr;
  QUORstring declaration;  // marked ASCII
  uint8_t contextFlag = 0;  // 1: a method of the context object, 0: a built-in
};

// A property of the context object, read and written through accessors.
struct ContextPropertyItem {
  const void* getter = nullptr;  // null: none
  const void* setter = nullptr;
  uint32_t parameter = 0;  // handed to both accessors
  QUORstring declaration;
};

class ScriptEngine : public ScriptRunCallbacks, public CompileErrorListener {
 public:
  ScriptEngine() = default;
  ~ScriptEngine() override;
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Each of these drops the compiled program first.
  virtual void SetSource(const char* bytes, uint32_t length);
  virtual void SetContextObject(void* object);
  virtual void AddDeclaration(const void* entry, uint8_t contextFlag, const char* declaration);
  virtual void AddContextProperty(const void* getter, const void* setter, uint32_t parameter,
                                  const char* declaration);
  virtual void ClearDeclarations();

  // Makes the program when there is a source and no program yet.
  virtual void Compile();
  // Runs the program, compiling first when needed. A call made while the
  // program runs (from one of its callbacks) does nothing.
  virtual void Run();

  // Adds the host's functions and the context object's members, as methods
  // called through their host addresses, to the module of the script's
  // built-in declarations; what cannot be mined, or uses a type scripts
  // cannot hand to the host, is left out.
  void DeclareHostMembers(ModuleDeclaration* module) const;

  virtual void CompilerError(uint8_t /*errorNumber*/, int32_t /*line*/) {}
  void RuntimeError(uint8_t /*kind*/, int32_t /*line*/) override {}
  // Passes the running program's yields on only while it runs.
  void Yield() final;
  virtual void YieldToHost() {}

  // The compile listener: never stops the parse; every error record
  // reaches CompilerError with the line its range starts on.
  bool ShouldStop(int32_t currentLine, int32_t lineCount) override;
  bool Report(const CompileErrorRecord& record) override;
  bool ReportCompileError(const CompileErrorRecord& record);

  const char* SourceText() const { return mSourceText; }
  bool IsRunning() const { return mRunning; }
  bool HasProgram() const { return mProgram != nullptr; }
  void* ContextObject() const { return mContextObject; }
  const SimpleVector<HostDeclarationItem>& Declarations() const { return mDeclarations; }
  const SimpleVector<ContextPropertyItem>& ContextProperties() const { return mProperties; }

 protected:
  // Takes over a program made by a compile.
  void AdoptProgram(MiniLinker* program);
  // Never while the program runs: the code would be freed under itself.
  void DropProgram();

 private:
  char* mSourceText = nullptr;  // the source, a line feed and a NUL
  bool mRunning = false;
  MiniLinker* mProgram = nullptr;
  void* mContextObject = nullptr;  // not locked here
  SimpleVector<HostDeclarationItem> mDeclarations;
  SimpleVector<ContextPropertyItem> mProperties;
};
