# Installs the public headers and what find_package(velnor) reads.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/velnor)
write_basic_package_version_file(velnorConfigVersion.cmake COMPATIBILITY SameMajorVersion)

install(DIRECTORY velnor TYPE INCLUDE FILES_MATCHING PATTERN "*.h" PATTERN detail EXCLUDE PATTERN shaders EXCLUDE)
install(EXPORT velnorTargets NAMESPACE velnor:: DESTINATION ${package_dir})
install(FILES cmake/velnorConfig.cmake ${PROJECT_BINARY_DIR}/velnorConfigVersion.cmake DESTINATION ${package_dir})
