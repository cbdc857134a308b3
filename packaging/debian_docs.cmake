# The files Debian wants beside a package's programs, made from what the
# project already states once: the version and release date in the top
# CMakeLists.txt, the licence in LICENSE.
#
#   BITLOOM_COPYRIGHT  machine-readable copyright file (DEP-5 format)
#   BITLOOM_CHANGELOG  changelog.gz; a release adds its entry to
#                      changelog.in, whose top entry takes the project's
#                      version and release date
#
# Included from the top CMakeLists.txt, which installs them; it also
# compresses the manual pages with bitloom_gzip().

include(${CMAKE_CURRENT_LIST_DIR}/changelog_date.cmake)

# Sets ${out} to the file to install for ${file}: ${file}.gz, made by
# gzip -9n (no name or time stamp inside, so the same text always gives the
# same bytes; with the release date that cpack gives every file, see
# cpack_project.cmake, the package builds reproducibly), or ${file} itself
# where there is no gzip; only Debian's checks mind that.
find_program(BITLOOM_GZIP gzip)
if(NOT BITLOOM_GZIP)
  message(WARNING "gzip not found: manual pages and changelog are installed uncompressed")
endif()
function(bitloom_gzip file out)
  set(${out} ${file} PARENT_SCOPE)
  if(BITLOOM_GZIP)
    execute_process(COMMAND ${BITLOOM_GZIP} -9nc ${file} OUTPUT_FILE ${file}.gz
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
    set(${out} ${file}.gz PARENT_SCOPE)
  endif()
endfunction()

bitloom_changelog_date(${BITLOOM_RELEASE_DATE} BITLOOM_CHANGELOG_DATE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in packaging/changelog @ONLY)
bitloom_gzip(${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog BITLOOM_CHANGELOG)

# The copyright file quotes LICENSE: its holder line, and the licence text
# in the file's indented form, where " ." stands for an empty line.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no 'Copyright (c) ...' line followed by the licence")
endif()
set(BITLOOM_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" license)
string(REGEX REPLACE "\n\n+" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " BITLOOM_LICENSE_TEXT " ${license}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in packaging/copyright @ONLY)
set(BITLOOM_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright)
unset(license)
