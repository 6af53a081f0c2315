# Makes the Debian package and the tarball afresh into OUT:
# cmake -DCPACK=... -DCONFIG=... -DOUT=... -DARCHITECTURE=amd64|arm64 -P
# dpkg-shlibdeps reads the binaries with the objdump and looks in the library folders of the
# architecture it is told (the arm64 ones of Debian's multiarch for a cross build).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${ARCHITECTURE} ${CPACK} --config ${CONFIG} -B ${OUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()
