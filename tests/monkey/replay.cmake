# Runs the monkey twice with one seed, keeping the last launch's trace and script, then plays the
# script with `nursery run`: the three traces must be the same bytes. Then a run that starts from
# the scenario FROM: its first launch, the scenario's lines up to the one the seed chose and the
# random play after them, replays as a script byte for byte too.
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

execute_process(COMMAND ${NURSERY} monkey --seed 22 --events 400 --from ${FROM}
                        --trace ${WORK_DIR}/from.jsonl --script-out ${WORK_DIR}/from.script
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the monkey from ${FROM} stopped with status ${status}:\n${errors}")
endif()
file(STRINGS ${WORK_DIR}/from.script from_lines REGEX "^# from ")
if(NOT from_lines)
  message(FATAL_ERROR "${WORK_DIR}/from.script does not say where it went random")
endif()
execute_process(COMMAND ${NURSERY} run ${WORK_DIR}/from.script --trace ${WORK_DIR}/from.replay.jsonl
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the script from ${FROM} stopped with status ${status}")
endif()
file(SHA256 ${WORK_DIR}/from.jsonl from_first)
file(SHA256 ${WORK_DIR}/from.replay.jsonl from_replay)
if(NOT from_first STREQUAL from_replay)
  message(FATAL_ERROR "the script from ${FROM} plays differently: ${WORK_DIR}/from.jsonl ${WORK_DIR}/from.replay.jsonl")
endif()
