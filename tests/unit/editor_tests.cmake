korvand_add_test(tst_commandline unit/tst_commandline.cpp)
korvand_add_test(tst_pwmread unit/tst_pwmread.cpp)
korvand_add_test(tst_commandlist unit/tst_commandlist.cpp)
