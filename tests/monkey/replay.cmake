# Runs the monkey twice with one seed, keeping the last launch's trace and script, then plays the
# script with `nursery run`: the three traces must be the same bytes.
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(run first second)
  execute_process(COMMAND ${NURSERY} monkey --seed 21 --events 1500
                          --trace ${WORK_DIR}/monkey.${run}.jsonl
                          --script-out ${WORK_DIR}/monkey.${run}.script
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the monkey stopped with status ${status}:\n${errors}")
  endif()
endforeach()
execute_process(COMMAND ${NURSERY} run ${WORK_DIR}/monkey.first.script
                        --trace ${WORK_DIR}/replay.jsonl
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the script stopped with status ${status}")
endif()
file(SHA256 ${WORK_DIR}/monkey.first.jsonl first)
file(SHA256 ${WORK_DIR}/monkey.second.jsonl second)
file(SHA256 ${WORK_DIR}/replay.jsonl replay)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "one seed, two runs: ${WORK_DIR}/monkey.first.jsonl ${WORK_DIR}/monkey.second.jsonl")
endif()
if(NOT first STREQUAL replay)
  message(FATAL_ERROR "the script plays differently: ${WORK_DIR}/monkey.first.jsonl ${WORK_DIR}/replay.jsonl")
endif()
file(SIZE ${WORK_DIR}/replay.jsonl size)
if(size EQUAL 0)
  message(FATAL_ERROR "empty trace")
endif()
