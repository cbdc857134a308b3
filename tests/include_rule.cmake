# Checks that every #include "..." under SOURCES (src/) keeps to the rule of
# doc/layout.md: each folder includes only itself and the folders below it,
# so that no two folders include each other, by any path.
#
#   cmake -DSOURCES=src -P tests/include_rule.cmake
#
# A file at the top of src/ (a program's main() or one of the runs) is in
# the folder "top". Fails with one line for each include that breaks the
# rule, naming the file, its line and the include.

cmake_policy(VERSION 3.21)
if(NOT SOURCES)
  message(FATAL_ERROR "usage: cmake -DSOURCES=<src folder> -P include_rule.cmake")
endif()

# What each folder may include besides itself.
set(may_include_core "")
set(may_include_files core)
set(may_include_config core)
set(may_include_image core)
set(may_include_readback core config)
set(may_include_cli core files config image readback)
set(may_include_top core files config image readback cli)
set(folders core files config image readback cli top)

function(folder_of path result)
  if(path MATCHES "^([^/]+)/")
    set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${result} top PARENT_SCOPE)
  endif()
endfunction()

get_filename_component(SOURCES ${SOURCES} ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE ${SOURCES} ${SOURCES}/*.h ${SOURCES}/*.cpp)
set(broken "")
set(checked 0)
foreach(source IN LISTS sources)
  folder_of(${source} folder)
  if(NOT folder IN_LIST folders)
    string(APPEND broken "\n  ${source}: a folder doc/layout.md's include rule doesn't name")
    continue()
  endif()
  # One list item a line: the characters a CMake list gives a meaning to
  # (';', and brackets, which hold a ';' in) are blanked first.
  file(READ ${SOURCES}/${source} text)
  string(REGEX REPLACE "[][;\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(line_no 0)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    math(EXPR checked "${checked} + 1")
    folder_of(${included} target)
    if(target STREQUAL folder OR target IN_LIST may_include_${folder})
      continue()
    endif()
    string(APPEND broken "\n  ${source}:${line_no}: ${folder}/ includes \"${included}\" (${target}/)")
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no #include found under ${SOURCES}: the check would pass on anything")
endif()
if(broken)
  message(FATAL_ERROR "includes against the rule of doc/layout.md:${broken}")
endif()
message(STATUS "${checked} includes keep the rule of doc/layout.md")
