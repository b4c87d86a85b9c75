# Installing libtowerloom (the runtime library) and what is built on it, in packages of their own:
#   libtowerloom1         lib/<multiarch>/libtowerloom.so.1 (and the file it names)
#   libtowerloom-dev      include/towerloom/towerloom.h, lib/<multiarch>/libtowerloom.so,
#                         lib/<multiarch>/pkgconfig/towerloom.pc, lib/<multiarch>/cmake/Towerloom/,
#                         share/man/man3/towerloom.3.gz
#   python3-towerloom     lib/python3/dist-packages/towerloom/ (the Python module over the C
#                         interface) and share/towerloom/blender/ (the Blender add-on)
# Included by cmake/Packaging.cmake before CPack; every component is one Debian package.

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TOWERLOOM_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
  set(TOWERLOOM_PC_UP ..)
else()
  set(TOWERLOOM_LIBDIR lib)
  set(TOWERLOOM_PC_UP .)
endif()

install(TARGETS towerloom_runtime EXPORT TowerloomTargets
  LIBRARY DESTINATION ${TOWERLOOM_LIBDIR} COMPONENT runtime NAMELINK_SKIP)
install(TARGETS towerloom_runtime
  LIBRARY DESTINATION ${TOWERLOOM_LIBDIR} COMPONENT development NAMELINK_ONLY)
set_target_properties(towerloom_runtime PROPERTIES EXPORT_NAME towerloom)
install(FILES ${CMAKE_SOURCE_DIR}/include/towerloom/towerloom.h DESTINATION include/towerloom COMPONENT development)
configure_file(${CMAKE_SOURCE_DIR}/packaging/runtime/towerloom.pc.in ${CMAKE_BINARY_DIR}/runtime/towerloom.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/runtime/towerloom.pc DESTINATION ${TOWERLOOM_LIBDIR}/pkgconfig COMPONENT development)
include(CMakePackageConfigHelpers)
configure_file(${CMAKE_SOURCE_DIR}/packaging/runtime/TowerloomConfig.cmake.in
  ${CMAKE_BINARY_DIR}/runtime/TowerloomConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/runtime/TowerloomConfigVersion.cmake
  VERSION ${TOWERLOOM_RUNTIME_VERSION} COMPATIBILITY SameMajorVersion)
install(EXPORT TowerloomTargets NAMESPACE Towerloom:: DESTINATION ${TOWERLOOM_LIBDIR}/cmake/Towerloom
  COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/runtime/TowerloomConfig.cmake ${CMAKE_BINARY_DIR}/runtime/TowerloomConfigVersion.cmake
  DESTINATION ${TOWERLOOM_LIBDIR}/cmake/Towerloom COMPONENT development)
# The manual page of the interface, man 3 towerloom.
set(runtime_manual ${CMAKE_BINARY_DIR}/man/towerloom.3.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_SOURCE_DIR}/packaging/man/towerloom.3 ${CMAKE_BINARY_DIR}/man/towerloom.3 @ONLY)
towerloom_gzip(${CMAKE_BINARY_DIR}/man/towerloom.3 ${runtime_manual})
add_custom_target(towerloom_runtime_manual DEPENDS ${runtime_manual})
add_dependencies(towerloom_installed towerloom_runtime towerloom_runtime_manual)
install(FILES ${runtime_manual} DESTINATION share/man/man3 COMPONENT development)
# Each package has its copyright and changelog, as Debian wants.
foreach(component runtime development python)
  if(component STREQUAL runtime)
    set(package libtowerloom1)
  elseif(component STREQUAL development)
    set(package libtowerloom-dev)
  else()
    set(package python3-towerloom)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION share/doc/${package}
    COMPONENT ${component})
endforeach()
# The Python module and the Blender add-on.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/towerloom DESTINATION lib/python3/dist-packages COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/blender/towerloom_import.py DESTINATION share/towerloom/blender COMPONENT python)

# ---- the packages
set(CPACK_DEB_COMPONENT_INSTALL ON)
# CPack puts the one summary in front of every package's description: each package's description
# starts with a synopsis of its own instead, so the shared summary is left to CPack's default
# (which it does not put in front).
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
# zenity is the program's; the libraries come from dpkg-shlibdeps for each package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# ldconfig runs through dpkg's trigger, as Debian's library packages do.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/runtime/triggers)
set(CPACK_COMPONENTS_ALL program runtime development python)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME towerloom)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libtowerloom1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtowerloom-dev)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-towerloom)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS zenity)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libtowerloom1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "libtowerloom1 (= ${PROJECT_VERSION}), python3, python3-numpy")
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Towerloom runtime library
libtowerloom generates, inside a game, the endless structure a Towerloom
scene describes: the anchored layout's cells, the built geometry, collision
shapes, cars and Detour navigation tiles of any piece, and a streamer that
builds the pieces around a moving viewer on worker threads.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Towerloom runtime library - development files
The C header towerloom/towerloom.h, its manual page towerloom(3), the
pkg-config file towerloom.pc and the CMake package of find_package(Towerloom)
for programs that link libtowerloom.")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Towerloom runtime library - Python module and Blender add-on
The towerloom module opens Towerloom scenes, hands out cells and meshes as
numpy arrays and streams pieces along a path. The Blender add-on Import
Towerloom scene brings storeys of a region into Blender with their materials.")
