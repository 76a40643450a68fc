# Runs `nursery shots` with no display and a script with a `shot` line, and checks the pictures;
# with -DPLAYER=ON, also the player with no display.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
execute_process(COMMAND ${NURSERY} shots ${WORK_DIR}/demo RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nursery shots exited with ${status}")
endif()
foreach(picture contact-sheet.png 01-Policy.png 02-Splash.png 03-MainMenu.png 04-GamePlaySceneSelection.png
                05-GamePlaySceneSpa.png 06-GamePlaySceneRoomCleaning.png 07-GamePlaySceneFestival.png
                08-GamePlaySceneEating.png 09-GamePlayScenePlayTime.png 10-GamePlaySceneArtsCrafts.png)
  if(NOT EXISTS ${WORK_DIR}/demo/${picture})
    message(FATAL_ERROR "nursery shots wrote no ${picture}")
  endif()
endforeach()

file(WRITE ${WORK_DIR}/shot.script "wait 1\nshot ${WORK_DIR}/policy.png\n")
execute_process(COMMAND ${NURSERY} run ${WORK_DIR}/shot.script OUTPUT_VARIABLE trace RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR trace MATCHES "\"ev\":\"error\"" OR NOT EXISTS ${WORK_DIR}/policy.png)
  message(FATAL_ERROR "a script's shot did not write its picture:\n${trace}")
endif()

if(NOT PLAYER)
  return()
endif()
# The player with no display plays the demo headless; the display libraries' complaints about
# the missing display (Wayland's about XDG_RUNTIME_DIR) stay off the console.
unset(ENV{XDG_RUNTIME_DIR})
execute_process(COMMAND ${NURSERY} --shots ${WORK_DIR}/played RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "playing the demo headless instead" OR
   out MATCHES "XDG_RUNTIME_DIR" OR NOT EXISTS ${WORK_DIR}/played/contact-sheet.png)
  message(FATAL_ERROR "nursery without a display, status ${status}:\n${out}")
endif()
