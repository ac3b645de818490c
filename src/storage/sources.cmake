# Board storage: the list download, the board's file list and the replies of both.
target_sources(korvand_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/storage/boardfilelist.cpp ${CMAKE_CURRENT_SOURCE_DIR}/storage/boardfilelist.h
    ${CMAKE_CURRENT_SOURCE_DIR}/storage/boardfilemodel.cpp ${CMAKE_CURRENT_SOURCE_DIR}/storage/boardfilemodel.h
    ${CMAKE_CURRENT_SOURCE_DIR}/storage/boardfilenames.cpp ${CMAKE_CURRENT_SOURCE_DIR}/storage/boardfilenames.h
    ${CMAKE_CURRENT_SOURCE_DIR}/storage/downloadbranches.cpp ${CMAKE_CURRENT_SOURCE_DIR}/storage/downloadbranches.h
    ${CMAKE_CURRENT_SOURCE_DIR}/storage/filebranches.cpp ${CMAKE_CURRENT_SOURCE_DIR}/storage/filebranches.h
    ${CMAKE_CURRENT_SOURCE_DIR}/storage/listdownload.cpp ${CMAKE_CURRENT_SOURCE_DIR}/storage/listdownload.h
)
target_sources(korvand_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/app/tmain_storage.cpp
)
