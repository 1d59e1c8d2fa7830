# The tests' font set: a fontconfig file that lists exactly the font files of the packages
# in scripts/setup's font list, with the system's rules (aliases, hinting) of those packages and
# of fontconfig itself, and without the user's and the local font folders. A font installed
# by hand then cannot change how the tests measure text, so a developer's machine and a
# fresh one lay text out alike. The application itself keeps using the system's fonts.
#
# Sets QUILLO_TEST_FONTCONFIG_FILE to the file, or leaves it empty where dpkg is missing
# (the tests then use the system's fonts).

set(QUILLO_TEST_FONTCONFIG_FILE "")
find_program(QUILLO_DPKG_QUERY dpkg-query)
if(NOT QUILLO_DPKG_QUERY)
  message(STATUS "dpkg-query not found: tests use the system's fonts")
  return()
endif()

# The font packages are the lines of scripts/setup's `font_packages=( … )` list.
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/setup setup_lines)
set(font_packages "")
set(in_fonts FALSE)
foreach(line IN LISTS setup_lines)
  if(line MATCHES "^font_packages=\\(")
    set(in_fonts TRUE)
  elseif(in_fonts AND line MATCHES "^\\)")
    break()
  elseif(in_fonts AND line MATCHES "^ *([a-z0-9.+-]+) *$")
    list(APPEND font_packages ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT font_packages)
  message(FATAL_ERROR "scripts/setup lists no font packages (font_packages=( … ))")
endif()
set(font_root ${PROJECT_BINARY_DIR}/test-fonts)
file(REMOVE_RECURSE ${font_root}/files)
set(rule_files "")
foreach(package fontconfig-config ${font_packages})
  execute_process(COMMAND ${QUILLO_DPKG_QUERY} -L ${package}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(WARNING "${package} is not installed (scripts/setup installs it): the tests lack its fonts")
    continue()
  endif()
  string(REPLACE "\n" ";" paths "${listing}")
  list(REMOVE_ITEM paths "")
  foreach(path IN LISTS paths)
    if(path MATCHES "\\.(ttf|otf|ttc|otc|pfb|t1)$" AND EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
      get_filename_component(name ${path} NAME)
      file(MAKE_DIRECTORY ${font_root}/files/${package})
      file(CREATE_LINK ${path} ${font_root}/files/${package}/${name} SYMBOLIC)
    elseif(path MATCHES "^/etc/fonts/conf\\.d/.*\\.conf$" AND NOT path MATCHES "/5[01]-(user|local)\\.conf$")
      list(APPEND rule_files ${path})
    endif()
  endforeach()
endforeach()
list(SORT rule_files)

set(config "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n")
string(APPEND config "  <dir>${font_root}/files</dir>\n  <cachedir>${font_root}/cache</cachedir>\n")
foreach(rule IN LISTS rule_files)
  string(APPEND config "  <include ignore_missing=\"yes\">${rule}</include>\n")
endforeach()
string(APPEND config "</fontconfig>\n")
file(WRITE ${font_root}/fonts.conf "${config}")
set(QUILLO_TEST_FONTCONFIG_FILE ${font_root}/fonts.conf)

# Build the cache once now, so that test processes started together do not all scan.
find_program(QUILLO_FC_CACHE fc-cache)
if(QUILLO_FC_CACHE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${QUILLO_TEST_FONTCONFIG_FILE}
    ${QUILLO_FC_CACHE} OUTPUT_QUIET ERROR_QUIET)
endif()
