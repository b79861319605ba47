# The one list of compile flags every target of the project uses.
#  -msse2 -mfpmath=sse     true double arithmetic in C++ code
#  -fno-omit-frame-pointer / -fno-optimize-sibling-calls
#                          the exception walk follows the EBP chain through
#                          our own frames, so every frame must keep one
#  -fno-gnu-unique         (GCC) a library-wide unique symbol (the static of
#                          a library template such as std::to_string's digit
#                          table) would keep a plug-in loaded after dlclose
set(QUOR_COMPILE_FLAGS
    -m32 -msse2 -mfpmath=sse
    -fno-omit-frame-pointer -fno-optimize-sibling-calls
    -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QUOR_COMPILE_FLAGS -fno-gnu-unique)
endif()
set(QUOR_LINK_FLAGS -m32)

# An AddressSanitizer build of everything (scripts/test runs one in CI).
option(QUOR_ASAN "Build with AddressSanitizer" OFF)
if(QUOR_ASAN)
  list(APPEND QUOR_COMPILE_FLAGS -fsanitize=address)
  list(APPEND QUOR_LINK_FLAGS -fsanitize=address)
endif()
