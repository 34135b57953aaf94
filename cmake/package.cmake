# Linux: the CMake package Norlen (find_package(Norlen), target Norlen::norlen, which brings the
# window-message emulation Norlen::win32msg and the include folder) and norlen.pc for
# pkg-config. Both find the bundle relative to their own place, so dist/linux can move.
include(CMakePackageConfigHelpers)

# A client of libnorlen includes norlen.h, which includes the emulation's <windows.h>, and calls
# the emulation: both come with the library.
target_link_libraries(norlen INTERFACE win32msg)
target_include_directories(norlen INTERFACE $<INSTALL_INTERFACE:include>)

set(_package_dir lib/cmake/Norlen)
install(EXPORT NorlenTargets NAMESPACE Norlen:: DESTINATION ${_package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/NorlenConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
file(WRITE ${CMAKE_BINARY_DIR}/NorlenConfig.cmake
     "include(\"\${CMAKE_CURRENT_LIST_DIR}/NorlenTargets.cmake\")\n")
install(FILES ${CMAKE_BINARY_DIR}/NorlenConfig.cmake ${CMAKE_BINARY_DIR}/NorlenConfigVersion.cmake
        DESTINATION ${_package_dir})

configure_file(${CMAKE_SOURCE_DIR}/cmake/norlen.pc.in ${CMAKE_BINARY_DIR}/norlen.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/norlen.pc DESTINATION lib/pkgconfig)
