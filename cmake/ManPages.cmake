# Manual pages of the installed tools, made by help2man from each tool's own --help and --version
# at build time, so the page cannot drift from the program; gzipped as Debian installs them.
find_program(KELTO_HELP2MAN help2man REQUIRED)
find_program(KELTO_GZIP gzip REQUIRED)

# One line per page: the tool's target and the short description of its NAME section.
set(kelto_man_pages
  "kelto-render|render audio files through the Kelto frequency shifter plug-in"
  "kelto-info|show what a host learns from a VST 2.4 plug-in module such as Kelto")

set(kelto_man_dir ${CMAKE_BINARY_DIR}/man)
set(kelto_man_files)
foreach(entry IN LISTS kelto_man_pages)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 tool)
  list(GET entry 1 description)
  set(page ${kelto_man_dir}/${tool}.1)
  # help2man runs the tool itself; a cross-built tool runs through the emulator, from a script of
  # the tool's own name so that the page names the tool.
  set(tool_command $<TARGET_FILE:${tool}>)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(tool_command ${kelto_man_dir}/run/${tool})
    file(GENERATE OUTPUT ${tool_command} CONTENT "#!/bin/sh\nexec ${emulator} $<TARGET_FILE:${tool}> \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  # gzip -n keeps the file's name and time out of the archive, so equal pages give equal bytes.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kelto_man_dir}
    COMMAND ${KELTO_HELP2MAN} --no-info --section=1 --name=${description} "--source=Kelto ${PROJECT_VERSION}"
            --output=${page} ${tool_command}
    COMMAND ${KELTO_GZIP} -9nf ${page}
    DEPENDS ${tool}
    COMMENT "Writing the manual page ${tool}.1"
    VERBATIM)
  list(APPEND kelto_man_files ${page}.gz)
endforeach()
add_custom_target(kelto_man_pages ALL DEPENDS ${kelto_man_files})
install(FILES ${kelto_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
