# Installs the runtime so that other reader programs can build on it: the
# libraries, lorvex.h, a CMake package, a pkg-config file and a complete
# emulated reader (the device root) under share/lorvex/device-root. Nothing
# installed names the build folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS lorvex lorvex_emulator EXPORT LorvexTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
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
set(LORVEX_PC_LINK_OPTIONS "")
if(VANTREL_SANITIZE)
  set(LORVEX_PC_LINK_OPTIONS " -fsanitize=address,undefined")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/lorvex.pc
  "prefix=\${pcfiledir}/../..\nlibdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\nincludedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\nName: lorvex\nDescription: Lorvex reader runtime with the emulated reader\nVersion: ${PROJECT_VERSION}\nRequires: freetype2 zlib minizip gtk+-3.0 libjpeg\nLibs: -L\${libdir} -llorvex -llorvex_emulator -lstdc++ -lm${LORVEX_PC_LINK_OPTIONS}\nCflags: -I\${includedir}\n")
install(FILES ${CMAKE_BINARY_DIR}/lorvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The emulated reader's files, laid out afresh from data/device/, what the
# build made (the sample tones and books, the default theme) and the Liberation
# fonts (the build's own root holds what runs and tests wrote).
set(LORVEX_INSTALLED_ROOT ${CMAKE_INSTALL_DATADIR}/lorvex/device-root)
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DSOURCE=${CMAKE_SOURCE_DIR}/data/device
  -DGENERATED=${VANTREL_GENERATED_ROOT}
  \"-DROOT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LORVEX_INSTALLED_ROOT}\"
  -P ${CMAKE_SOURCE_DIR}/cmake/layout_device_root.cmake COMMAND_ERROR_IS_FATAL ANY)")

# The emulated reader's program for text books (extensions.cfg names it),
# so that books open from the installed reader as from the build's.
set(LORVEX_INSTALLED_PROGRAMS ${CMAKE_INSTALL_LIBDIR}/liblorvex_emulator.a bin/vantrel)
if(TARGET lorvex_reader)
  install(PROGRAMS $<TARGET_FILE:lorvex_reader> DESTINATION ${LORVEX_INSTALLED_ROOT}/ebrmain/bin)
  list(APPEND LORVEX_INSTALLED_PROGRAMS ${LORVEX_INSTALLED_ROOT}/ebrmain/bin/lorvex_reader)
endif()

# The device layer's default root is the build's; in the installed library
# and programs it becomes the installed one, written over the build's path
# in place (cmake/set_device_root.cmake), so that the install works after
# the build folder is gone.
foreach(installed ${LORVEX_INSTALLED_PROGRAMS})
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\"
    \"-DFILE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\"
    \"-DROOT=\${CMAKE_INSTALL_PREFIX}/${LORVEX_INSTALLED_ROOT}\"
    -P ${CMAKE_SOURCE_DIR}/cmake/set_device_root.cmake COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
