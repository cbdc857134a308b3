# cpack reads this before it makes each package (CPACK_PROJECT_CONFIG_FILE).
# SOURCE_DATE_EPOCH set here, in cpack's own environment, makes cpack stamp
# every file and folder of the .deb and the .zip with the release date, and
# strip, which cpack starts, stamp it into each .exe's PE header; so two
# builds of one commit give the same package, byte for byte, with a plain
# `cpack`. A SOURCE_DATE_EPOCH the caller set (a distribution's build)
# stays.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_BITLOOM_SOURCE_DATE_EPOCH}")
endif()
