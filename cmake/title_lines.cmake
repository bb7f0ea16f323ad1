# The title screen's credit line and contact line, set in the cache
# (KLASMATA_CREDIT_LINE, KLASMATA_CONTACT_LINE) and checked here, when CMake
# configures: each may have up to the characters its place on the screen
# holds (29 and 27), and is padded with spaces to that length: the contact
# line at its end, the credit line on both sides so that it stands centred
# exactly as a line of its own length would. A longer line, or one with a
# control character, is refused with its length and the limit (its control
# characters shown as '?'), and is dropped from the cache so that the next
# configuration starts from the default.
# The padded lines go to generated/title_lines.h as C string literals.

# klasmata_title_line(VARIABLE ROOM CENTRED OUT): the padded, C-escaped text
# of the cache variable VARIABLE in OUT.
function(klasmata_title_line variable room centred out)
  set(text "${${variable}}")
  # Characters, not bytes: every UTF-8 byte but a continuation byte starts one.
  string(HEX "${text}" hex)
  string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")
  set(leads ${bytes})
  list(FILTER leads EXCLUDE REGEX "^[89ab]")
  list(LENGTH leads length)
  set(controls ${bytes})
  list(FILTER controls INCLUDE REGEX "^[01]|^7f")
  if(length GREATER room OR controls)
    unset(${variable} CACHE)
    if(controls)
      set(reason "it holds a control character")
    else()
      set(reason "it has ${length} characters and the title screen has room for ${room}")
    endif()
    # Shown with each control character as '?', so that the refusal does
    # not act on the terminal it is shown on.
    set(shown "${text}")
    foreach(code RANGE 1 31)
      string(ASCII ${code} control)
      string(REPLACE "${control}" "?" shown "${shown}")
    endforeach()
    string(ASCII 127 control)
    string(REPLACE "${control}" "?" shown "${shown}")
    message(FATAL_ERROR "${variable} \"${shown}\" is refused: ${reason}. "
                        "Configure again with a line of at most ${room} characters.")
  endif()
  math(EXPR spare "${room} - ${length}")
  set(before 0)
  if(centred)
    math(EXPR before "(${spare} + 1) / 2")
  endif()
  math(EXPR after "${spare} - ${before}")
  string(REPEAT " " ${before} leading)
  string(REPEAT " " ${after} trailing)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${leading}${text}${trailing}" PARENT_SCOPE)
endfunction()

klasmata_title_line(KLASMATA_CREDIT_LINE 29 TRUE credit_line)
klasmata_title_line(KLASMATA_CONTACT_LINE 27 FALSE contact_line)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/title_lines.h CONTENT
     "// Made by CMake from KLASMATA_CREDIT_LINE and KLASMATA_CONTACT_LINE.\n#define KLASMATA_CREDIT_LINE \"@credit_line@\"\n#define KLASMATA_CONTACT_LINE \"@contact_line@\"\n"
     @ONLY)
