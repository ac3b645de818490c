# The servo channel: its arithmetic and colour text in the core, the widget in the GUI.
target_sources(korvand_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/colortext.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/colortext.h
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/livesend.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/livesend.h
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/numbervalue.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/numbervalue.h
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/servovalues.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/servovalues.h
)
target_sources(korvand_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/colorpicker.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/colorpicker.h
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/numberbox.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/numberbox.h
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/servopanel.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/servopanel.h
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/shapewidget.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/shapewidget.h
    ${CMAKE_CURRENT_SOURCE_DIR}/panel/tfservo.cpp ${CMAKE_CURRENT_SOURCE_DIR}/panel/tfservo.h
)
