// Engines for tests: one that records its reactions, and one whose compile
// gives a program that runs a test's own code in place of machine code.
#pragma once

#include "engine/MiniLinker.h"
#include "engine/QvScriptEngine.h"
#include "engine/ScriptEngine.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using ProgramBody = std::function<void(ScriptRunCallbacks&)>;

class ScriptedProgram : public MiniLinker {
 public:
  ScriptedProgram(ProgramBody body, int& runs) : mBody(std::move(body)), mRuns(runs) {}
  void RunLinkedCode(ScriptRunCallbacks& callbacks) override {
    ++mRuns;
    mBody(callbacks);
  }

 private:
  ProgramBody mBody;
  int& mRuns;
};

// Counts compiles that make a program, runs and yields; Engine is the engine
// class to stand on (the plain one, or a QvScript's).
template <class Engine>
class ProgramEngineOf : public Engine {
 public:
  template <typename... Args>
  explicit ProgramEngineOf(ProgramBody body, Args... args) : Engine(args...), mBody(std::move(body)) {}

  void Compile() override {
    if (this->SourceText() == nullptr || this->HasProgram()) return;
    ++compiles;
    this->AdoptProgram(new ScriptedProgram(mBody, runs));
  }
  void YieldToHost() override {
    ++yields;
    Engine::YieldToHost();
  }

  int compiles = 0;
  int runs = 0;
  int yields = 0;

 private:
  ProgramBody mBody;
};

using ProgramEngine = ProgramEngineOf<ScriptEngine>;
using ProgramQvScriptEngine = ProgramEngineOf<QvScriptEngine>;

class RecordingEngine : public ScriptEngine {
 public:
  void CompilerError(uint8_t errorNumber, int32_t line) override {
    events.push_back("CompilerError " + std::to_string(errorNumber) + " line " + std::to_string(line));
  }
  void RuntimeError(uint8_t kind, int32_t line) override {
    events.push_back("RuntimeError " + std::to_string(kind) + " line " + std::to_string(line));
  }
  void Print(const char* bytes, uint32_t length) override { events.push_back("Print " + std::string(bytes, length)); }
  uint8_t* Input(const char* bytes, uint32_t length, uint32_t* outLength) override {
    events.push_back("Input " + std::string(bytes, length));
    *outLength = static_cast<uint32_t>(answer.size());
    if (answer.empty()) return nullptr;
    auto* block = new uint8_t[answer.size()];
    std::copy(answer.begin(), answer.end(), block);
    return block;
  }
  void YieldToHost() override { events.push_back("Yield"); }

  std::vector<std::string> events;
  std::string answer;
};
