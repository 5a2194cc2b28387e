# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# One library target per layer folder. A layer sees the headers of the layers
# it links and nothing else: its include root holds forwarding headers for its
# own folder only (build/layers/<folder>/<folder>/X.h includes the real file),
# so an include against the direction of the layers fails to compile, with an
# error that names the layer rule (build/layer-rule/<folder>/X.h).

# Drops the platform files that are not for this platform: _win.cpp on Linux;
# _unix.cpp, _linux.cpp and _elf.cpp on Windows.
function(kestrix_platform_filter list_var)
    set(files ${${list_var}})
    if(WIN32)
        list(FILTER files EXCLUDE REGEX "_(unix|linux|elf)\\.cpp$")
    else()
        list(FILTER files EXCLUDE REGEX "_win\\.cpp$")
    endif()
    set(${list_var} ${files} PARENT_SCOPE)
endfunction()

# kestrix_add_layer(<folder> [OBJECT|STATIC|SHARED|INTERFACE] [DEPENDS <target>...]
#                   FILES <file name>...)
# Makes kestrix_<folder> from the files named, headers and sources of the
# folder (OBJECT by default; the platform files of other systems left out by
# their suffix), and kestrix_<folder>_headers, its include root alone.
function(kestrix_add_layer folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;FILES")
    set(type OBJECT)
    if(arg_UNPARSED_ARGUMENTS)
        list(GET arg_UNPARSED_ARGUMENTS 0 type)
    endif()
    set(target kestrix_${folder})
    set(dir ${CMAKE_SOURCE_DIR}/${folder})

    set(headers)
    set(sources)
    foreach(name IN LISTS arg_FILES)
        if(NOT EXISTS ${dir}/${name})
            message(FATAL_ERROR "kestrix_add_layer(${folder}): no file ${folder}/${name}")
        endif()
        if(name MATCHES "\\.h$")
            list(APPEND headers ${dir}/${name})
        else()
            list(APPEND sources ${dir}/${name})
        endif()
    endforeach()
    kestrix_platform_filter(sources)

    set(root ${CMAKE_BINARY_DIR}/layers/${folder})
    set(wanted)
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        list(APPEND wanted ${root}/${folder}/${name})
        file(CONFIGURE OUTPUT ${root}/${folder}/${name} CONTENT "#include \"${header}\"\n" @ONLY)
    endforeach()
    # A header that was removed from the folder must not stay reachable.
    file(GLOB forwarded ${root}/${folder}/*.h)
    foreach(stale IN LISTS forwarded)
        if(NOT stale IN_LIST wanted)
            file(REMOVE ${stale})
        endif()
    endforeach()

    # Every header also has a stand-in under layer-rule/, searched after every
    # other folder (-idirafter, kestrix_build_options): a layer that cannot
    # see the real header gets this error in place of "No such file".
    set(rule_root ${CMAKE_BINARY_DIR}/layer-rule)
    file(GLOB stale_rules ${rule_root}/${folder}/*.h)
    if(stale_rules)
        file(REMOVE ${stale_rules})
    endif()
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        file(CONFIGURE OUTPUT ${rule_root}/${folder}/${name} CONTENT
"#error \"Layer rule: ${folder}/${name} is not visible here. A layer sees only \
the headers of the layers it links, which lie below it (CONTRIBUTING.md, Layers). \
Move the code that needs it into a layer above ${folder}/, or move what it \
needs down; link ${folder}/ only if it lies below the including layer.\"\n" @ONLY)
    endforeach()

    add_library(${target}_headers INTERFACE)
    target_include_directories(${target}_headers INTERFACE ${root})

    if(type STREQUAL "INTERFACE")
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${target}_headers ${arg_DEPENDS})
        return()
    endif()
    add_library(${target} ${type} ${sources} ${headers})
    target_link_libraries(${target} PUBLIC ${target}_headers ${arg_DEPENDS} kestrix_build_options)
    # What a layer gives the libraries above it is marked for export
    # (platform/KestrixCoreExport.h); nothing else leaves a shared library.
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
endfunction()
