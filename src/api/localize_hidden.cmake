# Makes the hidden symbols of libveq's one relocatable object local, so that
# a program that links libveq.a statically never meets the modules' names:
#   cmake -DREADELF=... -DOBJCOPY=... -DINPUT=whole.o -DOUTPUT=veq.o -P this
#
# The exception: the compiler's "DW.ref." symbols stay as they are (weak and
# hidden). Each is a pointer to the personality routine or to the type of a
# caught exception, kept in a section group that every object which throws
# or catches carries under the same name. The linker keeps one copy of each
# group, often the program's own; the library's unwind tables must then
# reach that copy through the symbol, which a local one cannot do (the first
# exception thrown inside the library would crash the program).
execute_process(
  COMMAND ${READELF} -sW ${INPUT}
  OUTPUT_VARIABLE table
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} could not read ${INPUT}")
endif()
string(REPLACE "\n" ";" rows "${table}")
set(names)
foreach(row IN LISTS rows)
  # Num: Value Size Type Bind Vis Ndx Name
  string(REGEX MATCH
    "^ *[0-9]+: [0-9a-f]+ +[0-9]+ [A-Z_]+ +(GLOBAL|WEAK|UNIQUE) +(HIDDEN|INTERNAL) +[0-9]+ (.+)$"
    match "${row}")
  if(match)
    set(name "${CMAKE_MATCH_3}")
    if(NOT name MATCHES "^DW\\.ref\\.")
      list(APPEND names "${name}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
string(REPLACE ";" "\n" list_text "${names}")
file(WRITE ${OUTPUT}.localize "${list_text}\n")
execute_process(
  COMMAND ${OBJCOPY} --localize-symbols=${OUTPUT}.localize ${INPUT} ${OUTPUT}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJCOPY} could not write ${OUTPUT}")
endif()
file(REMOVE ${OUTPUT}.localize)
