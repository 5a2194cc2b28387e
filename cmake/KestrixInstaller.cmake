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

# The pages carry the logo: the welcome and finish pages' 164 x 314 bitmap
# and the other pages' 150 x 57 header, as 24-bit BMP (version 3, the form
# NSIS reads; no times in it).
set(kestrix_logo ${CMAKE_SOURCE_DIR}/resources/kestrix-logo.png)
set(kestrix_welcome_bitmap ${CMAKE_BINARY_DIR}/installer/welcome.bmp)
set(kestrix_header_bitmap ${CMAKE_BINARY_DIR}/installer/header.bmp)
add_custom_command(OUTPUT ${kestrix_welcome_bitmap} ${kestrix_header_bitmap}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/installer
    COMMAND ${KESTRIX_CONVERT} -size 164x314 xc:white ( ${kestrix_logo} -resize 128x128 )
            -gravity north -geometry +0+48 -composite -alpha off -type TrueColor
            BMP3:${kestrix_welcome_bitmap}
    COMMAND ${KESTRIX_CONVERT} -size 150x57 xc:white ( ${kestrix_logo} -resize 48x48 )
            -gravity east -geometry +8+0 -composite -alpha off -type TrueColor
            BMP3:${kestrix_header_bitmap}
    DEPENDS ${kestrix_logo}
    COMMENT "Making the setup program's page bitmaps"
    VERBATIM)
add_custom_target(kestrix_installer_bitmaps DEPENDS ${kestrix_welcome_bitmap} ${kestrix_header_bitmap})

# The setup program's links are https.
string(REGEX REPLACE "^http://" "https://" kestrix_installer_website "${KESTRIX_WEBSITE_URL}")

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
            -DWEBSITE=${kestrix_installer_website}
            -DCOPYRIGHT=${KESTRIX_RC_COPYRIGHT}
            -DWELCOME_BITMAP=${kestrix_welcome_bitmap}
            -DHEADER_BITMAP=${kestrix_header_bitmap}
            -P ${CMAKE_SOURCE_DIR}/cmake/MakeInstaller.cmake
    COMMENT "Making the setup program ${KESTRIX_INSTALLER_FILE}"
    VERBATIM)
add_dependencies(kestrix_installer kestrix_portable kestrix_icon kestrix_installer_bitmaps)
