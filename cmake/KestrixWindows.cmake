# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows build: the version resource and icon of kestrix.exe, and the
# portable folder (kestrix.exe with the Qt and compiler DLLs it needs) and its zip.

# The four numbers of the project version, a part it leaves out being 0.
set(KESTRIX_RC_VERSION_PARTS)
foreach(part MAJOR MINOR PATCH TWEAK)
    set(value ${PROJECT_VERSION_${part}})
    if(value STREQUAL "")
        set(value 0)
    endif()
    list(APPEND KESTRIX_RC_VERSION_PARTS ${value})
endforeach()
list(JOIN KESTRIX_RC_VERSION_PARTS "," KESTRIX_RC_VERSION)
list(JOIN KESTRIX_RC_VERSION_PARTS "." KESTRIX_RC_VERSION_TEXT)

# The application icon from the committed PNGs. The real ImageMagick is asked
# for first, as resources/icons/render-icons.sh does.
find_program(KESTRIX_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KESTRIX_CONVERT convert)
if(NOT KESTRIX_CONVERT)
    message(FATAL_ERROR "ImageMagick's convert makes the icon of kestrix.exe: scripts/install-deps.sh windows")
endif()
# The sizes up to 128 px are bitmaps; the 256 px one goes in as the PNG it
# is (scripts/add-png-icon.py), as Windows Vista and later take it.
find_program(KESTRIX_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KESTRIX_PYTHON python3)
if(NOT KESTRIX_PYTHON)
    message(FATAL_ERROR "Python 3 adds the 256 px image to the icon: scripts/install-deps.sh windows")
endif()
set(KESTRIX_ICON_FILE ${CMAKE_BINARY_DIR}/generated/kestrix.ico)
set(kestrix_icon_sizes 16 24 32 48 64 128)
set(kestrix_icon_pngs)
foreach(size IN LISTS kestrix_icon_sizes)
    list(APPEND kestrix_icon_pngs ${CMAKE_SOURCE_DIR}/resources/icons/kestrix-${size}.png)
endforeach()
set(kestrix_icon_large ${CMAKE_SOURCE_DIR}/resources/icons/kestrix-256.png)
add_custom_command(OUTPUT ${KESTRIX_ICON_FILE}
    COMMAND ${KESTRIX_CONVERT} ${kestrix_icon_pngs} ICO:${KESTRIX_ICON_FILE}.small
    COMMAND ${KESTRIX_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/add-png-icon.py
            ${KESTRIX_ICON_FILE}.small ${kestrix_icon_large} ${KESTRIX_ICON_FILE}
    DEPENDS ${kestrix_icon_pngs} ${kestrix_icon_large} ${CMAKE_SOURCE_DIR}/scripts/add-png-icon.py
    COMMENT "Making the application icon kestrix.ico"
    VERBATIM)
add_custom_target(kestrix_icon DEPENDS ${KESTRIX_ICON_FILE})

# History.txt and README-Windows.txt with CR LF line ends, which Notepad
# before Windows 10 1809 needs to show them as lines; they are what the
# Windows build ships.
function(kestrix_crlf_copy source target)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${target}.new "${text}")
    file(COPY_FILE ${target}.new ${target} ONLY_IF_DIFFERENT)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
kestrix_crlf_copy(${CMAKE_SOURCE_DIR}/resources/History.txt ${CMAKE_BINARY_DIR}/generated/History.txt)
kestrix_crlf_copy(${CMAKE_SOURCE_DIR}/resources/README-Windows.txt
                  ${CMAKE_BINARY_DIR}/generated/README-Windows.txt)
set(KESTRIX_HISTORY_SOURCE ${CMAKE_BINARY_DIR}/generated/History.txt)
set(KESTRIX_WINDOWS_README ${CMAKE_BINARY_DIR}/generated/README-Windows.txt)

# The copyright line of the version resources and of the setup program.
set(KESTRIX_RC_COPYRIGHT "Copyright (C) ${KESTRIX_AUTHOR}. GPL-3.0-or-later")

# kestrix_version_resource(<target> <name> <description>): gives the
# executable <name>.exe the version resource that ReadFileVersion reads, the
# application icon and the manifest (resources/kestrix.manifest.in).
function(kestrix_version_resource target name description)
    set(KESTRIX_RC_NAME ${name})
    set(KESTRIX_RC_DESCRIPTION ${description})
    set(KESTRIX_RC_MANIFEST ${CMAKE_BINARY_DIR}/generated/${name}.manifest)
    configure_file(${CMAKE_SOURCE_DIR}/resources/kestrix.manifest.in ${KESTRIX_RC_MANIFEST} @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/resources/kestrix.rc.in
                   ${CMAKE_BINARY_DIR}/generated/${name}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated/${name}.rc)
    set_source_files_properties(${CMAKE_BINARY_DIR}/generated/${name}.rc PROPERTIES
        OBJECT_DEPENDS "${KESTRIX_ICON_FILE};${KESTRIX_RC_MANIFEST}")
    add_dependencies(${target} kestrix_icon)
endfunction()

