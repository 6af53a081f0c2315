# Makes the Debian package and the tarball afresh into OUT: cmake -DCPACK=... -DCONFIG=... -DOUT=... -P
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()
