# Help and about: the about frame and its hand-drawn cube.
target_sources(korvand_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/aboutcube.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/aboutcube.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/tsvformabout.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/tsvformabout.h
)
