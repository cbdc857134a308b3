# cmake -P changelog_width_check.cmake -DCHANGELOG=FILE: every line of the
# entries in the Debian changelog FILE, as configured, fits in 80 columns.
# lintian warns of a longer one (debian-changelog-line-too-long), and CI
# fails on any lintian warning; this finds it with the tests, without
# building a package. The trailer line (" -- NAME <MAIL>  DATE") is the
# maintainer's and its date, which lintian lets run longer.
if(NOT CHANGELOG)
  message(FATAL_ERROR "give -DCHANGELOG=FILE")
endif()
file(STRINGS ${CHANGELOG} lines)
set(number 0)
set(too_long 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(LENGTH "${line}" width)
  if(width GREATER 80 AND NOT line MATCHES "^ -- ")
    message("${CHANGELOG}:${number}: ${width} columns, over 80: ${line}")
    math(EXPR too_long "${too_long} + 1")
  endif()
endforeach()
if(too_long GREATER 0)
  message(FATAL_ERROR "${too_long} changelog lines are over 80 columns")
endif()
