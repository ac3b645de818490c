# Command lines of the action editor: built from and applied to the panel's pose.
target_sources(korvand_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/panelpose.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/commandlines.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/commandlines.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/pwmread.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/pwmread.h
)
target_sources(korvand_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/commandlistmodel.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/commandlistmodel.h
)
# Relative lines and the action and command files.
target_sources(korvand_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/relativecommands.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/relativecommands.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/fileerror.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/filebytes.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/filebytes.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/savedtext.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/savedtext.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/actionfile.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/actionfile.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/commandfile.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/commandfile.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/actionfilenames.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/actionfilenames.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/actionfiles.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/actionfiles.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/actiondocument.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editor/actiondocument.h
)
