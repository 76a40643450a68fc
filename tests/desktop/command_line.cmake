# The nursery program's command line from the outside: the version and the changelog agree with
# the project's, and each way a run cannot start ends with a message naming what is wrong and a
# non-zero status.
# -DNURSERY=program -DVERSION=x.y.z -DCHANGELOG=CHANGELOG.md -DSCRIPT=a-scenario.script
# -DPLAYER=ON|OFF -DWORK_DIR=dir
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/empty-pack)
file(WRITE ${WORK_DIR}/a-file "")
set(failures "")

# expect(STATUS n [OUTPUT regex] [NOT_OUTPUT regex] ARGS ...): runs the program with ARGS and
# checks its status and what it printed (standard output and error together).
function(expect)
  cmake_parse_arguments(E "" "STATUS;OUTPUT;NOT_OUTPUT" "ARGS" ${ARGN})
  execute_process(COMMAND ${NURSERY} ${E_ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  string(REPLACE ";" " " shown "${E_ARGS}")
  if(NOT status STREQUAL E_STATUS)
    list(APPEND failures "nursery ${shown}: status ${status}, not ${E_STATUS}:\n${out}")
  elseif(DEFINED E_OUTPUT AND NOT out MATCHES "${E_OUTPUT}")
    list(APPEND failures "nursery ${shown}: no \"${E_OUTPUT}\" in:\n${out}")
  elseif(DEFINED E_NOT_OUTPUT AND out MATCHES "${E_NOT_OUTPUT}")
    list(APPEND failures "nursery ${shown}: \"${E_NOT_OUTPUT}\" should not be in:\n${out}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# One version: the program's, the project's and the changelog's newest entry.
expect(STATUS 0 OUTPUT "^nursery ${VERSION}\n$" ARGS --version)
file(STRINGS ${CHANGELOG} headings REGEX "^## ")
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ${VERSION}( |$)")
  list(APPEND failures "CHANGELOG.md's newest entry is \"${newest}\", not ${VERSION}")
endif()

# Scripts that cannot be read: a folder, a file without end, one that is not there.
expect(STATUS 1 OUTPUT "cannot read \"${WORK_DIR}\": Is a directory" ARGS run ${WORK_DIR})
expect(STATUS 1 OUTPUT "cannot read \"/dev/zero\": larger than 1048576 bytes" ARGS run /dev/zero)
expect(STATUS 1 OUTPUT "cannot read \"${WORK_DIR}/none.script\": No such file"
       ARGS run ${WORK_DIR}/none.script)
expect(STATUS 1 OUTPUT "cannot read \"${WORK_DIR}\": Is a directory"
       ARGS check ${SCRIPT} ${WORK_DIR})
# A trace that cannot be written (a full disk) is named, and the status is 1, however the run went.
string(REPLACE ".script" ".expect" EXPECT ${SCRIPT})
set(full "cannot write the trace to \"/dev/full\": No space left on device")
expect(STATUS 1 OUTPUT "${full}" ARGS run ${SCRIPT} --trace /dev/full)
expect(STATUS 1 OUTPUT "${full}" ARGS check ${SCRIPT} ${EXPECT} --trace /dev/full)
expect(STATUS 1 OUTPUT "${full}" ARGS demo --trace /dev/full)
execute_process(COMMAND ${NURSERY} run ${SCRIPT} OUTPUT_FILE /dev/full RESULT_VARIABLE status
                ERROR_VARIABLE out)
if(NOT status EQUAL 1 OR NOT out MATCHES "cannot write the trace to standard output: No space")
  list(APPEND failures "nursery run with its standard output full: status ${status}:\n${out}")
endif()
# A trace is read a line at a time: endless input is refused at its first line's cap.
expect(STATUS 1 OUTPUT "cannot read \"/dev/zero\": line 1 is longer than 16777216 bytes"
       ARGS expect /dev/zero ${EXPECT})
expect(STATUS 1 OUTPUT "cannot read \"/dev/zero\": larger than 16777216 bytes"
       ARGS expect ${EXPECT} /dev/zero)
# No content pack: the folder looked in is named, and how to build one.
foreach(command "run;${SCRIPT}" demo)
  expect(STATUS 1
         OUTPUT "no content pack in \"${WORK_DIR}/empty-pack\" \\(it has no .content-manifest\\).*--target content_pack"
         ARGS ${command} --assets ${WORK_DIR}/empty-pack)
endforeach()
# A command line that cannot be understood.
expect(STATUS 64 OUTPUT "^nursery run: --trace needs a value \\(FILE\\)\nusage: nursery run SCRIPT"
       ARGS run ${SCRIPT} --trace)

if(PLAYER)
  expect(STATUS 1 OUTPUT "no content pack in \"${WORK_DIR}/empty-pack\""
         ARGS play --assets ${WORK_DIR}/empty-pack)
  expect(STATUS 1 OUTPUT "no content pack in \"${WORK_DIR}/empty-pack\""
         ARGS shots ${WORK_DIR}/shots --assets ${WORK_DIR}/empty-pack)
  # Pictures that cannot be written: the folder cannot be made.
  expect(STATUS 1 OUTPUT "cannot create the folder \"/proc/nursery-nope\"" ARGS shots /proc/nursery-nope)
  expect(STATUS 1 OUTPUT "cannot create the folder \"${WORK_DIR}/a-file\""
         ARGS shots ${WORK_DIR}/a-file)
  expect(STATUS 1 OUTPUT "cannot create the folder \"${WORK_DIR}/a-file/shots\""
         ARGS play --shots ${WORK_DIR}/a-file/shots)
  # A picture and the contact sheet that cannot be written: folders stand where they go.
  file(MAKE_DIRECTORY ${WORK_DIR}/blocked/01-Policy.png ${WORK_DIR}/blocked/contact-sheet.png)
  expect(STATUS 1
         OUTPUT "cannot write the picture \"${WORK_DIR}/blocked/01-Policy.png\".*cannot write the picture \"${WORK_DIR}/blocked/contact-sheet.png\""
         ARGS shots ${WORK_DIR}/blocked)
endif()

if(failures)
  string(REPLACE ";" "\n\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
