# Installs the runtime so that other reader programs can build on it:
# the libraries, lorvex.h, a CMake package and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS lorvex lorvex_emulator EXPORT LorvexTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES runtime/include/lorvex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT LorvexTargets NAMESPACE Lorvex:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lorvex)
file(WRITE ${CMAKE_BINARY_DIR}/LorvexConfig.cmake.in
  "@PACKAGE_INIT@\ninclude(CMakeFindDependencyMacro)\nfind_dependency(Freetype)\nfind_dependency(JPEG)\nfind_dependency(ZLIB)\nfind_dependency(PkgConfig)\npkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)\npkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/LorvexTargets.cmake\")\n")
configure_package_config_file(${CMAKE_BINARY_DIR}/LorvexConfig.cmake.in
  ${CMAKE_BINARY_DIR}/LorvexConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lorvex)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/LorvexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/LorvexConfig.cmake ${CMAKE_BINARY_DIR}/LorvexConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lorvex)
# The prefix is found from the file's own place, so any --prefix works. The
# runtime stands on the device layer, which nothing of it calls back: the
# libraries are named in that order.
file(WRITE ${CMAKE_BINARY_DIR}/lorvex.pc
  "prefix=\${pcfiledir}/../..\nlibdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\nincludedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\nName: lorvex\nDescription: Lorvex reader runtime with the emulated reader\nVersion: ${PROJECT_VERSION}\nRequires: freetype2 zlib minizip gtk+-3.0 libjpeg\nLibs: -L\${libdir} -llorvex -llorvex_emulator -lstdc++ -lm\nCflags: -I\${includedir}\n")
install(FILES ${CMAKE_BINARY_DIR}/lorvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
