# Puts the page's scripts into the page: in place of the line {{{ SCRIPT }}}
# of the page's frame, each script of SCRIPTS (a comma-separated list of the
# page's own scripts) and then the program's script (the wasm inside it).
# cmake -DFRAME=browser.html -DSCRIPTS=a.js,b.js -DSCRIPT=klasmata.js -DPAGE=klasmata.html
#       -P browser_page.cmake
file(READ "${FRAME}" frame)
string(REPLACE "," ";" scripts "${SCRIPTS}")
list(APPEND scripts "${SCRIPT}")
set(tags "")
foreach(script_file ${scripts})
  file(READ "${script_file}" script)
  string(FIND "${script}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script_file} holds </script and cannot be put into the page")
  endif()
  string(APPEND tags "<script>\n${script}</script>\n")
endforeach()
string(REPLACE "{{{ SCRIPT }}}\n" "${tags}" page "${frame}")
file(WRITE "${PAGE}" "${page}")
