# Plays each of SCRIPTS, and the demo, twice with the debug log traced, each time from a fresh store, and
# fails unless both traces are the same bytes.
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(script ${SCRIPTS} demo)
  get_filename_component(name ${script} NAME_WE)
  foreach(run first second)
    if(script STREQUAL "demo")
      set(command demo)  # the built-in script
    else()
      set(command run ${script})
    endif()
    execute_process(COMMAND ${NURSERY} ${command} --log --trace ${WORK_DIR}/${name}.${run}.jsonl
                    RESULT_VARIABLE status_${run} OUTPUT_QUIET ERROR_QUIET)
  endforeach()
  if(NOT status_first STREQUAL status_second)
    message(FATAL_ERROR "${name}: exit status ${status_first}, then ${status_second}")
  endif()
  file(SHA256 ${WORK_DIR}/${name}.first.jsonl first)
  file(SHA256 ${WORK_DIR}/${name}.second.jsonl second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "${name}: the two traces differ: ${WORK_DIR}/${name}.first.jsonl "
                        "${WORK_DIR}/${name}.second.jsonl")
  endif()
  file(SIZE ${WORK_DIR}/${name}.first.jsonl size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${name}: empty trace")
  endif()
endforeach()
