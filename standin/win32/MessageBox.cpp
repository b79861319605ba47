// MessageBoxA: never shows a window or waits; the text goes to standard
// error and, when installed, to the test hook.
#include "standin/win32/Win32Control.h"

#include <cstdio>
#include <mutex>

namespace win32standin {
namespace {

constexpr int kIdOk = 1;

struct MessageBoxSink {
    std::mutex mutex;
    MessageBoxHook hook;
    bool alsoToStandardError = false;
};

MessageBoxSink& Sink() {
    static MessageBoxSink sink;
    return sink;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook, bool alsoToStandardError) {
    MessageBoxSink& sink = Sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.hook = std::move(hook);
    sink.alsoToStandardError = alsoToStandardError;
}

}  // namespace win32standin

int MessageBoxA(void*, const char* text, const char* caption, UINT type) {
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "Error";  // Windows' caption when none is given
    win32standin::MessageBoxSink& sink = win32standin::Sink();
    win32standin::MessageBoxHook hook;
    bool toStandardError;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        hook = sink.hook;  // a copy, so the hook may itself show a message
        toStandardError = !hook || sink.alsoToStandardError;
    }
    if (toStandardError) std::fprintf(stderr, "%s: %s\n", caption, text);
    if (hook) hook(text, caption, type);
    return win32standin::kIdOk;
}
