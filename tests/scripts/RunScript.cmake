# Runs one end-to-end script through quorhost (QUORHOST may be a command
# list that wraps it) and compares what it gives
# with what lies beside it: NAME.out (standard output), NAME.err (standard
# error; absent: none) and the exit status that standard error implies
# (1 after compile errors, 2 after a run-time error, else 0). NAME.in, when
# present, is standard input.
#   cmake -DQUORHOST=... -DNAME=... -P RunScript.cmake   (in the scripts folder)

set(input /dev/null)
if(EXISTS ${NAME}.in)
  set(input ${NAME}.in)
endif()
execute_process(COMMAND ${QUORHOST} run ${NAME}.qvs
    INPUT_FILE ${input}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)

file(READ ${NAME}.out expected_out)
set(expected_err "")
if(EXISTS ${NAME}.err)
  file(READ ${NAME}.err expected_err)
endif()
set(expected_status 0)
if(expected_err MATCHES ": error [0-9]+")
  set(expected_status 1)
elseif(expected_err MATCHES ": RuntimeError: ")
  set(expected_status 2)
endif()

if(NOT out STREQUAL expected_out)
  message(SEND_ERROR "${NAME}: standard output differs\n--- expected\n${expected_out}--- got\n${out}---")
endif()
if(NOT err STREQUAL expected_err)
  message(SEND_ERROR "${NAME}: standard error differs\n--- expected\n${expected_err}--- got\n${err}---")
endif()
if(NOT status STREQUAL expected_status)
  message(SEND_ERROR "${NAME}: exit status ${status}, expected ${expected_status}")
endif()
