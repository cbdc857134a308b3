# cmake -P changelog_date_check.cmake: bitloom_changelog_date() against
# dates whose weekday is known from the calendar, among them the cases the
# method treats apart (January and February, leap days, century years) and
# days and months written with a leading zero; bitloom_release_epoch()
# against the seconds that `date -u -d DATE +%s` gives for the same days.
include(${CMAKE_CURRENT_LIST_DIR}/changelog_date.cmake)

set(cases
  "2026-12-15|Tue, 15 Dec 2026 00:00:00 +0000"
  "2000-01-01|Sat, 01 Jan 2000 00:00:00 +0000"
  "2000-02-29|Tue, 29 Feb 2000 00:00:00 +0000"
  "2024-02-29|Thu, 29 Feb 2024 00:00:00 +0000"
  "2024-03-01|Fri, 01 Mar 2024 00:00:00 +0000"
  "1999-12-31|Fri, 31 Dec 1999 00:00:00 +0000"
  "2100-03-01|Mon, 01 Mar 2100 00:00:00 +0000"
  "2026-08-09|Sun, 09 Aug 2026 00:00:00 +0000"
)
set(epochs
  "2026-12-15|1797292800"
  "1970-01-01|0"
  "2000-01-01|946684800"
  "2000-02-29|951782400"
  "2024-03-01|1709251200"
  "1999-12-31|946598400"
  "2100-03-01|4107542400"
)
# Calls FUNCTION(ISO RESULT_VAR) for each "ISO|expected" of the list named
# TABLE, and adds one to `failures` for each result that differs.
function(check_dates function table)
  set(wrong ${failures})
  foreach(case IN LISTS ${table})
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 iso)
    list(GET parts 1 expected)
    cmake_language(CALL ${function} ${iso} got)
    if(NOT got STREQUAL expected)
      message(SEND_ERROR "${function}(${iso}): got '${got}', expected '${expected}'")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
  set(failures ${wrong} PARENT_SCOPE)
endfunction()

set(failures 0)
check_dates(bitloom_release_epoch epochs)
check_dates(bitloom_changelog_date cases)
if(failures)
  message(FATAL_ERROR "${failures} date(s) wrong")
endif()
