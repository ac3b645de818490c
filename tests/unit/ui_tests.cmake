korvand_add_test(tst_dialogframe unit/tst_dialogframe.cpp)
korvand_add_test(tst_dialogmsg unit/tst_dialogmsg.cpp)
korvand_add_test(tst_chooselang unit/tst_chooselang.cpp)
