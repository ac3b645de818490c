# Playback of the command list from the host, and the list's text editor.
target_sources(korvand_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/playback/hostplayback.cpp ${CMAKE_CURRENT_SOURCE_DIR}/playback/hostplayback.h
    ${CMAKE_CURRENT_SOURCE_DIR}/playback/memotext.cpp ${CMAKE_CURRENT_SOURCE_DIR}/playback/memotext.h
)
target_sources(korvand_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/playback/tsvformmemodata.cpp ${CMAKE_CURRENT_SOURCE_DIR}/playback/tsvformmemodata.h
    ${CMAKE_CURRENT_SOURCE_DIR}/app/tmain_playback.cpp
)
