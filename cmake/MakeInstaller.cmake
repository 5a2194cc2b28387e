# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Makes the Windows setup program from the portable folder, in script mode:
#   cmake -DFOLDER=... -DWORK=... -DOUTFILE=... -DMAKENSIS=... -DNSI=...
#         -DICON=... -DVERSION=... -DPUBLISHER=... -DWEBSITE=... -DCOPYRIGHT=...
#         -DWELCOME_BITMAP=... -DHEADER_BITMAP=... -P MakeInstaller.cmake
# The setup program installs whatever the folder holds, file by file, and its
# uninstaller removes exactly those files and folders again. The lists are
# sorted, so the same folder always gives the same installer.

foreach(var FOLDER WORK OUTFILE MAKENSIS NSI ICON VERSION DISPLAY_VERSION PUBLISHER WEBSITE COPYRIGHT
            WELCOME_BITMAP HEADER_BITMAP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "MakeInstaller.cmake: ${var} is not set")
    endif()
endforeach()

# A name in NSIS's quotes: $ doubled, and the Windows separators.
function(nsis_name out path)
    string(REPLACE "$" "$$" path "${path}")
    string(REPLACE "/" "\\" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT files)
if(NOT files)
    message(FATAL_ERROR "MakeInstaller.cmake: ${FOLDER} is empty")
endif()
set(install "")
set(uninstall "")
set(folders "")
set(current "-")
foreach(file IN LISTS files)
    get_filename_component(dir "${file}" DIRECTORY)
    if(NOT dir STREQUAL current)
        nsis_name(windir "${dir}")
        if(dir STREQUAL "")
            string(APPEND install "SetOutPath \"$INSTDIR\"\n")
        else()
            string(APPEND install "SetOutPath \"$INSTDIR\\${windir}\"\n")
            # Every folder on the way, so that the deepest goes first below.
            set(up "${dir}")
            while(NOT up STREQUAL "")
                list(APPEND folders "${up}")
                get_filename_component(up "${up}" DIRECTORY)
            endwhile()
        endif()
        set(current "${dir}")
    endif()
    string(REPLACE "$" "$$" source "${FOLDER}/${file}")
    string(APPEND install "File \"${source}\"\n")
    nsis_name(winfile "${file}")
    string(APPEND uninstall "Delete \"$INSTDIR\\${winfile}\"\n")
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(dir IN LISTS folders)
    nsis_name(windir "${dir}")
    string(APPEND uninstall "RMDir \"$INSTDIR\\${windir}\"\n")
endforeach()

file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/install-files.nsh "${install}")
file(WRITE ${WORK}/uninstall-files.nsh "${uninstall}")
file(REMOVE ${OUTFILE})
execute_process(
    COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DVERSION=${VERSION} "-DDISPLAY_VERSION=${DISPLAY_VERSION}" "-DPUBLISHER=${PUBLISHER}" -DWEBSITE=${WEBSITE}
            "-DCOPYRIGHT=${COPYRIGHT}" -DWELCOME_BITMAP=${WELCOME_BITMAP} -DHEADER_BITMAP=${HEADER_BITMAP}
            -DICON=${ICON} -DOUTFILE=${OUTFILE}
            -DINSTALL_FILES=${WORK}/install-files.nsh
            -DUNINSTALL_FILES=${WORK}/uninstall-files.nsh
            ${NSI}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${OUTFILE})
    message(FATAL_ERROR "makensis failed (${result})")
endif()
file(SIZE ${OUTFILE} size)
message(STATUS "Made ${OUTFILE} (${size} bytes)")
