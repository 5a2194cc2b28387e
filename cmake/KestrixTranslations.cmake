# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The translations: translations/kestrix_<language>.ts, edited with Qt
# Linguist and kept up to date with the sources by lupdate (make
# translations), made into kestrix_<language>.qm by lrelease as the program
# is built, into the build tree's translations folder, which mirrors the
# installed one. The Windows folder also carries Qt's own qtbase_<language>.qm
# (on Debian they come with qt6-translations-l10n).

# The languages shipped; the pseudo-translation of the tests is not one.
set(KESTRIX_LANGUAGES ar de es fr)

# The host's tools, also for the Windows build (a .qm is the same file on
# every system).
find_program(KESTRIX_LUPDATE lupdate HINTS /usr/lib/qt6/bin NO_CMAKE_FIND_ROOT_PATH)
find_program(KESTRIX_LRELEASE lrelease HINTS /usr/lib/qt6/bin NO_CMAKE_FIND_ROOT_PATH)
if(NOT KESTRIX_LUPDATE OR NOT KESTRIX_LRELEASE)
    message(FATAL_ERROR "lupdate and lrelease make the translations: scripts/install-deps.sh build")
endif()

# What lupdate reads: every folder of the program, the forms included.
set(KESTRIX_TRANSLATED_FOLDERS app common encoding generation listfile listtools platform
                               resources settings ui versioninfo windowsystem)
set(KESTRIX_LUPDATE_OPTIONS -silent -locations none -no-obsolete -no-ui-lines -extensions cpp,h,ui)

set(KESTRIX_TS_FILES)
set(KESTRIX_QM_FILES)
set(qm_dir ${CMAKE_BINARY_DIR}/${KESTRIX_TRANSLATIONSDIR})
foreach(language IN LISTS KESTRIX_LANGUAGES)
    set(ts ${CMAKE_SOURCE_DIR}/translations/kestrix_${language}.ts)
    set(qm ${qm_dir}/kestrix_${language}.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
        COMMAND ${KESTRIX_LRELEASE} -silent -nounfinished ${ts} -qm ${qm}
        DEPENDS ${ts}
        COMMENT "Making the translation kestrix_${language}.qm"
        VERBATIM)
    list(APPEND KESTRIX_TS_FILES ${ts})
    list(APPEND KESTRIX_QM_FILES ${qm})
endforeach()

if(WIN32)
    set(qt_translations /usr/share/qt6/translations)
    foreach(language IN LISTS KESTRIX_LANGUAGES)
        set(qt_qm ${qt_translations}/qtbase_${language}.qm)
        if(NOT EXISTS ${qt_qm})
            message(FATAL_ERROR "${qt_qm} is missing: scripts/install-deps.sh windows")
        endif()
        add_custom_command(OUTPUT ${qm_dir}/qtbase_${language}.qm
            COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
            COMMAND ${CMAKE_COMMAND} -E copy ${qt_qm} ${qm_dir}
            DEPENDS ${qt_qm}
            VERBATIM)
        list(APPEND KESTRIX_QM_FILES ${qm_dir}/qtbase_${language}.qm)
    endforeach()
endif()
add_custom_target(kestrix_translations ALL DEPENDS ${KESTRIX_QM_FILES})
install(FILES ${KESTRIX_QM_FILES} DESTINATION ${KESTRIX_TRANSLATIONSDIR})

# make translations: the .ts files from the sources, new texts marked
# unfinished for the translators.
add_custom_target(kestrix_update_translations
    COMMAND ${KESTRIX_LUPDATE} ${KESTRIX_LUPDATE_OPTIONS} ${KESTRIX_TRANSLATED_FOLDERS}
            -ts ${KESTRIX_TS_FILES}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Updating the translations from the sources"
    VERBATIM)
