korvand_add_test(tst_servocolor unit/tst_servocolor.cpp)
korvand_add_test(tst_servovalues unit/tst_servovalues.cpp)
korvand_add_test(tst_servowidget unit/tst_servowidget.cpp)
