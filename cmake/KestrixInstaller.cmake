# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows setup program: the target kestrix_installer makes
# Kestrix-<version>-setup.exe with NSIS from the portable folder Kestrix/
# (resources/kestrix.nsi, cmake/MakeInstaller.cmake).

find_program(KESTRIX_MAKENSIS makensis)
if(NOT KESTRIX_MAKENSIS)
    message(FATAL_ERROR "NSIS's makensis makes the setup program: scripts/install-deps.sh windows")
endif()

set(KESTRIX_INSTALLER_FILE ${CMAKE_BINARY_DIR}/Kestrix-${KESTRIX_FILE_VERSION}-setup.exe)
add_custom_target(kestrix_installer
    COMMAND ${CMAKE_COMMAND}
            -DFOLDER=${CMAKE_BINARY_DIR}/Kestrix
            -DWORK=${CMAKE_BINARY_DIR}/installer
            -DOUTFILE=${KESTRIX_INSTALLER_FILE}
            -DMAKENSIS=${KESTRIX_MAKENSIS}
            -DNSI=${CMAKE_SOURCE_DIR}/resources/kestrix.nsi
            -DICON=${KESTRIX_ICON_FILE}
            -DVERSION=${KESTRIX_RC_VERSION_TEXT}
            -DDISPLAY_VERSION=${KESTRIX_VERSION_TEXT}
            -DPUBLISHER=${KESTRIX_AUTHOR}
            -DWEBSITE=${KESTRIX_WEBSITE_URL}
            -P ${CMAKE_SOURCE_DIR}/cmake/MakeInstaller.cmake
    COMMENT "Making the setup program ${KESTRIX_INSTALLER_FILE}"
    VERBATIM)
add_dependencies(kestrix_installer kestrix_portable kestrix_icon)
