# Executable code blocks and the call thunk into generated code.
if(NOT TARGET exec_memory)
  quor_library(exec_memory
      ${CMAKE_CURRENT_LIST_DIR}/ExecutableMemory.cpp
      ${CMAKE_CURRENT_LIST_DIR}/GeneratedCodeCall.cpp)
endif()
