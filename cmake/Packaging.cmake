# Installing Towerloom as a Linux program: `cmake --install` and the Debian package that
# scripts/package makes with CPack. The layout below a prefix:
#   bin/<program>                              towerloom, and towerloom-cli when it is built
#   share/man/man1/<program>.1.gz              a manual page per program, from packaging/man/
#   share/towerloom/scenes/*.xml               the example scenes
#   share/applications/towerloom.desktop       the menu entry, with its icon in share/icons/hicolor
#   share/doc/towerloom/{copyright,changelog.gz}
# The paths are fixed rather than taken from GNUInstallDirs: an installed program finds its scenes
# at ../share/towerloom/scenes from its own folder (src/platform/DataDirectory.h).
#
# Included at the end of the top-level CMakeLists.txt, so every program target is defined by now.

find_program(GZIP_PROGRAM gzip REQUIRED)

# What is installed without a component of its own is the program's package, towerloom; the
# runtime library's packages are cmake/RuntimePackaging.cmake's.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

# Compressed as Debian wants it: best compression, no name or time stamp inside.
function(towerloom_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${GZIP_PROGRAM} ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

# Everything the package holds that must be built; scripts/package builds only this.
add_custom_target(towerloom_installed ALL)

# Installs `program` into bin/ with its manual page packaging/man/<program>.1.
function(towerloom_install_program program)
  set(page ${CMAKE_SOURCE_DIR}/packaging/man/${program}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${program} is installed, so it needs a manual page: add packaging/man/${program}.1")
  endif()
  set(compressed ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
  # The page names the version set once by project().
  configure_file(${page} ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  towerloom_gzip(${CMAKE_BINARY_DIR}/man/${program}.1 ${compressed})
  add_custom_target(${program}_manual DEPENDS ${compressed})
  add_dependencies(towerloom_installed ${program} ${program}_manual)
  # Resolve every symbol at start, so the relocation table can be read-only (as Debian builds do).
  target_link_options(${program} PRIVATE LINKER:-z,now)
  install(TARGETS ${program} RUNTIME DESTINATION bin)
  install(FILES ${compressed} DESTINATION share/man/man1)
endfunction()

foreach(program towerloom towerloom-cli)
  if(TARGET ${program})
    towerloom_install_program(${program})
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/scenes/ DESTINATION share/towerloom/scenes
  FILES_MATCHING PATTERN "*.xml")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/towerloom.desktop DESTINATION share/applications)
# The icons are the shaft block of docs/towerloom.png: a 180x180 crop at +262+180, scaled.
foreach(size 48 128)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/towerloom-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME towerloom.png)
endforeach()

set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
towerloom_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${changelog})
add_custom_target(towerloom_changelog DEPENDS ${changelog})
add_dependencies(towerloom_installed towerloom_changelog)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION share/doc/towerloom)

# ---- the Debian package
set(TOWERLOOM_MAINTAINER "Towerloom developers <towerloom@example.org>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME towerloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Towerloom developers")
set(CPACK_PACKAGE_CONTACT ${TOWERLOOM_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOWERLOOM_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; zenity is run, not linked: it shows the file dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS zenity)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "designer of procedurally generated storeys and elevator shafts")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Towerloom designs endless stacks of storeys filled with rooms, junctions,
blocks and elevator shafts, laid out on a grid by a small tree of layers
whose variables are constants or fed by noise, square and circle patterns.

The structure is shown lit in 3D from a top-down camera or walked through in
first person, riding the elevator cars; scenes are saved as XML files.")
include(cmake/RuntimePackaging.cmake)
include(CPack)

# Packages this build folder, checks the package's layout, the desktop entry and lintian, and on a
# machine where it may (root with apt), installs it, runs the installed program and removes it again.
add_test(NAME package COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/with-xvfb
  bash ${CMAKE_SOURCE_DIR}/tests/package/package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package PROPERTIES LABELS display TIMEOUT 1200)
