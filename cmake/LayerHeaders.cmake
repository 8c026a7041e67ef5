# Each library shows its callers its public headers only, linked into a folder of the build tree
# under the name they are included by (`engine/Error.h`). A layer that includes another layer's
# header thus has to link that layer, and a layer that does not link it cannot include it.
#
#   layer_headers(target prefix)                  every header of the folder is public
#   layer_headers(target prefix PUBLIC a.h b.h)   only the headers named are public
#   layer_headers(target prefix ROOMS PUBLIC ...) the headers of the folder's sub-folders too,
#                                                 each under its sub-folder (`engine/sqlite/
#                                                 catalog/Schema.h`); PUBLIC names them so
#
# With a PUBLIC list the library itself sees every header of its folder, and so does whatever
# links `<target>_internal`: the tests that check the library's inner parts, and nothing else.
# A public header may include only public headers.
function(layer_headers target prefix)
    cmake_parse_arguments(PARSE_ARGV 2 layer "ROOMS" "" "PUBLIC")
    if(layer_ROOMS)
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    else()
        file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    set(root ${PROJECT_BINARY_DIR}/layers/${target})
    if(NOT layer_PUBLIC)
        link_layer_headers(${root}/${prefix} "${headers}")
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")  # headers only
            target_include_directories(${target} INTERFACE ${root})
        else()
            target_include_directories(${target} PUBLIC ${root})
        endif()
        return()
    endif()

    set(public "")
    foreach(name IN LISTS layer_PUBLIC)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name})
            message(FATAL_ERROR "layer_headers(${target}): no header ${name}")
        endif()
        list(APPEND public ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    endforeach()
    set(internal ${PROJECT_BINARY_DIR}/layers/${target}_internal)
    link_layer_headers(${root}/${prefix} "${public}")
    link_layer_headers(${internal}/${prefix} "${headers}")
    target_include_directories(${target} INTERFACE ${root} PRIVATE ${internal})

    add_library(${target}_internal INTERFACE)
    target_include_directories(${target}_internal INTERFACE ${internal})
    target_link_libraries(${target}_internal INTERFACE ${target})
endfunction()

# Fills folder with a symbolic link to each of headers, at its path below the calling folder,
# and nothing else.
function(link_layer_headers folder headers)
    file(REMOVE_RECURSE ${folder})
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH name ${CMAKE_CURRENT_SOURCE_DIR} ${header})
        get_filename_component(parent ${folder}/${name} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${header} ${folder}/${name} SYMBOLIC)
    endforeach()
    file(MAKE_DIRECTORY ${folder})
endfunction()
