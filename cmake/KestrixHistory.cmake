# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# History.txt is the one list of changes. Its entries start with a line
# "VERSION (YYYY-MM-DD)", newest first, followed by items "- text" whose
# further lines are indented by two spaces.
#
# cmake -DHISTORY=History.txt -DVERSION_TEXT=1.0 -DRELEASE_DATE=2015-02-25
#       [-DCHANGELOG=changelog -DPACKAGE=kestrix -DMAINTAINER="Name <mail>"]
#       -P KestrixHistory.cmake
# fails unless the newest entry is this version and date (so the file a user
# opens from Help > Version History names the version the About window shows).
# With CHANGELOG it also writes the entries as a Debian changelog, the form
# that /usr/share/doc/PACKAGE/changelog.gz of a native package takes.

foreach(var HISTORY VERSION_TEXT RELEASE_DATE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "KestrixHistory.cmake: ${var} is not set")
    endif()
endforeach()

# Read as one text and split at line ends by hand: the characters that CMake
# lists treat specially (; [ ]) are kept out of the way meanwhile.
file(READ "${HISTORY}" content)
string(REPLACE ";" "@semicolon@" content "${content}")
string(REPLACE "[" "@open@" content "${content}")
string(REPLACE "]" "@close@" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(header_regex "^([0-9]+(\\.[0-9]+)*( Beta)?) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")

# Entries as parallel lists: version, date, and the item lines of each.
set(count 0)
set(in_entry FALSE)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line MATCHES "${header_regex}")
        math(EXPR count "${count} + 1")
        set(version_${count} "${CMAKE_MATCH_1}")
        set(date_${count} "${CMAKE_MATCH_4}")
        set(items_${count} "")
        set(in_entry TRUE)
    elseif(in_entry AND line MATCHES "^- (.*)$")
        string(APPEND items_${count} "  * ${CMAKE_MATCH_1}\n")
    elseif(in_entry AND line MATCHES "^  (.*)$")
        string(APPEND items_${count} "    ${CMAKE_MATCH_1}\n")
    elseif(in_entry AND NOT line STREQUAL "")
        message(FATAL_ERROR "${HISTORY}: not an item of the entry for ${version_${count}}: ${line}")
    endif()
endforeach()

if(count EQUAL 0)
    message(FATAL_ERROR "${HISTORY}: no entry \"VERSION (YYYY-MM-DD)\"")
endif()
if(NOT version_1 STREQUAL VERSION_TEXT OR NOT date_1 STREQUAL RELEASE_DATE)
    # The indented lines are kept as they are (CMake wraps the others).
    message(FATAL_ERROR "History.txt's newest entry is not this build's version; add an entry "
                        "for it, or change the version in CMakeLists.txt.\n"
                        "  History.txt: ${version_1} (${date_1})\n"
                        "  this build: ${VERSION_TEXT} (${RELEASE_DATE})")
endif()

if(NOT DEFINED CHANGELOG)
    return()
endif()
set(text "")
foreach(i RANGE 1 ${count})
    if(items_${i} STREQUAL "")
        message(FATAL_ERROR "${HISTORY}: the entry for ${version_${i}} lists no changes")
    endif()
    string(REPLACE " Beta" "~beta" debian_version "${version_${i}}")
    # RFC 5322 date, at midnight UTC of the release day; C locale names.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${date_${i}}"
                    OUTPUT_VARIABLE rfc_date OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "date cannot read ${date_${i}}")
    endif()
    string(APPEND text "${PACKAGE} (${debian_version}) unstable; urgency=medium\n\n"
                       "${items_${i}}\n"
                       " -- ${MAINTAINER}  ${rfc_date}\n")
    if(i LESS count)
        string(APPEND text "\n")
    endif()
endforeach()
string(REPLACE "@semicolon@" ";" text "${text}")
string(REPLACE "@open@" "[" text "${text}")
string(REPLACE "@close@" "]" text "${text}")
file(WRITE "${CHANGELOG}" "${text}")
