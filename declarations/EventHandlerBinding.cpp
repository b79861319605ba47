// A binding keeps its handler method alive.
#include "declarations/EventHandlerBinding.h"

#include "engine/EngineAssert.h"

// Takes one lock on the handler and gives it back on destruction; a null handler fails the
// assertion and is left unlocked.
EventHandlerBinding::EventHandlerBinding(const QUORstring& eventName, MethodDeclaration* handler)
    : mEventName(eventName), mHandler(handler) {
    if (ENGINE_ASSERT(handler)) handler->Lock();
}

EventHandlerBinding::~EventHandlerBinding() {
    if (mHandler) mHandler->Unlock();
}
