# Writes a linker dynamic list of every dynamic symbol of MODULE (what it imports and what it
# may take from the executable in place of its own copy), for the executable that loads it.
# Run as: cmake -DNM=<nm> -DMODULE=<module.so> -DOUT=<list file> -P DynamicList.cmake
execute_process(COMMAND "${NM}" -D --format=posix "${MODULE}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(list "{\n")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ @]+" name "${line}")
  if(name)
    string(APPEND list "  \"${name}\";\n")
  endif()
endforeach()
string(APPEND list "};\n")
# Rewritten only when it changes, so that the executable is linked again only then.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL list)
  file(WRITE "${OUT}" "${list}")
endif()
