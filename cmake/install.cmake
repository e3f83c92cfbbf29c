# Installs the runtime so that other reader programs can build on it: the
# libraries, lorvex.h, a CMake package, a pkg-config file and a complete
# emulated reader (the device root) under share/lorvex/device-root. Nothing
# installed names the build folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS lorvex lorvex_emulator EXPORT LorvexTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES runtime/include/lorvex.h runtime/include/lorvex_screens.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The examples (to build against the install, with their headless tests)
# and the template project that scripts/sdk.sh copies out.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lorvex/examples)
install(DIRECTORY template/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lorvex/template)
# The tools a program developer uses: the theme packer and the headless runner.
install(TARGETS lorvex_theme lorvex_run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT LorvexTargets NAMESPACE Lorvex:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lorvex)
set(LORVEX_INSTALLED_ROOT ${CMAKE_INSTALL_DATADIR}/lorvex/device-root)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/LorvexConfig.cmake.in
  ${CMAKE_BINARY_DIR}/LorvexConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lorvex)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/LorvexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/LorvexConfig.cmake ${CMAKE_BINARY_DIR}/LorvexConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Lorvex)
# The pkg-config file finds the prefix from its own place, so any --prefix
# and any later move work. The libraries are static, so a program links
# what they stand on; the libraries' dependencies are named in Libs and not
# required, which would put their include folders (GTK's dozen) into every
# program's cflags. The runtime stands on the device layer, which nothing
# of it calls back: the libraries are named in that order.
pkg_check_modules(LORVEX_PC_DEPS QUIET REQUIRED freetype2 libjpeg zlib minizip gtk+-3.0 x11 xext)
list(JOIN LORVEX_PC_DEPS_LDFLAGS " " LORVEX_PC_DEP_LIBS)
set(LORVEX_PC_LINK_OPTIONS "")
if(VANTREL_SANITIZE)
  set(LORVEX_PC_LINK_OPTIONS " -fsanitize=address,undefined")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/lorvex.pc.in ${CMAKE_BINARY_DIR}/lorvex.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lorvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The emulated reader's files, laid out afresh from data/device/, what the
# build made (the sample tones and books, the default theme) and the Liberation
# fonts (the build's own root holds what runs and tests wrote).
# Every path is quoted: a source or build folder with a space in its name
# would otherwise split into two arguments and lose the build's files.
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DSOURCE=${CMAKE_SOURCE_DIR}/data/device\"
  \"-DGENERATED=${VANTREL_GENERATED_ROOT}\"
  \"-DROOT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LORVEX_INSTALLED_ROOT}\"
  -P \"${CMAKE_SOURCE_DIR}/cmake/layout_device_root.cmake\" COMMAND_ERROR_IS_FATAL ANY)")

# The emulated reader's program for text books (extensions.cfg names it),
# so that books open from the installed reader as from the build's.
set(LORVEX_INSTALLED_PROGRAMS ${CMAKE_INSTALL_LIBDIR}/liblorvex_emulator.a bin/vantrel
  ${CMAKE_INSTALL_BINDIR}/lorvex_theme ${CMAKE_INSTALL_BINDIR}/lorvex_run)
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
    -P \"${CMAKE_SOURCE_DIR}/cmake/set_device_root.cmake\" COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
