# The Debian package (scripts/package): CPack's DEB generator over the install rules of
# cmake/install.cmake, so the package holds exactly what an install puts under /usr, plus the
# files every Debian package carries. Its dependencies are the ones dpkg-shlibdeps finds for
# the program, with the versions the libraries it was linked with need.
set(package_doc share/doc/${GAME_PROGRAM})
set(dist ${CMAKE_BINARY_DIR}/dist)

# The changelog and the manual page, dated by the release and compressed as Debian keeps them
# (gzip -9, no name or time in the header, so the same sources give the same bytes).
execute_process(COMMAND date -u -R -d "${GAME_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE GAME_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${dist}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/stone-drift.6.in ${dist}/${GAME_PROGRAM}.6 @ONLY)
foreach(file changelog ${GAME_PROGRAM}.6)
  execute_process(COMMAND gzip -9nc ${dist}/${file} OUTPUT_FILE ${dist}/${file}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${dist}/changelog.gz DESTINATION ${package_doc})
install(FILES ${dist}/${GAME_PROGRAM}.6.gz DESTINATION share/man/man6)
# Debian ships programs without their symbols, and, as its own packages' tools strip them,
# without the compilers' notes either.
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GAME_PROGRAM_DIR}/${GAME_PROGRAM}\"
  COMMAND_ERROR_IS_FATAL ANY)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${GAME_PROGRAM})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${GAME_PACKAGE_PREFIX})
set(CPACK_PACKAGE_CONTACT ${GAME_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter in a field of drifting wireframe rocks")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Your ship flies over a square field of drifting, tumbling wireframe rocks
seen in perspective from above. Shots break the large rocks into smaller
ones and the smallest into nothing; an alien saucer crosses the field from
time to time, shooting in random directions. Three ships in reserve, a new
wave with one more rock each time the field is clear, and a field that
wraps around at its edges. Plays with the keyboard or a game controller.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # stone-drift_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_mixer and SDL_image are not linked: the engine loads them at their first use
# (qe/src/platform_linux_libraries.cpp), so dpkg-shlibdeps cannot find them. They are named
# here with the versions their own shlibs files ask of a program built against them.
set(dlopened)
foreach(lib libsdl2-mixer-2.0-0 libsdl2-image-2.0-0)
  execute_process(COMMAND dpkg-query --control-show ${lib} shlibs
    OUTPUT_VARIABLE shlibs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "${lib} \\([^)]*\\)" depends "${shlibs}")
  if(NOT depends)
    message(FATAL_ERROR "no version in ${lib}'s shlibs: ${shlibs}")
  endif()
  list(APPEND dlopened "${depends}")
endforeach()
list(JOIN dlopened ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
# The package holds the program and data files only: making it builds the game and nothing
# else (scripts/package builds the target game first).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)

# What the package's tests check it against, for scripts/package-test to read: each value in
# single quotes (a quote in one closed, escaped and opened again), so that a folder's name with
# spaces or quotes stays one word.
set(facts "")
foreach(pair "deb;${CMAKE_BINARY_DIR}/${GAME_PROGRAM}_${PROJECT_VERSION}_amd64.deb"
    "version;${PROJECT_VERSION}" "app_id;${GAME_APP_ID}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  string(REPLACE "'" "'\\''" value "${value}")
  string(APPEND facts "${name}='${value}'\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/package-facts.sh "${facts}")
