# The release date (YYYY-MM-DD, BITLOOM_RELEASE_DATE) in the two forms the
# packages want: the changelog's RFC 5322 date, and the seconds since 1970
# that stamp every file of the .deb and the .zip (SOURCE_DATE_EPOCH).

# Sets year, month and day (no leading zeros, which math() might not read
# as decimal) and day2 (two digits) in the caller's scope, or stops with
# the date named.
macro(bitloom_parse_release_date iso)
  if(NOT "${iso}" MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "release date '${iso}' is not of the form YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day2 ${CMAKE_MATCH_3})
  string(REGEX REPLACE "^0" "" month "${month}")
  string(REGEX REPLACE "^0" "" day "${day2}")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "release date '${iso}' has no such month or day")
  endif()
endmacro()

# RFC 5322 date of an ISO date, as a changelog entry's trailer wants it,
# weekday included; midnight UTC.
function(bitloom_changelog_date iso out)
  bitloom_parse_release_date("${iso}")
  # Sakamoto's weekday method: 0 is Sunday. January and February count as
  # months of the year before, so that a leap day falls at the year's end.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  set(${out} "${weekday_name}, ${day2} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Seconds from 1970-01-01 to midnight UTC of an ISO date.
function(bitloom_release_epoch iso out)
  bitloom_parse_release_date("${iso}")
  if(year LESS 1970)
    message(FATAL_ERROR "release date '${iso}' is before 1970")
  endif()
  # Days counted in years that start on 1 March, so that a leap day is the
  # last day of its year and each month's first day is (153 m + 2) / 5
  # days in, for m = 0 for March.
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
    math(EXPR m "${month} + 9")
  else()
    math(EXPR m "${month} - 3")
  endif()
  math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${day} - 1")
  # The same count for 1970-01-01 is 719468.
  math(EXPR seconds "(${days} - 719468) * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
