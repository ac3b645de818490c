# The in-window dialogs: the shared dialog frame, the message and input box, the
# language chooser.
target_sources(korvand_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/closecross.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/closecross.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/digitkeyfilter.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/digitkeyfilter.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/listgrid.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/listgrid.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/dialogframe.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/dialogframe.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/dialogpicture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/dialogpicture.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/msgdlgtypes.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/tmsgframe.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/tmsgframe.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/tsvformchooselang.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/tsvformchooselang.h
)
include(${CMAKE_CURRENT_LIST_DIR}/about.cmake)
