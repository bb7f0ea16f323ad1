# Puts the program's script (the wasm inside it) into the page: the script's
# text in place of the line {{{ SCRIPT }}} of the page's frame.
# cmake -DFRAME=browser.html -DSCRIPT=klasmata.js -DPAGE=klasmata.html -P browser_page.cmake
file(READ "${FRAME}" frame)
file(READ "${SCRIPT}" script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "the script holds </script and cannot be put into the page")
endif()
string(REPLACE "{{{ SCRIPT }}}" "<script>\n${script}</script>" page "${frame}")
file(WRITE "${PAGE}" "${page}")
