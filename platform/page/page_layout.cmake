# Makes the page's constants from platform/page/page_layout.h: each line
# `constexpr int name = value;` there becomes a number member of the frozen
# object `pageLayout`, and each `constexpr char name[] = "text";` a string
# member; the page's modules read them.
# cmake -DLAYOUT=page_layout.h -DOUTPUT=page_layout.js -P page_layout.cmake
file(STRINGS "${LAYOUT}" lines REGEX "^constexpr (int [A-Za-z]+ = [0-9]+|char [A-Za-z]+\\[\\] = \"[^\"\\\\]*\");")
set(members "")
foreach(line IN LISTS lines)
  if(line MATCHES "^constexpr int")
    string(REGEX REPLACE "^constexpr int ([A-Za-z]+) = ([0-9]+);.*" "  \\1: \\2,\n" member "${line}")
  else()
    string(REGEX REPLACE "^constexpr char ([A-Za-z]+)\\[\\] = (\"[^\"]*\");.*" "  \\1: \\2,\n" member "${line}")
  endif()
  string(APPEND members "${member}")
endforeach()
if(members STREQUAL "")
  message(FATAL_ERROR "no constants in ${LAYOUT}")
endif()
file(WRITE "${OUTPUT}" "// Made by the build from platform/page/page_layout.h.\nconst pageLayout = Object.freeze({\n${members}});\n")
