include(GNUInstallDirs)

# velnor_library(<name> FILE <file name> SOURCES ... [PUBLIC <libraries>...] [PRIVATE <libraries>...])
#
# Declares the shared library lib<file name>.so, known as velnor::<name> in this tree and after installation.
function(velnor_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE" "SOURCES;PUBLIC;PRIVATE")
    set(target velnor_${name})

    add_library(${target} SHARED ${arg_SOURCES})
    add_library(velnor::${name} ALIAS ${target})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${arg_FILE}
        EXPORT_NAME ${name}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

    target_compile_features(${target} PUBLIC cxx_std_17)
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    # The velnor libraries that are named here are always recorded as needed; others only if they are used.
    list(FILTER arg_PUBLIC INCLUDE REGEX "^velnor::")
    list(TRANSFORM arg_PUBLIC REPLACE "(.+)" "$<TARGET_FILE:\\1>")
    target_link_options(${target} PRIVATE
        LINKER:--no-undefined LINKER:--no-as-needed ${arg_PUBLIC} LINKER:--as-needed)
    # The installed libraries have no search path and need each other. A program's RPATH is used for those
    # needs too, whereas the RUNPATH that linkers write by default is not.
    target_link_options(${target} INTERFACE $<INSTALL_INTERFACE:LINKER:--disable-new-dtags>)

    install(TARGETS ${target} EXPORT velnorTargets)
endfunction()
