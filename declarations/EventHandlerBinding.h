// A class's record of a method that handles one of its events.
#pragma once

#include "declarations/Declaration.h"
#include "declarations/MethodDeclaration.h"

class EventHandlerBinding : public LockCounted {
public:
    EventHandlerBinding(const QUORstring& eventName, MethodDeclaration* handler);
    ~EventHandlerBinding() override;

    QUORstring GetEventName() const { return mEventName; }
    MethodDeclaration* Handler() const { return mHandler; }

private:
    QUORstring mEventName;
    MethodDeclaration* mHandler;  // locked
};
