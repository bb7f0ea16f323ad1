# Makes the page, one file: the page's frame (page.html) with the program's
# script (the wasm inside it) in place of the line {{{ SCRIPT }}}, the
# storage worker's scripts, joined in order, in place of {{{ WORKER }}} (a
# script the page does not run itself, but makes its worker from), and the
# page's modules, in order, in place of {{{ MODULES }}}.
# cmake -DFRAME=page.html -DSCRIPT=klasmata.js
#       "-DWORKER=protocol.js,store_worker.js"
#       "-DMODULES=page_layout.js,protocol.js,..." -DPAGE=klasmata.html
#       -P page_build.cmake
function(script_text file variable)
  file(READ "${file}" text)
  string(FIND "${text}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${file} holds </script and cannot be put into the page")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${FRAME}" frame)
script_text("${SCRIPT}" program)
string(REPLACE "{{{ SCRIPT }}}" "<script>\n${program}</script>" frame "${frame}")
set(worker "")
string(REPLACE "," ";" worker_files "${WORKER}")
foreach(part IN LISTS worker_files)
  script_text("${part}" text)
  string(APPEND worker "${text}")
endforeach()
string(REPLACE "{{{ WORKER }}}" "<script type=\"text/plain\" id=\"store-worker\">\n${worker}</script>"
       frame "${frame}")
set(modules "")
string(REPLACE "," ";" module_files "${MODULES}")
foreach(module IN LISTS module_files)
  script_text("${module}" text)
  string(APPEND modules "<script>\n${text}</script>\n")
endforeach()
string(REPLACE "{{{ MODULES }}}" "${modules}" frame "${frame}")
file(WRITE "${PAGE}" "${frame}")
