# Batch download of files: the transfer and its reply test in the core, the dialog and
# the main window's side in the GUI.
target_sources(korvand_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/upload/batchupload.cpp ${CMAKE_CURRENT_SOURCE_DIR}/upload/batchupload.h
    ${CMAKE_CURRENT_SOURCE_DIR}/upload/batchdownloadbranch.cpp ${CMAKE_CURRENT_SOURCE_DIR}/upload/batchdownloadbranch.h
)
target_sources(korvand_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/upload/tsvformsvupfiles.cpp ${CMAKE_CURRENT_SOURCE_DIR}/upload/tsvformsvupfiles.h
    ${CMAKE_CURRENT_SOURCE_DIR}/app/tmain_upload.cpp
)
