# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package (make package): cpack -G DEB over a build configured as
# installed software under /usr (the "package" presets). Its Depends come
# from the shared libraries the binaries use (dpkg-shlibdeps), plus the font
# the window falls back to.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrix)
set(CPACK_PACKAGE_VENDOR "${KESTRIX_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${KESTRIX_AUTHOR} <${KESTRIX_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random password generator")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrix generates random passwords from lower letters, upper letters, digits
and characters of your own, optionally without look-alike characters and laid
out by a template such as 4-*-4. Every character is drawn uniformly from the
system's cryptographically secure generator. The list can be saved in six
encodings, checked for duplicates, or converted to upper, lower or random
case. From the command line, /file NAME writes a fresh batch to a file and
/clipboard puts it on the clipboard.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTRIX_WEBSITE_URL}")

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The two libraries of the package itself, found through the executable's
# RUNPATH; paths are relative to the package's root.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${KESTRIX_PRIVATE_LIBDIR})
list(TRANSFORM CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS REPLACE "^/" "")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# xdg-open for the Help menu; the condensed face and the stand-ins for
# Courier New and Times New Roman that the windows prefer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-extra, fonts-liberation2")

set(CPACK_STRIP_FILES ON)
# The launcher is written by install code that names the executable under
# CMAKE_INSTALL_PREFIX; with DESTDIR staging that stays /usr.
set(CPACK_SET_DESTDIR ON)

include(CPack)
