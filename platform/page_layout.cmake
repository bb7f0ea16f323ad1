# Makes the page's constants from platform/page_layout.h: each line
# `constexpr int name = value;` there becomes a member of the frozen object
# `pageLayout`, which browser.js reads.
# cmake -DLAYOUT=page_layout.h -DOUTPUT=page_layout.js -P page_layout.cmake
file(STRINGS "${LAYOUT}" lines REGEX "^constexpr int [A-Za-z]+ = [0-9]+;")
set(members "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^constexpr int ([A-Za-z]+) = ([0-9]+);.*" "  \\1: \\2,\n" member "${line}")
  string(APPEND members "${member}")
endforeach()
if(members STREQUAL "")
  message(FATAL_ERROR "no constants in ${LAYOUT}")
endif()
file(WRITE "${OUTPUT}" "// Made by the build from platform/page_layout.h.\nconst pageLayout = Object.freeze({\n${members}});\n")
