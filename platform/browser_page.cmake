# Puts the program's script (the wasm inside it) into the page: the script's
# text in place of the line {{{ SCRIPT }}} of the page's frame, the
# summary's drawing (browser_summary.js) in place of {{{ SUMMARY }}}, and
# the zip writer (zip_store.js) in place of {{{ ZIP }}}.
# cmake -DFRAME=browser.html -DSCRIPT=klasmata.js -DSUMMARY=browser_summary.js
#       -DZIP=zip_store.js -DPAGE=klasmata.html -P browser_page.cmake
file(READ "${FRAME}" frame)
foreach(part SCRIPT SUMMARY ZIP)
  file(READ "${${part}}" script)
  string(FIND "${script}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${${part}} holds </script and cannot be put into the page")
  endif()
  string(REPLACE "{{{ ${part} }}}" "<script>\n${script}</script>" frame "${frame}")
endforeach()
file(WRITE "${PAGE}" "${frame}")
