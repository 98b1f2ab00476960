# Writes cgmtool's man page (gzipped) from its help texts: help2man turns
# `cgmtool --help` and `--version` into the page, and a COMMANDS section holds
# each command's own --help, as the commands listed under "Commands:" give it.
#
#   cmake -DCGMTOOL=path -DHELP2MAN=path -DOUTPUT=cgmtool.1.gz -P man_page.cmake

execute_process(COMMAND ${CGMTOOL} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cgmtool --help failed (${status})")
endif()

# The command names: the first word of each indented line after "Commands:".
string(REGEX REPLACE ".*\nCommands:\n" "" listing "${usage}")
string(REGEX REPLACE "\n\n.*" "" listing "${listing}")
string(REGEX MATCHALL "(^|\n)  [a-z]+" names "${listing}")

# Help text as roff: kept as it is printed (.nf), backslashes and leading dots escaped.
function(as_roff text variable)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(include "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${CGMTOOL} ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cgmtool ${name} --help failed (${status})")
  endif()
  as_roff("${help}" help)
  string(APPEND include ".SS \"cgmtool ${name}\"\n.nf\n${help}.fi\n")
endforeach()

get_filename_component(directory ${OUTPUT} DIRECTORY)
set(includeFile ${directory}/cgmtool.h2m)
set(page ${directory}/cgmtool.1)
file(WRITE ${includeFile} "${include}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section 1 --include ${includeFile}
          "--name=inspect, dump, convert and render binary Computer Graphics Metafiles"
          --output ${page} ${CGMTOOL}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status})")
endif()
execute_process(COMMAND gzip -9 -n -f ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed (${status})")
endif()
