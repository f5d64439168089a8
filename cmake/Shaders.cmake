# velnor_embed_shaders(<target> NAMESPACE <C++ namespace> FILES <shader files>... [INSTALL])
#
# Gives the target a private header "EmbeddedShaders.h" in which Name.frag is the string
# <namespace>::shaders::kNameFrag. A line `#include "other.glsl"` is replaced by that file of the same
# folder. The complete texts are also written to <build>/shaders/, and installed with INSTALL.
function(velnor_embed_shaders target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "NAMESPACE" "FILES")
    set(header ${CMAKE_CURRENT_BINARY_DIR}/generated/EmbeddedShaders.h)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedShaders.cmake)
    set(spliced_dir ${PROJECT_BINARY_DIR}/shaders)

    list(TRANSFORM arg_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
    list(TRANSFORM sources REPLACE "^.*/" ${spliced_dir}/ OUTPUT_VARIABLE spliced)
    file(GLOB_RECURSE includes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.glsl)

    add_custom_command(
        OUTPUT ${header} ${spliced}
        COMMAND ${CMAKE_COMMAND} "-DSOURCES=${sources}" -DNAMESPACE=${arg_NAMESPACE} -DHEADER=${header}
                -DSPLICED_DIR=${spliced_dir} -P ${script}
        DEPENDS ${sources} ${includes} ${script}
        COMMENT "Embedding the shaders of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

    if(arg_INSTALL)
        install(FILES ${spliced} DESTINATION ${CMAKE_INSTALL_DATADIR}/velnor/shaders)
    endif()
endfunction()
