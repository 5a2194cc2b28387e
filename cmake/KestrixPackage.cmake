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
set(CPACK_PACKAGE_VERSION ${KESTRIX_PACKAGE_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${KESTRIX_PACKAGE_VERSION})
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
# Courier New and Times New Roman that the windows prefer; Qt's own
# translations of its dialogs and buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, fonts-dejavu-extra, fonts-liberation2, qt6-translations-l10n")

set(CPACK_STRIP_FILES ON)
# Then, as dh_strip does, without the compiler's .comment section.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/KestrixPackageStrip.cmake)
set(CPACK_KESTRIX_STRIP ${CMAKE_STRIP})
# The launcher is written by install code that names the executable under
# CMAKE_INSTALL_PREFIX; with DESTDIR staging that stays /usr.
set(CPACK_SET_DESTDIR ON)

# With KESTRIX_DEBIAN_PACKAGE (the package preset) the build follows Debian's
# policy as a package built by Debian would: its hardening flags, a DEP-5
# copyright file, the changelog and the manual page compressed with gzip -9n.
if(KESTRIX_DEBIAN_PACKAGE)
    # The flags dpkg-buildflags gives with every hardening feature:
    # _FORTIFY_SOURCE=2, -fstack-protector-strong, -Wformat
    # -Werror=format-security, PIE, -z relro -z now; asked from the source
    # folder, which its -ffile-prefix-map then keeps out of the binaries.
    find_program(KESTRIX_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${KESTRIX_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(dpkg_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    message(STATUS "dpkg-buildflags: ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS}; ${dpkg_LDFLAGS}")
    target_compile_options(kestrix_build_options INTERFACE ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS})
    target_link_options(kestrix_build_options INTERFACE ${dpkg_LDFLAGS})

    # /usr/share/doc/kestrix: copyright, and History.txt as a Debian changelog
    # (a native package's changelog.gz); the manual page compressed. gzip -n
    # keeps name and time out of the compressed files.
    set(docs ${CMAKE_BINARY_DIR}/generated/debian)
    configure_file(${CMAKE_SOURCE_DIR}/resources/copyright.in ${docs}/copyright @ONLY)
    add_custom_command(OUTPUT ${docs}/changelog.gz
        COMMAND ${CMAKE_COMMAND} -DHISTORY=${CMAKE_SOURCE_DIR}/resources/History.txt
                -DVERSION_TEXT=${KESTRIX_VERSION_TEXT} -DRELEASE_DATE=${KESTRIX_RELEASE_DATE}
                -DCHANGELOG=${docs}/changelog -DPACKAGE=kestrix
                "-DMAINTAINER=${CPACK_PACKAGE_CONTACT}"
                -P ${CMAKE_SOURCE_DIR}/cmake/KestrixHistory.cmake
        COMMAND gzip -9nf ${docs}/changelog
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/History.txt ${CMAKE_SOURCE_DIR}/cmake/KestrixHistory.cmake
        COMMENT "Making the package's changelog.gz from History.txt"
        VERBATIM)
    add_custom_command(OUTPUT ${docs}/kestrix.1.gz
        COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/generated/kestrix.1 > ${docs}/kestrix.1.gz
        DEPENDS ${CMAKE_BINARY_DIR}/generated/kestrix.1
        COMMENT "Compressing the manual page"
        VERBATIM)
    add_custom_target(kestrix_debian_docs ALL DEPENDS ${docs}/changelog.gz ${docs}/kestrix.1.gz)
    install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION ${KESTRIX_DOCDIR})
    install(FILES ${docs}/kestrix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

include(CPack)
