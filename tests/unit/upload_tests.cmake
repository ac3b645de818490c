korvand_add_test(tst_batchupload unit/tst_batchupload.cpp)
korvand_add_test(tst_batchdownloadbranch unit/tst_batchdownloadbranch.cpp)
korvand_add_test(tst_upfilesframe unit/tst_upfilesframe.cpp)

if(TARGET korvand-board-sim)
    korvand_add_test(tst_e2e_batch e2e/tst_e2e_batch.cpp ${E2E_SUPPORT})
    add_dependencies(tst_e2e_batch korvand korvand-board-sim)
endif()
