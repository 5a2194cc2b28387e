# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the portable folder owes the parts of others it carries: LICENSE.txt
# (ours) and THIRD-PARTY-NOTICES.txt, which names the Qt, GCC and mingw-w64
# parts, their versions, licences and exact Debian sources, followed by
# Debian's copyright files of those packages and the licence texts these
# name. Both with CR LF line ends, for Notepad. Made when the build is
# configured, from the packages installed; sets KESTRIX_NOTICE_FILES.
# Needs KESTRIX_QT_PREFIX, KESTRIX_RUNTIME_DLLS and KESTRIX_RUNTIME_PLUGINS.

# The Debian package that holds a file, and its versions.
function(kestrix_owning_package file prefix)
    execute_process(COMMAND dpkg-query -S ${file}
                    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    if(NOT status EQUAL 0 OR owner STREQUAL "")
        message(FATAL_ERROR "No Debian package holds ${file}, so its notice cannot name its source")
    endif()
    execute_process(COMMAND dpkg-query -W "-f=\${Version}\\n\${source:Version}\\n" ${owner}
                    OUTPUT_VARIABLE versions OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" versions "${versions}")
    list(GET versions 0 version)
    list(GET versions 1 source_version)
    set(${prefix}_PACKAGE ${owner} PARENT_SCOPE)
    set(${prefix}_PACKAGE_VERSION ${version} PARENT_SCOPE)
    set(${prefix}_SOURCE_VERSION ${source_version} PARENT_SCOPE)
    string(REPLACE "+" "%2B" url_version "${source_version}")
    set(${prefix}_SOURCE_VERSION_URL ${url_version} PARENT_SCOPE)
    set(${prefix}_COPYRIGHT /usr/share/doc/${owner}/copyright PARENT_SCOPE)
endfunction()

# Qt: the version of the source that build-windows-qt.sh built, from its stamp.
set(stamp ${KESTRIX_QT_PREFIX}/.kestrix-build-complete)
if(NOT EXISTS ${stamp})
    message(FATAL_ERROR "${KESTRIX_QT_PREFIX} was not built by scripts/build-windows-qt.sh, "
                        "so the notice cannot name its source")
endif()
file(READ ${stamp} stamp_text)
if(NOT stamp_text MATCHES "^qt6-base ([^,]+), ([^\n]+)")
    message(FATAL_ERROR "${stamp}: not a stamp of build-windows-qt.sh")
endif()
set(KESTRIX_QT_DEBIAN_VERSION ${CMAKE_MATCH_1})
set(KESTRIX_QT_COMPILER ${CMAKE_MATCH_2})
string(REPLACE "+" "%2B" KESTRIX_QT_DEBIAN_VERSION_URL "${KESTRIX_QT_DEBIAN_VERSION}")
string(REGEX REPLACE "[-+~].*" "" KESTRIX_QT_VERSION "${KESTRIX_QT_DEBIAN_VERSION}")
# The source's own copyright file where build-windows-qt.sh kept it; else the
# host's, which is the same file when the host Qt is that very version.
set(qt_copyright ${KESTRIX_QT_PREFIX}/share/doc/qt6-base/copyright)
if(NOT EXISTS ${qt_copyright})
    execute_process(COMMAND dpkg-query -W "-f=\${Version}" qt6-base-dev
                    OUTPUT_VARIABLE host_qt RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT host_qt STREQUAL KESTRIX_QT_DEBIAN_VERSION)
        message(FATAL_ERROR "No copyright file of qt6-base ${KESTRIX_QT_DEBIAN_VERSION}: "
                            "rebuild the Windows Qt (scripts/build-windows-qt.sh)")
    endif()
    set(qt_copyright /usr/share/doc/qt6-base-dev/copyright)
endif()
set(qt_files)
foreach(file IN LISTS KESTRIX_RUNTIME_DLLS)
    get_filename_component(name ${file} NAME)
    if(name MATCHES "^Qt6")
        list(APPEND qt_files ${name})
    endif()
endforeach()
list(APPEND qt_files ${KESTRIX_RUNTIME_PLUGINS})
list(JOIN qt_files ", " KESTRIX_QT_FILES)

# The compiler's runtime, from the packages that hold the DLLs.
foreach(file IN LISTS KESTRIX_RUNTIME_DLLS)
    get_filename_component(name ${file} NAME)
    if(name STREQUAL "libstdc++-6.dll")
        kestrix_owning_package(${file} KESTRIX_GCC)
    elseif(name STREQUAL "libwinpthread-1.dll")
        kestrix_owning_package(${file} KESTRIX_MINGW)
    endif()
endforeach()
if(NOT KESTRIX_GCC_PACKAGE OR NOT KESTRIX_MINGW_PACKAGE)
    message(FATAL_ERROR "The notice knows no package of libstdc++-6.dll or libwinpthread-1.dll")
endif()
# 12.2.0-14+deb12u1+25.2+b1: the gcc-12-source version, then the packaging's.
string(REGEX REPLACE "\\+b[0-9]+$" "" gcc_version "${KESTRIX_GCC_PACKAGE_VERSION}")
string(REGEX REPLACE "\\+${KESTRIX_GCC_SOURCE_VERSION}$" "" KESTRIX_GCC_VERSION "${gcc_version}")
string(REGEX REPLACE "-[^-]*$" "" KESTRIX_GCC_UPSTREAM_VERSION "${KESTRIX_GCC_VERSION}")
set(KESTRIX_MINGW_VERSION ${KESTRIX_MINGW_SOURCE_VERSION})
string(REGEX REPLACE "-[^-]*$" "" KESTRIX_MINGW_VERSION "${KESTRIX_MINGW_VERSION}")

# The notice: our text, then the copyright files, then the licence texts
# they name.
set(notices_dir ${CMAKE_BINARY_DIR}/generated/notices)
configure_file(${CMAKE_SOURCE_DIR}/resources/THIRD-PARTY-NOTICES.txt.in ${notices_dir}/header.txt @ONLY)
file(READ ${notices_dir}/header.txt text)
set(licences)
set(section_names A B C)
set(copyrights ${qt_copyright} ${KESTRIX_GCC_COPYRIGHT} ${KESTRIX_MINGW_COPYRIGHT})
set(titles "Qt (Debian's qt6-base ${KESTRIX_QT_DEBIAN_VERSION})"
           "GCC runtime (Debian's ${KESTRIX_GCC_PACKAGE} ${KESTRIX_GCC_PACKAGE_VERSION})"
           "mingw-w64 (Debian's ${KESTRIX_MINGW_PACKAGE} ${KESTRIX_MINGW_PACKAGE_VERSION})")
foreach(i RANGE 2)
    list(GET section_names ${i} letter)
    list(GET copyrights ${i} file)
    list(GET titles ${i} title)
    file(READ ${file} content)
    string(APPEND text "\n\n${letter}. ${title}\n")
    string(REGEX REPLACE "." "=" rule "${letter}. ${title}")
    string(APPEND text "${rule}\n\n${content}")
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9][A-Za-z0-9.+-]*[A-Za-z0-9+]" named "${content}")
    list(APPEND licences ${named})
endforeach()
# The licence under which Qt comes here, whether or not its file names it.
list(APPEND licences /usr/share/common-licenses/LGPL-3)
set(resolved)
foreach(licence IN LISTS licences)
    get_filename_component(real ${licence} REALPATH)
    if(EXISTS ${real})
        list(APPEND resolved ${real})
    endif()
endforeach()
list(REMOVE_DUPLICATES resolved)
list(SORT resolved)
string(APPEND text "\n\nD. Licence texts that sections A to C name\n"
                   "==========================================\n")
foreach(licence IN LISTS resolved)
    get_filename_component(name ${licence} NAME)
    file(READ ${licence} content)
    string(APPEND text "\n\n${name} (/usr/share/common-licenses/${name})\n")
    string(REGEX REPLACE "." "-" rule "${name} (/usr/share/common-licenses/${name})")
    string(APPEND text "${rule}\n\n${content}")
endforeach()

# CR LF, and written only when it changed, so that the zip is not remade
# for nothing.
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${notices_dir}/THIRD-PARTY-NOTICES.txt.new "${text}")
configure_file(${notices_dir}/THIRD-PARTY-NOTICES.txt.new ${notices_dir}/THIRD-PARTY-NOTICES.txt COPYONLY)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${notices_dir}/LICENSE.txt.new "${text}")
configure_file(${notices_dir}/LICENSE.txt.new ${notices_dir}/LICENSE.txt COPYONLY)
set(KESTRIX_NOTICE_FILES ${notices_dir}/LICENSE.txt ${notices_dir}/THIRD-PARTY-NOTICES.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/resources/THIRD-PARTY-NOTICES.txt.in
             ${stamp} ${copyrights})
