# How a plug-in takes in the host binding. Included by the top CMakeLists.txt
# before any subsystem folder, so every folder can use both functions.
#
# quor_host_binding(TARGET VERSION v)
#   Compiles the binding's stubs and record helpers for interface version v
#   into TARGET (the plug-in's subsystem library, or a test). TARGET and its
#   users see QUOR_PLUGIN_VERSION=v, which fixes the class-definition layout.
#
# quor_plugin_entry(TARGET REGISTER function)
#   Adds QUORPluginMain to TARGET (the plug-in, or a test standing in for
#   one); after announcing the version it calls `void function()`, which the
#   plug-in provides.

set(QUOR_HOST_BINDING_DIR ${CMAKE_CURRENT_LIST_DIR})

function(quor_host_binding target)
  cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
  if(NOT ARG_VERSION MATCHES "^(5|8|9)$")
    message(FATAL_ERROR "quor_host_binding(${target}): VERSION must be 5, 8 or 9")
  endif()
  set(binding ${target}_host_binding)
  add_library(${binding} OBJECT
      ${QUOR_HOST_BINDING_DIR}/HostServices.cpp
      ${QUOR_HOST_BINDING_DIR}/PluginRecordAccess.cpp)
  target_compile_options(${binding} PRIVATE ${QUOR_COMPILE_FLAGS})
  target_include_directories(${binding} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${binding} PUBLIC QUOR_PLUGIN_VERSION=${ARG_VERSION})
  target_link_libraries(${target} PUBLIC ${binding})
endfunction()

function(quor_plugin_entry target)
  cmake_parse_arguments(ARG "" "REGISTER" "" ${ARGN})
  if(NOT ARG_REGISTER)
    message(FATAL_ERROR "quor_plugin_entry(${target}): REGISTER names the registration function")
  endif()
  target_sources(${target} PRIVATE ${QUOR_HOST_BINDING_DIR}/PluginEntry.cpp)
  target_compile_definitions(${target} PRIVATE QUOR_PLUGIN_REGISTER=${ARG_REGISTER})
endfunction()
