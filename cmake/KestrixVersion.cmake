# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The one version of Kestrix is the project version, MAJOR.MINOR.PATCH.TWEAK
# (the four numbers of the version resource and the ELF version note). Every
# other form is derived here, by the rule the About window applies to those
# numbers: 1.0.0.0 is "1.0", 1.0.2.0 is "1.0.2", and a build number makes a
# beta, "1.0.0.7 Beta".
#   KESTRIX_VERSION_TEXT     as the About window shows it: 1.0, 1.0.0.7 Beta
#   KESTRIX_PACKAGE_VERSION  the Debian package and AppStream: 1.0, 1.0.0.7~beta
#                            (~ sorts a beta before its release)
#   KESTRIX_FILE_VERSION     file names (zip, source tarball): 1.0, 1.0.0.7-beta
# History.txt's newest entry must read "KESTRIX_VERSION_TEXT (KESTRIX_RELEASE_DATE)";
# a test checks it, and the package's changelog is made from it.

# The release date of this version, which the About window shows.
set(KESTRIX_RELEASE_DATE 2015-02-25)

foreach(part MAJOR MINOR PATCH TWEAK)
    set(KESTRIX_VERSION_${part} ${PROJECT_VERSION_${part}})
    if(KESTRIX_VERSION_${part} STREQUAL "")
        set(KESTRIX_VERSION_${part} 0)
    endif()
endforeach()
set(numbers ${KESTRIX_VERSION_MAJOR}.${KESTRIX_VERSION_MINOR})
if(NOT KESTRIX_VERSION_PATCH EQUAL 0 OR NOT KESTRIX_VERSION_TWEAK EQUAL 0)
    string(APPEND numbers .${KESTRIX_VERSION_PATCH})
endif()
if(NOT KESTRIX_VERSION_TWEAK EQUAL 0)
    string(APPEND numbers .${KESTRIX_VERSION_TWEAK})
    set(KESTRIX_VERSION_TEXT "${numbers} Beta")
    set(KESTRIX_PACKAGE_VERSION "${numbers}~beta")
    set(KESTRIX_FILE_VERSION "${numbers}-beta")
else()
    set(KESTRIX_VERSION_TEXT "${numbers}")
    set(KESTRIX_PACKAGE_VERSION "${numbers}")
    set(KESTRIX_FILE_VERSION "${numbers}")
endif()
unset(numbers)

string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" date_ok "${KESTRIX_RELEASE_DATE}")
if(NOT date_ok)
    message(FATAL_ERROR "KESTRIX_RELEASE_DATE is not YYYY-MM-DD: ${KESTRIX_RELEASE_DATE}")
endif()
# Without leading zeros, for C++ (08 would be an octal error).
set(KESTRIX_RELEASE_YEAR ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
string(REGEX REPLACE "^0" "" KESTRIX_RELEASE_MONTH "${month}")
string(REGEX REPLACE "^0" "" KESTRIX_RELEASE_DAY "${day}")
unset(month)
unset(day)
unset(date_ok)

# For scripts that name release files (scripts/release.sh).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/version.txt
     CONTENT "KESTRIX_VERSION_TEXT=${KESTRIX_VERSION_TEXT}
KESTRIX_PACKAGE_VERSION=${KESTRIX_PACKAGE_VERSION}
KESTRIX_FILE_VERSION=${KESTRIX_FILE_VERSION}
KESTRIX_RELEASE_DATE=${KESTRIX_RELEASE_DATE}
")
