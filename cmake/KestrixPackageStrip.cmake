# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) over the staged files, after its own
# strip: takes the .comment section (the compiler's name and version) out of
# the binaries too, as dh_strip does, which lintian expects of a package.
# The version note, .note.kestrix.version, stays.

if(NOT CPACK_KESTRIX_STRIP)
    message(FATAL_ERROR "KestrixPackageStrip.cmake: no strip program (CPACK_KESTRIX_STRIP)")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(stripped 0)
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    execute_process(COMMAND ${CPACK_KESTRIX_STRIP} --remove-section=.comment "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR stripped "${stripped} + 1")
endforeach()
if(stripped EQUAL 0)
    message(FATAL_ERROR "KestrixPackageStrip.cmake: no binary under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
