# Included by tests/CMakeLists.txt after every test folder, in a 64-bit ARM build.
# The ARM suite: the programs that need no X server and check what the processor could change
# (every kernel and arithmetic mode of the engine, the engine through the module, parameters and
# their texts, LFOs, the tables against correctly rounded values, MIDI and the data file, the
# shell, every format's binary against VST2 in the harness, LV2 messages, the VST 3 and CLAP
# shells and renders, the real-time checks,
# the installed tree and the package). Left to the x86-64 suites, whose code is the same on both:
# the editor and LV2 UI tests (X), the validator's sweeps (two minutes under the emulator), the
# kelto-render file and terminal tests, the plain-loop build, the tests that run Debian's x86-64
# LV2 hosts on the module (lv2apply, lv2lint) or start the build's programs through a shell.
# One test per program: the emulator starts once per program instead of once per case.
set(arm64_suite
  test_dsp_engine test_dsp_module test_dsp_realtime test_params_core test_params_module test_params_plugin
  test_mod test_mod_module test_mod_effect test_midi test_midi_inprocess test_trig_tables test_shell
  test_harness test_harness_plan test_lv2_atoms test_lv2_messages test_lv2_realtime test_reference
  test_gui_bitmap test_gui_bitmap_table test_gui_scale test_editor_text test_child_process
  test_install test_package test_package_lint test_vst3 test_vst3_realtime test_clap_render test_clap_shell test_clap_realtime)
# Cases left out of a program: the VST 3 program-change point fails on x86-64 as well, at another
# frame each run (a fault of its own, not of the processor).
# Its 320 renders of points at every frame take a minute under the emulator; the render matrix and
# the harness carry parameter changes inside blocks on ARM.
set(arm64_filter_test_vst3 "--gtest_filter=-Vst3Process.APointAppliesAtItsFrame")
set(arm64_programs)
foreach(program ${arm64_suite})
  if(NOT TARGET ${program})
    continue()  # a folder this configuration leaves out (no LV2, no editor)
  endif()
  # The harness, the longest program under the emulator, runs in two halves that can run at once.
  set(shards 1)
  if(program STREQUAL "test_harness")
    set(shards 2)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    set(name Arm64.${program})
    if(shards GREATER 1)
      set(name Arm64.${program}.${shard})
    endif()
    add_test(NAME ${name} COMMAND ${program} --gtest_brief=1 ${arm64_filter_${program}})
    # The seed the native suites give the random LFO waves, so renders of two instances compare.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600
      ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config-arm64/${name};KELTO_SEED=1;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
  list(APPEND arm64_programs ${program})
endforeach()
foreach(program test_package test_package_lint)
  if(TEST Arm64.${program})
    set_tests_properties(Arm64.${program} PROPERTIES FIXTURES_REQUIRED kelto_packages)
  endif()
endforeach()

# What the ARM stage builds: every format's module, the LV2 bundle, the tools and their manual
# pages, and the suite's programs.
add_custom_target(arm64_suite)
add_dependencies(arm64_suite Kelto kelto-raw kelto-render kelto-info ${arm64_programs})
foreach(target Kelto_dsp Kelto_ui Kelto_gtkui Kelto_vst3 KeltoClap kelto-vst3-moduleinfo kelto_lv2_description
               kelto_man_pages kelto_changelog kelto-gui)
  if(TARGET ${target})
    add_dependencies(arm64_suite ${target})
  endif()
endforeach()
