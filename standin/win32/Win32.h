// Our stand-in for the few Windows functions the plug-ins call. Written
// from what the callers expect of them; no Windows header is used.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using DWORD = uint32_t;
using BOOL = int;

// Code-page conversions. Lengths of -1 mean "NUL-terminated"; a zero output
// size asks for the size needed. Failure gives 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int multiByteLength,
                        char16_t* wide, int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wide, int wideLength,
                        char* multiByte, int multiByteLength, const char* defaultChar,
                        BOOL* usedDefaultChar);
UINT GetACP();
BOOL IsValidCodePage(UINT codePage);

DWORD GetTickCount();

int MessageBoxA(void* owner, const char* text, const char* caption, UINT type);
int wsprintfA(char* out, const char* format, ...);
