# Windows resources for each program, compiled by MinGW's windres (the RC
# language, which the including file enables): a version resource with the
# version of project(bitloom VERSION ...) and the copyright line of
# LICENSE, and an application manifest that asks for UTF-8 as the ANSI code
# page, for paths past 260 characters, and declares Windows 10 and 11.

set(BITLOOM_VERSION_4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," BITLOOM_VERSION_COMMAS ${BITLOOM_VERSION_4})
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE BITLOOM_COPYRIGHT_LINE REGEX "^Copyright \\(c\\) ")
if(NOT BITLOOM_COPYRIGHT_LINE MATCHES "^Copyright \\(c\\) [^\"]+$")
  message(FATAL_ERROR "LICENSE has no single 'Copyright (c) ...' line for the version resource")
endif()

# Adds the resources to ${program}, whose Properties tab describes it as
# ${description}.
function(bitloom_windows_resources program description)
  set(BITLOOM_PROGRAM ${program})
  set(BITLOOM_PROGRAM_DESCRIPTION "${description}")
  set(BITLOOM_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/windows/${program}.manifest)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.manifest.in ${BITLOOM_MANIFEST} @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in windows/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/windows/${program}.rc)
  # windres reads the manifest when it compiles the .rc, which CMake's scan
  # doesn't see.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/windows/${program}.rc PROPERTIES
    OBJECT_DEPENDS ${BITLOOM_MANIFEST})
endfunction()