# What kestrix.exe needs beside it: the Qt DLLs, the windows platform and
# the style plugin, and the compiler's runtime (mingw-w64 posix threads).
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(KESTRIX_QT_PREFIX ${qt_core_dll}/../.. ABSOLUTE)
set(KESTRIX_RUNTIME_DLLS)
foreach(module Core Gui Widgets)
    list(APPEND KESTRIX_RUNTIME_DLLS ${KESTRIX_QT_PREFIX}/bin/Qt6${module}.dll)
endforeach()
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path ${path} REALPATH)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "The compiler does not know ${dll}")
    endif()
    list(APPEND KESTRIX_RUNTIME_DLLS ${path})
endforeach()
set(KESTRIX_RUNTIME_PLUGINS
    platforms/qwindows.dll
    styles/qwindowsvistastyle.dll)
# LICENSE.txt and THIRD-PARTY-NOTICES.txt for the portable folder.
include(KestrixWindowsNotices)
# Only the tests add these: Qt Test, the offscreen platform, and fonts for
# it, which looks for them in lib/fonts beside the executable.
set(KESTRIX_TEST_DLLS ${KESTRIX_QT_PREFIX}/bin/Qt6Test.dll)
set(KESTRIX_TEST_PLUGINS platforms/qoffscreen.dll)
file(GLOB KESTRIX_TEST_FONTS
    /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf
    /usr/share/fonts/truetype/liberation2/*.ttf)

# kestrix_deploy_runtime(<name> <folder> [TESTS]): a target that copies the
# runtime into folder, so that the programs there start as they would on
# Windows, from their own folder.
function(kestrix_deploy_runtime name folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "TESTS" "" "")
    set(dlls ${KESTRIX_RUNTIME_DLLS})
    set(plugins ${KESTRIX_RUNTIME_PLUGINS})
    set(fonts)
    if(arg_TESTS)
        list(APPEND dlls ${KESTRIX_TEST_DLLS})
        list(APPEND plugins ${KESTRIX_TEST_PLUGINS})
        set(fonts ${KESTRIX_TEST_FONTS})
    endif()
    set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                 COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dlls} ${folder})
    foreach(plugin IN LISTS plugins)
        get_filename_component(sub ${plugin} DIRECTORY)
        list(APPEND commands
             COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${sub}
             COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KESTRIX_QT_PREFIX}/plugins/${plugin}
                     ${folder}/${sub})
    endforeach()
    if(fonts)
        list(APPEND commands
             COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/lib/fonts
             COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fonts} ${folder}/lib/fonts)
    endif()
    add_custom_target(${name} ALL ${commands} VERBATIM)
endfunction()

# kestrix_portable_folder(): the target kestrix_portable, which puts
# kestrix.exe, History.txt, the licence and notices and the runtime into the folder Kestrix/ of the
# build tree (a folder that runs from wherever it is copied, its settings file
# beside the executable) and zips it as Kestrix-<version>-windows-x86_64.zip.
function(kestrix_portable_folder)
    set(folder ${CMAKE_BINARY_DIR}/Kestrix)
    set(zip ${CMAKE_BINARY_DIR}/Kestrix-${KESTRIX_FILE_VERSION}-windows-x86_64.zip)
    set(commands
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder} ${zip}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kestrix> $<TARGET_FILE:kestrix_cli>
                ${KESTRIX_RUNTIME_DLLS} ${KESTRIX_HISTORY_SOURCE} ${KESTRIX_NOTICE_FILES}
                ${KESTRIX_WINDOWS_README} ${folder}
        # The translations, Kestrix's and Qt's own, beside the executables.
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/${KESTRIX_TRANSLATIONSDIR}
                ${folder}/translations)
    set(shipped ${folder}/$<TARGET_FILE_NAME:kestrix> ${folder}/$<TARGET_FILE_NAME:kestrix_cli>)
    foreach(dll IN LISTS KESTRIX_RUNTIME_DLLS)
        get_filename_component(name ${dll} NAME)
        list(APPEND shipped ${folder}/${name})
    endforeach()
    foreach(plugin IN LISTS KESTRIX_RUNTIME_PLUGINS)
        get_filename_component(sub ${plugin} DIRECTORY)
        list(APPEND commands
             COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${sub}
             COMMAND ${CMAKE_COMMAND} -E copy ${KESTRIX_QT_PREFIX}/plugins/${plugin} ${folder}/${sub})
        list(APPEND shipped ${folder}/${plugin})
    endforeach()
    # The compiler's runtime and the DLLs carry their debugging sections,
    # most of the folder's size; users need none of them.
    if(CMAKE_STRIP)
        list(APPEND commands COMMAND ${CMAKE_STRIP} --strip-unneeded ${shipped})
    endif()
    add_custom_target(kestrix_portable
        ${commands}
        # Sorted, with the commit's time and no owner: the same bytes from every build.
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-zip.sh ${zip} Kestrix
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DEPENDS kestrix kestrix_cli kestrix_translations
        COMMENT "Making the portable folder Kestrix/ and ${zip}"
        VERBATIM)
endfunction()

# The setup program, made from the portable folder.
include(KestrixInstaller)
