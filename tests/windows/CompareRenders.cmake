# Renders the same cases through the Linux module and, under wine, through Kelto.dll, then demands
# byte-identical files. Run by ctest with -DLINUX_RAW -DLINUX_MODULE -DWINE -DWINDOWS_RAW -DOUT.
# The ARM build compares its module the same way under qemu: -DMODULE (the other module's file,
# default Kelto.dll), -DWINE with the emulator's words joined by "|", -DNAME (default Windows).
if(NOT MODULE)
  set(MODULE Kelto.dll)
endif()
if(NOT NAME)
  set(NAME Windows)
endif()
string(REPLACE "|" ";" WINE "${WINE}")
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/linux ${OUT}/windows)

execute_process(COMMAND ${LINUX_RAW} ${LINUX_MODULE} ${OUT}/linux RESULT_VARIABLE linux_result)
if(NOT linux_result EQUAL 0)
  message(FATAL_ERROR "the Linux render failed: ${linux_result}")
endif()
# The Windows program gets a relative folder: wine maps the working folder, not every Unix path.
file(RELATIVE_PATH windows_out ${CMAKE_CURRENT_BINARY_DIR} ${OUT}/windows)
execute_process(COMMAND ${WINE} ${WINDOWS_RAW} ${MODULE} ${windows_out} RESULT_VARIABLE windows_result)
if(NOT windows_result EQUAL 0)
  message(FATAL_ERROR "the ${NAME} render failed: ${windows_result}")
endif()

file(GLOB linux_files RELATIVE ${OUT}/linux ${OUT}/linux/*.f32)
file(GLOB windows_files RELATIVE ${OUT}/windows ${OUT}/windows/*.f32)
list(LENGTH linux_files count)
if(count LESS 40 OR NOT linux_files STREQUAL windows_files)
  message(FATAL_ERROR "different or too few renders: Linux ${linux_files}; ${NAME} ${windows_files}")
endif()

set(differing)
set(hashes)
foreach(name ${linux_files})
  file(SHA256 ${OUT}/linux/${name} linux_hash)
  file(SHA256 ${OUT}/windows/${name} windows_hash)
  file(SIZE ${OUT}/linux/${name} size)
  if(size EQUAL 0 OR NOT linux_hash STREQUAL windows_hash)
    list(APPEND differing ${name})
  endif()
  list(APPEND hashes ${linux_hash})
endforeach()
if(differing)
  message(FATAL_ERROR "${NAME} renders differ from the Linux module's: ${differing}")
endif()

# Equal files prove nothing if every case renders the same thing (silence, or the input unchanged).
list(REMOVE_DUPLICATES hashes)
list(LENGTH hashes distinct)
if(distinct LESS 30)
  message(FATAL_ERROR "only ${distinct} distinct renders among ${count}: the cases do not exercise the engine")
endif()
message(STATUS "${count} renders identical, ${distinct} distinct")
