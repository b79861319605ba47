// QvScript events raised from the engine's callbacks. Every host string and
// object made for a handler is given back when the handler returns.
#include "engine/QvScriptEngine.h"

#include <cstring>
#include <new>

#include "engine/QVScript.h"
#include "host/HostServices.h"

namespace {

// Turns the engine's callbacks into QvScript events. Each callback looks up the handler attached
// to the instance, wraps its data in host strings or objects, and calls the handler with the
// instance first. Print and Input do nothing without a handler, but the two error callbacks still
// put the instance in the error state, which QvScriptRun then leaves in place.
constexpr char kCompileErrorText[] = "Error found while compiling";

template <typename Handler>
Handler EventHandler(void* instance, QvScriptEvent event) {
  // The cast is unchecked: Handler must match the event's declaration in sQvScriptEvents. Callers
  // test the result for null, which means that no handler is attached.
  return reinterpret_cast<Handler>(
      host::GetEventInstance(instance, &gQvScriptDefinition.events[event]));
}

// The host class of the error object a run-time error hands over.
const char* RuntimeErrorClass(uint8_t kind) {
  if (kind == 6 || kind == 7) return "stackOverflowException";
  if (kind == 9) return "OutOfBoundsException";
  return "RuntimeException";
}

QUORstringRecord* BuildUtf8HostString(const char* bytes, uint32_t length) {
  QUORstringRecord* text = host::QUORBuildString(bytes, length);
  host::QUORSetStringEncoding(text, kEncodingUTF8);
  return text;
}

}  // namespace

void QvScriptEngine::EnterErrorState() {
  static_cast<QvScriptData*>(PluginClassData(mInstance, &gQvScriptDefinition))->mState =
      kStateError;
}

void QvScriptEngine::CompilerError(uint8_t errorNumber, int32_t line) {
  using Handler = void (*)(void*, int32_t, int32_t, QUORstringRecord*);
  if (Handler handler = EventHandler<Handler>(mInstance, kEventCompilerError)) {
    // The size less one leaves out the closing NUL: 28 bytes in the array, 27 in the message. The
    // text is the same for every error, so only the number and line tell them apart.
    QUORstringRecord* message = host::QUORBuildString(kCompileErrorText, sizeof kCompileErrorText - 1);
    handler(mInstance, line, errorNumber, message);
    host::QUORUnlockString(message);
  }
  // Set after the handler returns, so a state the handler wrote is replaced by 3, and set even
  // when there is no handler.
  EnterErrorState();
}

void QvScriptEngine::RuntimeError(uint8_t kind, int32_t line) {
  using Handler = void (*)(void*, int32_t, void*);
  if (Handler handler = EventHandler<Handler>(mInstance, kEventRuntimeError)) {
    void* error = host::PluginNewInstance(RuntimeErrorClass(kind));
    // The handler is called even if the error object could not be made; it then gets null.
    handler(mInstance, line, error);
    if (error) host::QUORUnlockObject(error);
  }
  EnterErrorState();
}

void QvScriptEngine::Print(const char* bytes, uint32_t length) {
  using Handler = void (*)(void*, QUORstringRecord*);
  Handler handler = EventHandler<Handler>(mInstance, kEventPrint);
  if (!handler) return;
  QUORstringRecord* message = BuildUtf8HostString(bytes, length);
  handler(mInstance, message);
  host::QUORUnlockString(message);
}

uint8_t* QvScriptEngine::Input(const char* bytes, uint32_t length, uint32_t* outLength) {
  using Handler = QUORstringRecord* (*)(void*, QUORstringRecord*);
  *outLength = 0;
  Handler handler = EventHandler<Handler>(mInstance, kEventInput);
  if (!handler) return nullptr;
  QUORstringRecord* prompt = BuildUtf8HostString(bytes, length);
  QUORstringRecord* answer = handler(mInstance, prompt);
  QUORstringRecord* converted = host::QUORConvertString(answer, kEncodingUTF8);
  host::QUORUnlockString(answer);
  uint32_t answerLength = PluginStringLength(converted);
  // The result is a new[] array without a closing NUL, so its length is only in outLength. No
  // handler, an empty answer and a failed allocation all give null with length 0.
  uint8_t* result = answerLength != 0 ? new (std::nothrow) uint8_t[answerLength] : nullptr;
  if (result != nullptr) {
    std::memcpy(result, PluginStringText(converted), answerLength);
    *outLength = answerLength;
  }
  host::QUORUnlockString(converted);
  host::QUORUnlockString(prompt);
  return result;
}

void QvScriptEngine::YieldToHost() { host::QUORYieldToQV(); }
