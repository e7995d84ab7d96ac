# README's tables of what tamrel runs are the help table's (src/asm/help.cpp):
# the generator writes README with them made afresh, which must be README.
# Run: cmake -DGEN=<mnemonics_js> -DREADME=<README.md> -DOUT=<file> -P readme_check.cmake
execute_process(COMMAND ${GEN} --readme ${README} ${OUT} RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "${GEN} --readme failed (${r})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${README} ${OUT} RESULT_VARIABLE differ)
if(differ)
  execute_process(COMMAND diff -u ${README} ${OUT})
  message(FATAL_ERROR "README.md's tables differ from src/asm/help.cpp's: fix the table, then write them with\n"
                      "  ${GEN} --readme README.md README.md")
endif()
file(REMOVE ${OUT})
