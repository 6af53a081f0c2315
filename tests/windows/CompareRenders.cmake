# Renders the same cases through the Linux module and, under wine, through Kelto.dll, then demands
# byte-identical files. Run by ctest with -DLINUX_RAW -DLINUX_MODULE -DWINE -DWINDOWS_RAW -DOUT.
# The ARM build compares its module the same way under qemu: -DMODULE (the other module's file,
# default Kelto.dll), -DWINE with the emulator's words joined by "|", -DNAME (default Windows), and
# -DCONTROLLERS=ON for the renders with MIDI control changes too: both sides then read one per-user
# data file (XDG_CONFIG_HOME) that binds controllers 20-42 to parameters 0-22.
if(NOT MODULE)
  set(MODULE Kelto.dll)
endif()
if(NOT NAME)
  set(NAME Windows)
endif()
string(REPLACE "|" ";" WINE "${WINE}")
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/linux ${OUT}/windows)

set(environment)
set(raw_options)
if(CONTROLLERS)
  # 64 leading bytes (kept as they are), then the map: entry c is 32 + p for a controller bound to
  # parameter p, 31 for an unbound one.
  string(REPEAT "K" 64 data)
  foreach(controller RANGE 127)
    set(entry 31)
    if(controller GREATER_EQUAL 20 AND controller LESS_EQUAL 42)
      math(EXPR entry "${controller} - 20 + 32")
    endif()
    string(ASCII ${entry} byte)
    string(APPEND data "${byte}")
  endforeach()
  file(WRITE ${OUT}/config/Kelto/Kelto.dat "${data}")
  file(SIZE ${OUT}/config/Kelto/Kelto.dat data_size)
  if(NOT data_size EQUAL 192)
    message(FATAL_ERROR "the controller bindings file has ${data_size} bytes, not 192")
  endif()
  set(environment ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${OUT}/config)
  set(raw_options --controllers)
endif()

execute_process(COMMAND ${environment} ${LINUX_RAW} ${LINUX_MODULE} ${OUT}/linux ${raw_options}
  RESULT_VARIABLE linux_result)
if(NOT linux_result EQUAL 0)
  message(FATAL_ERROR "the Linux render failed: ${linux_result}")
endif()
# The Windows program gets a relative folder: wine maps the working folder, not every Unix path.
file(RELATIVE_PATH windows_out ${CMAKE_CURRENT_BINARY_DIR} ${OUT}/windows)
execute_process(COMMAND ${environment} ${WINE} ${WINDOWS_RAW} ${MODULE} ${windows_out} ${raw_options}
  RESULT_VARIABLE windows_result)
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

# The control changes reached the parameters: each such render differs from the same case without them.
if(CONTROLLERS)
  file(GLOB controller_files RELATIVE ${OUT}/linux ${OUT}/linux/*_controllers.f32)
  if(NOT controller_files)
    message(FATAL_ERROR "no renders with control changes")
  endif()
  foreach(name ${controller_files})
    string(REPLACE "_controllers" "" plain ${name})
    file(SHA256 ${OUT}/linux/${name} with_hash)
    file(SHA256 ${OUT}/linux/${plain} without_hash)
    if(with_hash STREQUAL without_hash)
      message(FATAL_ERROR "${name} equals ${plain}: the control changes moved nothing")
    endif()
  endforeach()
endif()

# Equal files prove nothing if every case renders the same thing (silence, or the input unchanged).
list(REMOVE_DUPLICATES hashes)
list(LENGTH hashes distinct)
if(distinct LESS 30)
  message(FATAL_ERROR "only ${distinct} distinct renders among ${count}: the cases do not exercise the engine")
endif()
message(STATUS "${count} renders identical, ${distinct} distinct")
