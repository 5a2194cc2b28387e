# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The tests' own build of the program's libraries. The hooks whose names end
# in ForTesting (a random source of the test's own, a write call that fails,
# a box caught before it is shown) are compiled only with KESTRIX_TESTING, so
# the libraries that ship hold none of them, and the shipped ones export only
# what the layers above use. The tests, benchmarks and fuzz targets link
# these copies instead: static libraries of the same sources with the same
# settings, KESTRIX_TESTING added. The executable that the end-to-end tests
# run is the shipped one.

# Every property through which a target's settings reach its compilation and
# those who link it.
set(kestrix_testing_copied_properties
    SOURCES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES
    LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
    INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES
    INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS INTERFACE_LINK_DIRECTORIES
    AUTOMOC AUTOUIC AUTORCC AUTOMOC_MOC_OPTIONS AUTOUIC_OPTIONS AUTORCC_OPTIONS
    AUTOUIC_SEARCH_PATHS)

# kestrix_testing_copies(<target>...): <target>_testing for each target, in
# the order given, so that a copy can link the copies made before it. An
# OBJECT library stays one; any other library becomes a static library. Each
# link to a target of the list goes to its copy. Call it after the targets
# are complete, from the folder that made them (their sources are named
# relative to it).
function(kestrix_testing_copies)
    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "OBJECT_LIBRARY")
            add_library(${target}_testing OBJECT)
        else()
            add_library(${target}_testing STATIC)
        endif()
        foreach(property IN LISTS kestrix_testing_copied_properties)
            get_target_property(value ${target} ${property})
            if(value MATCHES "-NOTFOUND$")
                continue()
            endif()
            if(property MATCHES "LINK_LIBRARIES$")
                set(mapped)
                foreach(item IN LISTS value)
                    # As given, or as $<LINK_ONLY:...> for a private link of a static library.
                    if(item IN_LIST ARGN)
                        set(item ${item}_testing)
                    elseif(item MATCHES "^[$]<LINK_ONLY:(.+)>$" AND CMAKE_MATCH_1 IN_LIST ARGN)
                        set(item "$<LINK_ONLY:${CMAKE_MATCH_1}_testing>")
                    endif()
                    list(APPEND mapped "${item}")
                endforeach()
                set(value "${mapped}")
            endif()
            set_property(TARGET ${target}_testing PROPERTY ${property} "${value}")
        endforeach()
        if(NOT type STREQUAL "OBJECT_LIBRARY")
            # What a shared library links privately, a static one hands on to
            # whoever links it.
            get_target_property(links ${target}_testing LINK_LIBRARIES)
            foreach(item IN LISTS links)
                if(item AND NOT item MATCHES "^::@")
                    set_property(TARGET ${target}_testing APPEND PROPERTY
                                 INTERFACE_LINK_LIBRARIES "$<LINK_ONLY:${item}>")
                endif()
            endforeach()
        endif()
        target_compile_definitions(${target}_testing PRIVATE KESTRIX_TESTING)
    endforeach()
endfunction()
